// The expression language through RunCode: values stored, error texts, the
// centre-based position setters, and texts no author would write (deep
// nesting, thousands of operators, huge numbers, 32-bit overflow).
#include <chrono>
#include <string>
#include <vector>

#include "behaviour/code.h"
#include "behaviour/status_ops.h"
#include "engine_fixture.h"

namespace m4::test {
namespace {

using behaviour::RunCode;

// Sink callback for RunCode and cCodeRun. The context must point at a std::vector<std::string>,
// and each message is appended in the order it is reported.
void Collect(void* context, const std::string& message) {
  static_cast<std::vector<std::string>*>(context)->push_back(message);
}

// Both Run and Read send their messages into the same `messages` vector, so a test that only wants
// RunCode's messages has to copy them before reading anything back.
class CodeTest : public EngineTest {
 protected:
  // `me` is the fixture's character with a maximum HP of 50. The "hp clamped to the maximum" and
  // "unknown later object is my" rows depend on that 50.
  CodeTest() : me(Npc({}, [](data::cCharaDef& d) { d.m_nMaxHp = 50; })) {}

  // 1 or 0 as RunCode answers; the messages go to `messages`.
  int Run(const std::string& text) { return RunCode(text, me, Collect, &messages); }
  // A value read back through the language itself.
  int32_t Read(const std::string& expr) {
    // Read evaluates the probe through the language on its own run for `me`, not through the C++
    // fields. A read therefore also follows the language's rules for unknown names and clamped
    // fields.
    behaviour::cCodeRun run(me);
    run.sink = Collect;
    run.sinkContext = &messages;
    return behaviour::EvaluateText(run, expr);
  }

  stage::cNpc& me;
  std::vector<std::string> messages;
};

// One row of the table. `setup` is run first and must answer 1. `text` is the code under test.
// `probe` is read back through the language after `text` has run.
struct cCodeCase {
  const char* name;
  const char* setup;  // run first, must succeed ("" none)
  const char* text;
  const char* probe;  // read back afterwards
  // The bounds are inclusive. Equal bounds pin an exact value, and wider bounds cover rand:
  // rand(1, 6) may store anything from 1 to 6.
  int32_t lo, hi;     // the probe's value lies in [lo, hi]
  // When `error` is non-empty, exactly that one message must appear; when it is empty, no message
  // may appear at all.
  const char* error;  // the one message shown, "" none
  int result;         // RunCode's answer
};

// Worked rows: 2147483647 + 1 wraps to -2147483648, and dividing by 10000 toward zero gives
// -214748. 65536 * 65536 is 2^32, which wraps to 0, so adding 7 leaves 7. Fifty nines saturate at
// 2147483647, and dividing by 1000000 gives 2147. A failing text can still store values: "( 1 / 0
// ) + 5" answers 0 with one message yet leaves my.v1 at 5. "my.v1=rand(1,6)" without spaces stores
// 0 and reports nothing.
const cCodeCase kCases[] = {
    {"precedence", "", "my.v1 = 3 + 4 * 2", "my.v1", 11, 11, "", 1},
    {"brackets first", "", "my.v1 = ( 3 + 4 ) * 2", "my.v1", 14, 14, "", 1},
    {"quotient toward zero", "", "my.v1 = 7 / -2", "my.v1", -3, -3, "", 1},
    {"remainder takes the left sign", "", "my.v1 = -7 % 2", "my.v1", -1, -1, "", 1},
    {"left to right in a level", "", "my.v1 = 20 - 5 - 3", "my.v1", 12, 12, "", 1},
    {"hp clamped to the maximum", "", "hp = 999999", "hp", 50, 50, "", 1},
    {"rand between its arguments", "", "my.v1 = rand(1, 6)", "my.v1", 1, 6, "", 1},
    {"rand in either order", "", "my.v1 = rand(9, 7)", "my.v1", 7, 9, "", 1},
    {"rand inside brackets", "", "my.v1 = ( rand(2, 2) + 1 ) * 3", "my.v1", 9, 9, "", 1},
    {"rand glued to = is no function", "", "my.v1=rand(1,6)", "my.v1", 0, 0, "", 1},
    {"unknown name reads 0", "", "my.v1 = my.hpp + 4", "my.v1", 4, 4, "", 1},
    {"field after sys is unknown", "", "my.v1 = sys.hp + 2", "my.v1", 2, 2, "", 1},
    {"unknown later object is my", "", "my.v1 = foo.hp", "my.v1", 50, 50, "", 1},
    {"empty target fails silently", "", "tg1.hp = 0", "my.v1", 0, 0, "", 0},
    {"number has no storage", "", "5 = 3", "my.v1", 0, 0, "代入先が不正です！", 0},
    {"chained assignment", "my.v2 = 9", "my.v1 = my.v2 = 3", "my.v1", 9, 9, "代入先が不正です！", 0},
    {"unknown first object", "", "foo.v1 = 3", "my.v1", 0, 0, "オブジェクト \"foo.\" が認識できません！", 0},
    {"division by zero", "", "my.v1 = 1 / 0", "my.v1", 0, 0, "0除算が行われました！(my.v1 = 1 / 0)", 0},
    {"remainder by zero", "", "my.v1 = 1 % 0", "my.v1", 0, 0, "0除算が行われました！(my.v1 = 1 % 0)", 0},
    {"unclosed bracket", "", "my.v1 = ( 1 + 2", "my.v1", 0, 0, "\")\"が見つかりません！", 0},
    {"unclosed function", "", "my.v1 = rand(1, 2", "my.v1", 0, 0, "関数 rand で\")\"が見つかりません！", 0},
    {"one argument", "", "my.v1 = rand(1)", "my.v1", 0, 0, "関数 rand の引数が不正です！", 0},
    {"empty arguments dropped", "", "my.v1 = rand(1,,)", "my.v1", 0, 0, "関数 rand の引数が不正です！", 0},
    {"operator without right value", "", "my.v1 = 3 +", "my.v1", 0, 0,
     "演算子 \"+\" の左右に値がありません！(my.v1 = 3 +)", 0},
    {"operator without left value", "", "* 3", "my.v1", 0, 0, "演算子 \"*\" の左右に値がありません！(* 3)", 0},
    {"lone operator", "", "=", "my.v1", 0, 0, "演算子 \"=\" の左右に値がありません！(=)", 0},
    {"an error in brackets goes on outside", "", "my.v1 = ( 1 / 0 ) + 5", "my.v1", 5, 5,
     "0除算が行われました！( 1 / 0 )", 0},
    {"common variable", "", "C3 = 27", "C3", 27, 27, "", 1},
    {"stage variable clamped", "", "S1 = 1234567", "S1", 999999, 999999, "", 1},
    {"variable out of range", "", "C5000 = 1", "C0", 0, 0, "変数 C5000 の番号が範囲外です！", 0},
    {"sum wraps at 32 bits", "", "my.v1 = ( 2147483647 + 1 ) / 10000", "my.v1", -214748, -214748, "", 1},
    {"product wraps at 32 bits", "", "my.v1 = 65536 * 65536 + 7", "my.v1", 7, 7, "", 1},
    {"INT_MIN / -1 wraps", "", "my.v1 = ( 0 - 2147483647 - 1 ) / -1 / 10000", "my.v1", -214748, -214748, "", 1},
    {"INT_MIN % -1 is 0", "", "my.v1 = ( 0 - 2147483647 - 1 ) % -1 + 3", "my.v1", 3, 3, "", 1},
    {"50 digits saturate", "", "my.v1 = 99999999999999999999999999999999999999999999999999 / 1000000",
     "my.v1", 2147, 2147, "", 1},
    {"max HP lowers HP", "", "mhp = 20", "hp", 20, 20, "", 1},
    {"max HP raises a 0 HP to 1", "hp = 0", "mhp = 30", "hp", 1, 1, "", 1},
    {"imp clamped", "", "imp = -99", "imp", -20, -20, "", 1},
    {"cid kept in its byte", "", "cid = 300", "cid", 99, 99, "", 1},
    {"score of the stage", "", "sys.score = 1234", "score", 1234, 1234, "", 1},
};

TEST_F(CodeTest, EdgeCasesThroughRunCode) {
  for (const cCodeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Every row starts from the same state, so no row depends on an earlier one: the variables are
    // zeroed, HP and max HP are 50, imp and cid are 0, both variable arrays are cleared and the
    // messages are emptied.
    me.m_v.fill(0);
    me.m_def.m_nMaxHp = 50;
    me.m_nHp = 50;
    me.m_def.m_nImp = 0;
    me.m_def.m_nCid = 0;
    fx.world.CommonVariables().assign(data::kCommonVariables, 0);
    // There are 1000 stage variables, which is enough for S1.
    fx.world.m_variables.assign(1000, 0);
    messages.clear();
    // An empty setup means none. ASSERT stops the row if the setup answers anything but 1.
    if (*c.setup) {
      ASSERT_EQ(Run(c.setup), 1);
    }
    EXPECT_EQ(Run(c.text), c.result);
    // The messages are copied before the probe is read, because Read reports through the same sink
    // and could add to them.
    std::vector<std::string> shown = messages;
    if (*c.error) {
      // The size is asserted first so that shown[0] is never indexed on an empty vector.
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], c.error);
    } else {
      EXPECT_EQ(shown, std::vector<std::string>{});
    }
    const int32_t v = Read(c.probe);
    EXPECT_GE(v, c.lo);
    EXPECT_LE(v, c.hi);
  }
}

// Each setter places the character's centre in one of three frames: absolute (inside the border),
// relative (from the executing character's centre) or screen (from the camera's corner). Reading
// the value back gives the number that was assigned.
TEST_F(CodeTest, CentreBasedSettersMoveTheCharacter) {
  stage::cStageWorld& w = fx.world;
  stage::cNpc& other = fx.MakeNpc(12, 8, [](data::cCharaDef& d) { d.m_nMoveType = 1; });  // a flyer
  // Slot 0 is addressed as tg1, and the read through "tg." below expects the same 64.
  me.SetTarget(0, &other);
  // Absolute X: the centre, counted from the stage's corner inside the border.
  ASSERT_EQ(Run("my.x_abs = 100"), 1);
  // Absolute 100 puts the centre at 100 + kBorderDots in stage coordinates, yet it reads back as
  // 100.
  EXPECT_DOUBLE_EQ(me.CentreX(), 100 + stage::kBorderDots);
  EXPECT_EQ(Read("my.x_abs"), 100);
  // Relative: from the executing character's centre.
  ASSERT_EQ(Run("tg1.x_rel = 64"), 1);
  EXPECT_DOUBLE_EQ(other.CentreX(), me.CentreX() + 64);
  EXPECT_EQ(Read("tg.x_rel"), 64);
  // Screen: from the camera's corner.
  ASSERT_EQ(Run("tg1.y_scr = 40"), 1);
  // The vertical scroll position is the camera's top edge, so screen Y 40 lands 40 dots below it.
  EXPECT_DOUBLE_EQ(other.CentreY(), w.m_scroll[1].m_dPos + 40);
  // A walker's Y is assigned at its foot (15 dots above the bottom edge)
  // unless the project assigns at the centre.
  ASSERT_EQ(Run("my.y_abs = 200"), 1);
  EXPECT_DOUBLE_EQ(me.m_dBottom - 15, 200 + stage::kBorderDots);
  // The switch stays set for the rest of the test, so the second assignment places the centre and
  // no longer the foot.
  w.SetSwitch(behaviour::kSwitchYAssignAtCentre, 1);
  ASSERT_EQ(Run("my.y_abs = 200"), 1);
  EXPECT_DOUBLE_EQ(me.CentreY(), 200 + stage::kBorderDots);
  EXPECT_EQ(Read("my.y_abs"), 200);
}

TEST_F(CodeTest, HpOfAnotherCharacterRaisesTheRemovalFlagAndOwnHpGoesThroughTheHandling) {
  stage::cNpc& other = fx.MakeNpc(12, 8);
  me.SetTarget(1, &other);
  // The flag is cleared first, so the 1 checked below can only come from this assignment.
  fx.world.m_nPendingStatus = 0;
  ASSERT_EQ(Run("tg2.hp = 0"), 1);
  EXPECT_EQ(other.m_nHp, 0);
  EXPECT_EQ(fx.world.m_nPendingStatus, 1);
  // The executing character's own HP change: applied once, within 0..max.
  me.m_nHp = 10;
  // HP 10 minus 3 gives 7, which shows the change is applied once and not twice.
  ASSERT_EQ(Run("hp = hp - 3"), 1);
  EXPECT_EQ(me.m_nHp, 7);
  ASSERT_EQ(Run("sp = 5"), 1);  // max SP 0
  EXPECT_EQ(me.m_nSp, 0);
}

// Each text must finish within 2 seconds and report no more than kMaxCodeBoxes messages. Only
// "operators" succeeds. The bracket-heavy texts (5000-deep nesting, 3000 unclosed rand calls,
// 20000 bare brackets) answer 0.
TEST_F(CodeTest, HostileTextsEndInAnErrorQuickly) {
  const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
  std::string operators = "my.v1 = 1";
  for (int i = 0; i < 10000; ++i) operators += " + 1";
  std::string unmatched = "my.v1 = ";
  for (int i = 0; i < 3000; ++i) unmatched += "( rand(1, ";
  std::string glued(20000, '(');
  struct cHostile {
    const char* name;
    // `text` refers to the strings above, which outlive the loop.
    const std::string& text;
    int result;
  } texts[] = {{"deep", deep, 0}, {"operators", operators, 1}, {"unmatched", unmatched, 0}, {"glued", glued, 0}};
  for (const cHostile& h : texts) {
    SCOPED_TRACE(h.name);
    messages.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(h.text), h.result);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_LE(messages.size(), static_cast<size_t>(behaviour::kMaxCodeBoxes));
  }
  // my.v1 is m_v[1]. Only the operator chain stores into it: 1 plus 10000 ones gives 10001.
  EXPECT_EQ(me.m_v[1], 10001);
}

}  // namespace
}  // namespace m4::test

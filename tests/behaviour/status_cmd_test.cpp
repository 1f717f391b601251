// "ステータスの操作", "ステータスの操作2", "ターゲットの設定" and "ワープ":
// operations and clamps in a table, then the flags, the target choices and
// warps that a block stops.
#include <functional>
#include <utility>
#include <vector>

#include "behaviour/condition_statuses.h"
#include "behaviour/handlers.h"
#include "engine_fixture.h"

namespace m4::test {
namespace {

using behaviour::EventLikeHandler;

// Starts from Cmd(type) and writes each (index, value) pair into the parameters. at() throws on an
// index past the array, so a bad table entry fails the test instead of writing elsewhere.
data::cFlowCmd With(int type, std::vector<std::pair<size_t, int32_t>> set) {
  data::cFlowCmd c = Cmd(type);
  for (auto [i, v] : set) c.m_Params.at(i) = v;
  return c;
}

// Looks up the handler for the command's type with EventLikeHandler and calls it on c, returning
// its result.
int Exec(stage::cChara& c, data::cFlowCmd cmd) { return EventLikeHandler(cmd.m_nType)(c, cmd); }

class StatusCmdTest : public EngineTest {
 protected:
  // Reset puts other in target index 0, which commands address as slot 1 (kWhose 1, flag target 1,
  // warp aim 1).
  StatusCmdTest() {
    me = &Npc({});
    other = &fx.MakeNpc(9, 10);
  }
  // All table cases share the same two characters and one world, so every value a case touches is
  // restored here: variables zeroed, 3 lives, no pending removal, me at 100 of 200 HP, other at 10
  // of 10, neither invincible, slot 1 pointing at other.
  void Reset() {
    stage::cStageWorld& w = fx.world;
    w.CommonVariables().assign(data::kCommonVariables, 0);
    w.m_variables.assign(1000, 0);
    w.m_nLives = 3;
    w.m_nPendingStatus = 0;
    me->m_def.m_nMaxHp = 200;
    me->m_nHp = 100;
    me->m_def.m_nInvincible = 0;
    me->m_def.m_nSight = 0;
    me->m_v.fill(0);
    other->m_def.m_nMaxHp = 10;
    other->m_nHp = 10;
    other->m_def.m_nInvincible = 0;
    me->SetTarget(0, other);
  }

 public:
  stage::cStageWorld& W() { return fx.world; }
  stage::cNpc* me = nullptr;
  stage::cNpc* other = nullptr;
};

// Parameters of "ステータスの操作" by number.
enum : size_t { kKind = 0, kVarKind = 1, kIndex = 2, kWhose = 3, kStatus = 4, kOp = 5, kOperand = 6, kConst = 7,
                kLow = 8, kHigh = 9, kOpVarKind = 10, kOpIndex = 11, kOpWhose = 12, kOpStatus = 13, kPercent = 14,
                kHpMode = 15, kSpare = 17 };

struct cStatusCase {
  const char* name;
  std::function<void(StatusCmdTest&)> setup;  // after the common reset; may be empty
  std::vector<std::pair<size_t, int32_t>> params;
  std::function<int(StatusCmdTest&)> read;
  int expected;
  int pending = 0;  // the scene's removal flag afterwards
};

int Common(StatusCmdTest& t, int i) { return t.W().CommonVariables()[static_cast<size_t>(i)]; }

// The table is built once in a function-local static. The operand rows show the operand kinds:
// kOperand 0 (the default) uses kConst, 1 draws a random number from kLow to kHigh (4 to 4 always
// gives 4), 2 reads a status of the character picked by kOpWhose, and 3 reads a variable. An empty
// slot (kOpWhose 3) ends the command and leaves 0.
const std::vector<cStatusCase>& Cases() {
  using T = StatusCmdTest;
  // kOp 0 sets, 1 adds, 3 multiplies, 4 divides and 6 takes a percentage. Worked rows: -999999 ×
  // 999999 is held at -999999. 50% of -5 is -2.5, which rounds to -3. Adding 50% of max HP 200
  // gives 300. HP mode 1 with 25 sets HP to 25% of 200, which is 50. Lowering max HP to 40 pulls
  // HP 100 down to 40. Adding 500 lives stops at 99.
  static const std::vector<cStatusCase> cases = {
      {"set a common variable", nullptr, {{kKind, 1}, {kIndex, 5}, {kConst, 7}}, [](T& t) { return Common(t, 5); }, 7},
      {"a stage variable clamped", nullptr, {{kKind, 1}, {kVarKind, 1}, {kIndex, 2}, {kConst, -5000000}},
       [](T& t) { return t.W().m_variables[2]; }, -999999},
      {"an overflowing product saturates", [](T& t) { t.W().CommonVariables()[3] = -999999; },
       {{kKind, 1}, {kIndex, 3}, {kOp, 3}, {kConst, 999999}}, [](T& t) { return Common(t, 3); }, -999999},
      {"divide by zero changes nothing", [](T& t) { t.W().CommonVariables()[4] = 12; },
       {{kKind, 1}, {kIndex, 4}, {kOp, 4}, {kConst, 0}}, [](T& t) { return Common(t, 4); }, 12},
      {"percent rounds half away from zero", [](T& t) { t.W().CommonVariables()[4] = -5; },
       {{kKind, 1}, {kIndex, 4}, {kOp, 6}, {kConst, 50}}, [](T& t) { return Common(t, 4); }, -3},
      {"percent of the current max HP added", nullptr,
       {{kStatus, behaviour::ST_MAX_HP}, {kOp, 1}, {kConst, 50}, {kPercent, 1}},
       [](T& t) { return t.me->m_def.m_nMaxHp; }, 300},
      {"HP as a percentage of the maximum", nullptr, {{kStatus, behaviour::ST_HP}, {kConst, 25}, {kHpMode, 1}},
       [](T& t) { return t.me->m_nHp; }, 50},
      {"HP above the maximum is cut", nullptr, {{kStatus, behaviour::ST_HP}, {kOp, 1}, {kConst, 5000}},
       [](T& t) { return t.me->m_nHp; }, 200},
      {"HP 0 on another character raises the removal flag", nullptr, {{kWhose, 1}, {kStatus, behaviour::ST_HP}},
       [](T& t) { return t.other->m_nHp; }, 0, 1},
      {"an invincible target is spared", [](T& t) { t.other->m_def.m_nInvincible = 1; },
       {{kWhose, 1}, {kStatus, behaviour::ST_HP}, {kSpare, 1}}, [](T& t) { return t.other->m_nHp; }, 10},
      {"lowering max HP lowers HP", nullptr, {{kStatus, behaviour::ST_MAX_HP}, {kConst, 40}},
       [](T& t) { return t.me->m_nHp; }, 40},
      {"impact clamped", nullptr, {{kStatus, behaviour::ST_IMPACT}, {kConst, -50}},
       [](T& t) { return static_cast<int>(t.me->m_def.m_nImp); }, -20},
      {"a computer-controlled character has no sight", nullptr, {{kStatus, behaviour::ST_SIGHT}, {kConst, 9}},
       [](T& t) { return static_cast<int>(t.me->m_def.m_nSight); }, 0},
      {"lives clamped", nullptr, {{kWhose, 5}, {kStatus, behaviour::SYS_LIVES}, {kOp, 1}, {kConst, 500}},
       [](T& t) { return t.W().m_nLives; }, 99},
      {"unlimited lives are left alone", [](T& t) { t.W().m_nLives = stage::kUnlimitedLives; },
       {{kWhose, 5}, {kStatus, behaviour::SYS_LIVES}, {kConst, 3}}, [](T& t) { return t.W().m_nLives; },
       stage::kUnlimitedLives},
      {"operand: the target's HP", nullptr, {{kKind, 1}, {kIndex, 6}, {kOperand, 2}, {kOpWhose, 1}, {kOpStatus, 1}},
       [](T& t) { return Common(t, 6); }, 10},
      {"operand: an empty slot ends the command", nullptr,
       {{kKind, 1}, {kIndex, 6}, {kOperand, 2}, {kOpWhose, 3}, {kOpStatus, 1}},
       [](T& t) { return Common(t, 6); }, 0},
      {"operand: a stage variable", [](T& t) { t.W().m_variables[9] = -44; },
       {{kKind, 1}, {kIndex, 7}, {kOperand, 3}, {kOpVarKind, 1}, {kOpIndex, 9}}, [](T& t) { return Common(t, 7); },
       -44},
      {"operand: a random number", nullptr, {{kKind, 1}, {kIndex, 8}, {kOperand, 1}, {kLow, 4}, {kHigh, 4}},
       [](T& t) { return Common(t, 8); }, 4},
  };
  return cases;
}

// Every case must return 0 from the handler and must also match its pending flag, so a case
// expecting 0 proves that no removal was raised.
TEST_F(StatusCmdTest, OperationsAndClampsOfTheStatusCommand) {
  for (const cStatusCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.setup) c.setup(*this);
    EXPECT_EQ(Exec(*me, With(behaviour::CMD_STATUS, c.params)), 0);
    EXPECT_EQ(c.read(*this), c.expected);
    EXPECT_EQ(fx.world.m_nPendingStatus, c.pending);
  }
}

// Flag commands take whose in parameter 0 (0 self, 1 and 2 target slots, 5 the system), the flag
// in parameter 1, and its value or counter in parameter 2. The steps run in order on the same
// characters, so later checks see earlier effects.
TEST_F(StatusCmdTest, StatusFlagsOfCharactersAndTheSystem) {
  Reset();
  const int width = other->Width();
  // "巨大化" on target 1: twice the size, the grace counter set.
  Exec(*me, With(behaviour::CMD_STATUS_FLAG, {{0, 1}, {1, behaviour::FLAG_GIANT}, {2, 2}}));
  EXPECT_EQ(other->Width(), 2 * width);
  EXPECT_EQ(other->m_nGrace, 2);
  // "無敵" on self, "消滅" on the target.
  Exec(*me, With(behaviour::CMD_STATUS_FLAG, {{1, behaviour::FLAG_INVINCIBLE}, {2, 1}}));
  EXPECT_EQ(me->m_def.m_nInvincible, 1);
  Exec(*me, With(behaviour::CMD_STATUS_FLAG, {{0, 1}, {1, behaviour::FLAG_VANISH}}));
  EXPECT_EQ(other->m_bRemoveMark, 1);
  EXPECT_EQ(fx.world.m_nPendingStatus, 1);
  // An empty slot does nothing.
  Exec(*me, With(behaviour::CMD_STATUS_FLAG, {{0, 2}, {1, behaviour::FLAG_INVINCIBLE}, {2, 0}}));
  EXPECT_EQ(me->m_def.m_nInvincible, 1);
  // The system's flag 0 starts the horizontal auto-scroll.
  fx.stage.Field(data::STG_X_AUTO_SPEED) = 10;
  Exec(*me, With(behaviour::CMD_STATUS_FLAG, {{0, 5}, {1, 0}, {2, 1}}));
  EXPECT_EQ(fx.world.m_scroll[0].m_nAutoScroll, 1);
  // A stage auto-speed of 10 is read as 1.0 per unit of scroll.
  EXPECT_DOUBLE_EQ(fx.world.m_scroll[0].m_dAutoSpeed, 1.0);
}

TEST_F(StatusCmdTest, TargetChoices) {
  Reset();
  fx.hero.m_nGroup = 0;  // nearer than `other`, but of another group
  stage::cHero& hero = fx.MakeHero();
  stage::cNpc& far = fx.MakeNpc(20, 10, [](data::cCharaDef& d) { d.m_nCid = 7; });
  // Puts the slot and the choice first as parameters 0 and 1, then any extra parameters, and runs
  // the target command on me.
  auto set = [&](int slot, int choice, std::vector<std::pair<size_t, int32_t>> more) {
    more.insert(more.begin(), {{0, slot}, {1, choice}});
    Exec(*me, With(behaviour::CMD_TARGET, more));
  };
  set(1, 0, {});  // the hero
  EXPECT_EQ(me->Target(1), &hero);
  set(1, 2, {{2, 1}});  // the nearest of group 1: `other`, not `far`
  EXPECT_EQ(me->Target(1), other);
  set(2, 3, {{2, 1}, {4, 7}});  // by ID 7
  EXPECT_EQ(me->Target(2), &far);
  set(3, 7, {});  // the character in its own slot 1
  EXPECT_EQ(me->Target(3), other);
  // A character placed in the stage has no parent: the slot empties, or is
  // kept with "ターゲットを変更しない".
  set(2, 4, {{15, 1}});
  EXPECT_EQ(me->Target(2), &far);
  set(2, 4, {});
  EXPECT_EQ(me->Target(2), nullptr);
  // A removed character is no target.
  fx.world.RemoveChara(&far);
  set(2, 3, {{2, 1}, {4, 7}});
  // After far's removal the search by ID 7 finds nothing, so slot 2 is left empty.
  EXPECT_EQ(me->Target(2), nullptr);
}

// Aim mode 0 warps from me and 1 from target slot 1; direction 3 is to the right. Moving 3 hbl
// shifts the centre 48 px, so one hbl is 16 px here. A block at the destination puts the character
// back.
TEST_F(StatusCmdTest, WarpMovesTheCentreUnlessABlockIsThere) {
  Reset();
  auto warp = [&](int aim, int direction, int distance) {
    data::cFlowCmd c = Cmd(behaviour::CMD_WARP);
    c.m_Move.emplace();
    c.m_Move->m_nAimMode = static_cast<uint8_t>(aim);
    c.m_Move->m_nKindOption = static_cast<uint8_t>(direction);
    c.m_Move->m_nDistance = static_cast<int16_t>(distance);
    Exec(*me, c);
  };
  const double x = me->CentreX(), y = me->CentreY();
  warp(0, 3, 3);  // 3 hbl to the right
  EXPECT_DOUBLE_EQ(me->CentreX(), x + 48);
  EXPECT_DOUBLE_EQ(me->CentreY(), y);
  // A block 2 hbl further right: the warp is undone.
  const int bx = static_cast<int>((me->CentreX() + 32) / 32) - stage::kBorderBlocks;
  fx.Block(bx, 10);
  warp(0, 3, 2);
  EXPECT_DOUBLE_EQ(me->CentreX(), x + 48);
  // From target 1 (`other`), 1 hbl to the right of its centre.
  warp(1, 3, 1);
  EXPECT_DOUBLE_EQ(me->CentreX(), other->CentreX() + 16);
  // From an empty slot: nothing.
  const double before = me->CentreX();
  // Aim mode 3 reads target slot 3, which Reset never fills, so the warp leaves the centre where
  // it was.
  warp(3, 2, 1);
  EXPECT_DOUBLE_EQ(me->CentreX(), before);
}

}  // namespace
}  // namespace m4::test

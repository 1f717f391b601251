// Kind 4: statuses of characters and the system, coordinates, percentages,
// random right-hand values and the failure rules.
#include <climits>
#include <set>
#include <thread>

#include "core/crt_random.h"
#include "core/report_log.h"
#include "behaviour/condition_statuses.h"
#include "cond_fixture.h"
#include "platform/platform.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace m4::test {
namespace {

// Kind 4: a left status of `whose` against the constant `value` by `op`.
data::cCond StatusCond(int whose, int status, int op, int value,
                       const std::function<void(data::cCond&)>& more = nullptr) {
  // Cond calls the lambda at once, so capturing the parameters and `more` by reference cannot
  // outlive them.
  return Cond(4, [&](data::cCond& c) {
    c.m_nWhose = static_cast<uint8_t>(whose);
    c.m_nStatus = static_cast<uint8_t>(status);
    c.m_nOperator = static_cast<uint8_t>(op);
    c.m_nValue = value;
    if (more) more(c);
  });
}

// The hero targets the NPC in slot 0. The camera sits at (700, 400), which gives the screen-mode
// rows below their reference point.
struct StatusTest : CondTest {
  StatusTest() : hero(fx.MakeHero()), npc(fx.MakeNpc(20, 5)) {
    hero.SetTarget(0, &npc);
    // A 24 x 30 box at (388, 642) has its centre at (388 + 12, 642 + 15) = (400, 657).
    Put(hero, 388, 642);  // centre (400, 657)
    Put(npc, 1000, 500);  // a 24 x 30 walker: centre (1012, 515), bottom 529
    world.m_scroll[0].m_dPos = 700;
    world.m_scroll[1].m_dPos = 400;
  }
  static void Put(stage::cChara& c, double x, double y) {
    c.m_dX = x, c.m_dY = y;
    c.UpdateEdges();
  }
  stage::cHero& hero;
  stage::cNpc& npc;
};

// Worked numbers for the NPC at (1000, 500), whose centre is (1012, 515). Relative: 1012 - 400 =
// 612 and 515 - 657 = -142. Absolute: 1012 - 320 = 692 and 515 - 320 = 195; base 1 takes the
// bottom 529 - 15 - 320 = 194, and base 2 gives the same for a walker. Screen: 1012 - 700 = 312
// and 515 - 400 = 115. A centre of 612.5 becomes -87.5, which is cut to -87.
TEST_F(StatusTest, CoordinatesFollowTheModeAndBasePoint) {
  struct {
    int mode, base;
    bool flyer;
    double x, y;
    int expectX, expectY;
  } cases[] = {
      {0, 0, false, 1000, 500, 612, -142},   // relative: centre to the hero's centre
      {0, 1, false, 1000, 500, 612, -142},   // relative Y ignores the base point
      {1, 0, false, 1000, 500, 692, 195},    // absolute: less the 10-block border
      {1, 1, false, 1000, 500, 692, 194},    // bottom - 15
      {1, 2, false, 1000, 500, 692, 194},    // walker: bottom
      {2, 0, false, 1000, 500, 312, 115},    // screen: less the scroll
      {2, 0, false, 600.5, 500, -87, 115},   // parts of a dot are cut toward zero
      {1, 0, false, 1000.75, 500, 692, 195},
      {1, 2, true, 1000, 500, 692, 192},     // flyer (24 x 24): centre
  };
  for (const auto& k : cases) {
    // Only the last row is a flyer, so the changed movement type and height do not leak into other
    // rows. Its centre is 500 + 12 - 320 = 192.
    if (k.flyer) npc.SetMoveType(1), npc.m_nHeight = 24;
    Put(npc, k.x, k.y);
    EXPECT_TRUE(Check(StatusCond(1, 6, 0, k.expectX, [&](data::cCond& c) { c.m_nLeftCoord = k.mode; }), &hero))
        << "X mode " << k.mode << " at " << k.x;
    EXPECT_TRUE(Check(StatusCond(1, 7, 0, k.expectY,
                                 [&](data::cCond& c) {
                                   c.m_nLeftCoord = k.mode;
                                   c.m_nLeftBase = k.base;
                                 }),
                      &hero))
        << "Y mode " << k.mode << " base " << k.base << (k.flyer ? " flyer" : "");
  }
  // Relative mode needs an evaluated character, and mode 3 is unknown; each fails even with "not
  // equal" against a value nothing matches.
  EXPECT_FALSE(Check(StatusCond(0, 6, 1, 12345), nullptr)) << "relative without an evaluated character";
  EXPECT_FALSE(Check(StatusCond(1, 6, 1, 12345, [](data::cCond& c) { c.m_nLeftCoord = 3; }), &hero));
}

// Status 0 reads character variable m_nIndex (here v4 = -12), and status 13 reads the definition's
// 30. Status 12 with "less" against 0 holds for the -5 set in m_nImp. Sight exists only for the
// hero. An empty slot, whose 6 and left side 2 each fail.
TEST_F(StatusTest, CharacterStatusesAndTheirFailures) {
  npc.m_v[4] = -12;
  npc.m_def.m_nDef = 30;
  npc.m_def.m_nImp = -5;
  hero.m_def.m_nSight = 6;
  EXPECT_TRUE(Check(StatusCond(1, 0, 0, -12, [](data::cCond& c) { c.m_nIndex = 4; }), &hero));
  EXPECT_TRUE(Check(StatusCond(1, 13, 0, 30), &hero));
  EXPECT_TRUE(Check(StatusCond(1, 12, 5, 0), &hero));
  EXPECT_TRUE(Check(StatusCond(0, 10, 0, 6), &hero)) << "the hero's sight";
  EXPECT_FALSE(Check(StatusCond(1, 10, 3, 999), &hero)) << "an ordinary character has no sight";
  EXPECT_FALSE(Check(StatusCond(2, 1, 2, 0), &hero)) << "empty target slot";
  EXPECT_FALSE(Check(StatusCond(6, 1, 2, 0), &hero)) << "whose outside the table";
  EXPECT_FALSE(Check(StatusCond(0, 1, 2, 0, [](data::cCond& c) { c.m_nLeftSide = 2; }), &hero));
  // A left status past the table holds whatever the operator, once the object is there.
  EXPECT_TRUE(Check(StatusCond(1, 17, 200, 0), &hero));
  EXPECT_TRUE(Check(StatusCond(0, 255, 0, 0), &hero));
  EXPECT_FALSE(Check(StatusCond(2, 17, 0, 0), &hero));
  EXPECT_FALSE(Check(StatusCond(0, 17, 0, 0), nullptr));
  EXPECT_FALSE(Check(StatusCond(5, 5, 1, 0), &hero)) << "no system status 5";
}

// Right type 2 reads a status of another object. On the right, whose 1 is the target, so the own
// HP of 9 is compared with the NPC's 7.
TEST_F(StatusTest, RightHandStatusesAndVariables) {
  npc.m_nHp = 7;
  hero.m_nHp = 9;
  fx.world.CommonVariables()[12] = 9;
  world.m_variables[12] = 8;
  auto rightStatus = [](int whose, int status, int op, int mode) {
    return StatusCond(0, 1, op, 0, [=](data::cCond& c) {
      c.m_nRightType = 2;
      c.m_nRightWhose = static_cast<uint8_t>(whose);
      c.m_nRightStatus = static_cast<uint8_t>(status);
      c.m_nRightCoord = static_cast<uint8_t>(mode);
    });
  };
  EXPECT_TRUE(Check(rightStatus(1, 1, 4, 0), &hero)) << "own HP 9 above the target's 7";
  EXPECT_FALSE(Check(rightStatus(3, 1, 4, 0), &hero)) << "empty right slot";
  EXPECT_FALSE(Check(rightStatus(1, 17, 1, 0), &hero)) << "right status outside the table";
  // Screen X of the NPC is 1012 - 700 = 312. The resolved 312 replaces the value field.
  data::cCond x = rightStatus(1, 6, 5, 2);  // own HP below the target's screen X (312)
  EXPECT_TRUE(Check(x, &hero));
  EXPECT_EQ(x.m_nValue, 312) << "the resolved right value is kept";

  // Right type 3 reads variable 12 from the array chosen by its kind. Only kind 0 gives the 9 that
  // equals the hero's HP.
  auto rightVar = [](int kind) {
    return StatusCond(0, 1, 0, 0, [=](data::cCond& c) {
      c.m_nRightType = 3;
      c.m_nRightVarKind = static_cast<uint8_t>(kind);
      c.m_nRightIndex = 12;
    });
  };
  EXPECT_TRUE(Check(rightVar(0), &hero));
  EXPECT_FALSE(Check(rightVar(1), &hero));
  EXPECT_FALSE(Check(rightVar(2), &hero));
  EXPECT_FALSE(Check(StatusCond(0, 1, 1, 0, [](data::cCond& c) { c.m_nRightType = 4; }), &hero));

  // A variable on the left.
  EXPECT_TRUE(Check(StatusCond(0, 0, 0, 8, [](data::cCond& c) {
                      // Left side 1 reads a variable instead of a status. Kind 1 here is stage
                      // variable 12 = 8, which needs no evaluated character.
                      c.m_nLeftSide = 1;
                      c.m_nLeftVarKind = 1;
                      c.m_nIndex = 12;
                    }),
                    nullptr));
}

// Max HP 35 at 50% is 17.5, which rounds to 18, so HP 18 holds and 17 fails. The second check
// proves that the field still holds 50: had 18 been written back, it would have been taken as a
// percentage again.
TEST_F(StatusTest, PercentOfTheMaximumRoundsAndClamps) {
  hero.m_def.m_nMaxHp = 35;
  data::cCond half = StatusCond(0, 1, 0, 50, [](data::cCond& c) { c.m_nPercent = 1; });
  hero.m_nHp = 18;
  EXPECT_TRUE(Check(half, &hero)) << "HP compared with 17.5 rounded to 18";
  EXPECT_TRUE(Check(half, &hero)) << "the percentage is not written back to be taken again";
  EXPECT_EQ(half.m_nValue, 50);
  hero.m_nHp = 17;
  EXPECT_FALSE(Check(half, &hero));

  // 999999 at 200% is 1999998, which is clamped to 999999 and so equals the HP. Max SP 10 at 25%
  // is 2.5, which rounds to 3.
  hero.m_def.m_nMaxHp = hero.m_nHp = 999999;
  EXPECT_TRUE(Check(StatusCond(0, 1, 0, 200, [](data::cCond& c) { c.m_nPercent = 1; }), &hero)) << "clamped";
  hero.m_def.m_nMaxSp = 10;
  hero.m_nSp = 3;
  EXPECT_TRUE(Check(StatusCond(0, 2, 0, 25, [](data::cCond& c) { c.m_nPercent = 1; }), &hero)) << "2.5 -> 3";
  // Other statuses and variables take a percentage of 0.
  EXPECT_TRUE(Check(StatusCond(0, 13, 0, 80, [](data::cCond& c) { c.m_nPercent = 1; }), &hero));
  world.m_variables[0] = 0;
  EXPECT_TRUE(Check(StatusCond(0, 0, 0, 80, [](data::cCond& c) {
                      c.m_nPercent = 1;
                      c.m_nLeftSide = 1;
                      c.m_nLeftVarKind = 1;
                    }),
                    &hero));
}

// The world's generator and a reference generator share seed 7, so every draw can be predicted.
// Reversed bounds 10 and 3 give a span of 8, and each value is 3 + next % 8.
TEST_F(StatusTest, RandomRightValuesAreDrawnEachTimeAndKept) {
  fx.world.m_random.Seed(7);
  core::cCrtRandom expected(7);
  data::cCond c = StatusCond(5, 0, 1, 0, [](data::cCond& k) {
    k.m_nRightType = 1;
    k.m_nRandLow = 10;  // bounds in either order
    k.m_nRandHigh = 3;
  });
  std::vector<int> drawn;
  for (int i = 0; i < 8; ++i) {
    // The result of the check is ignored; only the drawn value kept in m_nValue is compared.
    Check(c, &hero);
    EXPECT_EQ(c.m_nValue, 3 + expected.Next() % 8);
    drawn.push_back(c.m_nValue);
  }
  EXPECT_GT(std::set<int>(drawn.begin(), drawn.end()).size(), 2u);

  // The whole int32 range: the span is not allowed to wrap to zero.
  c.m_nRandLow = INT_MIN;
  c.m_nRandHigh = INT_MAX;
  Check(c, &hero);
  EXPECT_EQ(c.m_nValue, static_cast<long long>(INT_MIN) + expected.Next());
}

TEST_F(StatusTest, SystemStatuses) {
  // Whose 5 is the system, so no evaluated character is passed.
  auto sys = [&](int status, int op, int value) { return Check(StatusCond(5, status, op, value), nullptr); };
  EXPECT_TRUE(sys(0, 0, 0)) << "no time limit reads 0";
  world.m_nNoTimeLimit = 0;
  world.m_nTimeLeft = 30;
  EXPECT_TRUE(sys(0, 0, 30));

  // Speeds read back in tenths of a dot per frame over three sub-steps.
  world.m_phys.subSteps = 3;
  world.m_scroll[0].m_dAutoSpeed = 10 * 0.1 / 3;
  world.m_scroll[1].m_dAutoSpeed = -7 * 0.1 / 3;
  EXPECT_TRUE(sys(1, 0, 10));
  EXPECT_TRUE(sys(2, 0, -7));

  world.m_nStageScore = 1234;
  EXPECT_TRUE(sys(3, 0, 1234));

  world.m_nLives = 3;
  EXPECT_TRUE(sys(4, 0, 3));
  // Unlimited lives read as 100 until switch 65 is set. After that, the status fails with any
  // operator.
  world.m_nLives = stage::kUnlimitedLives;
  EXPECT_TRUE(sys(4, 0, 100));
  world.SetSwitch(65, 1);
  EXPECT_FALSE(sys(4, 1, 100)) << "shown as unlimited: fails whatever the operator";
  EXPECT_FALSE(sys(4, 0, 100));
}

// A headless platform that answers Yes is installed globally, and the report log is opened in a
// temporary directory. The main queue is owned by this thread, so a close request posted by a
// failed access stays visible to the test. The destructor uninstalls the platform again.
struct GuardedCondTest : CondTest {
  GuardedCondTest() : platform(platform::MakeHeadlessBackend(platform::AnswerPolicy::Yes)) {
    core::ReportOpen(dir.path() / "Report_Game.txt");
    platform.MainQueue().SetOwner(std::this_thread::get_id());
    platform::Install(&platform);
  }
  ~GuardedCondTest() override { platform::Install(nullptr); }
  // Returns true at the first WM_CLOSE found in the main queue.
  bool CloseRequested() {
    Message m;
    while (platform.MainQueue().Peek(m))
      if (m.id == WM_CLOSE) return true;
    return false;
  }
  cTempDir dir;
  platform::cPlatform platform;
};

// Stage variable 999 is the last of the 1000 and fails quietly, with no close request. Stage
// variable 1000, common variable -1 and character variable 9 lie outside their arrays. Each one
// writes one report line, in this order, and a close is requested.
TEST_F(GuardedCondTest, AVariableIndexOutsideItsArrayIsTheCheckedAccessFailure) {
  stage::cHero& hero = fx.MakeHero();
  EXPECT_FALSE(Check(StageVarCond(999, 0, 1), &hero));
  EXPECT_FALSE(CloseRequested());
  Check(StageVarCond(1000, 0, 1), &hero);
  Check(Cond(1, [](data::cCond& c) { c.m_nIndex = -1; }), &hero);
  Check(Cond(3, [](data::cCond& c) { c.m_nIndex = 9; }), &hero);
  EXPECT_TRUE(CloseRequested());
  EXPECT_EQ(ReadFile(dir.path() / "Report_Game.txt"),
            "err V[1000] ( 1000 , 4 )\nerr V[-1] ( 1001 , 4 )\nerr V[9] ( 9 , 4 )\n");
}

}  // namespace
}  // namespace m4::test

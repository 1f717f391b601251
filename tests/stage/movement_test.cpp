// Falling, walking into walls, sub-steps, jumps and leaving the field.
#include <gtest/gtest.h>

#include <cmath>

#include "stage/world_fixture.h"

namespace m4::stage {
namespace {

using test::cWorldFixture;

TEST(Movement, WalkerFallsByGravityUpToTheSpeedLimitAndRestsOnTheFloor) {
  cWorldFixture f;  // level 1: one sub-step, gravity 1, limit 6
  f.Build();
  cHero& h = f.MakeHero();
  std::vector<double> drops;
  for (int frame = 0; frame < 40 && h.m_bAirborne; ++frame) {
    const double y = h.m_dY;
    ASSERT_EQ(f.Step(h), 0);
    drops.push_back(h.m_dY - y);
  }
  ASSERT_GE(drops.size(), 8u);
  EXPECT_EQ(std::vector<double>(drops.begin(), drops.begin() + 8), (std::vector<double>{1, 2, 3, 4, 5, 6, 6, 6}));
  EXPECT_EQ(h.m_dBottom, (15 + 10) * 32 - 1);  // the last dot above the floor
  EXPECT_EQ(h.m_dSpeedY, 0);
  EXPECT_TRUE(h.m_bPushedD);
  EXPECT_TRUE(f.Fired(h.m_nSerial, TRG_LANDED));

  // Standing: gravity pulls it back onto the floor every sub-step, it stays put.
  const double y = h.m_dY;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(f.Step(h), 0);
  EXPECT_EQ(h.m_dY, y);
  EXPECT_FALSE(h.m_bAirborne);
}

TEST(Movement, FourSubStepsMoveTwoDotsEachAndCollideAfterEveryMove) {
  cWorldFixture f(4);
  f.Build();
  ASSERT_EQ(f.world.m_phys.subSteps, 4);
  cNpc& c = f.MakeNpc(5, 14);  // on the floor
  f.Block(7, 14);              // wall two cells to the right
  const double wallLeft = (7 + 10) * 32;
  std::vector<double> xs;
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(f.Step(c, [](cChara& ch) { ch.m_dSpeedX = 8.0 / 4; }), 0);
    xs.push_back(c.m_dX);
    ASSERT_LT(c.m_dRight, wallLeft) << "sub-step " << i;
  }
  EXPECT_DOUBLE_EQ(xs[1] - xs[0], 2.0);
  EXPECT_EQ(c.m_dRight, wallLeft - 1);
  EXPECT_TRUE(c.m_bPushedR);
}

TEST(Movement, WallOnTheRightPushesTheRightEdgeToTheLastDotBeforeIt) {
  cWorldFixture f;
  f.Build();
  cNpc& c = f.MakeNpc(5, 14);
  ASSERT_EQ(c.Width(), 24);
  f.Block(6, 14);
  c.m_dX = (5 + 10) * 32 + 30;  // x mod 32 = 30: its right edge is 22 dots into the wall
  c.UpdateEdges();
  c.m_dInertiaX = 1.5;
  c.m_dSpeedX = 0.5;
  ASSERT_EQ(CollideX(c), 0);
  EXPECT_EQ(c.m_dRight, (6 + 10) * 32 - 1);
  EXPECT_TRUE(c.m_bPushedR);
  EXPECT_EQ(c.m_dInertiaX, 0);
  EXPECT_EQ(c.m_nLastWall, 1);
  for (int t : {TRG_TOUCH_BLOCK, TRG_TOUCH_BLOCK_SIDE, TRG_WALL_RIGHT}) EXPECT_TRUE(f.Fired(c.m_nSerial, t)) << t;
  EXPECT_FALSE(f.Fired(c.m_nSerial, TRG_WALL_LEFT));
}

// The push-out distances must be the library's fmod bit for bit, signed zeros,
// the huge and the non-finite included, since positions are compared exactly.
TEST(Movement, IntoBlockIsFmodBitForBit) {
  const double cases[] = {0.0,         -0.0,    0.5,        31.999999999999996, 32.0,   33.25,  1023.0000001,
                          0x1p30 - 0.5, 0x1p30,  0x1p40 + 7, 5e-324,            -5e-324, -32.0,  -33.25,
                          1e300,       -1e300,  INFINITY,   -INFINITY,          NAN};
  for (double v : cases) {
    const double want = std::fmod(v, 32.0), got = IntoBlock(v);
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(got)) << v;
      continue;
    }
    EXPECT_EQ(got, want) << v;
    EXPECT_EQ(std::signbit(got), std::signbit(want)) << v;
  }
}

TEST(Movement, LethalBlockKillsTheHeroOnlyAndPassGroupLetsItsGroupThrough) {
  cWorldFixture f;
  f.Build();
  for (int x = 0; x < 30; ++x) f.Block(x, 15, [](data::cBlock& b) { b.m_nSolidity = 2; });
  f.Block(8, 13, [](data::cBlock& b) { b.m_nPassGroup = 3; });

  cHero& h = f.MakeHero(2, 14);
  int r = 0;
  for (int i = 0; i < 5 && r == 0; ++i) r = f.Step(h);
  EXPECT_EQ(r, MOVE_DIES);

  cNpc& enemy = f.MakeNpc(4, 14);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(f.Step(enemy), 0);
  EXPECT_EQ(enemy.m_dBottom, (15 + 10) * 32 - 1);
  EXPECT_FALSE(enemy.m_bAirborne);

  // Group 3 falls through the block of pass group 3; group 1 stands on it.
  cNpc& ghost = f.MakeNpc(8, 12, [](data::cCharaDef& d) { d.m_nGroup = 3; });
  cNpc& other = f.MakeNpc(8, 12);
  for (int i = 0; i < 30; ++i) f.Step(ghost), f.Step(other);
  EXPECT_EQ(other.m_dBottom, (13 + 10) * 32 - 1);
  EXPECT_EQ(ghost.m_dBottom, (15 + 10) * 32 - 1);
}

TEST(Movement, GiantTestsThreePointsSoAOneBlockGapDoesNotLetItThrough) {
  cWorldFixture f;
  f.Build();
  cNpc& g = f.MakeNpc(5, 14, [](data::cCharaDef& d) { d.m_nGiant = 2; });
  ASSERT_EQ(g.Width(), 48);
  ASSERT_EQ(g.Height(), 60);
  EXPECT_EQ(g.m_dBottom, (15 + 10) * 32 - 1);  // placed with its feet on the floor
  // A wall at column 8 with a gap in row 13: the middle sample of the right
  // edge lies in the gap, the top and bottom ones do not.
  f.Block(8, 14);
  f.Block(8, 12);
  for (int i = 0; i < 30; ++i) ASSERT_EQ(f.Step(g, [](cChara& c) { c.m_dSpeedX = 3; }), 0);
  EXPECT_EQ(g.m_dRight, (8 + 10) * 32 - 1);

  // The same wall with only the gap row blocked stops it too.
  cWorldFixture f2;
  f2.Build();
  cNpc& g2 = f2.MakeNpc(5, 14, [](data::cCharaDef& d) { d.m_nGiant = 2; });
  f2.Block(8, 13);
  for (int i = 0; i < 30; ++i) ASSERT_EQ(f2.Step(g2, [](cChara& c) { c.m_dSpeedX = 3; }), 0);
  EXPECT_EQ(g2.m_dRight, (8 + 10) * 32 - 1);
}

TEST(Movement, LeavingALedgeBecomesAirborneOnlyAfterTheLandDelay) {
  cWorldFixture f(4);
  f.Build();
  const int delay = f.world.m_phys.landDelay;
  ASSERT_EQ(delay, 32);
  cNpc& c = f.MakeNpc(5, 14);
  for (int i = 0; i < 20; ++i) f.Step(c);
  ASSERT_FALSE(c.m_bAirborne);
  for (int x = 0; x < 30; ++x) f.Clear(x, 15);  // the floor drops away
  const int counted = c.m_nNoGround;  // gravity is slow: it touches the floor every few sub-steps
  int steps = 0;
  while (!c.m_bAirborne && steps < 100) f.Step(c), ++steps;
  EXPECT_EQ(steps, delay - counted);
  EXPECT_EQ(c.m_nNoGround, delay);
}

TEST(Movement, JumpSpeedRisesTheAskedHeight) {
  // Levels whose speed limit does not cut the launch speed.
  for (int level : {4, 8, 14}) {
    cWorldFixture f(level);
    f.Build();
    cHero& h = f.MakeHero(2, 14);
    for (int i = 0; i < 10; ++i) f.Step(h);
    const double ground = h.m_dY;
    const double height = 96;
    h.m_dSpeedY = h.JumpSpeed(height);
    h.m_bJumping = 1;
    double top = ground;
    for (int i = 0; i < 400; ++i) {
      f.Step(h);
      top = std::min(top, h.m_dY);
    }
    // Rises about h dots (the discrete steps overshoot by less than one step's gravity).
    EXPECT_NEAR(ground - top, height, 1.0) << "level " << level;
  }
}

TEST(Movement, JumpSpeedWithoutGravityGivesNoLaunchInsteadOfNaN) {
  for (double p : {0.0, -1.0}) {
    cWorldFixture f(1, p);
    f.Build();
    cHero& h = f.MakeHero();
    EXPECT_EQ(h.JumpSpeed(64), 0.0);
  }
  cWorldFixture f;
  f.Build();
  cHero& h = f.MakeHero();
  EXPECT_FALSE(std::isnan(h.JumpSpeed(-100)));
}

TEST(Movement, JumpDampingOptionScalesTheHerosLaunch) {
  cWorldFixture f(1, 2.0);
  f.Build();
  cHero& h = f.MakeHero();
  const double plain = h.JumpSpeed(64);
  f.world.SetSwitch(75, 1);
  EXPECT_DOUBLE_EQ(h.JumpSpeed(64), plain * (0.99 - 2.0 * 0.025));
}

TEST(Movement, HeroJumpStartsOnceAndAnEarlyReleaseCutsTheRise) {
  cWorldFixture f;
  f.Build();
  cHero& h = f.MakeHero(2, 14);
  for (int i = 0; i < 5; ++i) f.Step(h);
  cChara::cJump cmd;
  cmd.v = h.JumpSpeed(96);
  cmd.hold = 10;
  cmd.mode = 1;
  cmd.sound = 3;
  int sub = 0;
  double before = 0, after = 0;
  auto press = [&](bool down) {
    return [&, down](cChara&) {
      cmd.keyDown = down;
      before = h.m_dSpeedY;
      h.Jump(cmd);
      h.Jump(cmd);  // a second call in the same sub-step does nothing
      after = h.m_dSpeedY;
      ++sub;
    };
  };
  f.Step(h, press(true));
  EXPECT_EQ(after, cmd.v);
  EXPECT_TRUE(cmd.done);
  EXPECT_EQ(f.world.m_frameSounds, std::vector<int>{3 + 16});
  f.Step(h, press(true));
  f.Step(h, press(true));
  ASSERT_LT(before, 0);
  EXPECT_EQ(after, before);  // held: the jump goes on
  f.Step(h, press(false));
  EXPECT_DOUBLE_EQ(after, before * 0.3);
  // Pressed again in the air (still within the land delay): no second launch.
  f.Step(h, press(true));
  EXPECT_EQ(after, before);
  EXPECT_EQ(f.world.m_frameSounds.size(), 1u);
}

TEST(Movement, FixedHeightJumpTappedAgainInTheAirDoesNotLaunchTwice) {
  // Switch 73 lets a start ignore the jumping flag; the second tap comes while
  // the hero has not yet counted as airborne (land delay 8 sub-steps).
  cWorldFixture f(1, 0.2);
  f.Build();
  f.world.SetSwitch(73, 1);
  cHero& h = f.MakeHero(2, 14);
  for (int i = 0; i < 30; ++i) f.Step(h);
  const double ground = h.m_dY;
  cChara::cJump cmd;
  cmd.v = h.JumpSpeedHbl(3);
  cmd.hold = 30;
  cmd.mode = 0;
  cmd.sound = 3;
  const std::vector<bool> keys = {true, false, false, true, false};
  double top = ground;
  for (size_t i = 0; i < 200; ++i) {
    cmd.keyDown = i < keys.size() && keys[i];
    f.Step(h, [&](cChara&) { h.Jump(cmd); });
    top = std::min(top, h.m_dY);
  }
  EXPECT_NEAR(ground - top, 48, 1.0);
  EXPECT_EQ(f.world.m_frameSounds, std::vector<int>{3 + 16});
}

TEST(Movement, NoJumpBlockActsAsAReleasedKey) {
  cWorldFixture f;
  f.Build();
  for (int x = 0; x < 30; ++x) f.Block(x, 15, [](data::cBlock& b) { b.m_nEffect = 2; });
  cHero& h = f.MakeHero(2, 14);
  for (int i = 0; i < 5; ++i) f.Step(h);
  cChara::cJump cmd;
  cmd.v = h.JumpSpeed(64);
  for (int i = 0; i < 5; ++i) f.Step(h, [&](cChara&) { h.Jump(cmd); });
  EXPECT_FALSE(cmd.done);
  EXPECT_FALSE(h.m_bJumping);
}

TEST(Movement, CharactersLeavingTheFieldReportIt) {
  cWorldFixture f;
  f.Build();
  // Sideways out of the padded field: silent removal.
  cNpc& runner = f.MakeNpc(0, 10, [](data::cCharaDef& d) { d.m_nMoveType = 2; });
  int r = 0;
  for (int i = 0; i < 200 && r == 0; ++i) r = f.Step(runner, [](cChara& c) { c.m_dSpeedX = -6; });
  EXPECT_EQ(r, MOVE_LEFT_FIELD_SIDEWAYS);
  EXPECT_EQ(runner.m_dX, 0);

  // Down a pit: a walker falls out and dies.
  f.Clear(20, 15);
  cNpc& faller = f.MakeNpc(20, 10);
  r = 0;
  for (int i = 0; i < 200 && r == 0; ++i) r = f.Step(faller);
  EXPECT_EQ(r, MOVE_FELL_OUT);
  EXPECT_GE(faller.m_dBottom, (20 + 10) * 32);

  // A flyer that passes blocks leaves through the bottom of the field.
  cNpc& flyer = f.MakeNpc(10, 10, [](data::cCharaDef& d) { d.m_nMoveType = 1; });
  r = 0;
  for (int i = 0; i < 400 && r == 0; ++i) r = f.Step(flyer, [](cChara& c) { c.m_dSpeedY = 6; });
  EXPECT_EQ(r, MOVE_FLYER_LEFT_FIELD);
}

TEST(Movement, KnockBackOverridesWalkingAndLastsImpactTimesSubSteps) {
  cWorldFixture f(4);
  f.Build();
  cNpc& c = f.MakeNpc(10, 14);
  for (int i = 0; i < 8; ++i) f.Step(c);
  c.m_dImpactX = 1.5;
  int steps = 0;
  double x0 = c.m_dX, last = c.m_dX;
  while (c.m_dImpactX != 0 && steps < 100) {
    f.Step(c, [](cChara& ch) { ch.m_dSpeedX = -1; });  // its own walking has no effect
    EXPECT_GT(c.m_dX, last);
    last = c.m_dX;
    ++steps;
  }
  EXPECT_EQ(steps, 6);  // 1.5 x 4
  EXPECT_NEAR(c.m_dX - x0, 1.5 + 1.25 + 1.0 + 0.75 + 0.5 + 0.25, 1e-9);
  EXPECT_FALSE(f.world.m_frameLog.empty());
  EXPECT_EQ(f.world.m_frameLog.front(), "MoveX() m_dSpeedX = 1.500000, m_dImpactX = 1.500000");
}

TEST(Movement, InertiaPersistsAndDecaysByTheStopFriction) {
  cWorldFixture f(2);  // friction divisor 4
  f.Build();
  cNpc& slow = f.MakeNpc(5, 14, [](data::cCharaDef& d) { d.m_nStop = 40; });
  cNpc& keeps = f.MakeNpc(12, 14, [](data::cCharaDef& d) { d.m_nStop = 0; });
  for (int i = 0; i < 4; ++i) f.Step(slow), f.Step(keeps);
  slow.m_dInertiaX = keeps.m_dInertiaX = 1;
  f.Step(slow);
  EXPECT_DOUBLE_EQ(slow.m_dInertiaX, 1 - 40 * 0.01 / 4);
  for (int i = 0; i < 20; ++i) f.Step(slow), f.Step(keeps);
  EXPECT_EQ(slow.m_dInertiaX, 0);
  EXPECT_EQ(keeps.m_dInertiaX, 1);
}

TEST(Movement, RunningJumpHeightFollowsTheInertia) {
  struct Case {
    double inertia, hbl;
  } cases[] = {{5, 4}, {3, 4}, {1.5, 3}, {1, 2}, {0.5, 2}, {-1.5, 3}};
  for (const Case& c : cases) {
    cWorldFixture f;
    f.Build();
    cHero& h = f.MakeHero(2, 14);
    for (int i = 0; i < 5; ++i) f.Step(h);
    cChara::cJump cmd;
    cmd.mode = 2;
    cmd.hold = 8;
    cmd.a = 30;  // full height from 3 dots per sub-step
    cmd.b = 10;  // base height up to 1
    cmd.heightFull = 4;
    cmd.heightBase = 2;
    h.m_dInertiaX = c.inertia;
    h.RunFlows(false);
    h.Jump(cmd);
    EXPECT_DOUBLE_EQ(h.m_dSpeedY, h.JumpSpeedHbl(c.hbl)) << c.inertia;
  }
}

TEST(Movement, CharacterJumpStartsOnTheGroundOrGivesUp) {
  for (bool option : {false, true}) {
    cWorldFixture f(2);
    f.Build();
    f.world.SetSwitch(51, option);
    cNpc& c = f.MakeNpc(5, 10);  // in the air
    cChara::cJump cmd;
    cmd.v = -3;
    cmd.sound = 2;
    for (int i = 0; i < 8; ++i) f.Step(c, [&](cChara& ch) { ch.Jump(cmd); });
    // Airborne for all 4 x 2 sub-steps: the command gives up (without the option).
    EXPECT_EQ(cmd.done, !option) << option;
    for (int i = 0; i < 200 && c.m_bAirborne; ++i) f.Step(c);
    for (int i = 0; i < 20; ++i) f.Step(c);
    cChara::cJump again;
    again.v = -3;
    again.sound = 2;
    // With the option it waits for a sub-step right after touching the floor.
    for (int i = 0; i < 10 && !again.done; ++i) f.Step(c, [&](cChara& ch) { ch.Jump(again); });
    EXPECT_TRUE(again.done) << option;
    EXPECT_TRUE(c.m_bJumping);
    EXPECT_EQ(f.world.m_frameSounds, std::vector<int>{18});
  }
}

TEST(Movement, VerticalKnockBack) {
  cWorldFixture f;
  f.Build();
  cNpc& c = f.MakeNpc(5, 14);
  for (int i = 0; i < 5; ++i) f.Step(c);
  const double y = c.m_dY;
  // Downward knock-back on the ground is dropped.
  c.m_dImpactY = 2;
  c.m_dSpeedY = 0;
  c.MoveY();
  EXPECT_EQ(c.m_dImpactY, 0);
  EXPECT_EQ(c.m_dY, y);
  // Upward: it replaces the speed; gravity waits until it has decayed.
  c.m_dImpactY = -3;
  c.m_dSpeedY = 0;
  c.Gravity();
  c.MoveY();
  EXPECT_EQ(c.m_dY, y - 3);
  EXPECT_EQ(c.m_dPrevImpactY, -3);
  // A flyer adds it to its own speed.
  cNpc& b = f.MakeNpc(10, 8, [](data::cCharaDef& d) { d.m_nMoveType = 2; });
  const double by = b.m_dY;
  b.m_dSpeedY = 1;
  b.m_dImpactY = 2;
  b.MoveY();
  EXPECT_EQ(b.m_dY, by + 3);
}

}  // namespace
}  // namespace m4::stage

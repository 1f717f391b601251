// Movement commands: directions, angles, target points and speed modes; "上"
// for walkers and flyers with the physics; the jump's three height modes.
#include <cmath>

#include "behaviour/move_geometry.h"
#include "engine_fixture.h"

namespace m4::test {
namespace {

using behaviour::Flows;

struct cMoveCase {
  const char* name;
  bool flyer;
  bool facingRight;
  bool signedDuration;
  int time;
  std::function<void(data::cEdMove&)> adjust;
  int keyState;
  int wantDuration;
  double wantVx, wantVy;
  int wantRemaining = -1;  // after the first execution, when the target point sets it
};

enum : uint8_t { MODE_TIME_SPEED = 0, MODE_TIME_DISTANCE = 1, MODE_SPEED_DISTANCE = 2 };

std::function<void(data::cEdMove&)> Dir(int dir, int speed, std::function<void(data::cEdMove&)> more = nullptr) {
  return [=](data::cEdMove& m) {
    m.m_nAimMode = 0;
    m.m_nKindOption = static_cast<uint8_t>(dir);
    m.m_nSpeed = static_cast<int16_t>(speed);
    if (more) more(m);
  };
}

class MoveTableTest : public EngineTest {};

TEST_F(MoveTableTest, VelocitiesAndDurations) {
  using namespace behaviour;
  const double r = std::sqrt(0.5);
  const std::vector<cMoveCase> cases = {
      {"time and speed", false, false, false, 3, Dir(DIR_RIGHT, 20), 5, 18, 2.0, 0.0},
      {"speed and distance: 4 hbl at 1.6 lasts 40 frames", false, false, false, 0,
       Dir(DIR_RIGHT, 16, [](data::cEdMove& m) { m.m_nSpeedMode = MODE_SPEED_DISTANCE, m.m_nDistance = 4; }), 5, 40,
       1.6, 0.0},
      {"speed and distance in dots", false, false, false, 0,
       Dir(DIR_LEFT, 16, [](data::cEdMove& m) { m.m_nSpeedMode = MODE_SPEED_DISTANCE, m.m_nDistance = 40, m.m_nDistanceUnit = 1; }),
       5, 25, -1.6, 0.0},
      {"negative time is turned round", false, false, false, 0,
       Dir(DIR_LEFT, -16, [](data::cEdMove& m) { m.m_nSpeedMode = MODE_SPEED_DISTANCE, m.m_nDistance = 4; }), 5, 40,
       1.6, 0.0},
      {"negative time kept with the signed-duration switch", false, false, true, 0,
       Dir(DIR_LEFT, -16, [](data::cEdMove& m) { m.m_nSpeedMode = MODE_SPEED_DISTANCE, m.m_nDistance = 4; }), 5, -40,
       1.6, 0.0},
      {"speed 0 with a distance ends at once", false, false, false, 0,
       Dir(DIR_LEFT, 0, [](data::cEdMove& m) { m.m_nSpeedMode = MODE_SPEED_DISTANCE, m.m_nDistance = 4; }), 5, 0,
       0.0, 0.0},
      {"time and distance: 2 hbl in 6 frames", false, false, false, 1,
       Dir(DIR_RIGHT, 99, [](data::cEdMove& m) { m.m_nSpeedMode = MODE_TIME_DISTANCE, m.m_nDistance = 2; }), 5, 6,
       32.0 / 6, 0.0},
      {"time and distance in no time covers it in one step", false, false, false, 0,
       Dir(DIR_RIGHT, 99, [](data::cEdMove& m) { m.m_nSpeedMode = MODE_TIME_DISTANCE, m.m_nDistance = 2; }), 5, 0,
       32.0, 0.0},
      {"angle 90 to the left goes up", true, false, false, 0,
       Dir(DIR_LEFT, 10, [](data::cEdMove& m) { m.m_nAngle = 90; }), 5, 0, 0.0, -1.0},
      {"mirrored angle when created facing right", true, true, false, 0,
       Dir(DIR_LEFT, 10, [](data::cEdMove& m) { m.m_nAngle = 90; }), 5, 0, 0.0, 1.0},
      {"angle 45 to the right goes right and down", true, false, false, 0,
       Dir(DIR_RIGHT, 10, [](data::cEdMove& m) { m.m_nAngle = 45; }), 5, 0, r, r},
      {"diagonal of a flyer", true, false, false, 0, Dir(DIR_LEFT_UP, 10), 5, 0, -r, -r},
      {"diagonal of a walker keeps only its sideways part", false, false, false, 0, Dir(DIR_LEFT_UP, 10), 5, 0, -r, 0.0},
      {"input direction: a walker's diagonal is plain right", false, false, false, 0, Dir(DIR_INPUT, 10), 9, 0, 1.0, 0.0},
      {"input direction of a flyer", true, false, false, 0, Dir(DIR_INPUT, 10), 9, 0, r, r},
      {"input direction neutral", true, false, false, 0, Dir(DIR_INPUT, 10), 5, 0, 0.0, 0.0},
      {"front of a character facing right", false, true, false, 0, Dir(DIR_FRONT, 10), 5, 0, 1.0, 0.0},
      {"target point: relative, the time from the distance", true, false, false, 9,
       [](data::cEdMove& m) {
         m.m_nAimMode = 1, m.m_nCoordMode = 1, m.m_nTargetX = 3, m.m_nTargetY = 4, m.m_nSpeed = 20;
       },
       5, 54, 1.2, 1.6, 80},
      {"target point on a frozen axis", true, false, false, 9,
       [](data::cEdMove& m) {
         m.m_nAimMode = 1, m.m_nCoordMode = 1, m.m_nTargetX = 3, m.m_nTargetY = 4, m.m_nSpeed = 20, m.m_nFreezeY = 1;
       },
       5, 54, 1.2, 0.0, 80},
      {"target point where the character stands", true, false, false, 2,
       [](data::cEdMove& m) { m.m_nAimMode = 1, m.m_nCoordMode = 0, m.m_nSpeed = 20; }, 5, 12, 0.0, 0.0, 0},
  };
  for (const cMoveCase& k : cases) {
    SCOPED_TRACE(k.name);
    fx.world.m_charas.clear();
    fx.world.SetSwitch(44, k.signedDuration ? 1 : 0);
    fx.world.m_input.m_nDirectionNumber = k.keyState;
    stage::cNpc& c = Npc({Flow(stage::TRG_ALWAYS, {MoveCmd(behaviour::CMD_STRAIGHT, k.time, k.adjust)})},
                         [&](data::cCharaDef& d) {
                           d.m_nMoveType = k.flyer ? 1 : 0;
                           d.m_nDirection = k.facingRight ? 1 : 0;
                         });
    const behaviour::cRunCmd& rc = Flows(c).insts[0].cmds[0];
    EXPECT_EQ(rc.duration, k.wantDuration);
    c.m_dSpeedX = c.m_dSpeedY = 0;
    behaviour::RaiseTrigger(c, stage::TRG_ALWAYS, nullptr, 0);
    behaviour::RunFlows(c, false);
    EXPECT_NEAR(c.m_dSpeedX, k.wantVx, 1e-9);
    EXPECT_NEAR(c.m_dSpeedY, k.wantVy, 1e-9);
    if (k.wantRemaining > 0) {
      EXPECT_EQ(rc.remaining + 1, k.wantRemaining);
    } else if (k.wantRemaining == 0) {
      EXPECT_EQ(Flows(c).insts[0].active, 0);  // no distance: done at once
    }
  }
}

TEST_F(MoveTableTest, UpMovesAFlyerTwoDotsAFrameAndAWalkerNotAtAll) {
  auto up = MoveCmd(behaviour::CMD_STRAIGHT, 10, Dir(behaviour::DIR_UP, 20));
  stage::cNpc& flyer = Npc({Flow(stage::TRG_ALWAYS, {up})}, [](data::cCharaDef& d) { d.m_nMoveType = 1; });
  stage::cNpc& walker = fx.MakeNpc(9, 14, [&](data::cCharaDef& d) { d.m_Flows = {Flow(stage::TRG_ALWAYS, {up})}; });
  for (int i = 0; i < 5; ++i) PhysicsFrame(walker);  // settles on the floor
  const double fy = flyer.m_dY, wy = walker.m_dY, wx = walker.m_dX;
  for (int i = 0; i < 3; ++i) {
    PhysicsFrame(flyer);
    PhysicsFrame(walker);
  }
  EXPECT_DOUBLE_EQ(flyer.m_dY, fy - 6);
  EXPECT_DOUBLE_EQ(walker.m_dY, wy);
  EXPECT_DOUBLE_EQ(walker.m_dX, wx);
}

TEST_F(MoveTableTest, InertiaAcceleratesBrakesAndStopsAtTheLimit) {
  auto push = [](int dir) {
    return MoveCmd(behaviour::CMD_STRAIGHT, 100, Dir(dir, 60, [](data::cEdMove& m) {
                     m.m_nInertia = 1, m.m_nMaxSpeed = 30, m.m_dBrake = 2.0;
                   }));
  };
  stage::cNpc& c = Npc({Flow(stage::TRG_ALWAYS, {push(behaviour::DIR_RIGHT)})}, [](data::cCharaDef& d) { d.m_nMoveType = 1; });
  // 6 dots a frame as acceleration: 0.1 a step, up to 3 dots a step.
  behaviour::RaiseTrigger(c, stage::TRG_ALWAYS, nullptr, 0);
  behaviour::RunFlows(c, false);
  EXPECT_NEAR(c.m_dInertiaX, 0.1, 1e-12);
  EXPECT_EQ(c.m_dSpeedX, 0);  // the step's own displacement is left alone
  for (int i = 0; i < 100; ++i) behaviour::RunFlows(c, false);
  EXPECT_DOUBLE_EQ(c.m_dInertiaX, 3.0);
  // Pushed the other way, the brake factor doubles the opposing acceleration.
  behaviour::InstallFlows(c, {Flow(stage::TRG_ALWAYS, {push(behaviour::DIR_LEFT)})}, false, 0);
  behaviour::RaiseTrigger(c, stage::TRG_ALWAYS, nullptr, 0);
  behaviour::RunFlows(c, false);
  EXPECT_NEAR(c.m_dInertiaX, 2.8, 1e-12);
}

TEST_F(MoveTableTest, CircleRadiusIsCutToTwentyHalfBlocks) {
  auto circle = MoveCmd(behaviour::CMD_CIRCLE, 1, [](data::cEdMove& m) {
    m.m_nRadius = 25, m.m_nAngle = 0, m.m_nDistance = 180, m.m_nSpeedMode = MODE_TIME_SPEED;
  });
  stage::cNpc& c = Npc({Flow(stage::TRG_ALWAYS, {circle})}, [](data::cCharaDef& d) { d.m_nMoveType = 1; });
  EXPECT_DOUBLE_EQ(Flows(c).insts[0].cmds[0].radius, 320.0);
  // Half a circle in 6 steps from the left point to the right one: 2 R across.
  behaviour::RaiseTrigger(c, stage::TRG_ALWAYS, nullptr, 0);
  double dx = 0;
  for (int i = 0; i < 6; ++i) {
    c.m_dSpeedX = c.m_dSpeedY = 0;
    behaviour::RunFlows(c, false);
    dx += c.m_dSpeedX;
  }
  EXPECT_NEAR(dx, 640.0, 1e-9);
}

TEST_F(MoveTableTest, PatrolTurnsAtWallsAndAtTheEdgeOfTheGround) {
  fx.Block(12, 14);  // a wall on the right
  fx.Clear(4, 15);   // a hole on the left
  auto patrol = MoveCmd(behaviour::CMD_PATROL, 50, [](data::cEdMove& m) { m.m_nSpeed = 20; });
  stage::cNpc& c = fx.MakeNpc(8, 14, [&](data::cCharaDef& d) {
    d.m_Flows = {Flow(stage::TRG_ALWAYS, {patrol})};
    d.m_nDirection = 1;
  });
  for (int i = 0; i < 5; ++i) PhysicsFrame(c);
  const double y = c.m_dY;
  double minX = c.m_dX, maxRight = c.m_dRight;
  int turns = 0, dir = c.m_nDirection;
  for (int i = 0; i < 450; ++i) {  // about 100 frames a way
    PhysicsFrame(c);
    minX = std::min(minX, c.m_dX);
    maxRight = std::max(maxRight, c.m_dRight);
    if (c.m_nDirection != dir) ++turns, dir = c.m_nDirection;
    ASSERT_EQ(c.m_dY, y) << i;  // it never falls into the hole
  }
  EXPECT_GE(turns, 4);
  EXPECT_LT(maxRight, (12 + 10) * 32);  // stopped by the wall
  EXPECT_GE(minX, (4 + 10) * 32 + 32 - 24 - 2);  // its front foot never passes the hole's edge by more than a step
}

TEST_F(MoveTableTest, PatrolTurnsWhenTheFootThatLeadsLeavesTheGround) {
  // The ground to the left ends at x = 480 (a hole at block 4). The walker
  // (24 dots wide, left edge at 580.5) goes left 2 dots a frame: forwards
  // facing left, or backwards facing right with a negative speed, its back
  // foot leading and the ground then only under its front foot.
  struct cCase {
    const char* name;
    int facing, speed;
    int facingAfter;
  };
  const std::vector<cCase> cases = {{"forwards", 0, 20, 1}, {"backwards", 1, -20, 0}};
  constexpr double kEdge = (5 + 10) * 32;
  for (const cCase& k : cases) {
    SCOPED_TRACE(k.name);
    fx.world.m_charas.clear();
    fx.Clear(4, 15);
    auto patrol = MoveCmd(behaviour::CMD_PATROL, 100, [&](data::cEdMove& m) { m.m_nSpeed = static_cast<int16_t>(k.speed); });
    stage::cNpc& c = fx.MakeNpc(8, 14, [&](data::cCharaDef& d) {
      d.m_Flows = {Flow(stage::TRG_ALWAYS, {patrol})};
      d.m_nDirection = static_cast<uint8_t>(k.facing);
    });
    const double y = c.m_dY;
    double minX = c.m_dX;
    for (int i = 0; i < 70; ++i) {
      PhysicsFrame(c);
      minX = std::min(minX, c.m_dX);
      ASSERT_EQ(c.m_dY, y) << i;  // it never falls
    }
    // The leading foot got over the edge, by less than a step, and turned back.
    EXPECT_LT(minX, kEdge);
    EXPECT_GT(minX, kEdge - 2);
    EXPECT_EQ(c.m_nDirection, k.facingAfter);
    EXPECT_GT(c.m_dX, minX + 30);
  }
}

TEST_F(MoveTableTest, PatrolLeavesAWallByTheStepTheWallTookFromIt) {
  // A wall at x = 704; the walker's right edge starts at 603.5 and goes right 2 dots a frame.
  fx.Block(12, 14);
  auto patrol = MoveCmd(behaviour::CMD_PATROL, 100, [](data::cEdMove& m) { m.m_nSpeed = 20; });
  stage::cNpc& c = fx.MakeNpc(8, 14, [&](data::cCharaDef& d) {
    d.m_Flows = {Flow(stage::TRG_ALWAYS, {patrol})};
    d.m_nDirection = 1;
  });
  for (int i = 0; i < 48; ++i) PhysicsFrame(c);
  ASSERT_EQ(c.m_dRight, 699.5);
  std::vector<double> rights;
  for (int i = 0; i < 5; ++i) {
    PhysicsFrame(c);
    rights.push_back(c.m_dRight);
  }
  // The step to 705.5 ends flush with the wall at 703, 2.5 dots short; the
  // turn then leaves it by the 2 of its speed and 2 more of what the wall took
  // (never more than a step), and walks on at its speed.
  EXPECT_EQ(rights, std::vector<double>({701.5, 703.5, 703.0, 699.0, 697.0}));
  EXPECT_EQ(c.m_nDirection, 0);
}

TEST_F(MoveTableTest, StoppedCharacterIsMovedOnlyByThePhysics) {
  // "移動の無効化" in the first flow; the cases give the character motion
  // from elsewhere. It keeps its x and comes to rest on the floor (bottom 799).
  struct cCase {
    const char* name;
    int row;  // 14 stands on the floor, 10 is in the air
    bool moveAfter;  // a second flow moves it right after the stop in every step
    double impactX, inertiaX;
  };
  const std::vector<cCase> cases = {
      {"a move of a later flow", 14, true, 0, 0},
      {"knocked back", 14, false, 3, 0},
      {"sliding", 14, false, 0, 2},
      {"in the air it still falls", 10, false, 0, 0},
  };
  for (const cCase& k : cases) {
    SCOPED_TRACE(k.name);
    fx.world.m_charas.clear();
    std::vector<data::cFlow> flows = {Flow(stage::TRG_ALWAYS, {MoveCmd(behaviour::CMD_STOP_MOVING, 100, nullptr)})};
    if (k.moveAfter) flows.push_back(Flow(stage::TRG_ALWAYS, {MoveCmd(behaviour::CMD_STRAIGHT, 100, Dir(behaviour::DIR_RIGHT, 20))}));
    stage::cNpc& c = fx.MakeNpc(8, k.row, [&](data::cCharaDef& d) { d.m_Flows = flows; });
    c.m_dImpactX = k.impactX;
    c.m_dInertiaX = k.inertiaX;
    const double x = c.m_dX;
    for (int i = 0; i < 150; ++i) PhysicsFrame(c);
    EXPECT_EQ(c.m_dX, x);
    EXPECT_EQ(c.m_dBottom, 799);
  }
}

// The hero's jump: a "常時" flow started by button 1, the jump checking the key in every step.
class JumpTest : public EngineTest {
 protected:
  // Gravity 0.25 a step keeps the launch below the speed limit of 6.
  JumpTest() : EngineTest(1, 0.25) {}
  static data::cKeyStep Button1() {
    data::cKeyStep k;
    k.m_Keys.assign(data::kKeyStepKeys, 0);
    k.m_Keys[11] = 1;
    k.m_nAnyLength = 1;
    return k;
  }
  // Rise of the hero's top edge over the flight, with button 1 held for `held` frames.
  double Rise(int mode, int held, double inertia = 0) {
    data::cFlowCmd jump = Cmd(behaviour::CMD_JUMP, 0, {mode, 1, 3, 10, 0});
    data::cFlow f = Flow(stage::TRG_ALWAYS, {jump});
    f.m_Keys = {Button1()};
    fx.world.m_heroes.clear();
    stage::cHero& h = Hero({f});
    for (int i = 0; i < 80; ++i) Pad(h, false);
    const double ground = h.m_dY;
    double top = ground;
    for (int i = 0; i < 80; ++i) {
      h.m_dInertiaX = inertia;
      Pad(h, i < held);
      top = std::min(top, h.m_dY);
    }
    EXPECT_DOUBLE_EQ(h.m_dY, ground);  // landed again
    return ground - top;
  }
  void Pad(stage::cHero& h, bool button1) {
    input::cPadHistory& in = fx.world.m_input;
    in.m_nButtons = button1 ? 1 : 0;
    in.UpdateHistory();
    in.UpdateEventLogs();
    PhysicsFrame(h);
  }
};

TEST_F(JumpTest, HeightModes) {
  const double full = Rise(0, 40);
  EXPECT_NEAR(full, 48.0, 0.5);  // 3 half blocks
  // The time to the apex replaces the command's time: 21 steps, so 0.4 s.
  const behaviour::cCharaFlows& f = Flows(*fx.world.Hero());
  EXPECT_EQ(f.flows[0].m_Cmds[0].m_nTime, 4);
  EXPECT_EQ(f.insts[0].cmds[0].duration, 24);

  EXPECT_DOUBLE_EQ(Rise(0, 1), full);  // a fixed height ignores the release
  const double cut = Rise(1, 2);
  EXPECT_LT(cut, full / 2);            // released early: the rise is cut short
  EXPECT_DOUBLE_EQ(Rise(1, 40), full);
  // By the running speed: from 1 dot a frame the full 3 half blocks, standing the base 1.
  EXPECT_DOUBLE_EQ(Rise(2, 40, 1.0), full);
  EXPECT_NEAR(Rise(2, 40, 0.0), 16.0, 0.5);
}

}  // namespace
}  // namespace m4::test

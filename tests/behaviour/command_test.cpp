// Commands: loop unrolling, durations in sub-steps, lead-in animations and arrangements.
#include "behaviour/arrange.h"
#include "stage/shot.h"
#include "engine_fixture.h"

namespace m4::test {
namespace {

using behaviour::Flows;

data::cFlowCmd Loop(int count, int length) { return Cmd(behaviour::CMD_LOOP, 0, {count, length}); }

// The sound numbers of a list of sound commands and loops, loops as -1.
std::vector<int> Names(const std::vector<data::cFlowCmd>& cmds) {
  std::vector<int> out;
  for (const auto& c : cmds) out.push_back(c.m_nType == behaviour::CMD_SOUND ? c.m_Params[0] : -1);
  return out;
}

TEST(LoopTest, LoopsUnrollInPlace) {
  struct cCase {
    std::vector<data::cFlowCmd> cmds;
    std::vector<int> want;
  };
  const data::cFlowCmd a = Sound(1), b = Sound(2), c = Sound(3);
  const std::vector<cCase> cases = {
      {{Loop(3, 2), a, b, c}, {1, 2, 1, 2, 1, 2, 3}},
      {{a, Loop(2, 5), b, c}, {1, 2, 3, 2, 3}},         // the block runs to the end
      {{Loop(1, 2), a, b}, {1, 2}},                     // a count of 1 only goes away
      {{Loop(4, 0), a}, {1}},
      {{Loop(2, 3), a, Loop(2, 1), b}, {1, 2, 2, 1, 2, 2}},  // a loop inside the block
  };
  for (const cCase& k : cases) {
    std::vector<data::cFlowCmd> cmds = k.cmds;
    behaviour::UnrollLoops(cmds);
    EXPECT_EQ(Names(cmds), k.want);
  }
}

class DurationTest : public EngineTest, public ::testing::WithParamInterface<int> {
 protected:
  DurationTest() : EngineTest(GetParam()) {}
};

// Time 5 (0.5 s) lasts 30 sub-steps at one sub-step a frame and 60 at two.
TEST_P(DurationTest, TimeInTenthsLastsSixFramesOfSubStepsEach) {
  const int n = GetParam();
  stage::cNpc& c = Npc({Flow(stage::TRG_ALWAYS, {Wait(5), Sound(1)})});
  EXPECT_EQ(Flows(c).insts[0].cmds[0].duration, 30 * n);
  behaviour::RaiseTrigger(c, stage::TRG_ALWAYS, nullptr, 0);
  int steps = 0;
  while (fx.world.m_frameSounds.empty() && steps < 1000) {
    behaviour::RunFlows(c, false);
    ++steps;
  }
  EXPECT_EQ(steps, 30 * n + 1);  // the sound follows in the step after the wait
}
INSTANTIATE_TEST_SUITE_P(SubSteps, DurationTest, ::testing::Values(1, 2));

class CommandTest : public EngineTest {};

TEST_F(CommandTest, PerCloneTimeScalesWithTheCloneValue) {
  data::cFlowCmd w = Wait(2);
  w.m_nTimePerClone = 3;
  stage::cNpc& c = Npc({});
  behaviour::AttachFlows(c, 4);
  behaviour::InstallFlows(c, {Flow(stage::TRG_ALWAYS, {w})}, false, 0);
  EXPECT_EQ(Flows(c).insts[0].cmds[0].duration, (2 + 3 * 4) * 6);
}

TEST_F(CommandTest, LeadInAnimationsEndWhenTheirCommandStarts) {
  stage::cNpc& c = Npc({});
  // Animation 4 lasts 2 + 3 units of 6 frames: 30 frames.
  std::vector<stage::cAnimation> table(5, stage::cAnimation{{0, 1, 0}, {-2, 0, 0}});
  table[4] = {{1, 2, 0}, {2, 3, 0}, {-2, 0, 0}};
  c.m_anim.SetTable(table);
  data::cFlowCmd early = Wait(0), late = Wait(0);
  early.m_nAnimation = late.m_nAnimation = 4;
  behaviour::InstallFlows(c, {Flow(stage::TRG_ALWAYS, {Wait(3), early, Wait(10), late})}, false, 0);
  const auto& s = Flows(c).insts[0].schedule;
  ASSERT_EQ(s.size(), 2u);
  // 18 frames of the first wait do not cover the animation: it starts at
  // once with its first 12 frames skipped.
  EXPECT_EQ(s[0].frame, 0);
  EXPECT_EQ(s[0].skip, 12);
  EXPECT_EQ(s[1].frame, 18 + 60 - 30);
  EXPECT_EQ(s[1].skip, 0);
  // Run: the animation shows from the first step on.
  behaviour::RaiseTrigger(c, stage::TRG_ALWAYS, nullptr, 0);
  behaviour::RunFlows(c, false);
  EXPECT_EQ(c.m_nCommandAnim, 4);
  EXPECT_EQ(c.m_anim.Animation(), 4);
}

TEST_F(CommandTest, TwoArrangementsApplyToTheNextCommandOnly) {
  // Sound + stage variable 5, then x stage variable 6.
  data::cFlowCmd add = Cmd(behaviour::CMD_ARRANGE, 0, {behaviour::CMD_SOUND, 0, 1, 1, 5});
  data::cFlowCmd mul = Cmd(behaviour::CMD_ARRANGE, 0, {behaviour::CMD_SOUND, 0, 3, 1, 6});
  data::cFlowCmd other = Cmd(behaviour::CMD_ARRANGE, 0, {behaviour::CMD_MUSIC, 0, 0, 1, 6});
  fx.world.m_variables[5] = 2;
  fx.world.m_variables[6] = 3;
  Npc({Flow(stage::TRG_ALWAYS, {add, other, mul, Sound(10), Sound(10)})});
  // Each command that waits takes its own frame, even with time 0.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(Frame(), std::vector<int>({(10 + 2) * 3 + 16}));
  EXPECT_EQ(Frame(), std::vector<int>({10 + 16}));
}

TEST(ArrangeTest, OperationsRoundClampAndSkipDivisionByZero) {
  struct cCase {
    int op, x, v;
    bool applies;
    int want;
  };
  const cCase cases[] = {
      {0, 5, 9, true, 9},           {1, 5, 9, true, 14},          {2, 5, 9, true, -4},
      {3, 5, -9, true, -45},        {4, -7, 2, true, -3},         {4, 7, 0, false, 0},
      {5, -7, 3, true, -1},         {5, 7, 0, false, 0},          {6, 35, 50, true, 18},
      {6, -35, 50, true, -18},      {6, 34, 50, true, 17},        {1, 990, 20, true, 999},
      {3, 70000, 70000, true, 999}, {3, -70000, 70000, true, -999}, {9, 1, 1, false, 0},
  };
  for (const cCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << k.op << " x " << k.x << " v " << k.v);
    int32_t out = 0;
    EXPECT_EQ(behaviour::CombineArranged(k.op, k.x, k.v, -999, 999, out), k.applies);
    if (k.applies) {
      EXPECT_EQ(out, k.want);
    }
  }
}

TEST_F(CommandTest, ArrangedMovementFieldsAndVariablesOutsideTheirArrays) {
  stage::cNpc& c = Npc({});
  c.m_v[2] = 40;
  data::cFlowCmd move = MoveCmd(behaviour::CMD_STRAIGHT, 0, nullptr);
  std::vector<behaviour::cArrange> list = {
      {{behaviour::CMD_STRAIGHT, 4, 0, 2, 2}},     // angle = v2
      {{behaviour::CMD_STRAIGHT, 0, 1, 2, 9}},     // v9 does not exist
      {{behaviour::CMD_STRAIGHT, 2, 0, 1, 0}},     // stage variable 0 is not one
      {{behaviour::CMD_STRAIGHT, 1, 0, 2, 2}},     // target X dots = 40
      {{behaviour::CMD_CHARGE, 0, 0, 2, 2}},       // another kind
  };
  behaviour::ApplyArrangements(c, list, move);
  EXPECT_EQ(move.m_Move->m_nAngle, 40);
  EXPECT_EQ(move.m_Move->m_nTargetXDots, 40);
  EXPECT_EQ(move.m_Move->m_nTargetX, 0);
  EXPECT_EQ(move.m_Move->m_nTargetY, 0);
  EXPECT_EQ(behaviour::ArrangeItems(11).size(), 32u);
}

TEST_F(CommandTest, ArrangedShotFieldsClampToTheirRanges) {
  stage::cNpc& c = Npc({});
  c.m_v[1] = 300;
  c.m_v[2] = 5;
  auto shotCmd = [](int type, int flight) {
    data::cFlowCmd cmd;
    cmd.m_nType = static_cast<uint8_t>(type);
    cmd.m_Shot.emplace();
    cmd.m_Shot->m_n12 = static_cast<uint8_t>(flight);
    cmd.m_Shot->m_nSpeed = 40;
    return cmd;
  };
  data::cFlowCmd shot = shotCmd(behaviour::CMD_SHOT, stage::FLIGHT_WAVE);
  std::vector<behaviour::cArrange> list = {
      {{behaviour::CMD_SHOT, 19, 1, 2, 2}},   // speed 40 + 5
      {{behaviour::CMD_SHOT, 28, 0, 2, 1}},   // power = 300
      {{behaviour::CMD_SHOT, 5, 0, 2, 1}},    // copies: 300 clamps to 127
      {{behaviour::CMD_SHOT, 16, 0, 2, 1}},   // wave amplitude: 300 half blocks clamp to 64
      {{behaviour::CMD_SHOT, 18, 0, 2, 1}},   // wave start angle: 300 is within 0..359
      {{behaviour::CMD_SHOT, 14, 0, 2, 2}},   // start sound 5
      {{behaviour::CMD_SHOT, 15, 0, 2, 2}},   // the group is not a field of the record
  };
  behaviour::ApplyArrangements(c, list, shot);
  EXPECT_EQ(shot.m_Shot->m_nSpeed, 45);
  EXPECT_EQ(shot.m_Shot->m_n43c, 300);
  EXPECT_EQ(shot.m_Shot->m_nCount, 127);
  EXPECT_EQ(shot.m_Shot->m_a29[0], 64);
  EXPECT_EQ(shot.m_Shot->m_a29[2], 300);
  EXPECT_EQ(shot.m_nStartSound, 5);

  // A straight shot has no flight values: the same arrangement clamps to 0.
  data::cFlowCmd straight = shotCmd(behaviour::CMD_SHOT, stage::FLIGHT_STRAIGHT);
  straight.m_Shot->m_a29[1] = 9;
  list = {{{behaviour::CMD_SHOT, 17, 0, 2, 1}}};
  behaviour::ApplyArrangements(c, list, straight);
  EXPECT_EQ(straight.m_Shot->m_a29[1], 0);

  // Summons reach the palette number and the lifetime.
  data::cFlowCmd summon = shotCmd(behaviour::CMD_SUMMON_CHARA, stage::FLIGHT_STRAIGHT);
  list = {{{behaviour::CMD_SUMMON_CHARA, 0, 0, 2, 2}}, {{behaviour::CMD_SUMMON_CHARA, 1, 0, 2, 1}}};
  behaviour::ApplyArrangements(c, list, summon);
  EXPECT_EQ(summon.m_Shot->m_nNumber, 5);
  EXPECT_EQ(summon.m_Shot->m_nValueB, 300);
}

}  // namespace
}  // namespace m4::test

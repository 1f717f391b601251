// Flows: group exclusion, flow operations by ID and trigger 26, dying
// characters, and flow changes deferred while the hero's flows run.
#include <algorithm>

#include "engine_fixture.h"

namespace m4::test {
namespace {

using behaviour::Flows;

bool Has(const std::vector<int>& sounds, int n) { return std::find(sounds.begin(), sounds.end(), n + 16) != sounds.end(); }

// A stage-variable condition: variable `index` equals `value`.
data::cCond VarIs(int index, int value) {
  data::cCond c;
  c.m_nKind = 2;
  c.m_nIndex = static_cast<int16_t>(index);
  c.m_nValue = value;
  return c;
}

class FlowTest : public EngineTest {};

TEST_F(FlowTest, ASecondFlowOfTheGroupStartsOnlyTheFrameAfterTheFirstEnded) {
  // A may start only while variable 1 is 0; it plays 1, waits 0.1 s (6 frames) and ends.
  auto group = [](data::cFlow& f) { f.m_nGroup = 3; };
  data::cFlow a = Flow(stage::TRG_ALWAYS, {Sound(1), Wait(1)}, group);
  a.m_Conds = {VarIs(1, 0)};
  Npc({a, Flow(stage::TRG_ALWAYS, {Sound(2)}, group)});
  std::vector<int> framesA, framesB;
  for (int frame = 1; frame <= 10; ++frame) {
    const std::vector<int> s = Frame();
    if (Has(s, 1)) framesA.push_back(frame);
    if (Has(s, 2)) framesB.push_back(frame);
    fx.world.m_variables[1] = 1;
  }
  EXPECT_EQ(framesA, std::vector<int>({1}));
  // A's wait ends in frame 7, which releases the group; B follows in frame 8
  // and, ending at once, again in every later frame.
  EXPECT_EQ(framesB, std::vector<int>({8, 9, 10}));
}

TEST_F(FlowTest, FlowOperationByIdStartsTriggerlessFlowsButNeverThoseWithoutId) {
  auto id = [](int n) { return [n](data::cFlow& f) { f.m_nId = static_cast<uint8_t>(n); }; };
  // "開始" of the flows with ID 3 of the executing character, once.
  data::cFlow op = Flow(stage::TRG_ALWAYS, {Cmd(behaviour::CMD_FLOW_OP, 0, {0, 2, 3, 0})});
  op.m_Conds = {VarIs(1, 0)};
  data::cFlow opNoId = Flow(stage::TRG_ALWAYS, {Cmd(behaviour::CMD_FLOW_OP, 0, {0, 2, 0, 0})});
  stage::cNpc& c = Npc({Flow(26, {Sound(1)}, id(3)), Flow(26, {Sound(2)}), op, opNoId, Flow(26, {Sound(3)}, id(3))});
  // Started by the operation, a flow later in the list runs in the same
  // step, one before it from the next frame on; the flow without ID never does.
  EXPECT_EQ(Frame(), std::vector<int>({19}));
  fx.world.m_variables[1] = 1;
  EXPECT_EQ(Frame(), std::vector<int>({17}));
  // Trigger 26 is never raised by the stage: the flows wait for the next operation.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(Flows(c).insts[0].active, 0);
}

TEST_F(FlowTest, PausedFlowKeepsItsPlaceAndPermanentStopNeverRunsAgain) {
  auto id = [](data::cFlow& f) { f.m_nId = 4; };
  stage::cNpc& c = Npc({Flow(stage::TRG_ALWAYS, {Sound(1), Wait(1), Sound(2)}, id)});
  Frame();
  data::cFlowCmd pause = Cmd(behaviour::CMD_FLOW_OP, 0, {2, 2, 4, 0});
  data::cFlowCmd resume = Cmd(behaviour::CMD_FLOW_OP, 0, {3, 2, 4, 0});
  data::cFlowCmd stop = Cmd(behaviour::CMD_FLOW_OP, 0, {5, 2, 4, 0});
  behaviour::FlowOperation(c, pause);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(Frame().empty());
  behaviour::FlowOperation(c, resume);
  int frames = 0;
  while (!Has(Frame(), 2) && ++frames < 20) {
  }
  EXPECT_EQ(frames, 6);  // the wait's 6 frames, then sound 2 in the 7th
  behaviour::FlowOperation(c, stop);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(Frame().empty());
  // "開始" makes it active, but it still does not run.
  data::cFlowCmd start = Cmd(behaviour::CMD_FLOW_OP, 0, {0, 2, 4, 0});
  behaviour::FlowOperation(c, start);
  EXPECT_EQ(Flows(c).insts[0].active, 1);
  EXPECT_TRUE(Frame().empty());
}

TEST_F(FlowTest, AFlowThatRestartsItselfKeepsRunning) {
  // The last command starts its own flow again: a loop that never ends.
  stage::cNpc& c = Npc({Flow(26, {Sound(1), Cmd(behaviour::CMD_FLOW_OP, 0, {0, 0, 0, 0})},
                             [](data::cFlow& f) { f.m_nId = 5; })});
  data::cFlowCmd start = Cmd(behaviour::CMD_FLOW_OP, 0, {0, 2, 5, 0});
  behaviour::FlowOperation(c, start);
  std::vector<int> heard;
  for (int frame = 1; frame <= 7; ++frame)
    if (Has(Frame(), 1)) heard.push_back(frame);
  EXPECT_EQ(heard, std::vector<int>({1, 3, 5, 7}));
}

TEST_F(FlowTest, DyingCharacterRunsOnlyItsDeathFlows) {
  stage::cNpc& c = Npc({Flow(stage::TRG_ALWAYS, {Wait(1), Sound(1)}), Flow(stage::TRG_DIED, {Sound(2), Wait(1), Sound(3)})});
  Frame();
  fx.world.m_frameSounds.clear();
  behaviour::RaiseTrigger(c, stage::TRG_DIED, nullptr, 0);
  for (int i = 0; i < 8; ++i) behaviour::RunFlows(c, true);
  EXPECT_EQ(fx.world.m_frameSounds, std::vector<int>({18, 19}));
  EXPECT_EQ(Flows(c).insts[0].current, 0);  // the "常時" flow stayed where it was
}

TEST_F(FlowTest, HpAtZeroInAFlowStopsTheFlowsAfterIt) {
  // "消滅" of every character with the hero's ID kills the hero.
  stage::cHero& h = Hero({Flow(stage::TRG_ALWAYS, {Cmd(behaviour::CMD_VANISH, 0, {0, 0, 1})}),
                          Flow(stage::TRG_ALWAYS, {Sound(1)})});
  behaviour::RaiseTrigger(h, stage::TRG_ALWAYS, nullptr, 0);
  EXPECT_TRUE(behaviour::RunFlows(h, false));
  EXPECT_EQ(h.m_nHp, 0);
  EXPECT_TRUE(fx.world.m_frameSounds.empty());
}

TEST_F(FlowTest, StageStartFlowRunsAtOnceAndReportsCommandsThatNeedTime) {
  data::cFlowCmd sound = Sound(1), slow = Sound(2), waiting = Sound(3);
  sound.m_nNoWait = slow.m_nNoWait = 1;
  slow.m_nTime = 1;  // lasts 6 frames: cannot run in a single execution
  stage::cNpc& c = Npc({Flow(stage::TRG_STAGE_START, {sound, slow, waiting})});
  behaviour::RaiseTrigger(c, stage::TRG_STAGE_START, nullptr, 0);
  // The command that waits is not run at once.
  EXPECT_EQ(fx.world.m_frameSounds, std::vector<int>({17, 18}));
  EXPECT_EQ(fx.world.m_frameLog, std::vector<std::string>({"使用時間0なので、ここにくることはあり得ないはず！"}));
  EXPECT_EQ(Flows(c).insts[0].active, 0);
}

TEST_F(FlowTest, StageStartFlowsThatStartThemselvesOrEachOtherRunOnce) {
  // Scope 0 "このフロー" and scope 1 "このフロー以外全て", operation "開始".
  auto atOnce = [](data::cFlowCmd c) {
    c.m_nNoWait = 1;
    return c;
  };
  const data::cFlowCmd startThis = atOnce(Cmd(behaviour::CMD_FLOW_OP, 0, {0, 0, 0, 0}));
  const data::cFlowCmd startOthers = atOnce(Cmd(behaviour::CMD_FLOW_OP, 0, {0, 1, 0, 0}));
  struct {
    const char* name;
    std::vector<data::cFlow> flows;
    std::vector<int> sounds;
  } cases[] = {
      {"itself", {Flow(stage::TRG_STAGE_START, {atOnce(Sound(1)), startThis, atOnce(Sound(2))})}, {17}},
      {"each other",
       {Flow(stage::TRG_STAGE_START, {atOnce(Sound(1)), startOthers, atOnce(Sound(3))}),
        Flow(stage::TRG_STAGE_START, {atOnce(Sound(2)), startOthers, atOnce(Sound(4))})},
       {17, 18, 20}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    fx.world.m_frameSounds.clear();
    fx.world.m_frameLog.clear();
    stage::cNpc& c = Npc(k.flows, [](data::cCharaDef& d) { d.m_strName = "Gate"; });
    behaviour::RaiseTrigger(c, stage::TRG_STAGE_START, nullptr, 0);
    // The first flow is not run again from inside its own run: its restart
    // ends that run, and one line names it.
    EXPECT_EQ(fx.world.m_frameSounds, k.sounds);
    ASSERT_EQ(fx.world.m_frameLog.size(), 1u);
    EXPECT_NE(fx.world.m_frameLog[0].find("Gate"), std::string::npos) << fx.world.m_frameLog[0];
    EXPECT_NE(fx.world.m_frameLog[0].find("flow 1"), std::string::npos) << fx.world.m_frameLog[0];
    for (const behaviour::cFlowInst& inst : Flows(c).insts) EXPECT_EQ(inst.active, 0);
  }
}

// "フローの変更" reached from an item that a command gives to the hero.
class FlowChangeTest : public FlowTest {
 protected:
  data::cFlowCmd Change(int op, int id, std::vector<data::cFlow> flows) {
    data::cFlowCmd c;
    c.m_nNumbering = 1;
    c.m_nType = behaviour::kEventFlowChange;
    c.m_Params = {op, id};
    c.m_Flows = std::move(flows);
    return c;
  }
  std::vector<int> Ids(stage::cChara& c) {
    std::vector<int> ids;
    for (const data::cFlow& f : Flows(c).flows) ids.push_back(f.m_nId);
    return ids;
  }
  std::vector<data::cFlowCmd> item;
  std::vector<size_t> countsDuringItem;
};

TEST_F(FlowChangeTest, WhileTheHeroRunsTheChangeWaitsForTheEndOfItsFlows) {
  item = {Change(0, 0, {Flow(stage::TRG_ALWAYS, {Sound(5)}, [](data::cFlow& f) { f.m_nId = 9; })})};
  fx.world.hooks.takeItem = [this](stage::cHero& h, int, int) {
    const int r = behaviour::ExecuteEventList(h, item);
    countsDuringItem.push_back(Flows(h).insts.size());
    return r;
  };
  data::cFlow take = Flow(stage::TRG_ALWAYS, {Cmd(behaviour::CMD_TAKE_ITEM, 0, {1, 1})});
  take.m_Conds = {VarIs(1, 0)};
  stage::cHero& h = Hero({take, Flow(stage::TRG_ALWAYS, {Sound(1)})});
  EXPECT_EQ(Frame(), std::vector<int>({17}));
  EXPECT_EQ(countsDuringItem, std::vector<size_t>({2}));
  EXPECT_EQ(Ids(h), std::vector<int>({0, 0, 9}));
  fx.world.m_variables[1] = 1;
  EXPECT_EQ(Frame(), std::vector<int>({17, 21}));

  // Away from the hero's flows (an item picked up) it takes effect at once.
  item = {Change(1, 9, {Flow(stage::TRG_ALWAYS, {Sound(6)}, [](data::cFlow& f) { f.m_nId = 7; })})};
  behaviour::ExecuteEventList(h, item);
  EXPECT_EQ(Ids(h), std::vector<int>({0, 0, 7}));
  item = {Change(2, 0, {})};
  behaviour::ExecuteEventList(h, item);
  EXPECT_TRUE(Ids(h).empty());
}

}  // namespace
}  // namespace m4::test

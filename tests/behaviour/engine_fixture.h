#pragma once
// A stage world with the behaviour engine plugged in, and builders for flows
// and commands. Sound commands ("効果音の再生") serve as probes: the frame's
// sound list tells which commands ran.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "behaviour/commands.h"
#include "behaviour/conditions.h"
#include "behaviour/engine_install.h"
#include "behaviour/flows.h"
#include "stage/world_fixture.h"

namespace m4::test {

// A character command of `type` with its full parameter list.
inline data::cFlowCmd Cmd(int type, int time = 0, std::vector<int32_t> params = {}) {
  data::cFlowCmd c;
  c.m_nType = static_cast<uint8_t>(type);
  c.m_nTime = static_cast<int16_t>(time);
  params.resize(static_cast<size_t>(std::max(0, data::CommandParamCount(0, type))), 0);
  c.m_Params = std::move(params);
  return c;
}
// Plays project sound `n` (the frame's sound list shows n + 16).
inline data::cFlowCmd Sound(int n) { return Cmd(behaviour::CMD_SOUND, 0, {n}); }
inline data::cFlowCmd Wait(int time) { return Cmd(behaviour::CMD_WAIT, time); }
inline data::cFlowCmd MoveCmd(int type, int time, const std::function<void(data::cEdMove&)>& adjust) {
  data::cFlowCmd c = Cmd(type, time);
  c.m_Move.emplace();
  c.m_Move->m_nAnimation = 2;  // no animation request
  if (adjust) adjust(*c.m_Move);
  return c;
}
inline data::cFlow Flow(int trigger, std::vector<data::cFlowCmd> cmds,
                        const std::function<void(data::cFlow&)>& adjust = nullptr) {
  data::cFlow f;
  f.m_nTrigger = static_cast<uint8_t>(trigger);
  f.m_Cmds = std::move(cmds);
  if (adjust) adjust(f);
  return f;
}

class EngineTest : public ::testing::Test {
 protected:
  explicit EngineTest(int level = 1, double constant = 1.0) : fx(level, constant) {
    fx.Build();
    behaviour::InstallEngine(fx.world);
    fx.world.m_variables.assign(1000, 0);
  }

  stage::cNpc& Npc(std::vector<data::cFlow> flows, const std::function<void(data::cCharaDef&)>& adjust = nullptr) {
    return fx.MakeNpc(5, 10, [&](data::cCharaDef& d) {
      d.m_Flows = flows;
      if (adjust) adjust(d);
    });
  }
  stage::cHero& Hero(std::vector<data::cFlow> flows) {
    fx.hero.m_Flows = std::move(flows);
    return fx.MakeHero();
  }

  // The flows of one frame without physics: the frame reset, then trigger 0
  // and the flows of each character. Returns the sounds of the frame.
  std::vector<int> Frame() {
    stage::cStageWorld& w = fx.world;
    w.m_frameSounds.clear();
    ++w.m_nSubStepCounter;
    if (stage::cHero* h = w.Hero()) behaviour::ResetFlowFrame(*h);
    for (auto& c : w.m_charas) behaviour::ResetFlowFrame(*c);
    if (stage::cHero* h = w.Hero()) {
      behaviour::RaiseTrigger(*h, stage::TRG_ALWAYS, nullptr, 0);
      behaviour::RunFlows(*h, false);
    }
    for (auto& c : w.m_charas) {
      behaviour::RaiseTrigger(*c, stage::TRG_ALWAYS, nullptr, 0);
      behaviour::RunFlows(*c, false);
    }
    return w.m_frameSounds;
  }

  // One frame with the character's physics: every sub-step runs the flows,
  // then moves the character.
  void PhysicsFrame(stage::cChara& c) {
    stage::cStageWorld& w = fx.world;
    behaviour::ResetFlowFrame(c);
    for (int u = 1; u <= w.m_phys.subSteps; ++u) {
      w.m_nCurrentSubStep = u;
      ++w.m_nSubStepCounter;
      fx.Step(c, [](stage::cChara& ch) {
        behaviour::RaiseTrigger(ch, stage::TRG_ALWAYS, nullptr, 0);
        behaviour::RunFlows(ch, false);
      });
    }
  }

  cWorldFixture fx;
};

}  // namespace m4::test

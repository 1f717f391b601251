#include "behaviour/engine_install.h"

#include "behaviour/conditions.h"
#include "behaviour/flows.h"

namespace m4::behaviour {

void InstallEngine(stage::cStageWorld& world) {
  stage::cStageWorld* w = &world;
  world.hooks.raiseTrigger = [](stage::cChara& c, int trigger, stage::cChara* other) {
    RaiseTrigger(c, trigger, other, 0);
  };
  world.hooks.runFlows = [](stage::cChara& c, bool dying) { return !RunFlows(c, dying); };
  world.hooks.resetFlowFrame = [](stage::cChara& c) { ResetFlowFrame(c); };
  world.hooks.appearance = [](stage::cChara& c) {
    return CheckLatchedList(c.World(), c.m_def.m_Conds, c.m_def.m_nAppearMode, false, Flows(c).appearMet, &c);
  };
  world.hooks.blockAppearance = [w](const stage::cBlockCell& cell) {
    auto& conds = const_cast<std::vector<data::cCond>&>(cell.block.m_Conds);
    return CheckConditionList(*w, conds, cell.block.m_nAppearMode, w->Hero());
  };
}

}  // namespace m4::behaviour

/*
 * Fills the stage world's hook slots with lambdas that lead into the engine's trigger, flow,
 * condition and command functions. Block and item appearance hooks capture the world's address and
 * check their lists against the hero. The other hooks reach the world through the character or
 * hero they are given.
 */
#include "behaviour/engine_install.h"

#include "behaviour/conditions.h"
#include "behaviour/commands.h"
#include "behaviour/flows.h"
#include "stage/item.h"

namespace m4::behaviour {

void InstallEngine(stage::cStageWorld& world) {
  stage::cStageWorld* w = &world;
  // Attack id 0 means RaiseTrigger filters no flow by id.
  world.hooks.raiseTrigger = [](stage::cChara& c, int trigger, stage::cChara* other) {
    RaiseTrigger(c, trigger, other, 0);
  };
  // Inverted: RunFlows reports a death, and the hook reports survival.
  world.hooks.runFlows = [](stage::cChara& c, bool dying) { return !RunFlows(c, dying); };
  world.hooks.resetFlowFrame = [](stage::cChara& c) { ResetFlowFrame(c); };
  world.hooks.appearance = [](stage::cChara& c) {
    // The latch is off, so appearMet is recorded but never skips the check.
    return CheckLatchedList(c.World(), c.m_def.m_Conds, c.m_def.m_nAppearMode, false, Flows(c).appearMet, &c);
  };
  world.hooks.blockAppearance = [w](const stage::cBlockCell& cell) {
    // CheckConditionList takes a mutable list while the cell holds it const. A null hero makes
    // character-needing conditions fail.
    auto& conds = const_cast<std::vector<data::cCond>&>(cell.block.m_Conds);
    return CheckConditionList(*w, conds, cell.block.m_nAppearMode, w->Hero());
  };
  world.hooks.itemAppearance = [w](stage::cItem& item) {
    return CheckConditionList(*w, item.m_def.m_Conds, item.m_def.m_nAppearMode, w->Hero());
  };
  // Taking an item runs its command list on the hero.
  world.hooks.itemCommands = [](stage::cHero& hero, std::vector<data::cFlowCmd>& cmds) {
    return ExecuteEventList(hero, cmds);
  };
  world.hooks.blockItem = [](stage::cHero& hero, const stage::cBlockCell& cell) {
    return stage::GiveEntry(hero, cell.block.m_nItemSource, cell.block.m_nItemNumber);
  };
  // "アイテムの取得": palette 0 common, 1 stage; the entry's commands run on the hero.
  world.hooks.takeItem = [](stage::cHero& hero, int palette, int number) {
    // The command's palette is shifted by one for ItemEntry. A missing entry for number 0 is
    // silently ignored, while any other number is reported.
    const data::cItemDef* entry = stage::ItemEntry(hero.World(), palette + 1, number);
    if (!entry) {
      if (number != 0) hero.World().ReportBadReference("item", hero, number);
      return 0;
    }
    // The entry is const and ExecuteEventList takes a mutable list, so a copy runs.
    std::vector<data::cFlowCmd> cmds = entry->m_Cmds;
    return ExecuteEventList(hero, cmds);
  };
}

}  // namespace m4::behaviour

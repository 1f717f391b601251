// "フローの操作" on flow instances and "フローの変更" of a character's flow list.
#include "behaviour/commands.h"
#include "behaviour/conditions.h"
#include "behaviour/flows.h"

namespace m4::behaviour {

namespace {

// Parameter 0 of "フローの操作".
enum eFlowOp : int { OP_START = 0, OP_END = 1, OP_PAUSE = 2, OP_RESUME = 3, OP_DELETE = 4, OP_STOP = 5 };
enum eScope : int { SCOPE_THIS = 0, SCOPE_OTHERS = 1, SCOPE_ID = 2 };
enum eChange : int { CHANGE_ADD = 0, CHANGE_REPLACE = 1, CHANGE_REMOVE = 2 };

// Every operation except resume sets abort. StepFlow checks it after the running command and
// leaves the walk. Start ends the flow, drops its tagged animations, then starts it afresh. Since
// StartFlow bumps starts, StepFlow also sees the restart.
void Operate(stage::cChara& c, cFlowInst& inst, int op) {
  cCharaFlows& f = Flows(c);
  switch (op) {
    case OP_START:
      EndFlow(c, inst);
      RemoveCmdAnims(c, inst.serial);
      StartFlow(c, inst);
      inst.abort = true;
      break;
    case OP_END:
      EndFlow(c, inst);
      RemoveCmdAnims(c, inst.serial);
      inst.abort = true;
      break;
    case OP_PAUSE:
      inst.paused = true;
      PauseCmdAnims(c, inst.serial, true);
      inst.abort = true;
      break;
    case OP_RESUME:
      inst.paused = false;
      PauseCmdAnims(c, inst.serial, false);
      break;
    // Only marked here. RunFlows erases marked instances after the step, so the list does not
    // shift while it is being walked.
    case OP_DELETE:
      inst.deleteMark = true;
      inst.abort = true;
      f.deletionsPending = true;
      break;
    // Stop leaves active untouched. It zeroes remaining so each command restarts later, and
    // releases the group at the end of the frame.
    case OP_STOP:
      inst.stopped = true;
      if (inst.active) {
        for (cRunCmd& rc : inst.cmds) rc.remaining = 0;
        const int g = inst.flow->m_nGroup;
        if (g > 0 && g < kFlowGroups) {
          f.groupReleased[static_cast<size_t>(g)] = 1;
          f.groupsReleased = true;
        }
      }
      RemoveCmdAnims(c, inst.serial);
      inst.abort = true;
      break;
    default: break;
  }
}

// Cross-character deletion by ID: the instance goes at once.
void RemoveNow(stage::cChara& c, size_t i) {
  // Instances and flows are parallel lists erased at the same index. Relinking is needed because
  // the instances point into the flows, which have moved.
  cCharaFlows& f = Flows(c);
  EndFlow(c, f.insts[i]);
  RemoveCmdAnims(c, f.insts[i].serial);
  f.insts.erase(f.insts.begin() + static_cast<std::ptrdiff_t>(i));
  f.flows.erase(f.flows.begin() + static_cast<std::ptrdiff_t>(i));
  RelinkFlows(f);
}

}  // namespace

void FlowOperation(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  // The command's own condition list gates the whole operation.
  if (cmd.m_Cond && cmd.m_Cond->m_nUse && !CheckCommandConditions(w, &*cmd.m_Cond, &c)) return;
  const int op = Param(cmd, 0), scope = Param(cmd, 1), id = Param(cmd, 2), whose = Param(cmd, 3);
  // The instance the world is stepping now. When it is null, scope "this" does nothing.
  cFlowInst* current = w.m_pCurrentFlow;
  cCharaFlows& own = Flows(c);
  if (scope == SCOPE_THIS) {
    if (current) Operate(c, *current, op);
    return;
  }
  if (scope == SCOPE_OTHERS) {
    for (cFlowInst& inst : own.insts)
      if (&inst != current) Operate(c, inst, op);
    return;
  }
  // An ID of 0 selects nothing. Whose 0 is the character itself, and 1..kTargetSlots are its
  // targets.
  if (scope != SCOPE_ID || id == 0) return;
  stage::cChara* chosen = whose == 0 ? &c : whose >= 1 && whose <= data::kTargetSlots ? c.Target(whose - 1) : nullptr;
  if (!chosen) return;
  cCharaFlows& f = Flows(*chosen);
  // After RemoveNow the next instance slides into index i, so i is not advanced. A delete on the
  // running character itself only marks the instance, since its list may be under the walk.
  for (size_t i = 0; i < f.insts.size();) {
    if (f.flows[i].m_nId != id) {
      ++i;
      continue;
    }
    if (op == OP_DELETE && chosen != &c) {
      RemoveNow(*chosen, i);
      continue;
    }
    Operate(*chosen, f.insts[i], op);
    ++i;
  }
}

// A deferred change is kept as a copy. RunFlows replays it after the step with allowDefer false,
// so it is applied then.
void FlowChange(stage::cChara& target, const data::cFlowCmd& cmd, bool allowDefer) {
  stage::cStageWorld& w = target.World();
  stage::cChara* current = w.m_pCurrentChara;
  // While the hero's flows are being stepped (or the target's own), the list
  // must not move under them: the change waits for the end of that step.
  if (allowDefer && current && (current == w.Hero() || current == &target)) {
    Flows(target).pendingChanges.push_back(cmd);
    return;
  }
  const int op = Param(cmd, 0), id = Param(cmd, 1);
  switch (op) {
    case CHANGE_ADD: InstallFlows(target, cmd.m_Flows, true, -1); break;
    case CHANGE_REPLACE: {
      // Replacement installs the new flows at the index RemoveFlowsById returns, while add passes
      // -1.
      const int at = RemoveFlowsById(target, id);
      InstallFlows(target, cmd.m_Flows, true, at);
      break;
    }
    case CHANGE_REMOVE: RemoveFlowsById(target, id); break;
    default: break;
  }
}

}  // namespace m4::behaviour

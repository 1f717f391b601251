// Offering triggers to flows, starting, stepping and ending them, and the
// per-sub-step run of all of a character's flows.
#include <algorithm>
#include <string>

#include "behaviour/commands.h"
#include "behaviour/conditions.h"
#include "behaviour/flows.h"

namespace m4::behaviour {

namespace {

// Project settings that decide how often one instance is offered a trigger
// within a frame, and whether a matched key sequence survives the flow's end.
constexpr int kStrictOffer = 50;
constexpr int kFreeOffer = 39;
constexpr int kEarlyMark = 77;
constexpr int kKeepKeyLatch = 78;
constexpr int kStageStartTrigger = 25;
constexpr int kDeathTrigger = 5;
constexpr int kMessageType = 19;

size_t Group(const cFlowInst& inst) {
  const int g = inst.flow->m_nGroup;
  return g > 0 && g < kFlowGroups ? static_cast<size_t>(g) : 0;
}

bool StartConditions(stage::cChara& c, cFlowInst& inst) {
  data::cFlow& flow = *inst.flow;
  if (flow.m_Conds.empty()) {
    inst.condMet = 1;
    return true;
  }
  return CheckLatchedList(c.World(), flow.m_Conds, flow.m_nRule, flow.m_nLatch != 0, inst.condMet, &c);
}

bool StartChecks(stage::cChara& c, cFlowInst& inst, stage::cChara* other) {
  data::cFlow& flow = *inst.flow;
  if (flow.m_nTargetOther && other) {
    const int slot = std::clamp<int>(flow.m_nTargetSlot, 0, data::kTargetSlots - 1);
    stage::cChara* kept = c.Target(slot);
    c.SetTarget(slot, other);
    if (StartConditions(c, inst) && CheckFlowKeys(c, inst)) return true;
    c.SetTarget(slot, kept);
    return false;
  }
  return StartConditions(c, inst) && CheckFlowKeys(c, inst);
}

// A message that closes by the confirm button keeps the flow's hold flag.
bool ConfirmMessage(const data::cFlowCmd& cmd) {
  return cmd.m_nNumbering == 0 && cmd.m_nType == kMessageType && Param(cmd, 15) == 0 && Param(cmd, 6) == 0;
}

// The whole "ステージ開始前" flow at once: its event-like commands that do not wait.
void RunAtOnce(stage::cChara& c, cFlowInst& inst) {
  stage::cStageWorld& w = c.World();
  cFlowInst* savedFlow = w.m_pCurrentFlow;
  cRunCmd* savedCmd = w.m_pCurrentCmd;
  w.m_pCurrentFlow = &inst;
  inst.abort = false;
  for (cRunCmd& rc : inst.cmds) {
    const data::cFlowCmd& cmd = *rc.cmd;
    if (cmd.m_nType < CMD_FLOW_OP || !cmd.m_nNoWait) continue;
    StartCommand(c, inst, rc);
    if (!ExecuteCommand(c, rc)) w.DebugLog("使用時間0なので、ここにくることはあり得ないはず！");
    if (inst.abort) break;
  }
  w.m_pCurrentFlow = savedFlow;
  w.m_pCurrentCmd = savedCmd;
}

std::string NotReentered(const stage::cChara& c, const cFlowInst& inst) {
  return "StartFlow: flow " + std::to_string(inst.index + 1) + " of character " + std::to_string(c.m_nSerial) + " (" +
         c.m_def.m_strName + ") already runs at once; not run again";
}

}  // namespace

void RaiseTrigger(stage::cChara& c, int trigger, stage::cChara* other, int attackId) {
  stage::cStageWorld& w = c.World();
  cCharaFlows& f = Flows(c);
  if (trigger == stage::TRG_WALL_LEFT || trigger == stage::TRG_WALL_RIGHT) f.lastWallStep = w.m_nSubStepCounter;
  if (f.insts.empty()) {
    // No flow to offer: only what the walk below leaves behind.
    if (!w.m_pCurrentChara) w.m_pCurrentFlow = nullptr, w.m_pCurrentCmd = nullptr;
    return;
  }
  const bool strict = w.Switch(kStrictOffer), free = w.Switch(kFreeOffer), early = w.Switch(kEarlyMark);
  stage::cChara* savedChara = w.m_pCurrentChara;
  w.m_pCurrentChara = &c;
  // Starting a flow may change nothing in the list, but "ステージ開始前" runs
  // commands at once: walk by index.
  for (size_t i = 0; i < f.insts.size(); ++i) {
    cFlowInst& inst = f.insts[i];
    const data::cFlow& flow = *inst.flow;
    if (flow.m_nTrigger != trigger) continue;
    if (strict && !free) {
      if (inst.offered) continue;
      inst.offered = true;
    }
    if (inst.active || inst.paused || inst.stopped || inst.blocked) continue;
    const size_t g = Group(inst);
    if (trigger == stage::TRG_ALWAYS && g && (f.groupBusy[g] || f.groupStarted[g])) continue;
    if (attackId > 0 && flow.m_nId != attackId) continue;
    if (!strict && !free) {
      if (inst.offered) continue;
      if (early) inst.offered = true;
    }
    if (!StartChecks(c, inst, other)) continue;
    if (!early) inst.offered = true;
    inst.keyState = w.m_input.m_nDirectionNumber;
    StartFlow(c, f.insts[i]);
  }
  w.m_pCurrentChara = savedChara;
  if (!savedChara) w.m_pCurrentFlow = nullptr, w.m_pCurrentCmd = nullptr;
}

void ResetFlowFrame(stage::cChara& c) {
  cCharaFlows& f = Flows(c);
  for (cFlowInst& inst : f.insts) inst.offered = inst.blocked = false;
  f.groupStarted.fill(0);
}

void StartFlow(stage::cChara& c, cFlowInst& inst) {
  cCharaFlows& f = Flows(c);
  inst.active = 1;
  ++inst.starts;
  inst.current = 0;
  inst.elapsed = 0;
  inst.scheduledAt = -1;
  inst.hold = false;
  for (cRunCmd& rc : inst.cmds) rc.done = false;
  inst.blocked = true;
  const int trigger = inst.flow->m_nTrigger;
  if (const size_t g = Group(inst); trigger == stage::TRG_ALWAYS && g) f.groupBusy[g] = f.groupStarted[g] = 1;
  if (trigger == kStageStartTrigger && !inst.cmds.empty()) {
    // "開始" on a flow whose run at once is under way (itself, or two flows
    // starting each other) would run it again from inside, without end: the
    // run under way goes on, and its abort mark ends it.
    if (inst.runningAtOnce) {
      c.World().DebugLog(NotReentered(c, inst));
      return;
    }
    inst.runningAtOnce = true;
    RunAtOnce(c, inst);
    inst.runningAtOnce = false;
    EndFlow(c, inst);
  }
}

void EndFlow(stage::cChara& c, cFlowInst& inst) {
  if (!inst.active) return;
  cCharaFlows& f = Flows(c);
  inst.active = 0;
  inst.arranges.clear();
  for (cRunCmd& rc : inst.cmds) rc.remaining = 0;
  if (const size_t g = Group(inst)) {
    f.groupReleased[g] = 1;
    f.groupsReleased = true;
  }
  if (!c.World().Switch(kKeepKeyLatch) && inst.flow->m_nTrigger != 0) inst.keyLatched = false;
}

int StepFlow(stage::cChara& c, cFlowInst& inst) {
  stage::cStageWorld& w = c.World();
  w.m_pCurrentFlow = &inst;
  inst.abort = false;
  const int n = static_cast<int>(inst.cmds.size());
  for (int i = 0; i < n && i <= inst.current; ++i) {
    cRunCmd& rc = inst.cmds[static_cast<size_t>(i)];
    if (rc.done) continue;
    const data::cFlowCmd& cmd = *rc.cmd;
    if (rc.remaining == 0) {
      StartCommand(c, inst, rc);
      if (!ConfirmMessage(cmd) && !cmd.m_nNoWait) inst.hold = false;
    }
    // A command that ended or restarted its own flow leaves the walk at once:
    // marking it done would spoil the fresh start.
    const int starts = inst.starts;
    const int finished = ExecuteCommand(c, rc);
    if (!inst.active || inst.starts != starts) return 0;
    if (cmd.m_nNoWait == 1) {
      if (finished) {
        rc.done = true;
        if (i == n - 1) return 1;
      }
      if (i == inst.current) ++inst.current;
    } else {
      if (finished) {
        rc.done = true;
        if (ConfirmMessage(cmd)) inst.hold = true;
        if (i == n - 1) return 1;
        ++inst.current;
        break;
      }
      // Not finished: the flow waits here this frame.
      if (inst.abort) return 0;
      break;
    }
    if (inst.abort) return 0;
  }
  if (inst.abort) return 0;
  if (n > 0 && inst.cmds[static_cast<size_t>(n - 1)].done) return 1;
  ++inst.elapsed;
  return 0;
}

bool RunFlows(stage::cChara& c, bool dying) {
  stage::cStageWorld& w = c.World();
  cCharaFlows& f = Flows(c);
  w.m_pCurrentChara = &c;
  f.animRank = 0;
  // Lead-in animations of the instances whose frame count has moved on.
  for (cFlowInst& inst : f.insts) {
    if (!inst.active || inst.paused || inst.stopped || inst.scheduledAt == inst.elapsed) continue;
    inst.scheduledAt = inst.elapsed;
    for (const cAnimSchedule& s : inst.schedule)
      if (s.frame == inst.elapsed) StartCmdAnim(c, inst.serial, s.anim, s.skip, s.length - s.skip + s.commandTime);
  }
  RunCmdAnims(c);

  bool died = false;
  for (size_t i = 0; i < f.insts.size(); ++i) {
    cFlowInst& inst = f.insts[i];
    if (!inst.active) continue;
    if (inst.cmds.empty()) {
      EndFlow(c, inst);
      continue;
    }
    const int trigger = inst.flow->m_nTrigger;
    if (inst.paused || inst.stopped || (dying && trigger != kDeathTrigger)) continue;
    if (StepFlow(c, inst) == 1) EndFlow(c, f.insts[i]);
    if (!dying && trigger != kDeathTrigger && c.m_nHp <= 0) {
      died = true;
      break;
    }
  }

  w.m_pCurrentFlow = nullptr;
  w.m_pCurrentCmd = nullptr;
  if (!f.pendingChanges.empty()) {
    std::vector<data::cFlowCmd> pending;
    pending.swap(f.pendingChanges);
    for (const data::cFlowCmd& cmd : pending) FlowChange(c, cmd, false);
  }
  if (f.deletionsPending) {
    for (size_t i = 0; i < f.insts.size();) {
      if (!f.insts[i].deleteMark) {
        ++i;
        continue;
      }
      // Ended first, so that its group is released with the others below.
      EndFlow(c, f.insts[i]);
      RemoveCmdAnims(c, f.insts[i].serial);
      f.insts.erase(f.insts.begin() + static_cast<std::ptrdiff_t>(i));
      f.flows.erase(f.flows.begin() + static_cast<std::ptrdiff_t>(i));
    }
    RelinkFlows(f);
    f.deletionsPending = false;
  }
  if (f.groupsReleased) {
    for (int g = 0; g < kFlowGroups; ++g)
      if (f.groupReleased[static_cast<size_t>(g)]) f.groupBusy[static_cast<size_t>(g)] = f.groupReleased[static_cast<size_t>(g)] = 0;
    f.groupsReleased = false;
  }
  ++f.frameCounter;
  w.m_pCurrentChara = nullptr;
  if (died) return true;
  return c.m_nHp <= 0;
}

}  // namespace m4::behaviour

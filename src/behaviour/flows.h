#pragma once
// Flows of a character: installing them, offering triggers, stepping them
// each sub-step, and the operations that commands apply to them.
#include <vector>

#include "behaviour/engine_state.h"

namespace m4::behaviour {

// Project sound n is asked for as n + 16, after the system sounds.
inline constexpr int kProjectSoundBase = 16;

// The character's engine state; made (with its definition's flows and clone
// value 0) on first use.
cCharaFlows& Flows(stage::cChara& c);
// Gives the character its engine state with a clone value and installs its
// definition's flows (summoned characters).
void AttachFlows(stage::cChara& c, int clone);

// Copies `flows` into the character: replacing all (insert false) or inserted
// before `position` (-1: at the end).
void InstallFlows(stage::cChara& c, const std::vector<data::cFlow>& flows, bool insert, int position);
// Index, flow, key-step and command pointers refreshed after the flow list moved.
void RelinkFlows(cCharaFlows& f);
// Ends and removes the flows with this ID (0: all of them, and the command
// animations); the index of the first one removed, or -1.
int RemoveFlowsById(stage::cChara& c, int id);

void RaiseTrigger(stage::cChara& c, int trigger, stage::cChara* other, int attackId);
void ResetFlowFrame(stage::cChara& c);
// True when the character died (HP 0 or less) during the step.
bool RunFlows(stage::cChara& c, bool dying);

void StartFlow(stage::cChara& c, cFlowInst& inst);
void EndFlow(stage::cChara& c, cFlowInst& inst);
// 1 when the flow has finished.
int StepFlow(stage::cChara& c, cFlowInst& inst);

// The key-input check of a flow with its matched / latched bookkeeping.
bool CheckFlowKeys(stage::cChara& c, cFlowInst& inst);

// Command animations (tagged with the starting instance's serial).
// `left`: sub-steps it shows; `skip`: sub-steps of its beginning already over.
void StartCmdAnim(stage::cChara& c, int serial, int anim, int skip, int left);
// "アニメの実行": animation `anim` played `passes` times through; a locked frame
// showing holds it off until that frame has passed. Asked again while it
// plays, it goes on without a restart.
void PlayCmdAnim(stage::cChara& c, int serial, int anim, int passes);
void RemoveCmdAnims(stage::cChara& c, int serial);
void PauseCmdAnims(stage::cChara& c, int serial, bool pause);
void RunCmdAnims(stage::cChara& c);

}  // namespace m4::behaviour

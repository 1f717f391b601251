#pragma once
// The handlers behind the command tables. Character-command handlers get the
// running command; event-like handlers (character types 17-39, event types
// 2-24) get the command record and answer 0, or 1 when the stage ends, or 2
// when the hero died.
#include "behaviour/engine_state.h"

namespace m4::behaviour {

using CmdHandler = void (*)(stage::cChara& c, cRunCmd& rc);
using EventHandler = int (*)(stage::cChara& c, data::cFlowCmd& cmd);

// Movement kinds: preparation (when instances are built) and per-frame step.
void PrepareStraight(stage::cChara& c, cRunCmd& rc);
void PrepareCircle(stage::cChara& c, cRunCmd& rc);
void PrepareJump(stage::cChara& c, cRunCmd& rc);
void MoveStraight(stage::cChara& c, cRunCmd& rc);
void MovePatrol(stage::cChara& c, cRunCmd& rc);
void MoveCircle(stage::cChara& c, cRunCmd& rc);
void MoveCharge(stage::cChara& c, cRunCmd& rc);
void MoveHoming(stage::cChara& c, cRunCmd& rc);
void MoveKeepOnScreen(stage::cChara& c, cRunCmd& rc);
void StopMoving(stage::cChara& c, cRunCmd& rc);
void ChangeFacing(stage::cChara& c, cRunCmd& rc);
void Jump(stage::cChara& c, cRunCmd& rc);

// Event-like kinds, by character type.
int StageClear(stage::cChara& c, data::cFlowCmd& cmd);
int GameWait(stage::cChara& c, data::cFlowCmd& cmd);
int ShowMessage(stage::cChara& c, data::cFlowCmd& cmd);
int Vanish(stage::cChara& c, data::cFlowCmd& cmd);
int TakeItem(stage::cChara& c, data::cFlowCmd& cmd);
int ChangeGraphic(stage::cChara& c, data::cFlowCmd& cmd);
int ChangeAnimeSet(stage::cChara& c, data::cFlowCmd& cmd);
int PlayAnime(stage::cChara& c, data::cFlowCmd& cmd);
int ChangeBackground(stage::cChara& c, data::cFlowCmd& cmd);
int PlaySoundEffect(stage::cChara& c, data::cFlowCmd& cmd);
int PlayMusic(stage::cChara& c, data::cFlowCmd& cmd);
int StartEffectObject(stage::cChara& c, data::cFlowCmd& cmd);
int StartCharaEffect(stage::cChara& c, data::cFlowCmd& cmd);
int StartScreenEffect(stage::cChara& c, data::cFlowCmd& cmd);
int TintScreen(stage::cChara& c, data::cFlowCmd& cmd);
int ShowPicture(stage::cChara& c, data::cFlowCmd& cmd);
int Warp(stage::cChara& c, data::cFlowCmd& cmd);
int SetTargetSlot(stage::cChara& c, data::cFlowCmd& cmd);
int ChangeStatus(stage::cChara& c, data::cFlowCmd& cmd);
int ChangeStatusFlag(stage::cChara& c, data::cFlowCmd& cmd);
int RunCodeCommand(stage::cChara& c, data::cFlowCmd& cmd);

// The event-like handler of character type t (17-39), or null for the kinds
// not run yet.
EventHandler EventLikeHandler(int type);

}  // namespace m4::behaviour

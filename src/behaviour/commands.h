#pragma once
// Commands: building the running commands of a flow instance, starting and
// executing them through the tables of the character and event kinds, event
// command lists, and arrangements.
#include <string>
#include <vector>

#include "behaviour/engine_state.h"

namespace m4::behaviour {

inline constexpr int kCharaCommandKinds = 40;
inline constexpr int kEventCommandKinds = 25;
inline constexpr int kEventOffset = 15;  // event type t is character type t + 15 from type 2 on

// Character command kinds this engine names in code.
enum eCmdKind : int {
  CMD_WAIT = 1,
  CMD_STRAIGHT = 2,
  CMD_PATROL = 3,
  CMD_CIRCLE = 4,
  CMD_CHARGE = 5,
  CMD_HOMING = 6,
  CMD_KEEP_ON_SCREEN = 7,
  CMD_STOP_MOVING = 8,
  CMD_FACE = 9,
  CMD_JUMP = 10,
  CMD_SHOT = 11,
  CMD_SWORD = 12,
  CMD_SUMMON_BLOCK = 13,
  CMD_SUMMON_CHARA = 14,
  CMD_SUMMON_ITEM = 15,
  CMD_FLOW_OP = 16,
  CMD_STAGE_CLEAR = 17,
  CMD_GAME_WAIT = 18,
  CMD_MESSAGE = 19,
  CMD_WARP = 20,
  CMD_TARGET = 21,
  CMD_STATUS = 22,
  CMD_STATUS_FLAG = 23,
  CMD_VANISH = 24,
  CMD_TAKE_ITEM = 25,
  CMD_GRAPHIC = 26,
  CMD_ANIME_SET = 27,
  CMD_ANIME = 28,
  CMD_EFFECT = 29,
  CMD_CHARA_EFFECT = 30,
  CMD_SCREEN_EFFECT = 31,
  CMD_PICTURE = 32,
  CMD_SCREEN_TINT = 33,
  CMD_BACKGROUND = 34,
  CMD_SOUND = 35,
  CMD_MUSIC = 36,
  CMD_CODE = 37,
  CMD_ARRANGE = 38,
  CMD_LOOP = 39,
};
inline constexpr int kEventFlowChange = 1;
inline constexpr int kEventArrange = 23;

// Expands every "ループ" of a command list in place.
void UnrollLoops(std::vector<data::cFlowCmd>& cmds);
// The running commands and the lead-in animation schedule of an instance
// whose flow's commands are already unrolled.
void BuildRunCmds(stage::cChara& c, cFlowInst& inst);
// Duration and movement values of one running command, then its kind's preparation.
void PrepareRunCmd(stage::cChara& c, cRunCmd& rc);

void StartCommand(stage::cChara& c, cFlowInst& inst, cRunCmd& rc);
// 1 when the command has finished.
int ExecuteCommand(stage::cChara& c, cRunCmd& rc);

// 0, 1 when a command ended the stage, 2 when the character's HP fell to 0.
int ExecuteEventList(stage::cChara& c, std::vector<data::cFlowCmd>& list);
int ExecuteEventCommand(stage::cChara& c, data::cFlowCmd& cmd);

// Arrangements: the list's entries for the command's kind applied in order.
void ApplyArrangements(stage::cChara& c, std::vector<cArrange>& list, data::cFlowCmd& cmd);

// One line to the trace log for a kind that this engine does not run yet
// (written once per kind).
void NotRunYet(int numbering, int type);

// The flow operation of "フローの操作" and the flow change of "フローの変更".
void FlowOperation(stage::cChara& c, data::cFlowCmd& cmd);
void FlowChange(stage::cChara& target, const data::cFlowCmd& cmd, bool allowDefer);

// Integer parameter i of a command (0 beyond its list).
int Param(const data::cFlowCmd& cmd, size_t i);

}  // namespace m4::behaviour

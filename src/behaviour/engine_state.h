#pragma once
// The behaviour engine's run-time state: per command, per flow instance and
// per character. Flows and commands are the character's own copies; the
// instances point into them and are relinked whenever the flow list changes.
#include <array>
#include <cstdint>
#include <vector>

#include "data/behaviour_records.h"
#include "stage/chara.h"

namespace m4::behaviour {

inline constexpr int kFlowGroups = 27;  // group 0 (none) and 1..26

// The parameters of one "アレンジ", kept until the next command starts.
struct cArrange {
  std::array<int32_t, 5> p{};
};

// A lead-in animation: started at `frame` of the flow, with its first `skip`
// sub-steps left out, lasting into the command for `commandTime` sub-steps.
struct cAnimSchedule {
  int frame = 0;
  int anim = 0;
  int skip = 0;
  int length = 0;       // the animation's length in sub-steps
  int commandTime = 0;  // the command's time x 6 x N
};

// An animation started by a command, tagged with the serial of its flow
// instance. A lead-in shows for a number of sub-steps; "アニメの実行" plays its
// animation a number of times through (counted by the player's passes), after
// waiting for a locked frame of the animation showing before it to pass.
struct cCmdAnim {
  int serial = 0;
  int anim = 0;
  int left = 0;  // sub-steps it still shows (lead-in)
  bool paused = false;
  int passes = 0;        // times through it still plays; 0: a lead-in
  bool waiting = false;  // held off by a locked frame, not started yet
};

struct cRunCmd {
  data::cFlowCmd* cmd = nullptr;
  bool done = false;
  int duration = 0;   // sub-steps
  int remaining = 0;  // 0: not started
  // Movement values prepared when the instance is built.
  int moveKind = 0;
  double speed = 0;   // dots per sub-step
  double speed2 = 0;
  bool hasSpeed2 = false;
  // Handler work flags, cleared at every start.
  bool firstDone = false;
  bool initialised = false;
  // Handler work values.
  double vx = 0, vy = 0;
  int facing = -1;       // facing request: -1 none, 0 left, 1 right
  int prevDirection = 0;
  bool frozen = false;   // no motion for the rest of the command
  double angle = 0, angleStep = 0, radius = 0;  // circle and homing
  int counter = 0;
  stage::cChara::cJump jump;
};

struct cFlowInst {
  int index = 0;
  int serial = 0;
  data::cFlow* flow = nullptr;
  int condMet = 0;
  std::vector<data::cKeyStep*> keys;
  bool keyMatched = false;
  bool keyLatched = false;
  std::vector<cRunCmd> cmds;
  std::vector<cAnimSchedule> schedule;
  int active = 0;
  bool paused = false;
  bool stopped = false;
  bool deleteMark = false;
  int current = 0;
  int starts = 0;  // StartFlow calls: a command that restarts its own flow is seen by it
  int elapsed = 0;
  int scheduledAt = -1;  // the frames-elapsed value whose schedule entries have run
  int keyState = 5;
  bool offered = false;
  bool blocked = false;
  bool hold = false;
  bool abort = false;
  bool runningAtOnce = false;  // a "ステージ開始前" run of this instance is under way
  std::vector<cArrange> arranges;
};

// Everything the engine keeps per character (owned by the character).
struct cCharaFlows final : stage::cCharaEngineState {
  std::vector<data::cFlow> flows;
  std::vector<cFlowInst> insts;
  std::array<uint8_t, kFlowGroups> groupBusy{};
  std::array<uint8_t, kFlowGroups> groupStarted{};
  std::array<uint8_t, kFlowGroups> groupReleased{};
  bool groupsReleased = false;
  bool deletionsPending = false;
  std::vector<data::cFlowCmd> pendingChanges;
  int serialCounter = 0;
  int clone = 0;
  std::vector<cCmdAnim> anims;
  std::vector<cArrange> eventArranges;
  int animRank = 0;       // rank of this sub-step's animation request
  int frameCounter = 0;
  int appearMet = 0;      // appearance conditions latched
  int lastWallStep = -2;  // sub-step counter of the last wall hit
};

}  // namespace m4::behaviour

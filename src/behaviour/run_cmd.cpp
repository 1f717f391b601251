// Running commands: loops unrolled, durations and movement values computed
// once when a flow instance is built, the lead-in animation schedule, and the
// start and per-frame execution of one command.
#include <algorithm>

#include "core/checked.h"
#include "behaviour/commands.h"
#include "behaviour/flows.h"
#include "behaviour/handlers.h"
#include "behaviour/move_geometry.h"

namespace m4::behaviour {

namespace {

// A command counts as a loop marker under numbering 0 with kLoopType, or under numbering 1 with
// kEventLoopType; any other numbering is never a loop.
bool IsLoop(const data::cFlowCmd& c) {
  return (c.m_nNumbering == 0 && c.m_nType == data::kLoopType) ||
         (c.m_nNumbering == 1 && c.m_nType == data::kEventLoopType);
}


// Length in sub-steps of animation `anim` of the character's table, up to its
// first control frame.
int AnimLength(const stage::cChara& c, int anim) {
  const auto& table = c.m_anim.Table();
  if (anim < 0 || static_cast<size_t>(anim) >= table.size()) return 0;
  // Frame durations are summed until the first frame with a negative picture, and negative
  // durations count as zero. The sum is then scaled by 6 and by the sub-steps and capped at 2^30.
  // For example, durations 2 and 3 followed by a control frame, with 2 sub-steps, give 5*6*2 = 60.
  // An anim outside the table gives 0.
  long long sum = 0;
  for (const stage::cAnimFrame& f : table[static_cast<size_t>(anim)]) {
    if (f.picture < 0) break;
    sum += std::max(0, f.duration);
  }
  return static_cast<int>(std::min<long long>(sum * 6 * SubSteps(c), 1 << 30));
}

}  // namespace

int Param(const data::cFlowCmd& cmd, size_t i) {
  return core::At(const_cast<std::vector<int32_t>&>(cmd.m_Params), static_cast<long long>(i));
}

void UnrollLoops(std::vector<data::cFlowCmd>& cmds) {
  // Counts that would unroll past the limit are cut first (nested loops multiply).
  data::CheckCommands(cmds);
  size_t from = 0;
  for (;;) {
    auto it = std::find_if(cmds.begin() + static_cast<std::ptrdiff_t>(from), cmds.end(), IsLoop);
    if (it == cmds.end()) return;
    const size_t at = static_cast<size_t>(it - cmds.begin());
    const long long count = it->m_Params.size() > 0 ? it->m_Params[0] : 0;
    const long long length = it->m_Params.size() > 1 ? it->m_Params[1] : 0;
    // The block length is clamped to the commands left after the marker. A count of 1 or less, or
    // a length of 0, only drops the marker.
    const size_t l = static_cast<size_t>(std::clamp<long long>(length, 0, static_cast<long long>(cmds.size() - at - 1)));
    cmds.erase(it);
    if (count > 1 && l > 0) {
      const std::vector<data::cFlowCmd> block(cmds.begin() + static_cast<std::ptrdiff_t>(at),
                                              cmds.begin() + static_cast<std::ptrdiff_t>(at + l));
      // The block is inserted count-1 times just after itself. For example, count 3 and length 2
      // over A,B,C gives A,B,A,B,A,B,C.
      for (long long k = 1; k < count; ++k)
        cmds.insert(cmds.begin() + static_cast<std::ptrdiff_t>(at + l), block.begin(), block.end());
    }
    // The search restarts at the block's first command, not past the copies, so loop markers
    // copied inside a block are unrolled as well.
    from = at;  // everything before the first loop is loop-free
  }
}

void PrepareRunCmd(stage::cChara& c, cRunCmd& rc) {
  const data::cFlowCmd& cmd = *rc.cmd;
  const int clone = Flows(c).clone;
  const int n = SubSteps(c);
  const long long time = static_cast<long long>(cmd.m_nTime) + static_cast<long long>(cmd.m_nTimePerClone) * clone;
  // The duration is measured in sub-steps. For example, time 10, 2 per clone, clone 1 and 2
  // sub-steps give (10+2)*6*2 = 144.
  rc.duration = static_cast<int>(std::clamp<long long>(time * 6 * n, -(1LL << 30), 1LL << 30));
  if (cmd.m_Move) {
    const data::cEdMove& m = *cmd.m_Move;
    rc.moveKind = m.m_nAimMode;
    // The speed is given in tenths of a dot per frame and is spread over the sub-steps. For
    // example, 30 with 2 sub-steps gives 1.5 per sub-step.
    rc.speed = (m.m_nSpeed + static_cast<double>(m.m_nSpeedPerClone) * clone) * 0.1 / n;
  }
  if (cmd.m_nNumbering != 0) return;
  switch (cmd.m_nType) {
    case CMD_STRAIGHT:
    case CMD_PATROL:
    case CMD_CHARGE:
    case CMD_KEEP_ON_SCREEN:
    case CMD_HOMING: PrepareStraight(c, rc); break;
    case CMD_CIRCLE: PrepareCircle(c, rc); break;
    case CMD_JUMP: PrepareJump(c, rc); break;
    default: break;
  }
}

void BuildRunCmds(stage::cChara& c, cFlowInst& inst) {
  inst.schedule.clear();
  long long start = 0;  // sub-steps from the flow's start to this command's start
  for (cRunCmd& rc : inst.cmds) {
    data::cFlowCmd* cmd = rc.cmd;
    // Each run command is rebuilt from scratch, and only its command pointer is kept.
    rc = cRunCmd{};
    rc.cmd = cmd;
    PrepareRunCmd(c, rc);
    const bool own = cmd->m_nAnimation != 0 && (!cmd->m_Move || cmd->m_Move->m_nAnimation == 2);
    if (own) {
      const int length = AnimLength(c, cmd->m_nAnimation);
      cAnimSchedule s;
      s.anim = cmd->m_nAnimation;
      s.length = length;
      s.commandTime = static_cast<int>(std::max(0, rc.duration));
      // The lead-in animation is placed so that it ends where the command starts. If too little
      // time has passed, it starts at 0 and skips the rest. For example, length 60 and start 24
      // give frame 0 and skip 36.
      if (start >= length) {
        s.frame = static_cast<int>(std::min<long long>(start - length, 1 << 30));
      } else {
        s.frame = 0;
        s.skip = static_cast<int>(length - start);
      }
      inst.schedule.push_back(s);
    }
    if (!cmd->m_nNoWait) start += std::max(0, rc.duration);
  }
}

void StartCommand(stage::cChara& c, cFlowInst& inst, cRunCmd& rc) {
  rc.remaining = rc.duration;
  rc.done = false;
  rc.firstDone = rc.initialised = rc.frozen = false;
  rc.vx = rc.vy = 0;
  rc.facing = -1;
  rc.counter = 0;
  rc.jump.done = false;
  rc.jump.ranSubSteps = 0;
  // Pending arrangements pile up across arrange commands and are applied to the next command of
  // another type, then cleared.
  if (rc.cmd->CommonType() != CMD_ARRANGE) {
    ApplyArrangements(c, inst.arranges, *rc.cmd);
    inst.arranges.clear();
  }
}

}  // namespace m4::behaviour

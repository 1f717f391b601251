// "ジャンプ": the launch speed and the time to the apex worked out when the
// flow is installed; each frame the character's own jump runs with them.
#include <algorithm>
#include <cmath>

#include "behaviour/commands.h"
#include "data/system_data.h"
#include "behaviour/conditions.h"
#include "behaviour/handlers.h"

namespace m4::behaviour {

namespace {
// Parameters: 0 height mode, 1 base height (hbl, mode 2), 2 height (hbl),
// 3 and 4 the running speeds (tenths of a dot per frame) at and below which
// mode 2 gives the full and the base height.
enum eJumpParam : size_t { JP_MODE = 0, JP_BASE = 1, JP_HEIGHT = 2, JP_FULL_SPEED = 3, JP_BASE_SPEED = 4 };
}  // namespace

void PrepareJump(stage::cChara& c, cRunCmd& rc) {
  data::cFlowCmd& cmd = *rc.cmd;
  const stage::cPhysics& ph = c.World().m_phys;
  const int n = std::max(1, ph.subSteps);
  const double s = c.JumpSpeedHbl(Param(cmd, JP_HEIGHT));
  rc.speed = s;
  // Without gravity there is no apex: the command keeps its own time.
  if (!(ph.gravity > 0)) return;
  const double steps = std::floor(n - s / ph.gravity);
  const long long time = static_cast<long long>(std::floor(steps / n / 6)) + 1;
  cmd.m_nTime = static_cast<int16_t>(std::clamp<long long>(time, -32768, 32767));
  rc.duration = static_cast<int>(std::min<long long>(static_cast<long long>(cmd.m_nTime) * 6 * n, 1 << 30));
}

void Jump(stage::cChara& c, cRunCmd& rc) {
  stage::cStageWorld& w = c.World();
  data::cFlowCmd& cmd = *rc.cmd;
  stage::cChara::cJump& j = rc.jump;
  j.v = rc.speed;
  j.hold = std::max(1, rc.duration);
  j.sound = cmd.m_nStartSound;
  j.mode = std::clamp(Param(cmd, JP_MODE), 0, 2);
  j.heightBase = Param(cmd, JP_BASE);
  j.heightFull = Param(cmd, JP_HEIGHT);
  j.a = Param(cmd, JP_FULL_SPEED);
  j.b = Param(cmd, JP_BASE_SPEED);
  j.quietOffScreen = cmd.m_nSoundOnScreen != 0;
  // The jump key is the flow's key sequence (and the command's own conditions),
  // checked again in every sub-step the command runs.
  bool held = CheckCommandConditions(w, cmd.m_Cond ? &*cmd.m_Cond : nullptr, &c);
  if (held) {
    if (const cFlowInst* inst = w.m_pCurrentFlow; inst && !inst->flow->m_Keys.empty()) {
      const stage::cHero* hero = w.Hero();
      held = MatchKeySequence(inst->flow->m_Keys, inst->flow->m_nKeyTolerance, w.m_input,
                              hero && hero->m_nDirection == 0, w.Switch(data::SYS_LOOSE_SEQUENCE));
    }
  }
  j.keyDown = held;
  c.Jump(j);
}

}  // namespace m4::behaviour

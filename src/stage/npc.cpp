/*
 * Turns a character's movement results into the outcomes an NPC reports, runs its jump command and
 * decides each sub-step whether it is awake. RangeTest sets the in-range flag and may raise a
 * wake-up number in the world that WakeUp on any character reads, so a character's RangeTest must
 * run before another's WakeUp for the number to reach it in the same pass.
 */
#include <algorithm>

#include "stage/chara.h"
#include "data/system_data.h"
#include "stage/collision.h"
#include "stage/item.h"

namespace m4::stage {

cNpc::cNpc(cStageWorld& world) : cChara(world, 1) {}
cNpc::~cNpc() = default;

// Sizes are recomputed from the base values, so calls with different scales do not compound.
void cNpc::ScaleBoxes(int scale) {
  for (cBoxShape* s : {&m_hitShape, &m_shotShape}) {
    s->width = s->baseWidth * scale;
    s->height = s->baseHeight * scale;
    s->offX = s->baseOffX * scale;
    s->offY = s->baseOffY * scale;
  }
}

int cNpc::ClampX() { return FieldClampX(*this, 2); }
int cNpc::ClampY() { return FieldClampY(*this, 2); }

int cNpc::MoveX() {
  return MoveXStep() == CLAMP_FIELD ? MOVE_LEFT_FIELD_SIDEWAYS : MOVE_OK;
}

int cNpc::MoveY() {
  const int r = MoveYStep(2);
  if (IsWalker()) return r == CLAMP_BOTTOM_ROW || r == CLAMP_FIELD_BOTTOM ? MOVE_FELL_OUT : MOVE_OK;
  return r == CLAMP_FIELD || r == CLAMP_FIELD_BOTTOM ? MOVE_FLYER_LEFT_FIELD : MOVE_OK;
}

// m_bJumpedThisSubStep allows one attempt per sub-step. With switch 51 on, a grounded character
// jumps whenever asked and cmd.done is ignored; otherwise an airborne or jumping character counts
// sub-steps and gives up after four frames' worth: with 3 sub-steps, after 12.
void cNpc::Jump(cJump& cmd) {
  cStageWorld& w = World();
  if (!IsWalker() || m_bJumpedThisSubStep) return;
  m_bJumpedThisSubStep = 1;
  auto start = [&](bool sound) {
    cmd.done = true;
    if (sound && cmd.sound > 0) w.PlaySound(cmd.sound + 16);
    m_dSpeedY = cmd.v;
    m_bJumping = 1;
    m_bRiding = 0;
  };
  if (w.Switch(data::SYS_H_MOVE_SWITCH_51)) {
    if (m_bAirborne || m_bJumping || m_nNoGround > 0) return;
    start(true);
    return;
  }
  if (cmd.done) return;  // waits for the landing
  const bool inJump = w.Switch(data::SYS_H_MOVE_SWITCH_74) ? m_nNoGround > 0 : m_bJumping != 0;
  if (m_bAirborne || inJump) {
    if (++cmd.ranSubSteps >= 4 * w.m_phys.subSteps) cmd.done = true;
    return;
  }
  // The jump sound is left out only when the command asks for quiet and the character is off
  // screen.
  start(!(cmd.quietOffScreen && !m_bOnScreen));
}

bool cNpc::InActivationRange() const {
  const cStageWorld& w = World();
  const double sx = w.m_scroll[0].m_dPos, sy = w.m_scroll[1].m_dPos;
  const bool inX = m_dRight >= sx && m_dX < sx + kScreenWidth;
  const bool inY = m_dBottom >= sy && m_dY < sy + kScreenHeight;
  // Activation 0 needs both axes, 1 the horizontal one, 2 the vertical one; any other value is
  // always in range.
  switch (m_def.m_nActivation) {
    case 0: return inX && inY;
    case 1: return inX;
    case 2: return inY;
    default: return true;
  }
}

void cNpc::RangeTest() {
  m_bInRange = InActivationRange() ? 1 : 0;
  const int n = m_def.m_nWakeNumber;
  if (m_bInRange && m_def.m_nWakeLink && n >= 0 && n < data::kWakeUpNumbers)
    World().m_wakeUp[static_cast<size_t>(n)] = 1;
}

void cNpc::WakeUp() {
  const int n = m_def.m_nWakeNumber;
  const bool called = m_def.m_nWakeLink && n >= 0 && n < data::kWakeUpNumbers && World().m_wakeUp[static_cast<size_t>(n)];
  // A jumping walker stays awake; an airborne one only if it has been woken before.
  const bool awake = m_bKeptAwake || m_bInRange || called || (IsWalker() && m_bJumping) ||
                     (IsWalker() && m_bAirborne && m_bWokenBefore);
  m_bAwake = awake ? 1 : 0;
  if (awake) {
    m_bWokenBefore = 1;
    if (m_def.m_nStayAwake) m_bKeptAwake = 1;
  }
}

}  // namespace m4::stage

/*
 * The hero's own movement rules on top of the shared character code: box scaling, following the
 * scroll axes before clamping to the field, falling out as a walker, the held-key jump, switching
 * between walking and flying, and being pushed by the screen edges. The jump keeps its state
 * across sub-steps in m_nJumpHold, which counts held sub-steps, and m_bJumpStarted, which stays
 * set until landing or key release. A move-type switch arms m_nGrace, which GraceCheck reads, and
 * can save a rectangle that GraceCheck puts back once.
 */
#include <algorithm>

#include "stage/chara.h"
#include "data/system_data.h"
#include "stage/collision.h"

namespace m4::stage {

cHero::cHero(cStageWorld& world) : cChara(world, 0) {}

void cHero::ScaleBoxes(int scale) {
  // Sizes are recomputed from the base values each call, so repeated scaling never compounds; base
  // width 10 at scale 2 gives 20.
  for (cBoxShape* s : {&m_hitShape, &m_shotShape, &m_itemShape}) {
    s->width = s->baseWidth * scale;
    s->height = s->baseHeight * scale;
    s->offX = s->baseOffX * scale;
    s->offY = s->baseOffY * scale;
  }
}

int cHero::ClampX() {
  cScrollAxis& ax = World().m_scroll[0];
  // The hero drives its axis only while that axis does not scroll by itself; the field clamp runs
  // either way.
  if (!ax.m_nAutoScroll) ax.Follow(m_dX, m_nWidth);
  return FieldClampX(*this, IsWalker() ? 1 : 0);
}

int cHero::ClampY() {
  cScrollAxis& ax = World().m_scroll[1];
  if (!ax.m_nAutoScroll) ax.Follow(m_dY, m_nHeight);
  return FieldClampY(*this, IsWalker() ? 1 : 0);
}

int cHero::MoveX() {
  MoveXStep();
  return MOVE_OK;
}

int cHero::MoveY() {
  const int r = MoveYStep(IsWalker() ? 2 : 0);
  // Only a walker can fall out; a flyer reaching the bottom row is just clamped.
  if (IsWalker() && (r == CLAMP_BOTTOM_ROW || r == CLAMP_FIELD_BOTTOM)) return MOVE_FELL_OUT;
  return MOVE_OK;
}

void cHero::Jump(cJump& cmd) {
  cStageWorld& w = World();
  const cPhysics& ph = w.m_phys;
  if (!IsWalker() || m_bJumpedThisSubStep) return;
  m_bJumpedThisSubStep = 1;

  // Landed since the jump began: a new jump may start.
  if (m_bJumpStarted && !m_bJumping && !m_bAirborne) {
    m_nJumpHold = 0;
    m_bJumpStarted = 0;
  }

  double v = cmd.v;
  if (cmd.mode == JUMP_RUNNING) {
    // The speed thresholds are per sub-step: a = 40 with 4 sub-steps gives tFull = 1.0, and a
    // speed of 0.5 (above tMin) gives base + (full - base) * 0.5.
    const double tFull = cmd.a / (10 * ph.dSubSteps);
    const double tMin = cmd.b / (10 * ph.dSubSteps);
    const double speed = std::abs(m_dInertiaX);
    double h = cmd.heightBase;
    if (speed >= tFull)
      h = cmd.heightFull;
    else if (speed > tMin && tFull > 0)
      h = cmd.heightBase + (cmd.heightFull - cmd.heightBase) * speed / tFull;
    v = JumpSpeedHbl(h);
  }

  if (!cmd.keyDown || m_bNoJumpBlock) {
    // A fixed-height jump keeps its state until the landing: releasing the
    // key in the air must not free a second launch.
    if (cmd.mode == JUMP_FIXED) return;
    // Releasing the key during the hold while still rising cuts the climb to 30 %, giving a short
    // hop.
    if (m_nJumpHold >= 1 && m_nJumpHold <= cmd.hold - 1 && m_bJumpStarted && m_dSpeedY < 0) {
      m_dSpeedY *= 0.3;
      m_bRiding = 0;
    }
    m_nJumpHold = 0;
    m_bJumpStarted = 0;
    return;
  }

  ++m_nJumpHold;
  if (m_nJumpHold >= cmd.hold && m_dSpeedY < 0) return;  // the hold has ended
  // A launch needs the ground, no jump in progress, and a press no older than one frame's
  // sub-steps.
  if (m_bAirborne || m_bJumpStarted || m_nJumpHold > ph.subSteps) return;
  if (!w.Switch(data::SYS_JUMP_SWITCH) && m_bJumping) return;
  if (m_bRiding) {
    // Off a block character only in the frame's last sub-step, when its
    // motion of this frame is known.
    if (w.m_nCurrentSubStep != ph.subSteps) return;
    if (w.Switch(data::SYS_JUMP_SWITCH)) v *= static_cast<double>(1.02f);
    m_bRiding = 0;
  }
  m_dSpeedY = v;
  m_bJumping = 1;
  m_bJumpStarted = 1;
  cmd.done = true;
  if (cmd.sound > 0) w.PlaySound(cmd.sound + 16);
}

int cHero::Die() { return 2; }

void cHero::SwitchMoveType(int type, bool saveRect, bool restoreOnDeath) {
  cStageWorld& w = World();
  const bool wasFlying = !IsWalker();
  const int oldType = MoveType();
  // The box changes inside the same 32 x 32 cell.
  const double cellLeft = m_dX - m_body.offX, cellTop = m_dY - m_body.offY;
  SetMoveType(type);
  if (saveRect) {
    m_adSaved[0] = m_dX, m_adSaved[1] = m_dY, m_adSaved[2] = m_dRight, m_adSaved[3] = m_dBottom;
    m_bSavedValid = 1;
  }
  if (MoveType() != oldType) {
    // Two grace sub-steps follow a real type change; an unchanged type arms neither grace nor
    // restore.
    m_nGrace = 2;
    if (restoreOnDeath) m_bRestore = 1;
  }
  if (wasFlying && IsWalker()) m_dSpeedX = m_dSpeedY = m_dInertiaX = m_dInertiaY = 0;
  if (!IsWalker() && !w.Switch(data::SYS_FLYING_NOT_AIRBORNE)) {
    m_bAirborne = 1;
    m_nNoGround = w.m_phys.landDelay;
  }
  InitShapes();
  ApplyScale(Giant());
  m_dX = cellLeft + m_body.offX;
  m_dY = cellTop + m_body.offY;
  UpdateEdges();
}

bool cHero::GraceCheck() {
  if (m_nGrace <= 0) return false;
  if (m_bRestore && m_bSavedValid) {
    m_bRestore = 0;
    m_dX = m_adSaved[0];
    m_dY = m_adSaved[1];
    UpdateEdges();
  }
  return true;
}

int cHero::ScreenEdgesX() {
  const cScrollAxis& ax = World().m_scroll[0];
  // A walker on a following axis is never pushed; otherwise the hero is kept within the screen
  // span, flagged on the pushed side.
  if (!ax.m_nAutoScroll && IsWalker()) return 0;
  if (m_dX < ax.m_dPos) {
    m_bPushedL = 1;
    m_dX = ax.m_dPos;
    UpdateEdges();
  }
  if (m_dRight >= ax.m_dPos + kScreenWidth) {
    m_bPushedR = 1;
    m_dX = ax.m_dPos + kScreenWidth - m_nWidth - 1;
    UpdateEdges();
  }
  return 0;
}

int cHero::ScreenEdgesY() {
  const cScrollAxis& ax = World().m_scroll[1];
  if (!ax.m_nAutoScroll && IsWalker()) return 0;
  if (m_dY < ax.m_dPos) {
    m_bPushedU = 1;
    m_dY = ax.m_dPos;
    UpdateEdges();
  }
  if (m_dBottom >= ax.m_dPos + kScreenHeight) {
    m_bPushedD = 1;
    m_dY = ax.m_dPos + kScreenHeight - m_nHeight - 1;
    UpdateEdges();
    // A walker pushed up by the bottom edge dies.
    if (IsWalker()) return MOVE_DIES;
  }
  return 0;
}

}  // namespace m4::stage

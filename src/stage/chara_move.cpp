// The movement steps shared by the hero and the other characters.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "stage/chara.h"
#include "data/system_data.h"
#include "stage/collision.h"

namespace m4::stage {

namespace {

double Toward0(double v, double step) {
  if (v > 0) return std::max(0.0, v - step);
  if (v < 0) return std::min(0.0, v + step);
  return 0;
}

// snprintf truncates output longer than the 160-byte buffer, so a long debug line is cut rather
// than overrunning.
std::string Line(const char* format, double a, double b) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

}  // namespace

int cChara::MoveXStep() {
  cStageWorld& w = m_world;
  // A non-zero impact replaces the speed outright, and inertia is then ignored for this step.
  if (m_dImpactX != 0) {
    m_dSpeedX = m_dImpactX;
    w.DebugLog(Line("MoveX() m_dSpeedX = %lf, m_dImpactX = %lf", m_dSpeedX, m_dImpactX));
  } else if (m_dInertiaX != 0) {
    if (m_bDecayX) m_dInertiaX = Toward0(m_dInertiaX, m_dFriction);
    if (IsHero() && IsWalker() && m_nEffectKind == 3) {
      const double f = m_nEffectValue * 0.01;
      const double n = w.m_phys.dSubSteps;
      // The effect value is a percentage f (100 leaves inertia unchanged); with value 50 and 2
      // sub-steps the magnitude shrinks by 4·0.5/240 ≈ 0.0083 per step, and once it reaches zero
      // the inertia is zeroed rather than flipping sign.
      const double magnitude = std::abs(m_dInertiaX) + 4 * (f - 1) / (60 * n * n);
      m_dInertiaX = magnitude <= 0 ? 0.0 : std::copysign(magnitude, m_dInertiaX);
    }
    m_dSpeedX += m_dInertiaX;
  }
  const double maxSpeed = w.m_phys.maxSpeed;
  m_dSpeedX = std::clamp(m_dSpeedX, -maxSpeed, maxSpeed);
  m_dX += m_dSpeedX;
  UpdateEdges();
  return ClampX();
}

int cChara::MoveYStep(int fieldMode) {
  cStageWorld& w = m_world;
  if (m_dImpactY != 0) {
    if (!IsWalker()) {
      m_dSpeedY += m_dImpactY;
    } else if (m_dImpactY > 0 && (m_pFoot || m_bRiding)) {
      m_dImpactY = m_dPrevImpactY = 0;
    } else if (!(w.Switch(data::SYS_V_POS_SWITCH_82) && !w.Switch(data::SYS_V_POS_SWITCH_72) && m_dPrevImpactY - m_dSpeedY > 1.0 / w.m_phys.dSubSteps)) {
      // The speed is rebased on the new impact, keeping what the character gained beyond the
      // previous one: previous impact 2, speed 2.5, new impact 3 gives 3.5.
      m_dSpeedY = m_dImpactY + (m_dSpeedY - m_dPrevImpactY);
    }
    m_dPrevImpactY = m_dImpactY;
  }
  if (m_dImpactY != 0) {
    w.DebugLog(Line("MoveY() m_dSpeedY = %lf, m_dImpactY = %lf", m_dSpeedY, m_dImpactY));
  } else if (!IsWalker() && m_dInertiaY != 0) {
    if (m_bDecayY) m_dInertiaY = Toward0(m_dInertiaY, m_dFriction);
    m_dSpeedY += m_dInertiaY;
  }
  const double maxSpeed = w.m_phys.maxSpeed;
  m_dSpeedY = std::clamp(m_dSpeedY, -maxSpeed, maxSpeed);
  m_dY += m_dSpeedY;
  UpdateEdges();
  // The field clamp runs before ClampY, and its result is what the caller sees.
  const int r = FieldClampY(*this, fieldMode);
  ClampY();
  return r;
}

}  // namespace m4::stage

/*
 * Turns a movement record into a velocity for a character. A direction index or a target point is
 * resolved against the character's facing, whether it flies, and its clone value. ApplyMove then
 * adds the velocity to the character's speed or inertia and offers a command animation.
 * ApplySpeedMode runs when a command is prepared and derives its duration or speed from the
 * record's distance. Angles are in degrees, with 0 pointing left, and a block is 32 dots.
 */
#include "behaviour/move_geometry.h"

#include <algorithm>
#include <cmath>

#include "behaviour/flows.h"

namespace m4::behaviour {

namespace {

constexpr double kFacingEpsilon = 1e-8;
constexpr int kSignedDuration = 44;
constexpr int kBorderBlocks = 10;
// When several moves propose an animation, the higher rank wins: moving outranks standing.
constexpr int kRankStanding = 1;
constexpr int kRankMoving = 2;



// A speed within ±1e-8 gives no facing, so vertical or stopped motion leaves the character's
// facing alone.
int FacingByVx(double vx) { return vx < -kFacingEpsilon ? 0 : vx > kFacingEpsilon ? 1 : kFaceNone; }

}  // namespace

// Clamped to at least 1 because the callers divide by it.
int SubSteps(const stage::cChara& c) { return std::max(1, c.World().m_phys.subSteps); }

// Base angles: 0 points left, growing clockwise on screen.
double BaseAngle(int dir) {
  switch (dir) {
    case DIR_LEFT: return 0;
    case DIR_RIGHT: return 180;
    case DIR_UP: return 90;
    case DIR_DOWN: return 270;
    case DIR_LEFT_UP: return 45;
    case DIR_LEFT_DOWN: return 315;
    case DIR_RIGHT_UP: return 135;
    // Every other value also lands here, but ByDirection never passes a negative direction.
    default: return 225;  // DIR_RIGHT_DOWN
  }
}

int InitialFacing(const stage::cChara& c) { return c.m_def.m_nDirection ? 1 : 0; }
bool Flies(const stage::cChara& c) { return !c.IsWalker(); }

// A total of 0 returns before mirroring, which makes ByDirection use its fixed direction table.
// Example: angle 30 plus 10 per clone with clone 2 gives 50, or 310 when mirrored. An unmirrored
// -30 becomes 330.
int ResolvedAngle(const stage::cChara& c, const data::cEdMove& m, int clone) {
  long long a = m.m_nAngle + static_cast<long long>(m.m_nAnglePerClone) * clone;
  if (a == 0) return 0;
  if (m.m_nMirrorAngle && InitialFacing(c) == 1) a = 360 - a;
  a %= 360;
  if (a < 0) a += 360;
  return static_cast<int>(a);
}

int AbsoluteDirection(const stage::cChara& c, int index, int keyState) {
  // Front and back follow the current facing, not the initial one.
  const bool right = c.m_nDirection == 1;
  switch (index) {
    case DIR_FRONT: return right ? DIR_RIGHT : DIR_LEFT;
    case DIR_BACK: return right ? DIR_LEFT : DIR_RIGHT;
    case DIR_FRONT_Y: return right ? DIR_DOWN : DIR_UP;
    case DIR_BACK_Y: return right ? DIR_UP : DIR_DOWN;
    case DIR_INPUT: {
      // Keypad order: 7 8 9 / 4 5 6 / 1 2 3 turned into directions; a walker
      // moves sideways only, so its diagonals are plain left or right.
      static constexpr int kKeypad[10] = {-1, DIR_LEFT_UP, DIR_UP, DIR_RIGHT_UP, DIR_LEFT, -1,
                                          DIR_RIGHT, DIR_LEFT_DOWN, DIR_DOWN, DIR_RIGHT_DOWN};
      // Key 5, or any key outside 1-9, maps to -1, so the move gives no velocity.
      const int d = keyState >= 1 && keyState <= 9 ? kKeypad[keyState] : -1;
      if (!Flies(c)) {
        if (d == DIR_LEFT_UP || d == DIR_LEFT_DOWN) return DIR_LEFT;
        if (d == DIR_RIGHT_UP || d == DIR_RIGHT_DOWN) return DIR_RIGHT;
      }
      return d;
    }
    default: return index >= DIR_LEFT && index <= DIR_RIGHT_DOWN ? index : -1;
  }
}

cVelocity ByDirection(const stage::cChara& c, const data::cEdMove& m, int clone, double v, int keyState) {
  cVelocity out;
  const int dir = AbsoluteDirection(c, m.m_nKindOption, keyState);
  if (dir < 0) return out;
  const bool fly = Flies(c);
  const int angle = ResolvedAngle(c, m, clone);
  if (angle != 0) {
    // vx is -v·cos t because 0° points left. Example: DIR_LEFT turned by 90° gives vx 0 and vy -v,
    // which is upward. A walker's vy is always 0.
    const double t = Rad(angle + BaseAngle(dir));
    out.vx = -v * std::cos(t);
    out.vy = fly ? -v * std::sin(t) : 0.0;
    out.facing = FacingByVx(out.vx);
    return out;
  }
  // Diagonals use v/√2 on each axis, so the total speed stays v. Up and down leave the facing
  // unset.
  const double d = v / std::sqrt(2.0);
  switch (dir) {
    case DIR_LEFT: out.vx = -v; out.facing = 0; break;
    case DIR_RIGHT: out.vx = v; out.facing = 1; break;
    case DIR_UP: out.vy = fly ? -v : 0.0; break;
    case DIR_DOWN: out.vy = fly ? v : 0.0; break;
    case DIR_LEFT_UP: out.vx = -d; out.vy = fly ? -d : 0.0; out.facing = 0; break;
    case DIR_LEFT_DOWN: out.vx = -d; out.vy = fly ? d : 0.0; out.facing = 0; break;
    case DIR_RIGHT_UP: out.vx = d; out.vy = fly ? -d : 0.0; out.facing = 1; break;
    default: out.vx = d; out.vy = fly ? d : 0.0; out.facing = 1; break;
  }
  return out;
}

void TargetOffset(const stage::cChara& c, const data::cEdMove& m, double& dx, double& dy) {
  const bool blocks = m.m_nUnit == 0;
  // In block units the value is X·32 plus the dots; otherwise both parts are dots and are simply
  // added.
  double x = blocks ? m.m_nTargetX * 32.0 + m.m_nTargetXDots : static_cast<double>(m.m_nTargetX) + m.m_nTargetXDots;
  double y = blocks ? m.m_nTargetY * 32.0 + m.m_nTargetYDots : static_cast<double>(m.m_nTargetY) + m.m_nTargetYDots;
  if (InitialFacing(c) == 1) {
    if (m.m_nFlipX) x = -x;
    if (m.m_nFlipY) y = -y;
  }
  const double cx = c.CentreX(), cy = c.CentreY();
  // Stage and screen points in blocks aim at the middle of the block. Example: stage point X = 3
  // blocks gives dx = 96 + 320 + 16 - cx.
  const double centre = blocks ? 16.0 : 0.0;
  const stage::cStageWorld& w = c.World();
  switch (m.m_nCoordMode) {
    case 0:  // from the placement position
      dx = c.m_dPlaceX + c.Width() / 2.0 + x - cx;
      dy = c.m_dPlaceY + c.Height() / 2.0 + y - cy;
      break;
    case 1: dx = x, dy = y; break;
    case 2:  // a stage point: the field has a border of 10 blocks
      dx = x + 32.0 * kBorderBlocks + centre - cx;
      dy = y + 32.0 * kBorderBlocks + centre - cy;
      break;
    default:  // a screen point
      // cx minus the scroll position is the character's centre on screen.
      dx = x + centre - (cx - w.m_scroll[0].m_dPos);
      dy = y + centre - (cy - w.m_scroll[1].m_dPos);
      break;
  }
  // Disabled axes are zeroed after the offset is computed, so the distance in ByTarget counts only
  // the enabled axes.
  if (!m.m_nMoveX) dx = 0;
  if (!m.m_nMoveY) dy = 0;
}

cVelocity ByTarget(const stage::cChara& c, const data::cEdMove& m, double v, double& distance) {
  cVelocity out;
  double dx = 0, dy = 0;
  TargetOffset(c, m, dx, dy);
  distance = std::sqrt(dx * dx + dy * dy);
  // A zero distance returns a zero velocity with no facing, which avoids dividing by zero.
  if (distance == 0) return out;
  // A frozen axis still counts in the distance. Example: dx 3, dy 4, v 5 with Y frozen gives vx 3.
  out.vx = m.m_nFreezeX ? 0.0 : dx / distance * v;
  out.vy = m.m_nFreezeY ? 0.0 : dy / distance * v;
  out.facing = FacingByVx(out.vx);
  return out;
}

void ApplySpeedMode(stage::cChara& c, cRunCmd& rc) {
  const data::cEdMove& m = *rc.cmd->m_Move;
  const int clone = Flows(c).clone;
  long long d = m.m_nDistance + static_cast<long long>(m.m_nDistancePerClone) * clone;
  // Distance unit 0 is scaled by 16 dots.
  if (m.m_nDistanceUnit == 0) d *= 16;
  switch (m.m_nSpeedMode) {
    case 1:  // time and distance: the speed follows; a command of no time covers it at once
      // A duration of 0 divides by 1, so the speed equals the whole distance.
      rc.speed = static_cast<double>(d) / std::max(1, rc.duration);
      break;
    case 2: {  // speed and distance: the time follows, in whole sub-steps
      const long long s = m.m_nSpeed + static_cast<long long>(m.m_nSpeedPerClone) * clone;
      if (s == 0) {
        rc.duration = 0;  // no speed never arrives: the command ends at once
        break;
      }
      // D / (s x 0.1 / N), kept in integers so that exact quotients stay exact.
      const long long num = d * 10 * SubSteps(c);
      long long q = num / s;
      // C++ division truncates toward zero, so this step rounds toward minus infinity instead.
      // Example: -7 / 2 gives -3, then -4.
      if ((num % s != 0) && ((num < 0) != (s < 0))) --q;
      // A negative quotient keeps its sign only when world switch kSignedDuration is on; otherwise
      // it is made positive.
      if (q < 0 && !c.World().Switch(kSignedDuration)) q = -q;
      rc.duration = static_cast<int>(std::clamp<long long>(q, -(1LL << 30), 1LL << 30));
      break;
    }
    default: break;
  }
}

void ApplyMove(stage::cChara& c, const data::cEdMove& m, const cVelocity& v, bool overrideFixed) {
  // The facing changes unless the record keeps it, or the definition fixes it and overrideFixed is
  // false. kFaceNone never changes it.
  if (!m.m_nKeepFacing && (overrideFixed || !c.m_def.m_nFacingFixed) && v.facing != kFaceNone)
    c.m_nDirection = v.facing;
  if (!m.m_nInertia) {
    // Added, not assigned, so several moves in the same step add up.
    c.m_dSpeedX += v.vx;
    c.m_dSpeedY += v.vy;
  } else {
    const double n = SubSteps(c);
    // With inertia, each call adds vel / (60·N). The change is multiplied by the brake when it
    // opposes the current motion, and the result is clamped to |max·0.1/N|. Example: max 50 with N
    // 2 gives a limit of 2.5.
    const double limit = std::abs(m.m_nMaxSpeed * 0.1 / n);
    auto accelerate = [&](double& u, double vel) {
      double a = vel / (60 * n);
      if ((a > 0 && u < 0) || (a < 0 && u > 0)) a *= m.m_dBrake;
      u = std::clamp(u + a, -limit, limit);
    };
    accelerate(c.m_dInertiaX, v.vx);
    accelerate(c.m_dInertiaY, v.vy);
  }
  cCharaFlows& f = Flows(c);
  int anim = -1, rank = 0;
  // Animation 0 proposes the moving animation and 1 the standing one. Any other value proposes
  // none and leaves the rank unchanged.
  if (m.m_nAnimation == 0) {
    anim = Flies(c) ? stage::ANIM_FLY_MOVE : stage::ANIM_STAND_MOVE;
    rank = kRankMoving;
  } else if (m.m_nAnimation == 1) {
    anim = Flies(c) ? stage::ANIM_FLY : stage::ANIM_STAND;
    rank = kRankStanding;
  }
  if (rank > f.animRank) {
    f.animRank = rank;
    c.m_nCommandAnim = anim;
  }
}

}  // namespace m4::behaviour

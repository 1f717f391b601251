// The movement command kinds: each computes its velocity (on the first
// execution, or every frame) and hands it to the common apply step.
#include <algorithm>
#include <cmath>

#include "behaviour/commands.h"
#include "behaviour/flows.h"
#include "behaviour/handlers.h"
#include "behaviour/move_geometry.h"
#include "stage/collision.h"

namespace m4::behaviour {

namespace {

constexpr int kMaxRadiusHbl = 20;
constexpr double kHomingTurnPerFrame = 12.0;  // degrees the homing heading turns per frame at most
constexpr int kFacePeriodFrames = 6;          // "向き変更" is applied again every 0.1 s

int Clone(stage::cChara& c) { return Flows(c).clone; }
int FacingOf(double vx) { return vx < -1e-8 ? 0 : vx > 1e-8 ? 1 : kFaceNone; }

// The velocity of aim by direction or by target point; the target aim may
// shorten the command to the time it takes to get there.
cVelocity AimVelocity(stage::cChara& c, cRunCmd& rc) {
  const data::cEdMove& m = *rc.cmd->m_Move;
  if (m.m_nAimMode == 0) {
    const cFlowInst* inst = c.World().m_pCurrentFlow;
    return ByDirection(c, m, Clone(c), rc.speed, inst ? inst->keyState : 5);
  }
  double d = 0;
  cVelocity v = ByTarget(c, m, rc.speed, d);
  if (m.m_nTimeFromDistance && rc.speed != 0) {
    const double steps = std::floor(d / rc.speed);
    rc.remaining = static_cast<int>(std::clamp(steps, -1e9, 1e9));
    if (steps < 1 && m.m_nStopAtPoint) {
      if (m.m_nMoveX && !m.m_nFreezeX) v.vx = 0;
      if (m.m_nMoveY && !m.m_nFreezeY) v.vy = 0;
    }
  }
  return v;
}

// The centre of the target in slot `slot`, plus the record's offsets; false
// when the slot is empty.
stage::cChara* TargetOf(stage::cChara& c, const data::cEdMove& m) {
  return c.Target(std::clamp<int>(m.m_nTargetSlot, 0, data::kTargetSlots - 1));
}

void AimPoint(const stage::cChara& c, const stage::cChara& t, const data::cEdMove& m, double& dx, double& dy) {
  double ox = m.m_nTargetX * 32.0 + m.m_nTargetXDots, oy = m.m_nTargetY * 32.0 + m.m_nTargetYDots;
  if (InitialFacing(c) == 1) {
    if (m.m_nFlipX) ox = -ox;
    if (m.m_nFlipY) oy = -oy;
  }
  dx = t.CentreX() + ox - c.CentreX();
  dy = t.CentreY() + oy - c.CentreY();
}

// Straight at the target (a walker along X only), turned by the record's angle.
cVelocity ChargeVelocity(stage::cChara& c, const stage::cChara& t, const data::cEdMove& m, double v) {
  cVelocity out;
  double dx = 0, dy = 0;
  AimPoint(c, t, m, dx, dy);
  if (Flies(c)) {
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d > 0) out.vx = dx / d * v, out.vy = dy / d * v;
  } else {
    out.vx = dx > 0 ? v : dx < 0 ? -v : 0.0;
  }
  if (m.m_nFreezeX) out.vx = 0;
  if (m.m_nFreezeY) out.vy = 0;
  const int angle = ResolvedAngle(c, m, Clone(c));
  if (angle != 0 && (out.vx != 0 || out.vy != 0)) {
    const double speed = std::sqrt(out.vx * out.vx + out.vy * out.vy);
    const double heading = std::atan2(-out.vy, -out.vx) + Rad(angle);
    out.vx = -speed * std::cos(heading);
    out.vy = Flies(c) ? -speed * std::sin(heading) : 0.0;
  }
  out.facing = FacingOf(out.vx);
  return out;
}

bool BeingRemoved(const stage::cChara& t) { return t.m_bVanished || t.m_bRemoveMark; }

}  // namespace

void PrepareStraight(stage::cChara& c, cRunCmd& rc) {
  if (rc.cmd->m_Move) ApplySpeedMode(c, rc);
}

void MoveStraight(stage::cChara& c, cRunCmd& rc) {
  if (!rc.cmd->m_Move) return;
  const data::cEdMove& m = *rc.cmd->m_Move;
  if (!rc.initialised) {
    const cVelocity v = AimVelocity(c, rc);
    rc.vx = v.vx, rc.vy = v.vy, rc.facing = v.facing;
    rc.initialised = true;
  } else if (m.m_nReverseOnTurn && m.m_nAimMode == 0 && c.m_def.m_nFacingFixed && c.m_nDirection != rc.prevDirection) {
    rc.vx = -rc.vx, rc.vy = -rc.vy;
  }
  rc.prevDirection = c.m_nDirection;
  cVelocity v{rc.vx, Flies(c) ? rc.vy : 0.0, rc.facing};
  ApplyMove(c, m, v, false);
}

// A patrol walks by its facing at the command speed (backwards for a negative
// speed) and turns where it would leave the ground or has run into a wall.
// The foot that leads the way decides: the front foot when it walks forwards,
// the back foot when it walks backwards, whose ground then lies only under the
// front foot. A turn at a wall gives the step back the part that the wall took
// from the last one, so the walker leaves the wall as if it had bounced off it
// instead of standing at it for a step, and it always turns away from the
// wall, whatever pushed it there, so that it cannot turn into it and stick.
void MovePatrol(stage::cChara& c, cRunCmd& rc) {
  if (!rc.cmd->m_Move || Flies(c)) return;
  const data::cEdMove& m = *rc.cmd->m_Move;
  const stage::cStageWorld& w = c.World();
  const bool backwards = rc.speed < 0;
  int dir = c.m_nDirection;
  double bounce = 0;
  if (c.m_dInertiaX == 0) {
    if (Flows(c).lastWallStep >= w.m_nSubStepCounter - 1) {
      const int away = c.m_nLastWall == 1 ? 0 : 1;
      dir = backwards ? 1 - away : away;
      bounce = std::min(c.m_dWallPush, std::abs(rc.speed));
    } else {
      auto ground = [&](double x) { return stage::Judge(c, w.m_map.CellAt(x, c.m_dBottom + 1)) != 0; };
      const bool front = ground(dir == 1 ? c.m_dRight : c.m_dX);
      const bool back = ground(dir == 1 ? c.m_dX : c.m_dRight);
      const bool leading = backwards ? back : front, trailing = backwards ? front : back;
      if (!leading && trailing) dir = 1 - dir;
    }
  }
  double vx = dir == 1 ? rc.speed : -rc.speed;
  vx += vx < 0 ? -bounce : bounce;
  ApplyMove(c, m, {vx, 0.0, dir}, true);
}

void PrepareCircle(stage::cChara& c, cRunCmd& rc) {
  if (!rc.cmd->m_Move) return;
  const data::cEdMove& m = *rc.cmd->m_Move;
  const int clone = Clone(c);
  const long long r = std::clamp<long long>(m.m_nRadius + static_cast<long long>(m.m_nRadiusPerClone) * clone, 0, kMaxRadiusHbl);
  double start = m.m_nAngle + static_cast<double>(m.m_nAnglePerClone) * clone;
  double end = m.m_nDistance + static_cast<double>(m.m_nDistancePerClone) * clone;
  if (InitialFacing(c) == 1 && m.m_nFlipX) start += 180, end += 180;
  const double travel = std::abs(end - start);
  rc.radius = static_cast<double>(r) * 16.0;
  rc.angle = start;
  if (m.m_nSpeedMode == 1) {
    // The speed is degrees per frame in tenths; the time follows from it.
    const double perStep = rc.speed;
    rc.angleStep = std::abs(perStep);
    rc.duration = perStep != 0 ? static_cast<int>(std::min(std::floor(travel / std::abs(perStep)), 1e9)) : 0;
  } else {
    rc.angleStep = travel / std::max(1, rc.duration);
  }
}

void MoveCircle(stage::cChara& c, cRunCmd& rc) {
  if (!rc.cmd->m_Move) return;
  const data::cEdMove& m = *rc.cmd->m_Move;
  if (!rc.initialised) {
    rc.counter = 0;
    rc.initialised = true;
  }
  const bool left = c.m_nDirection == 0;
  bool clockwise;
  switch (m.m_nKindOption) {
    case 0: clockwise = true; break;
    case 1: clockwise = false; break;
    case 2: clockwise = left; break;
    default: clockwise = !left; break;
  }
  const double from = Rad(rc.angle + rc.angleStep * rc.counter * (clockwise ? 1 : -1));
  const double to = Rad(rc.angle + rc.angleStep * (rc.counter + 1) * (clockwise ? 1 : -1));
  ++rc.counter;
  // A point at angle t lies at (-R cos t, -R sin t) from the circle's centre.
  cVelocity v;
  v.vx = -rc.radius * (std::cos(to) - std::cos(from));
  v.vy = Flies(c) ? -rc.radius * (std::sin(to) - std::sin(from)) : 0.0;
  v.facing = FacingOf(v.vx);
  ApplyMove(c, m, v, false);
}

void MoveCharge(stage::cChara& c, cRunCmd& rc) {
  if (!rc.cmd->m_Move) return;
  const data::cEdMove& m = *rc.cmd->m_Move;
  if (!rc.initialised && !rc.frozen) {
    stage::cChara* t = TargetOf(c, m);
    if (!t) {
      rc.frozen = true;
    } else if (!BeingRemoved(*t)) {
      const cVelocity v = ChargeVelocity(c, *t, m, rc.speed);
      rc.vx = v.vx, rc.vy = v.vy, rc.facing = v.facing;
      rc.initialised = true;
    }
  }
  if (rc.frozen) return;
  ApplyMove(c, m, {rc.vx, rc.vy, rc.facing}, false);
}

void MoveHoming(stage::cChara& c, cRunCmd& rc) {
  if (!rc.cmd->m_Move) return;
  const data::cEdMove& m = *rc.cmd->m_Move;
  const int n = SubSteps(c);
  if (!rc.initialised && !rc.frozen) {
    stage::cChara* t = TargetOf(c, m);
    if (!t) {
      rc.frozen = true;
    } else if (!BeingRemoved(*t)) {
      const cVelocity v = ChargeVelocity(c, *t, m, rc.speed);
      rc.vx = v.vx, rc.vy = v.vy, rc.facing = v.facing;
      const long long turn = m.m_nRadius + static_cast<long long>(m.m_nRadiusPerClone) * Clone(c);
      rc.counter = static_cast<int>(std::clamp<long long>(turn * n, 0, 1 << 30));  // sub-steps of homing left
      rc.initialised = true;
    }
  } else if (rc.initialised && rc.counter > 0) {
    --rc.counter;
    stage::cChara* t = TargetOf(c, m);
    if (t && !BeingRemoved(*t)) {
      const cVelocity want = ChargeVelocity(c, *t, m, rc.speed);
      if (!Flies(c)) {
        // A walker has only two headings: it turns round at once.
        rc.vx = want.vx;
        rc.facing = want.facing;
      }
      const double speed = std::sqrt(rc.vx * rc.vx + rc.vy * rc.vy);
      if (Flies(c) && speed > 0 && (want.vx != 0 || want.vy != 0)) {
        const double now = std::atan2(rc.vy, rc.vx);
        double diff = std::atan2(want.vy, want.vx) - now;
        while (diff > kPi) diff -= 2 * kPi;
        while (diff < -kPi) diff += 2 * kPi;
        const double limit = Rad(kHomingTurnPerFrame / n);
        const double heading = now + std::clamp(diff, -limit, limit);
        rc.vx = speed * std::cos(heading);
        rc.vy = speed * std::sin(heading);
        rc.facing = FacingOf(rc.vx);
      }
    }
  }
  if (rc.frozen) return;
  ApplyMove(c, m, {rc.vx, rc.vy, rc.facing}, false);
}

void MoveKeepOnScreen(stage::cChara& c, cRunCmd& rc) {
  if (!rc.cmd->m_Move) return;
  const data::cEdMove& m = *rc.cmd->m_Move;
  if (!rc.initialised) {
    const cVelocity v = AimVelocity(c, rc);
    rc.vx = v.vx, rc.vy = v.vy, rc.facing = v.facing;
    rc.initialised = true;
  }
  // The step is cut (or turned) so that the body stays on the screen.
  const stage::cStageWorld& w = c.World();
  const double sx = w.m_scroll[0].m_dPos, sy = w.m_scroll[1].m_dPos;
  auto keep = [](double lo, double hi, double from, double to, double step) {
    if (from + step < lo) return lo - from;
    if (to + step > hi) return hi - to;
    return step;
  };
  cVelocity v{rc.vx, Flies(c) ? rc.vy : 0.0, rc.facing};
  const double movedX = c.m_dSpeedX, movedY = c.m_dSpeedY;
  v.vx = keep(sx, sx + stage::kScreenWidth - 1, c.m_dX + movedX, c.m_dRight + movedX, v.vx);
  if (Flies(c)) v.vy = keep(sy, sy + stage::kScreenHeight - 1, c.m_dY + movedY, c.m_dBottom + movedY, v.vy);
  ApplyMove(c, m, v, false);
}

// Every speed goes, knock-back included, and the mark keeps the moves of the
// flows after this one in the step from adding any.
void StopMoving(stage::cChara& c, cRunCmd&) {
  c.m_dInertiaX = c.m_dInertiaY = 0;
  c.m_dSpeedX = c.m_dSpeedY = 0;
  c.m_dImpactX = c.m_dImpactY = c.m_dPrevImpactY = 0;
  c.m_bStopped = 1;
}

void ChangeFacing(stage::cChara& c, cRunCmd& rc) {
  if (!c.m_def.m_nFacingFixed) return;
  const data::cFlowCmd& cmd = *rc.cmd;
  if (!rc.firstDone) {
    rc.firstDone = true;
    if (cmd.m_nStartSound > 0 && !(cmd.m_nSoundOnScreen && !c.m_bOnScreen)) c.World().PlaySound(cmd.m_nStartSound + 16);
  }
  const int period = kFacePeriodFrames * SubSteps(c);
  if (rc.counter++ % period != 0) return;
  const int how = Param(cmd, 0);
  if (how == 0 || how == 1) {
    c.m_nDirection = how;
  } else if (how >= 2 && how <= 9) {
    stage::cChara* t = c.Target((how - 2) / 2);
    if (!t) return;
    int toward = t->CentreX() > c.CentreX() ? 1 : 0;
    c.m_nDirection = how % 2 == 0 ? toward : 1 - toward;
  } else if (how == 10) {
    c.m_nDirection = c.m_nLastWall;
  } else if (how == 11) {
    c.m_nDirection = 1 - c.m_nLastWall;
  }
}

}  // namespace m4::behaviour

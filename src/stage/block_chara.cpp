// Block characters: characters that act as moving blocks, ridden, pushing and crushing.
#include <algorithm>
#include <limits>

#include "stage/collision.h"
#include "data/system_data.h"

namespace m4::stage {

namespace {

enum eSide : int { SIDE_ABOVE, SIDE_BELOW, SIDE_LEFT, SIDE_RIGHT };

struct cCandidate {
  bool has = false;
  double pos = 0;
  cChara* by = nullptr;
  void Offer(double p, cChara* b, bool smallerWins) {
    if (!has || (smallerWins ? p < pos : p > pos)) has = true, pos = p, by = b;
  }
};

// Where the character came from relative to the block character, judged on
// their rectangles at the start of the sub-step; when they overlapped already,
// the side of the shallowest overlap now.
eSide ContactSide(const cChara& c, const cChara& b) {
  const double* pc = c.m_adPrev;  // x, y, right, bottom
  const double* pb = b.m_adPrev;
  if (pc[3] < pb[1]) return SIDE_ABOVE;
  if (pc[1] > pb[3]) return SIDE_BELOW;
  if (pc[2] < pb[0]) return SIDE_LEFT;
  if (pc[0] > pb[2]) return SIDE_RIGHT;
  const double depth[4] = {c.m_dBottom - b.m_dY + 1, b.m_dBottom - c.m_dY + 1, c.m_dRight - b.m_dX + 1,
                           b.m_dRight - c.m_dX + 1};
  return static_cast<eSide>(std::min_element(depth, depth + 4) - depth);
}

// Moves a pushed character back out of the solid block it was pushed into.
void PushOut(cChara& c, double dx, double dy) {
  for (int i = 0; i < 15 && CornerBlock(c) != 0; ++i) {
    c.m_dX += dx;
    c.m_dY += dy;
    c.UpdateEdges();
    if (dx != 0) c.ClampX();
    if (dy != 0) c.ClampY();
  }
}

}  // namespace

int BlockCharacters(cChara& c) {
  cStageWorld& w = c.World();
  c.m_bRiding = 0;  // found again below while it still stands on one
  if (c.MoveType() == 1) return 0;
  cCandidate land, ceiling, toLeft, toRight;  // toLeft: pushed leftwards (the block character is on its right)
  bool touched = false;
  std::vector<cChara*> all;
  const std::vector<cChara*>* blocks = w.BlockCharas();
  if (!blocks) {
    for (auto& p : w.m_charas) all.push_back(p.get());
    blocks = &all;
  }
  for (cChara* b : *blocks) {
    if (b == &c || !b->IsBlockChara() || b->m_bVanished || !b->m_bActivated) continue;
    // Standing on top (bottom edge one dot above) counts as touching.
    if (!(c.m_dX <= b->m_dRight && b->m_dX <= c.m_dRight && c.m_dY <= b->m_dBottom && b->m_dY <= c.m_dBottom + 1))
      continue;
    touched = true;
    switch (ContactSide(c, *b)) {
      case SIDE_ABOVE: land.Offer(b->m_dY - c.m_nHeight, b, true); break;
      case SIDE_BELOW: ceiling.Offer(b->m_dBottom + 1, b, false); break;
      case SIDE_LEFT: toLeft.Offer(b->m_dX - c.m_nWidth, b, true); break;
      case SIDE_RIGHT: toRight.Offer(b->m_dRight + 1, b, false); break;
    }
  }
  if (!touched) return 0;
  // Triggers 7 and 8 carry no other object.
  w.RaiseTrigger(c, TRG_TOUCH_BLOCK_CHARA);
  if (c.MoveType() == 3) return MOVE_DIES;

  bool pushedL = false, pushedR = false, pushedU = false, pushedD = false;
  if (toLeft.has) {
    const bool pushing = toLeft.by->m_dX < toLeft.by->m_adPrev[0];
    if (c.m_dSpeedX < 0 && !pushing) {
      c.m_bPushedR = 1;
    } else {
      c.m_dX = toLeft.pos;
      c.m_bPushedR = 1;
      pushedR = true;
      c.UpdateEdges();
      c.ClampX();
    }
  }
  if (toRight.has) {
    const bool pushing = toRight.by->m_dX > toRight.by->m_adPrev[0];
    if (c.m_dSpeedX > 0 && !pushing) {
      c.m_bPushedL = 1;
    } else {
      c.m_dX = toRight.pos;
      c.m_bPushedL = 1;
      pushedL = true;
      c.UpdateEdges();
      c.ClampX();
    }
  }
  const bool keepImpact = w.Switch(data::SYS_BLOCK_CONTACT_KEEPS_KNOCKBACK);
  if (land.has) {
    c.m_dY = land.pos;
    c.UpdateEdges();
    c.ClampY();
    if (c.IsWalker()) {
      c.m_bRiding = 1;
      c.m_nRideSerial = land.by->m_nSerial;
      c.m_dRideX = land.by->m_dX;
      c.m_dRideY = land.by->m_dY;
    }
    Land(c);
    pushedD = true;
    if (!keepImpact) c.m_dImpactY = c.m_dPrevImpactY = 0;
  }
  if (ceiling.has) {
    c.m_dY = ceiling.pos;
    c.UpdateEdges();
    c.ClampY();
    Bump(c);  // as under a block: the same flags and triggers
    pushedU = true;
    if (!keepImpact) c.m_dImpactY = c.m_dPrevImpactY = 0;
  }
  if (pushedL || pushedR || pushedU || pushedD) c.m_bPushedByBlockChara = 1;
  if (c.m_bRiding) w.RaiseTrigger(c, TRG_RIDING);
  if (c.Squeezed()) return MOVE_DIES;

  if (!w.Switch(data::SYS_SIDE_PUSH_NO_EJECT)) {
    // Back out of a wall the block character pushed it into, a tenth of a dot at a time.
    if (pushedL) PushOut(c, -0.1, 0);
    if (pushedR) PushOut(c, 0.1, 0);
    if (pushedU) PushOut(c, 0, -0.1);
    if (pushedD) PushOut(c, 0, 0.1);
  }
  return 0;
}

void FollowRide(cChara& c) {
  if (!c.m_bRiding) return;
  cStageWorld& w = c.World();
  cChara* b = c.IsWalker() ? w.FindChara(c.m_nRideSerial) : nullptr;
  if (!b || b->m_bVanished) {
    c.m_bRiding = 0;
    return;
  }
  c.m_dSpeedX += b->m_dX - c.m_dRideX;
  if (!b->IsWalker() || !w.Switch(data::SYS_RIDERS_IN_AIR) || c.m_bAirborne) c.m_dSpeedY = b->m_dY - c.m_dRideY;
  c.m_dRideX = b->m_dX;
  c.m_dRideY = b->m_dY;
  ++c.m_nRideSteps;
  if (c.IsHero()) w.RaiseTrigger(*b, TRG_RIDDEN_BY_HERO, &c);
  w.RaiseTrigger(*b, TRG_RIDDEN, &c);
}

}  // namespace m4::stage

// Block judgement and sampling, and the push-out of characters from blocks.
#include "stage/collision.h"
#include "data/system_data.h"

#include <cmath>

namespace m4::stage {

namespace {

// The best of a row of samples: the greatest judged value; on equal values
// the sample that `better` prefers.
struct cPick {
  // Stays null until the first offer; value starts at -1, so any judged value of 0 or more
  // replaces it.
  const cBlockCell* cell = nullptr;
  int value = -1;
  double rank = 0;  // lower wins a tie
  void Offer(const cChara& c, const cBlockCell& candidate, double r) {
    const int v = Judge(c, candidate);
    // A cell wins on a higher judged value, or on an equal value with a strictly lower rank, so
    // the first of exact ties is kept.
    if (v > value || (v == value && r < rank)) cell = &candidate, value = v, rank = r;
  }
};

const cBlockMap& Map(const cChara& c) { return c.World().m_map; }

}  // namespace

// Takes Giant()+1 samples spaced one less than the base size apart, capped at the far end. With
// giant 2, base height 32 and y from 100 to 163, it samples y = 100, 131 and 162.
const cBlockCell& EdgeBlock(const cChara& c, double x1, double y1, double x2, double y2, int* value) {
  const int samples = c.Giant() + 1;
  const cBlockMap& map = Map(c);
  cPick pick;
  if (x1 == x2) {
    // Down a vertical edge: the topmost of equal samples.
    const double step = c.m_nBaseHeight - 1;
    const double last = std::max(y1, y2);
    for (int k = 0; k < samples; ++k) pick.Offer(c, map.CellAt(x1, std::min(y1 + k * step, last)), k);
  } else {
    // Along a horizontal edge: the sample nearest the middle of equal ones.
    const double step = c.m_nBaseWidth - 1;
    const double mid = (x1 + x2) / 2;
    const double last = std::max(x1, x2);
    for (int k = 0; k < samples; ++k) {
      const double x = std::min(x1 + k * step, last);
      pick.Offer(c, map.CellAt(x, y1), std::abs(x - mid));
    }
  }
  // The reported value is never below 0, even when the best judgement is negative.
  if (value) *value = std::max(pick.value, 0);
  return *pick.cell;
}

const cBlockCell& FootBlock(const cChara& c, int* value) {
  const int g = c.Giant();
  // n is always odd: g = 1 or 2 gives 3, and g = 3 gives 5. The middle sample therefore lands
  // exactly on mid, and ties go to the sample nearest it.
  const int n = (g % 2) ? g + 2 : g + 1;
  const double step = static_cast<double>(c.m_nWidth) / (n - 1);
  const double mid = (c.m_dX + c.m_dRight) / 2;
  cPick pick;
  for (int k = 0; k < n; ++k) {
    // The last sample uses m_dRight itself, not an accumulated step, so it sits exactly on the
    // right edge.
    const double x = k == n - 1 ? c.m_dRight : c.m_dX + k * step;
    pick.Offer(c, Map(c).CellAt(x, c.m_dBottom), std::abs(x - mid));
  }
  if (value) *value = std::max(pick.value, 0);
  return *pick.cell;
}

double IntoBlock(double v) {
  // In the field's range v / 32, its whole part and 32 times that are exact, and
  // so is the difference: the same number as fmod, without the library call.
  if (v >= 0 && v < 0x1p30) return v - kBlockDots * static_cast<double>(static_cast<int>(v / kBlockDots));
  return std::fmod(v, kBlockDots);
}

// Returns the greatest judged value over the four body corners, or 0 when all of them judge below
// 1.
int CornerBlock(const cChara& c) {
  int best = 0;
  for (double x : {c.m_dX, c.m_dRight})
    for (double y : {c.m_dY, c.m_dBottom}) best = std::max(best, Judge(c, Map(c).CellAt(x, y)));
  return best;
}

// Clears vertical speed and inertia, the no-ground count, airborne and jumping, and sets the
// pushed-down flag. It then raises the block, vertical and landed triggers in that order.
void Land(cChara& c) {
  c.m_dSpeedY = 0;
  c.m_dInertiaY = 0;
  c.m_bPushedD = 1;
  c.m_nNoGround = 0;
  c.m_bAirborne = 0;
  c.m_bJumping = 0;
  cStageWorld& w = c.World();
  w.RaiseTrigger(c, TRG_TOUCH_BLOCK);
  w.RaiseTrigger(c, TRG_TOUCH_BLOCK_VERT);
  w.RaiseTrigger(c, TRG_LANDED);
}

void Bump(cChara& c) {
  cStageWorld& w = c.World();
  // A ceiling hit leaves the character in the jumping state, while its upward speed and inertia
  // are zeroed.
  c.m_bJumping = 1;
  c.m_bPushedU = 1;
  c.m_dSpeedY = 0;
  c.m_dInertiaY = 0;
  if (!w.Switch(data::SYS_CEILING_KEEPS_KNOCKBACK)) c.m_dImpactY = c.m_dPrevImpactY = 0;
  w.RaiseTrigger(c, TRG_TOUCH_BLOCK);
  w.RaiseTrigger(c, TRG_TOUCH_BLOCK_VERT);
  w.RaiseTrigger(c, TRG_CEILING);
}

namespace {

// One side of the horizontal push-out; 2 when the character dies of it.
int SideX(cChara& c, bool right) {
  int v = 0;
  const double x = right ? c.m_dRight : c.m_dX;
  EdgeBlock(c, x, c.m_dY, x, c.m_dBottom, &v);
  if (v == 0) return 0;
  // Block value 2 kills only the hero; a character of move type 3 dies on any block.
  if (v == 2 && c.IsHero()) return MOVE_DIES;
  if (c.MoveType() == 3) return MOVE_DIES;
  cStageWorld& w = c.World();
  if (right) {
    c.m_dWallPush = IntoBlock(c.m_dRight) + 1;
    // The character backs out until its right edge is one dot before the block: right edge 70
    // gives into 6, a push of 7, and a new right edge of 63.
    c.m_dX -= c.m_dWallPush;
    c.m_bPushedR = 1;
    c.m_nLastWall = 1;
  } else {
    // Left edge 70 gives a push of 32 − 6 = 26, moving x to 96, the first dot of the next block.
    c.m_dWallPush = kBlockDots - IntoBlock(c.m_dX);
    c.m_dX += c.m_dWallPush;
    c.m_bPushedL = 1;
    c.m_nLastWall = 0;
  }
  c.m_dInertiaX = 0;
  c.UpdateEdges();
  c.ClampX();
  w.RaiseTrigger(c, TRG_TOUCH_BLOCK);
  w.RaiseTrigger(c, TRG_TOUCH_BLOCK_SIDE);
  w.RaiseTrigger(c, right ? TRG_WALL_RIGHT : TRG_WALL_LEFT);
  return 0;
}

int Floor(cChara& c, bool groundCount) {
  cStageWorld& w = c.World();
  int v = 0;
  const cBlockCell& cell = EdgeBlock(c, c.m_dX, c.m_dBottom, c.m_dRight, c.m_dBottom, &v);
  if (v == 0) {
    // Only CollideY counts steps without ground. The character becomes airborne after landDelay of
    // them in a row, and a hero that is not riding loses its jump hold.
    if (groundCount && ++c.m_nNoGround >= w.m_phys.landDelay) {
      c.m_bAirborne = 1;
      if (c.IsHero() && !c.m_bRiding) c.m_nJumpHold = 0;
    }
    return 0;
  }
  if (c.MoveType() == 3) return MOVE_DIES;
  if (v == 2 && c.IsHero()) return MOVE_DIES;
  // A walker rising into a floor does not land unless the switch allows it; it passes on upward.
  if (w.Switch(data::SYS_LAND_WHILE_RISING) || !c.IsWalker() || c.m_dSpeedY >= 0) {
    const cBlockCell* foot = c.IsHero() ? &FootBlock(c) : &cell;
    c.m_pFoot = c.m_pPrevFoot = foot;
    // Bottom 70 gives into 6, lifting y by 7 so the bottom rests one dot above the block's top.
    c.m_dY -= IntoBlock(c.m_dBottom) + 1;
    c.UpdateEdges();
    c.ClampY();
    Land(c);
  }
  return 0;
}

int Ceiling(cChara& c) {
  int v = 0;
  EdgeBlock(c, c.m_dX, c.m_dY, c.m_dRight, c.m_dY, &v);
  if (v == 0) return 0;
  if (v == 2 && c.IsHero()) return MOVE_DIES;
  if (c.MoveType() == 3) return MOVE_DIES;
  // Top 70 gives into 6, moving y down by 26 to 96, the start of the next block.
  c.m_dY += kBlockDots - IntoBlock(c.m_dY);
  c.UpdateEdges();
  c.ClampY();
  Bump(c);
  return 0;
}

}  // namespace

int CollideX(cChara& c) {
  if (c.MoveType() == 1) return 0;
  // The side in the direction of travel is tested first, or the right side always for move type 2.
  // Move type 1 ignores blocks entirely. A death on the first side skips the second.
  const bool rightFirst = c.MoveType() == 2 || c.m_dSpeedX > 0;
  if (SideX(c, rightFirst) == MOVE_DIES) return MOVE_DIES;
  return SideX(c, !rightFirst);
}

int CollideY(cChara& c) {
  // The foot is cleared on every call, even for move type 1; only a landing in Floor sets it
  // again.
  c.m_pFoot = nullptr;
  if (c.MoveType() == 1) return 0;
  const bool floorFirst = c.MoveType() == 2 || c.m_dSpeedY > 0;
  if (floorFirst) {
    if (Floor(c, true) == MOVE_DIES) return MOVE_DIES;
    return Ceiling(c);
  }
  if (Ceiling(c) == MOVE_DIES) return MOVE_DIES;
  return Floor(c, true);
}

// Unlike CollideX, the order is fixed, right side then left, whatever the speed.
int ContactX(cChara& c) {
  if (c.MoveType() == 1) return 0;
  if (SideX(c, true) == MOVE_DIES) return MOVE_DIES;
  return SideX(c, false);
}

int ContactY(cChara& c) {
  if (c.MoveType() == 1) return 0;
  // Floor runs without counting no-ground steps, so a contact check never makes the character
  // airborne.
  if (Floor(c, false) == MOVE_DIES) return MOVE_DIES;
  return Ceiling(c);
}

}  // namespace m4::stage

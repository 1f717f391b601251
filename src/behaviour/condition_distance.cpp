// Kind 7 ("距離条件"): whether another character's box lies within a distance
// of the evaluated character's box, in a band along one axis or in a circle.
#include <cmath>

#include "behaviour/condition_kinds.h"
#include "data/system_data.h"
#include "stage/chara.h"

namespace m4::behaviour {

namespace {

enum eDistanceDir : int {
  DIST_HORIZONTAL = 0,  // "横"
  DIST_FRONT = 1,       // "前"
  DIST_BACK = 2,        // "後"
  DIST_VERTICAL = 3,    // "縦"
  DIST_FRONT_Y = 4,     // "前Y"
  DIST_BACK_Y = 5,      // "後Y"
  DIST_CIRCLE = 6,      // "円"
};
inline constexpr int kDistanceDirs = 7;
enum eDistanceOp : int { DIST_INSIDE = 0, DIST_OUTSIDE = 1 };

struct cSpan {
  double lo, hi;
};
struct cBoxes {
  const stage::cChara& own;
  const stage::cChara& other;
  double d;
};

// The same inclusive overlap as the block judge's, on one axis.
bool Overlaps(cSpan band, double lo, double hi) { return band.lo <= hi && lo <= band.hi; }
bool InBandX(const cBoxes& b, cSpan band) { return Overlaps(band, b.other.m_dX, b.other.m_dRight); }
bool InBandY(const cBoxes& b, cSpan band) { return Overlaps(band, b.other.m_dY, b.other.m_dBottom); }

// The band from the centre to the front (or back) edge, plus the distance.
bool InFacingBand(const cBoxes& b, bool towardsRight) {
  const stage::cChara& o = b.own;
  return InBandX(b, towardsRight ? cSpan{o.CentreX(), o.m_dRight + b.d} : cSpan{o.m_dX - b.d, o.CentreX()});
}
// Downwards when the character faces the named side, upwards otherwise.
bool InVerticalHalfBand(const cBoxes& b, bool downwards) {
  const stage::cChara& o = b.own;
  return InBandY(b, downwards ? cSpan{o.CentreY(), o.m_dBottom + b.d} : cSpan{o.m_dY - b.d, o.CentreY()});
}
bool FacesRight(const stage::cChara& c) { return c.m_nDirection == 1; }

using InsideFn = bool (*)(const cBoxes&);
const InsideFn kInside[kDistanceDirs] = {
    [](const cBoxes& b) { return InBandX(b, {b.own.m_dX - b.d, b.own.m_dRight + b.d}); },
    [](const cBoxes& b) { return InFacingBand(b, FacesRight(b.own)); },
    [](const cBoxes& b) { return InFacingBand(b, !FacesRight(b.own)); },
    [](const cBoxes& b) { return InBandY(b, {b.own.m_dY - b.d, b.own.m_dBottom + b.d}); },
    [](const cBoxes& b) { return InVerticalHalfBand(b, FacesRight(b.own)); },
    [](const cBoxes& b) { return InVerticalHalfBand(b, !FacesRight(b.own)); },
    [](const cBoxes& b) {
      const double dx = b.other.CentreX() - b.own.CentreX(), dy = b.other.CentreY() - b.own.CentreY();
      return std::sqrt(dx * dx + dy * dy) <= b.d;
    },
};

}  // namespace

bool CheckDistanceCond(const cCondArgs& a) {
  const data::cCond& c = a.cond;
  if (!a.evaluated || c.m_nDirection >= kDistanceDirs) return false;
  if (c.m_nOperator != DIST_INSIDE && c.m_nOperator != DIST_OUTSIDE) return false;
  stage::cChara* other = nullptr;
  if (c.m_nWhose == 0)
    other = a.world.Hero();
  else if (c.m_nWhose <= data::kTargetSlots)
    other = a.evaluated->Target(c.m_nWhose - 1);
  if (!other) return false;

  // Commands may have moved either character since its box was last computed.
  a.evaluated->UpdateEdges();
  // System.dat field 58: the other character's box is taken as it stands.
  if (!a.world.Switch(data::SYS_DISTANCE_BOX_REFRESH)) other->UpdateEdges();

  const double d = static_cast<double>(c.m_nValue) * 16.0 + c.m_nRightIndex;
  const bool inside = kInside[c.m_nDirection]({*a.evaluated, *other, d});
  return inside == (c.m_nOperator == DIST_INSIDE);
}

}  // namespace m4::behaviour

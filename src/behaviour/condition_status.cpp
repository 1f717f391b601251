// Kind 4 ("ステータス条件"): a status or variable against a constant, a random
// number, another status or a variable.
#include <optional>

#include "behaviour/comparison.h"
#include "behaviour/condition_kinds.h"
#include "behaviour/condition_statuses.h"
#include "stage/chara.h"

namespace m4::behaviour {

namespace {

// Where the right-hand value comes from: the constant m_nValue, a draw between m_nRandLow and
// m_nRandHigh, a status chosen by the m_nRight fields, or a variable.
enum eRightType : int { RIGHT_CONSTANT = 0, RIGHT_RANDOM = 1, RIGHT_STATUS = 2, RIGHT_VARIABLE = 3 };
enum eLeftSide : int { LEFT_STATUS = 0, LEFT_VARIABLE = 1 };

// A status of the character or the system chosen by `whose`.
std::optional<int> StatusOf(const cCondArgs& a, int whose, int status, int varIndex, cCoord coord) {
  // The system branch ignores varIndex and coord.
  if (whose == kWhoseSystem) return SystemStatus(a.world, status);
  stage::cChara* obj = WhoseChara(a.evaluated, whose);
  if (!obj) return std::nullopt;
  return CharaStatus(a.world, *obj, status, varIndex, coord, a.evaluated);
}

// An empty result, from an unknown right type, a bad variable kind or an absent character, makes
// CheckStatusCond fail before the left side is read.
std::optional<int> RightValue(const cCondArgs& a) {
  data::cCond& c = a.cond;
  switch (c.m_nRightType) {
    case RIGHT_CONSTANT: return c.m_nValue;
    case RIGHT_RANDOM: return DrawBetween(a.world.m_random, c.m_nRandLow, c.m_nRandHigh);
    case RIGHT_STATUS:
      return StatusOf(a, c.m_nRightWhose, c.m_nRightStatus, c.m_nRightIndex, {c.m_nRightCoord, c.m_nRightBase});
    case RIGHT_VARIABLE: {
      const int32_t* v = Variable(a.world, c.m_nRightVarKind, c.m_nRightIndex);
      if (!v) return std::nullopt;
      return *v;
    }
    default: return std::nullopt;
  }
}

}  // namespace

bool CheckStatusCond(const cCondArgs& a) {
  data::cCond& c = a.cond;
  const std::optional<int> right = RightValue(a);
  if (!right) return false;
  // The resolved value is written back to m_nValue, so after a random or status right side the
  // condition keeps the last value it was compared with.
  c.m_nValue = *right;

  int64_t l;
  // base stays 0 and range stays kVariableRange unless a character or system status supplies its
  // own.
  int base = 0;
  cRange range = kVariableRange;
  if (c.m_nLeftSide == LEFT_VARIABLE) {
    const int32_t* v = Variable(a.world, c.m_nLeftVarKind, c.m_nIndex);
    if (!v) return false;
    l = *v;
  } else if (c.m_nLeftSide == LEFT_STATUS) {
    if (c.m_nWhose == kWhoseSystem) {
      const std::optional<int> s = SystemStatus(a.world, c.m_nStatus);
      if (!s) return false;
      l = *s;
      range = SystemStatusRange(c.m_nStatus);
    } else {
      stage::cChara* obj = WhoseChara(a.evaluated, c.m_nWhose);
      if (!obj) return false;
      // A left status past the character table holds outright.
      if (c.m_nStatus >= kCharaStatuses) return true;
      const std::optional<int> s =
          CharaStatus(a.world, *obj, c.m_nStatus, c.m_nIndex, {c.m_nLeftCoord, c.m_nLeftBase}, a.evaluated);
      if (!s) return false;
      l = *s;
      base = PercentBase(*obj, c.m_nStatus);
      range = CharaStatusRange(c.m_nStatus);
    }
  } else {
    return false;
  }

  int64_t r = *right;
  // With the percent flag the right value is a percentage of base: max HP 300 and right 25 give
  // (7500 + 50) / 100 = 75, then the status's range clamp. A left side with no base rounds any
  // percentage to 0 before the clamp.
  if (c.m_nPercent) r = range.Clamp(RoundPercent(base, r));
  return Compare(c.m_nOperator, l, r);
}

}  // namespace m4::behaviour

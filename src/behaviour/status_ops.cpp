/*
 * Writes character and system statuses: each value is clamped to its status's range, then stored
 * along with its side effects. Position writes add a mode's origin from CoordOrigin to turn the
 * value into world dots. SetYIn can place the foot rather than the centre. ChangeHp and ChangeSp
 * move HP or SP by a delta within 0..max, while WriteCharaStatus stores HP and SP directly under
 * the maximum. WriteSystemStatus sends scroll speeds through RestartScroll and returns what
 * SystemStatus then reads.
 */
#include "behaviour/status_ops.h"

#include <algorithm>
#include <cmath>

#include "stage/chara.h"

namespace m4::behaviour {

namespace {

using stage::cChara;
using stage::cStageWorld;

// Sight is stored in hbl and its dot radius is this many dots per hbl, so a sight of 3 gives 48
// dots.
constexpr int kSightDotsPerHbl = 16;
// The Y status read at the foot sits this far above the body's bottom edge.
constexpr double kFootAboveBottom = 15;

// What the status commands may write into each character status.
constexpr cRange kWriteRanges[kCharaStatuses] = {
    {-kStatusLimit, kStatusLimit},      // キャラ変数
    {0, kStatusLimit},          // HP (then also the maximum)
    {0, kStatusLimit},          // SP
    {0, kStatusLimit},          // 最大HP
    {0, kStatusLimit},          // 最大SP
    {0, 99},            // キャラID
    {-16384, 16384},    // X座標
    {-16384, 16384},    // Y座標
    {0, 7},             // Z座標
    {0, 119},           // マーク番号
    {0, 40},            // 視界範囲(hbl)
    {-kStatusLimit, kStatusLimit},      // 体当たりの威力
    {-20, 20},          // 体当たりの衝撃
    {0, kStatusLimit},          // 防御力
    {0, 20},            // 衝撃耐性
    {0, 200},           // 止まりやすさ
    {-kStatusLimit, kStatusLimit},      // 倒したら獲得するスコア
};

int ToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The sum is formed in 64 bits so a huge delta cannot wrap, and a negative max acts as 0; value 5,
// max 10, delta 20 gives 10.
void ChangeWithin(int& value, int max, int64_t delta) {
  value = ToInt(std::clamp<int64_t>(static_cast<int64_t>(value) + delta, 0, std::max(0, max)));
}

}  // namespace

// A relative mode without an evaluated character has origin 0, so the value is read as world dots.
// Absolute is the stage corner past the border blocks, and any other mode is the scroll position.
double CoordOrigin(const cStageWorld& w, int axis, int mode, const cChara* evaluated) {
  switch (mode) {
    case COORD_RELATIVE:
      if (!evaluated) return 0;
      return axis == 0 ? evaluated->CentreX() : evaluated->CentreY();
    case COORD_ABSOLUTE: return w.m_scroll[axis].m_nBorderBlocks * stage::kBlockDots;
    default: return w.m_scroll[axis].m_dPos;
  }
}

void SetCentreXIn(cChara& obj, int value, int mode, const cChara* evaluated) {
  obj.SetCentreX(value + CoordOrigin(obj.World(), 0, mode, evaluated));
}

void SetYIn(cChara& obj, int value, int mode, int base, const cChara* evaluated) {
  const double y = value + CoordOrigin(obj.World(), 1, mode, evaluated);
  // A relative Y is always between centres.
  const bool foot = mode != COORD_RELATIVE && (base == BASE_BOTTOM || (base == BASE_BY_MOVEMENT && obj.IsWalker()));
  if (!foot) {
    obj.SetCentreY(y);
    return;
  }
  // The foot sits kFootAboveBottom above the bottom edge, so the centre goes to y + 15 - (bottom -
  // centre); with the bottom 16 below the centre, value 100 puts the centre at 99 and the bottom
  // at 115.
  const double bottomBelowCentre = obj.m_dBottom - obj.CentreY();
  obj.SetCentreY(y + kFootAboveBottom - bottomBelowCentre);
}

// The option is ignored, and a character whose own flows are running does not raise the removal
// flag.
void ChangeHp(cChara& c, int64_t delta, int /*option*/) {
  ChangeWithin(c.m_nHp, c.m_def.m_nMaxHp, delta);
  cStageWorld& w = c.World();
  if (c.m_nHp < 1 && w.m_pCurrentChara != &c) w.m_nPendingStatus = 1;
}

void ChangeSp(cChara& c, int64_t delta, int /*option*/) { ChangeWithin(c.m_nSp, c.m_def.m_nMaxSp, delta); }

int32_t WriteCharaStatus(cChara& obj, int status, int varIndex, int64_t value, cCoord coord,
                         const cChara* evaluated) {
  // The bounds check comes before kWriteRanges is indexed. Each range fits its field, so the
  // narrowing casts below keep the clamped value.
  if (status < 0 || status >= kCharaStatuses) return 0;
  const int v = ToInt(kWriteRanges[status].Clamp(value));
  data::cCharaDef& d = obj.m_def;
  switch (status) {
    case ST_CHARA_VAR:
      if (varIndex < 0 || static_cast<size_t>(varIndex) >= obj.m_v.size()) return 0;
      obj.m_v[static_cast<size_t>(varIndex)] = v;
      return v;
    case ST_HP: obj.m_nHp = std::min(v, std::max(0, d.m_nMaxHp)); return obj.m_nHp;
    case ST_SP: obj.m_nSp = std::min(v, std::max(0, d.m_nMaxSp)); return obj.m_nSp;
    case ST_MAX_HP:
      d.m_nMaxHp = v;
      // Lowering the maximum pulls the current value down with it; raising it leaves the current
      // value as it was.
      obj.m_nHp = std::min(obj.m_nHp, v);
      return v;
    case ST_MAX_SP:
      d.m_nMaxSp = v;
      obj.m_nSp = std::min(obj.m_nSp, v);
      return v;
    case ST_CID: d.m_nCid = static_cast<uint8_t>(v); return v;
    case ST_X: SetCentreXIn(obj, v, coord.mode, evaluated); return v;
    case ST_Y: SetYIn(obj, v, coord.mode, coord.base, evaluated); return v;
    case ST_Z: d.m_nZ = static_cast<uint8_t>(v); return v;
    case ST_MARK: d.m_nMark = static_cast<int16_t>(v); return v;
    case ST_SIGHT:
      d.m_nSight = static_cast<uint8_t>(v);
      obj.m_nSightDots = v * kSightDotsPerHbl;
      return v;
    case ST_POWER: d.m_nPower = v; return v;
    case ST_IMPACT: d.m_nImp = static_cast<int8_t>(v); return v;
    case ST_DEFENCE: d.m_nDef = v; return v;
    case ST_IMPACT_RESIST: d.m_nImpd = static_cast<uint8_t>(v); return v;
    case ST_STOP:
      d.m_nStop = static_cast<int16_t>(v);
      // The stopping ease is a percentage scaled by the world's divisor: 50 with a divisor of 1
      // gives a friction of 0.5.
      obj.m_dFriction = v * 0.01 / obj.World().m_phys.frictionDivisor;
      return v;
    // Score is the only status left for the default branch.
    default: d.m_nScore = v; return v;
  }
}

void RestartScroll(cStageWorld& w, int axis, bool on, int tenths) {
  stage::cScrollAxis& a = w.m_scroll[axis];
  a.m_nAutoScroll = on ? 1 : 0;
  // Tenths of a dot per frame are spread over the sub-steps: 15 tenths at 3 sub-steps give 0.5 per
  // sub-step. A sub-step count below 1 counts as 1.
  a.m_dAutoSpeed = on ? tenths * 0.1 / std::max(1, w.m_phys.subSteps) : 0.0;
}

int32_t WriteSystemStatus(cStageWorld& w, int status, int64_t value) {
  if (status < 0 || status >= kSystemStatuses) return 0;
  const int v = ToInt(SystemStatusRange(status).Clamp(value));
  switch (status) {
    case SYS_TIME: w.m_nTimeLeft = v; break;
    case SYS_SCROLL_X:
    case SYS_SCROLL_Y: {
      const int axis = status == SYS_SCROLL_X ? 0 : 1;
      // A running scroll stays on even when the new speed is 0, so it then runs at speed 0.
      RestartScroll(w, axis, w.m_scroll[axis].m_nAutoScroll != 0 || v != 0, v);
      break;
    }
    case SYS_SCORE: w.m_nStageScore = v; break;
    default:
      // An unlimited life count stays unlimited.
      if (w.m_nLives != stage::kUnlimitedLives) w.m_nLives = v;
      break;
  }
  return SystemStatus(w, status).value_or(0);
}

}  // namespace m4::behaviour

/*
 * Reads the statuses and flags that the condition kinds compare: a table of readers and clamping
 * ranges for character statuses, a second for system statuses, and a table of character flag
 * readers. The public functions check the index first and give an empty optional (or
 * kVariableRange) for an unknown one, so callers treat an empty result as a failed condition.
 * Positions come from the character's centre or bottom, measured against the evaluated character,
 * the stage border or the scroll position.
 */
#include "behaviour/condition_statuses.h"

#include <cmath>

#include "core/checked.h"
#include "data/system_data.h"
#include "stage/chara.h"

namespace m4::behaviour {

namespace {

using stage::cChara;
using stage::cStageWorld;

// What any status reader may need: varIndex is used only by the variable status, coord only by X
// and Y, and evaluated only by relative coordinates.
struct cReadArgs {
  const cStageWorld& world;
  cChara& obj;
  int varIndex;
  cCoord coord;
  const cChara* evaluated;
};

// Positions are doubles; statuses are whole dots, cut toward zero.
std::optional<int> Dots(double v) { return static_cast<int>(v); }

// X always starts from the character's centre. Relative subtracts the evaluated character's centre
// and fails without one, absolute subtracts the border blocks times kBlockDots, and screen
// subtracts the scroll position: a centre of 200 with scroll 64 reads 136.
std::optional<int> ReadX(const cReadArgs& a) {
  const double cx = a.obj.CentreX();
  switch (a.coord.mode) {
    case COORD_RELATIVE:
      if (!a.evaluated) return std::nullopt;
      return Dots(cx - a.evaluated->CentreX());
    case COORD_ABSOLUTE: return Dots(cx - a.world.m_scroll[0].m_nBorderBlocks * stage::kBlockDots);
    case COORD_SCREEN: return Dots(cx - a.world.m_scroll[0].m_dPos);
    default: return std::nullopt;
  }
}

// A relative Y is always centre to centre and ignores base; otherwise base chooses the point
// before the coordinate mode is applied.
std::optional<int> ReadY(const cReadArgs& a) {
  if (a.coord.mode == COORD_RELATIVE) {
    if (!a.evaluated) return std::nullopt;
    return Dots(a.obj.CentreY() - a.evaluated->CentreY());
  }
  double y;
  switch (a.coord.base) {
    case BASE_CENTRE: y = a.obj.CentreY(); break;
    // The bottom base reads 15 dots above the box's bottom edge; by movement, walkers use this
    // point and other characters use the centre.
    case BASE_BOTTOM: y = a.obj.m_dBottom - 15; break;
    case BASE_BY_MOVEMENT: y = a.obj.IsWalker() ? a.obj.m_dBottom - 15 : a.obj.CentreY(); break;
    default: return std::nullopt;
  }
  switch (a.coord.mode) {
    case COORD_ABSOLUTE: return Dots(y - a.world.m_scroll[1].m_nBorderBlocks * stage::kBlockDots);
    case COORD_SCREEN: return Dots(y - a.world.m_scroll[1].m_dPos);
    default: return std::nullopt;
  }
}

// The reader, plus the range that CheckStatusCond clamps a percentage right value into.
struct cCharaStatusEntry {
  std::optional<int> (*read)(const cReadArgs&);
  cRange range;
};

// Indexed directly by status number, so the order of entries is the status numbering. Status 0
// reads character variable varIndex through core::At.
const cCharaStatusEntry kCharaStatusTable[kCharaStatuses] = {
    {[](const cReadArgs& a) -> std::optional<int> { return core::At(a.obj.m_v, a.varIndex); }, {-999999, 999999}},
    {[](const cReadArgs& a) -> std::optional<int> { return a.obj.m_nHp; }, {0, 999999}},
    {[](const cReadArgs& a) -> std::optional<int> { return a.obj.m_nSp; }, {0, 999999}},
    {[](const cReadArgs& a) -> std::optional<int> { return a.obj.m_def.m_nMaxHp; }, {0, 999999}},
    {[](const cReadArgs& a) -> std::optional<int> { return a.obj.m_def.m_nMaxSp; }, {0, 999999}},
    {[](const cReadArgs& a) -> std::optional<int> { return a.obj.m_def.m_nCid; }, {0, 99}},
    {ReadX, {-16384, 16384}},
    {ReadY, {-16384, 16384}},
    {[](const cReadArgs& a) -> std::optional<int> { return a.obj.m_def.m_nZ; }, {0, 7}},
    {[](const cReadArgs& a) -> std::optional<int> { return a.obj.m_def.m_nMark; }, {0, 119}},
    {[](const cReadArgs& a) -> std::optional<int> {
       // Sight exists only for the hero; any other character gives empty, so the condition fails.
       if (!a.obj.IsHero()) return std::nullopt;
       return a.obj.m_def.m_nSight;
     },
     {0, 40}},
    {[](const cReadArgs& a) -> std::optional<int> { return a.obj.m_def.m_nPower; }, {0, 999999}},
    {[](const cReadArgs& a) -> std::optional<int> { return a.obj.m_def.m_nImp; }, {-20, 20}},
    {[](const cReadArgs& a) -> std::optional<int> { return a.obj.m_def.m_nDef; }, {0, 999999}},
    {[](const cReadArgs& a) -> std::optional<int> { return a.obj.m_def.m_nImpd; }, {0, 20}},
    {[](const cReadArgs& a) -> std::optional<int> { return a.obj.m_def.m_nStop; }, {0, 200}},
    {[](const cReadArgs& a) -> std::optional<int> { return a.obj.m_def.m_nScore; }, {0, 999999}},
};

// An axis's auto-scroll speed in the stage setting's unit, tenths of a dot per frame.
int ScrollSpeed(const cStageWorld& w, int axis) {
  // The stored speed times the physics sub-steps times 10, rounded: 0.25 with 4 sub-steps reads
  // 10.
  return static_cast<int>(std::lround(w.m_scroll[axis].m_dAutoSpeed * w.m_phys.subSteps * 10.0));
}

struct cSystemStatusEntry {
  std::optional<int> (*read)(const cStageWorld&);
  cRange range;
};

// Indexed by system status number. Time left reads 0 when the stage has no time limit.
const cSystemStatusEntry kSystemTable[kSystemStatuses] = {
    {[](const cStageWorld& w) -> std::optional<int> { return w.m_nNoTimeLimit ? 0 : w.m_nTimeLeft; }, {0, 999}},
    {[](const cStageWorld& w) -> std::optional<int> { return ScrollSpeed(w, 0); }, {-480, 480}},
    {[](const cStageWorld& w) -> std::optional<int> { return ScrollSpeed(w, 1); }, {-480, 480}},
    {[](const cStageWorld& w) -> std::optional<int> { return w.m_nStageScore; }, {0, 999999}},
    {[](const cStageWorld& w) -> std::optional<int> {
       // With unlimited lives the read is empty when the switch is on, else 100, which lies
       // outside the 0..99 range listed for this status.
       if (w.m_nLives != stage::kUnlimitedLives) return w.m_nLives;
       // System.dat field 65: the project shows unlimited lives as such.
       if (w.Switch(data::SYS_UNLIMITED_LIVES_FLAG)) return std::nullopt;
       return 100;
     },
     {0, 99}},
};

using FlagFn = int (*)(const cChara&);
// Slot 0 has no reader; CharaFlag turns away every flag up to FLAG_VANISH before it indexes this
// table.
const FlagFn kCharaFlags[kStatusFlags] = {
    nullptr,
    [](const cChara& c) -> int { return c.m_def.m_nTransparent; },
    [](const cChara& c) -> int { return c.m_def.m_nFacingFixed; },
    [](const cChara& c) -> int { return c.MoveType(); },
    [](const cChara& c) -> int { return c.m_def.m_nInvincible; },
    [](const cChara& c) -> int { return c.Giant(); },
    [](const cChara& c) -> int { return c.m_bAutoScrollSync; },
};

}  // namespace

std::optional<int> CharaStatus(const cStageWorld& world, cChara& obj, int status, int varIndex, cCoord coord,
                               const cChara* evaluated) {
  // Out-of-range statuses give empty, not an index into the table.
  if (status < 0 || status >= kCharaStatuses) return std::nullopt;
  return kCharaStatusTable[status].read({world, obj, varIndex, coord, evaluated});
}

std::optional<int> SystemStatus(const cStageWorld& world, int status) {
  if (status < 0 || status >= kSystemStatuses) return std::nullopt;
  return kSystemTable[status].read(world);
}

cRange CharaStatusRange(int status) {
  // An unknown status falls back to kVariableRange.
  if (status < 0 || status >= kCharaStatuses) return kVariableRange;
  return kCharaStatusTable[status].range;
}

cRange SystemStatusRange(int status) {
  if (status < 0 || status >= kSystemStatuses) return kVariableRange;
  return kSystemTable[status].range;
}

// Only HP and SP have a percentage base, their maximums; for any other status a percentage right
// value rounds to 0.
int PercentBase(const cChara& obj, int status) {
  if (status == ST_HP) return obj.m_def.m_nMaxHp;
  if (status == ST_SP) return obj.m_def.m_nMaxSp;
  return 0;
}

std::optional<int> CharaFlag(const cChara& obj, int flag) {
  if (flag <= FLAG_VANISH || flag >= kStatusFlags) return std::nullopt;
  return kCharaFlags[flag](obj);
}

std::optional<int> SystemFlag(const cStageWorld& world, int flag) {
  // Flag 0 or 1 picks the scroll axis whose auto-scroll setting is returned; no other system flags
  // exist.
  if (flag < 0 || flag > 1) return std::nullopt;
  return world.m_scroll[flag].m_nAutoScroll;
}

}  // namespace m4::behaviour

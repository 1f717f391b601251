#pragma once
// The numeric statuses of characters (0..16) and of the system (0..4) as
// conditions, status commands and expressions read them, with their clamp
// ranges; the status flags of characters and the system.
#include <optional>

#include "behaviour/comparison.h"

namespace m4::stage {
class cStageWorld;
class cChara;
}  // namespace m4::stage

namespace m4::behaviour {

enum eCharaStatus : int {
  ST_CHARA_VAR = 0,   // "キャラ変数"
  ST_HP = 1,
  ST_SP = 2,
  ST_MAX_HP = 3,
  ST_MAX_SP = 4,
  ST_CID = 5,
  ST_X = 6,
  ST_Y = 7,
  ST_Z = 8,
  ST_MARK = 9,
  ST_SIGHT = 10,      // "視界範囲(hbl)": the hero's only
  ST_POWER = 11,
  ST_IMPACT = 12,
  ST_DEFENCE = 13,
  ST_IMPACT_RESIST = 14,
  ST_STOP = 15,
  ST_SCORE = 16,
};
inline constexpr int kCharaStatuses = 17;

enum eSystemStatus : int { SYS_TIME = 0, SYS_SCROLL_X = 1, SYS_SCROLL_Y = 2, SYS_SCORE = 3, SYS_LIVES = 4 };
inline constexpr int kSystemStatuses = 5;

// Coordinate modes of the X and Y statuses.
enum eCoordMode : int { COORD_RELATIVE = 0, COORD_ABSOLUTE = 1, COORD_SCREEN = 2 };
// Base points of the Y status.
enum eBasePoint : int { BASE_CENTRE = 0, BASE_BOTTOM = 1, BASE_BY_MOVEMENT = 2 };

// Where an X or Y status is read.
struct cCoord {
  int mode = COORD_RELATIVE;
  int base = BASE_CENTRE;
};

// A character status, or nothing when it cannot be read: a status outside the
// table, a relative coordinate without an evaluated character, a coordinate
// mode or base point outside the table, or the sight of a computer-controlled
// character. The character variable index goes through the checked access.
std::optional<int> CharaStatus(const stage::cStageWorld& world, stage::cChara& obj, int status, int varIndex,
                               cCoord coord, const stage::cChara* evaluated);
// Nothing for an index outside the table, and for an unlimited life count
// while the project shows it as unlimited.
std::optional<int> SystemStatus(const stage::cStageWorld& world, int status);

// Clamp ranges used by percentages; an index outside the table gives the
// variables' range.
cRange CharaStatusRange(int status);
cRange SystemStatusRange(int status);
inline constexpr cRange kVariableRange{-999999, 999999};

// The base of a percentage: the maximum for HP and SP, 0 for every other status.
int PercentBase(const stage::cChara& obj, int status);

// Status flags (kind 5 conditions, the status-flag command).
enum eStatusFlag : int {
  FLAG_VANISH = 0,  // "消滅": never read as a value
  FLAG_TRANSPARENT = 1,
  FLAG_FACING_FIXED = 2,
  FLAG_FLYING = 3,
  FLAG_INVINCIBLE = 4,
  FLAG_GIANT = 5,
  FLAG_SCROLL_SYNC = 6,
};
inline constexpr int kStatusFlags = 7;
std::optional<int> CharaFlag(const stage::cChara& obj, int flag);
// The system's flags 0 and 1: horizontal and vertical auto-scroll.
std::optional<int> SystemFlag(const stage::cStageWorld& world, int flag);

}  // namespace m4::behaviour

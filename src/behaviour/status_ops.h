#pragma once
// Writing statuses: what the status commands and the expression language share
// when they change a character or the system (the centre-based position
// setters, the HP and SP change handling, the scroll restart, the side effects
// of a changed maximum, sight or stopping ease).
#include <cstdint>

#include "behaviour/condition_statuses.h"

namespace m4::stage {
class cStageWorld;
class cChara;
}  // namespace m4::stage

namespace m4::behaviour {

// The largest size of a character's or the stage's status value.
inline constexpr int32_t kStatusLimit = 999999;

// System.dat field 52: a Y coordinate is assigned at the character's centre;
// clear (new projects): at the foot's middle for walkers, the centre for flyers.
inline constexpr int kSwitchYAssignAtCentre = 52;

// The origin of a coordinate mode on an axis (world dots): the evaluated
// character's centre, the stage's corner or the screen's.
double CoordOrigin(const stage::cStageWorld& w, int axis, int mode, const stage::cChara* evaluated);
// Moves the character so that its centre's X reads `value` in `mode`.
void SetCentreXIn(stage::cChara& obj, int value, int mode, const stage::cChara* evaluated);
// Moves the character so that its Y read at base point `base` gives `value` in `mode`.
void SetYIn(stage::cChara& obj, int value, int mode, int base, const stage::cChara* evaluated);

// HP and SP changed by `delta` through the character's change handling: kept
// within 0..max; a character other than the one whose flows run that falls
// below 1 HP raises the scene's removal flag. `option` is the command's
// handling option (none is defined beyond plain application).
void ChangeHp(stage::cChara& c, int64_t delta, int option);
void ChangeSp(stage::cChara& c, int64_t delta, int option);

// A character status written with its range applied and its side effects
// (max HP/SP lowering the current value, sight and stopping ease recomputed,
// the position moved). HP and SP are written directly: the callers decide
// whether the change handling runs. Returns the value stored.
int32_t WriteCharaStatus(stage::cChara& obj, int status, int varIndex, int64_t value, cCoord coord,
                         const stage::cChara* evaluated);
// A system status written within its range; the scroll restarts at a new
// speed and an unlimited life count is left alone. Returns the value now read.
int32_t WriteSystemStatus(stage::cStageWorld& w, int status, int64_t value);

// An axis's auto-scroll switched on or off at `tenths` of a dot per frame.
void RestartScroll(stage::cStageWorld& w, int axis, bool on, int tenths);

}  // namespace m4::behaviour

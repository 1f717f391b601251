#pragma once
// "ショット", "ソード" and the three summons: the formation launchers and the
// meanings this player gives the shot record's open fields.
#include <vector>

#include "behaviour/engine_state.h"
#include "stage/shot.h"

namespace m4::behaviour {

// Formations of the shot record (labels of the editor's list).
enum eFormation : int {
  FORM_STRAIGHT_A = 0,  // "直進A"
  FORM_STRAIGHT_B = 1,  // "直進B"
  FORM_SPREAD = 2,      // "拡散"
  FORM_THUNDER = 3,     // "落雷"
  FORM_BURST = 4,       // "爆発"
  FORM_SURROUND = 5,    // "包囲"
  FORM_KINDS = 6,
};

// "ブロック召喚" modes.
enum eBlockMode : int { BLOCK_PLACE = 0, BLOCK_REMOVE = 1, BLOCK_TOGGLE = 2 };

// One object a formation places: its centre (world dots) and velocity (dots per frame).
struct cPlacement {
  double x = 0, y = 0, vx = 0, vy = 0;
};

// What one launch of a formation starts from.
struct cLaunchBase {
  double x = 0, y = 0;  // launch position (centre)
  double angle = 0;     // base angle plus the launch angle, degrees (0 left, 90 up)
  double speed = 0;     // dots per frame
  bool hasTarget = false;
  double targetX = 0, targetY = 0;  // centre of the aimed target
  double screenTop = 0;
};

// The placements of `count` objects in formation `formation` with the
// record's formation values; none for a count of 0 or an unknown formation.
std::vector<cPlacement> Formation(const data::cEdShot& r, const cLaunchBase& base);

// The shot values of launch k of a record.
stage::cShotDef ShotDefFrom(const data::cEdShot& r, int k);

void Shoot(stage::cChara& c, cRunCmd& rc);
void Sword(stage::cChara& c, cRunCmd& rc);
void SummonBlocks(stage::cChara& c, cRunCmd& rc);
void SummonCharas(stage::cChara& c, cRunCmd& rc);
void SummonItems(stage::cChara& c, cRunCmd& rc);

}  // namespace m4::behaviour

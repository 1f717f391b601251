#pragma once
// The geometry shared by the movement commands: directions, target points,
// speed modes, and the common step that hands a velocity to the character.
#include "behaviour/engine_state.h"

namespace m4::behaviour {

inline constexpr int kFaceNone = -1;

// Degrees to radians, as every angle of the movement and shot records is given.
inline constexpr double kPi = 3.14159265358979323846;
inline double Rad(double deg) { return deg * kPi / 180.0; }
// The sub-steps a frame of the stage is split into (at least one).
int SubSteps(const stage::cChara& c);

struct cVelocity {
  double vx = 0, vy = 0;
  int facing = kFaceNone;  // 0 left, 1 right
};

// Direction indices of the movement record.
enum eMoveDir : int {
  DIR_FRONT = 0, DIR_BACK, DIR_LEFT, DIR_RIGHT, DIR_FRONT_Y, DIR_BACK_Y, DIR_UP, DIR_DOWN,
  DIR_LEFT_UP, DIR_LEFT_DOWN, DIR_RIGHT_UP, DIR_RIGHT_DOWN, DIR_INPUT,
};

// The facing the character was created with (0 left, 1 right).
int InitialFacing(const stage::cChara& c);
bool Flies(const stage::cChara& c);
// Angle + per clone x clone value, mirrored for a character created facing right.
int ResolvedAngle(const stage::cChara& c, const data::cEdMove& m, int clone);
// The angle of a direction (DIR_LEFT .. DIR_RIGHT_DOWN): 0 points left, growing clockwise on screen.
double BaseAngle(int dir);
// The absolute direction (DIR_LEFT .. DIR_RIGHT_DOWN) of an index; -1 for none.
int AbsoluteDirection(const stage::cChara& c, int index, int keyState);
// The velocity of aim by direction, at speed v (dots per sub-step).
cVelocity ByDirection(const stage::cChara& c, const data::cEdMove& m, int clone, double v, int keyState);
// The target point of the record as an offset from the character's centre.
void TargetOffset(const stage::cChara& c, const data::cEdMove& m, double& dx, double& dy);
// The velocity of aim by target point; `distance` receives the distance.
cVelocity ByTarget(const stage::cChara& c, const data::cEdMove& m, double v, double& distance);
// Speed-mode adjustments of the duration or the speed, when the command is prepared.
void ApplySpeedMode(stage::cChara& c, cRunCmd& rc);
// The common apply step. `overrideFixed`: the facing changes even when fixed.
void ApplyMove(stage::cChara& c, const data::cEdMove& m, const cVelocity& v, bool overrideFixed);

}  // namespace m4::behaviour

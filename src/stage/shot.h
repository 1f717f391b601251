#pragma once
// Shots and swords: the projectiles and melee strikes that characters launch.
// A shot keeps its owner and its target as serial numbers, never as pointers,
// so that a character removed in the middle of a frame leaves nothing dangling.
#include <cstdint>
#include <vector>

#include "data/database.h"
#include "stage/chara.h"

namespace m4::stage {

inline constexpr int kShotCell = 16;  // shots sit centred in a 16 x 16 cell

// Flight kinds (labels of the editor's trajectory list).
enum eFlight : int {
  FLIGHT_STRAIGHT = 0,       // "直進"
  FLIGHT_AIM_HERO = 1,       // "主人公を狙う"
  FLIGHT_AIM_NEAREST = 2,    // "近いキャラを狙う"
  FLIGHT_AIM_TARGET = 3,     // "ターゲットを狙う"
  FLIGHT_HOME_HERO = 4,      // "主人公へ誘導"
  FLIGHT_HOME_NEAREST = 5,   // "近いキャラへ誘導（対象死亡時、誘導を無効化）"
  FLIGHT_HOME_TARGET = 6,    // "ターゲットへ誘導"
  FLIGHT_HOME_NEAREST2 = 7,  // "近いキャラへ誘導（対象死亡時、対象を変更）"
  FLIGHT_WAVE = 8,           // "ウェーブ"
  FLIGHT_FALL = 9,           // "落下"
  FLIGHT_KINDS = 10,
};

// Sword placement of a frame relative to the owner's body.
enum eSwordPlace : int { SWORD_FRONT = 0, SWORD_BEHIND = 1, SWORD_ABOVE = 2, SWORD_BELOW = 3 };

// What a shot takes from its command record at launch (see ShotDefFrom for
// which record field carries which value).
struct cShotDef {
  int flight = FLIGHT_STRAIGHT;
  int speedBase = 0, speedStep = 0;  // tenths of a dot per frame; the step per copy index
  int distance[3]{};                 // hbl: trajectory change or homing start, homing end, wave amplitude
  int waveSpeed = 0;                 // degrees per sub-step
  int wavePhase = 0;                 // starting phase in degrees
  int aimGroup = 0;                  // the group the nearest-character kinds look in
  bool rangeOn = false, rangeVanishes = false;
  bool lifeOn = false;
  bool passBlocks = false, pierceCharas = false, pierceBlockCharas = false;
  int power = 0, impact = 0, hitEffect = 0;
  int dropKind = 0, dropNumber = 0;  // item palette (1 common, 2 stage) and number; 0 none
  bool breakable = false;
  int strength = 0;
  int z = 0;
  int picture = 0;  // cell of the shot sheet, from 1
  bool sword = false;
  int swordNumber = 0;
  int copies = 1, copy = 0;  // copies of one launch and this shot's index among them
  bool accelOn = false;
  int accelBase = 0, accelStep = 0;  // tenths of a dot per frame per second
  bool autoScrollSync = false;
  int targetSlot = 0;  // the owner's target slot the target kinds follow
  bool harmless() const { return power == 0 && impact == 0 && dropKind == 0; }
};

// Where and how a shot starts: its centre in world dots, its velocity in dots
// per frame, the range in hbl and the lifetime in tenths of a second.
struct cShotLaunch {
  double x = 0, y = 0;
  double vx = 0, vy = 0;
  int range = 0;
  int lifetime = 0;
};

class cShot {
 public:
  explicit cShot(cStageWorld& world) : m_world(world) {}

  // Owner may be null (a shot of nobody, in tests); the serial is given by the caller.
  void Launch(cChara* owner, const cShotDef& def, const cShotLaunch& launch);
  // One sub-step of flight (or of the sword's swing). Sets the finished flag.
  void Advance();
  // In a block that stops it.
  bool Expired() const;
  bool Finished() const { return m_bDone; }

  cBox Box() const { return {m_dX, m_dY, m_dX + m_nWidth - 1, m_dY + m_nHeight - 1}; }
  double CentreX() const { return m_dX + m_nWidth / 2.0; }
  double CentreY() const { return m_dY + m_nHeight / 2.0; }
  bool IsSword() const { return m_def.sword; }
  bool HasHit(int serial) const;
  // The speed s of the flight kinds, dots per sub-step.
  double FlightSpeed() const;

  cShotDef m_def;
  int m_nSerial = 0;
  int m_nOwner = 0;   // serial of the character that launched it
  int m_nTarget = 0;  // serial of the owner's target at launch
  int m_nGroup = 0;   // the owner's group
  int m_bOwnerIsHero = 0;
  double m_dX = 0, m_dY = 0;  // left and top of the body box
  int m_nWidth = 0, m_nHeight = 0;
  int m_nDirection = 0;
  // motion, dots per sub-step
  double m_dVX = 0, m_dVY = 0;  // velocity
  double m_dAX = 0, m_dAY = 0;  // acceleration added to it every sub-step
  double m_dAccel = 0;          // its size, re-split when the shot turns
  double m_dDriftX = 0, m_dDriftY = 0;
  double m_dSpeedX = 0, m_dSpeedY = 0;  // this sub-step's move
  bool m_bWalker = false;
  int m_nFlight = FLIGHT_STRAIGHT;
  int m_nStep = 0;      // sub-steps flown
  int m_nChangeAt = 0;  // sub-step of the trajectory change (and homing start)
  int m_nHomingEnd = 0;
  bool m_bTurned = false;
  double m_dWavePhase = 0, m_dWaveCos = 0, m_dWaveSin = 0, m_dWaveAmp = 0;
  int m_nLife = 0, m_nRange = 0;
  bool m_bDone = false;
  bool m_bSpent = false;
  std::vector<int> m_hitList;
  // sword swing
  int m_nFrame = 0, m_nFrameLeft = 0;
  bool m_bFrameStarted = false;

 private:
  // Turns toward a point at speed s (aims kinds 1-7).
  void AimAt(const cChara& target);
  void SplitAcceleration();
  void FlightStep();
  void SwordStep();
  void MoveAxis(double& pos, double speed, int size, int fieldDots);
  cChara* Nearest() const;
  cChara* LiveTarget() const;
  cStageWorld& m_world;
};

// Sub-steps needed to travel `dots` at `speed` dots per sub-step; a speed of
// zero never gets there.
int StepsFor(double dots, double speed);

// The sword frame's values (one frame of a sword type's swing).
struct cSwordFrameView {
  int width = 0, height = 0, offX = 0, offY = 0, place = 0, duration = 0, mirrorX = 0, mirrorY = 0, picture = 0;
};
cSwordFrameView SwordFrame(const data::cSwordFrame& f);

// The shot and sword parts of the hit test: 0 go on, 1 the stage ends, 2 the hero died.
int ShotHits(cStageWorld& w);
// Shots against shots, after the body hits.
void ShotBreaks(cStageWorld& w);

}  // namespace m4::stage

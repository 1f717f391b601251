#pragma once
// Run-time characters: the hero and every other actor of a stage. A character
// keeps a private copy of its definition whose numbers double as its live
// status, and moves by a fixed per-sub-step physics. Characters refer to each
// other by serial number only; pointers kept across a sub-step are looked up
// again through the world.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/definitions.h"
#include "gfx/chara_effects.h"
#include "stage/anim_player.h"
#include "stage/world.h"

namespace m4::stage {

// What the behaviour engine keeps per character. The stage only owns it, so
// that it knows nothing of the engine's types.
struct cCharaEngineState {
  virtual ~cCharaEngineState() = default;
};

inline constexpr int kLifeUnlimited = 2147483647;
inline constexpr int kParentSlot = 4;  // target slots 0..3, then the parent link

// Results of the movement and collision routines.
enum eMoveResult : int {
  MOVE_OK = 0,
  MOVE_DIES = 2,
  MOVE_LEFT_FIELD_SIDEWAYS = 4,
  MOVE_FELL_OUT = 7,
  MOVE_FLYER_LEFT_FIELD = 8,
};

struct cBox {
  double left = 0, top = 0, right = -1, bottom = -1;
  bool Empty() const { return right < left || bottom < top; }
  bool Overlaps(const cBox& o) const {
    return !Empty() && !o.Empty() && left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
  }
};

// Size and offset of a box inside the 32 x 32 cell, current and unscaled.
struct cBoxShape {
  int offX = 0, offY = 0, width = 0, height = 0;
  int baseOffX = 0, baseOffY = 0, baseWidth = 0, baseHeight = 0;
};

struct cRecentHit {
  int serial = 0;
  int subStepsLeft = 0;
};

class cChara {
 public:
  cChara(cStageWorld& world, int kind);
  virtual ~cChara();
  cChara(const cChara&) = delete;
  cChara& operator=(const cChara&) = delete;

  // ---- set-up ----
  // Initialisation from a definition at a world position (the cell's centre).
  void Init(const data::cCharaDef& def, int serial, double x, double y);
  // Placement at stage block (bx, by).
  void Place(int bx, int by);
  // Adds a copy offset to the position (and to the placement position when `remember`).
  void AddCopyOffset(double dx, double dy, bool remember);

  // ---- the slots ----
  virtual void CopyFrom(const cChara& other);
  virtual void SetScale(int newScale, int oldScale, bool keepFeet);
  virtual void ScaleBoxes(int scale) {}
  virtual void AdjustYForScale(int newScale, int oldScale, bool keepFeet);
  // The hit, shot and (hero's) item boxes along one axis from the body's place.
  void UpdateBoxesX() {
    const double cellLeft = m_dX - m_body.offX;
    PlaceBox(m_hitShape.width, m_hitShape.height, m_hitShape.offX, cellLeft, m_hitBox.left, m_hitBox.right);
    PlaceBox(m_shotShape.width, m_shotShape.height, m_shotShape.offX, cellLeft, m_shotBox.left, m_shotBox.right);
    if (IsHero())  // the others collect no items
      PlaceBox(m_itemShape.width, m_itemShape.height, m_itemShape.offX, cellLeft, m_itemBox.left, m_itemBox.right);
  }
  void UpdateBoxesY() {
    const double cellTop = m_dY - m_body.offY;
    PlaceBox(m_hitShape.height, m_hitShape.width, m_hitShape.offY, cellTop, m_hitBox.top, m_hitBox.bottom);
    PlaceBox(m_shotShape.height, m_shotShape.width, m_shotShape.offY, cellTop, m_shotBox.top, m_shotBox.bottom);
    if (IsHero())
      PlaceBox(m_itemShape.height, m_itemShape.width, m_itemShape.offY, cellTop, m_itemBox.top, m_itemBox.bottom);
  }
  void SetCentre(double x, double y);
  void SetCentreStill(double x, double y);
  void SetCentreX(double x);
  void SetCentreXStill(double x);
  void SetCentreY(double y);
  void SetCentreYStill(double y);
  virtual int ClampX() { return 0; }
  virtual int ClampY() { return 0; }
  virtual int MoveX() = 0;
  virtual int MoveY() = 0;
  // The per-sub-step reset, then the flows. False: the character died in a
  // flow that was not a death flow.
  virtual bool RunFlows(bool dying);
  // Height modes of the jump command.
  enum eJumpMode : int {
    JUMP_FIXED = 0,    // "高さがキーで調節できない"
    JUMP_HELD = 1,     // "高さがキーで調節できる(主人公のみ有効)"
    JUMP_RUNNING = 2,  // "慣性移動速度に応じて高さを決定(主人公のみ有効)"
  };
  // The jump command: launch speed v, hold length n (sub-steps), project sound, mode 0..2.
  struct cJump {
    double v = 0;
    int hold = 1;
    int sound = 0;
    int mode = 0;
    // Mode 2 (height from the running speed): A, B and the heights in hbl.
    double a = 0, b = 0, heightFull = 0, heightBase = 0;
    bool keyDown = true;     // the command's condition (as a rule the jump key) holds
    bool quietOffScreen = false;
    bool done = false;       // the command is marked done
    int ranSubSteps = 0;     // sub-steps the command has run without a start
  };
  virtual void Jump(cJump& cmd) {}

  // ---- physics ----
  void Gravity();
  void DecayImpacts();
  double JumpSpeed(double h) const;
  double JumpSpeedHbl(double h) const { return JumpSpeed(h * 16.0); }
  // Right and bottom edges and the hit boxes after a move.
  void UpdateEdges();
  // Step start: contact flags cleared, previous rectangle kept, the hit
  // cool-down and the recent-hit entries counted down.
  void StepStart();
  bool Squeezed() const { return (m_bPushedL && m_bPushedR) || (m_bPushedU && m_bPushedD); }

  // ---- death, references ----
  // 0 go on, 1 the stage ends, 2 the hero died. The hero only answers 2: its
  // death is started by the scene (StartDeath).
  virtual int Die();
  // Death trigger and flows, score, held item, vanish, references cleared.
  int StartDeath();
  void ClearReferences();
  void SetTarget(int slot, cChara* other);  // slot 0..3 targets, 4 parent
  cChara* Target(int slot) const;

  bool IsHero() const { return m_nKind == 0; }
  bool IsBlockChara() const { return m_def.m_nBlockChara != 0; }
  bool IsWalker() const { return !m_bFlying; }
  // Movement type (definition field 31): 0 walker, 1 passes blocks, 2 stopped by blocks, 3 dies on blocks.
  int MoveType() const { return m_bFlying ? m_nFlyMode + 1 : 0; }
  // Sets the movement type and the flying switches that follow it.
  void SetMoveType(int type);
  int Giant() const { return m_def.m_nGiant > 0 ? m_def.m_nGiant : 1; }
  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  double CentreX() const { return m_dX + m_nWidth / 2.0; }
  double CentreY() const { return m_dY + m_nHeight / 2.0; }
  cStageWorld& World() const { return m_world; }

  // identity
  int m_nSerial = 0;
  int m_nLife = kLifeUnlimited;
  int m_nDirection = 0;  // 0 left, 1 right
  cAnimPlayer m_anim;
  cBoxShape m_body;  // the collision box
  int m_nKind = 1;
  int m_nController = 0;
  int m_nGroup = 0;
  // position: left and top of the body box; right and bottom edge
  double m_dX = 0, m_dY = 0, m_dRight = 0, m_dBottom = 0;
  double m_dPlaceX = 0, m_dPlaceY = 0;
  // motion
  double m_dSpeedX = 0, m_dSpeedY = 0;
  double m_dInertiaX = 0, m_dInertiaY = 0;
  double m_dFriction = 0;
  int m_bDecayX = 1, m_bDecayY = 1;
  int m_bAutoScrollSync = 0;
  int m_nWidth = 0, m_nHeight = 0, m_nBaseWidth = 0, m_nBaseHeight = 0;
  int m_bFlying = 0;
  int m_nFlyMode = 0;
  // activity
  int m_bActivated = 0, m_bAwake = 0, m_bOnScreen = 0, m_bAppearedOnce = 0;
  // flow data
  std::array<int, 9> m_v{};  // v1..v8 at 1..8
  data::cCharaDef m_def;
  std::unique_ptr<cCharaEngineState> m_pFlows;  // the behaviour engine's state, made on first use
  // knock-back
  double m_dImpactX = 0, m_dImpactY = 0, m_dPrevImpactY = 0;
  int m_bKnockedBack = 0;
  int m_bNoGravity = 0;  // gravity suspended for this sub-step by a command
  // Stopped for this sub-step by "移動の無効化": whatever the flows asked, the
  // character leaves them without speed, and only the physics (gravity,
  // collision, riding) moves it.
  int m_bStopped = 0;
  int m_nCommandAnim = -1;
  // ground and air
  const cBlockCell* m_pFoot = nullptr;
  const cBlockCell* m_pPrevFoot = nullptr;
  int m_bAirborne = 1, m_bJumping = 0, m_nJumpHold = 0, m_nNoGround = 0;
  int m_bRiding = 0, m_nRideSerial = 0;
  double m_dRideX = 0, m_dRideY = 0;
  int m_nRideSteps = 0;  // sub-steps of this frame in which it moved with its ride; cleared every frame
  int m_nLastWall = 0;
  double m_dWallPush = 0;  // dots the last wall pushed the character back
  int m_bPushedByBlockChara = 0;
  int m_bJumpedThisSubStep = 0;
  int m_bNoJumpBlock = 0;  // the block under the feet forbids jumping
  // contact flags
  int m_bPushedL = 0, m_bPushedR = 0, m_bPushedU = 0, m_bPushedD = 0;
  int m_nGrace = 0;
  // status
  int m_nHp = 0, m_nSp = 0;
  int m_bVanished = 0;
  int m_nSightDots = 0;
  int m_bRemoveSilently = 0;
  int m_bRemoveMark = 0;  // marked for removal by a command
  bool m_bDeathAnimEnded = false;
  // The character effect drawn in place of the sprite while it runs (its
  // death effect too: a vanished character stays drawn until that ends).
  gfx::cCharaEffectRun m_effect;
  double m_adPrev[4]{};  // previous x, y, right, bottom
  // targets and parent
  std::array<int, 5> m_aTarget{};  // serials; 0 = none
  struct cBackRef {
    int serial = 0;
    int slot = 0;
  };
  std::vector<cBackRef> m_backRefs;
  int m_bReportToParent = 0;  // a summoned child that reports its touches and hits to its parent
  // hit boxes in world dots
  cBoxShape m_hitShape, m_shotShape, m_itemShape;
  cBox m_hitBox, m_shotBox, m_itemBox;
  int m_nHitCooldown = 0;
  std::vector<cRecentHit> m_recentHits;
  // block effect running under the feet (hero)
  int m_nEffectKind = 0, m_nEffectLeft = 0, m_nEffectValue = 0;

 protected:
  // The shared steps of MoveX and MoveY: speeds built, position moved, field
  // clamp. MoveXStep gives ClampX's result; MoveYStep the field clamp's.
  int MoveXStep();
  int MoveYStep(int fieldMode);
  // Sizes and offsets of the body and the hit boxes at a giant scale.
  void ApplyScale(int scale);
  void InitShapes();
  // The collision box for the current movement type, unscaled.
  cBoxShape BodyShape() const;
  cBoxShape ShapeFromStage(int widthField, int heightField, int bottomField) const;
  // One axis of a box placed by its shape (size along the axis, size across,
  // offset) from the body's cell edge; a shape of no size gives the empty box.
  static void PlaceBox(int size, int across, int offset, double cellEdge, double& lo, double& hi) {
    if (size <= 0 || across <= 0) {
      lo = 0, hi = -1;
      return;
    }
    lo = cellEdge + offset;
    hi = lo + size - 1;
  }
  cStageWorld& m_world;
};

// The offset of copy `copy` (0 = the entry itself) of a placed entry:
// X offset + copy x X spacing (and the same for Y), negated on an axis whose
// mirror flag is set when the entry faces right.
struct cCopyOffset {
  double dx = 0, dy = 0;
};
cCopyOffset CopyOffset(const data::cCharaDef& def, int copy);

class cHero final : public cChara {
 public:
  explicit cHero(cStageWorld& world);
  void ScaleBoxes(int scale) override;
  int ClampX() override;
  int ClampY() override;
  int MoveX() override;
  int MoveY() override;
  void Jump(cJump& cmd) override;
  int Die() override;
  // Movement-type switch of the status-flag command.
  void SwitchMoveType(int type, bool saveRect, bool restoreOnDeath);
  // The grace check: true while the grace counter runs (and puts the hero
  // back at its saved rectangle once when asked to).
  bool GraceCheck();
  // Screen edges under auto-scroll; 2 when a walker is pushed off the bottom.
  int ScreenEdgesX();
  int ScreenEdgesY();

  int m_bJumpStarted = 0;  // the jump state of the jump command
  // Switches that take the player's keys away from the stage: every key, or
  // only the buttons (the directions still act).
  int m_bInputOff = 0, m_bPressOff = 0;
  long long m_nItemFoot = -1;  // the block whose item was last looked at
  double m_adSaved[4]{};
  int m_bSavedValid = 0, m_bRestore = 0;
};

class cNpc final : public cChara {
 public:
  explicit cNpc(cStageWorld& world);
  ~cNpc() override;
  void ScaleBoxes(int scale) override;
  int ClampX() override;
  int ClampY() override;
  int MoveX() override;
  int MoveY() override;
  void Jump(cJump& cmd) override;
  // The activation-range test of the activation pass; sets the wake-up
  // number when the character has the wake-up link.
  void RangeTest();
  // Decides whether the character is awake this sub-step (after every range test).
  void WakeUp();
  // The activation-range test against the screen.
  bool InActivationRange() const;

  int m_nHeldItem = -1;  // index of the placed item it holds, -1 none
  int m_nHeldItemSerial = 0;
  std::unique_ptr<cItem> m_pHeldItem;  // the item it hands the hero when defeated
  int m_bInRange = 0, m_bWokenBefore = 0, m_bKeptAwake = 0;
};

}  // namespace m4::stage

/*
 * Sets up, sizes, moves and removes run-time characters. Init resets the state from a definition;
 * InitShapes then picks the body and box shapes from stage fields; SetScale grows the body from
 * those unscaled shapes, and UpdateEdges rebuilds the edges and the hit, shot and item boxes after
 * every change of place or size. Each sub-step, StepStart, Gravity, DecayImpacts and RunFlows act
 * on the speeds and impacts. StartDeath ends a character. Target links are kept as serials with
 * matching back-references, so ClearReferences can unhook a character from both sides.
 */
#include "stage/chara.h"
#include "data/system_data.h"

#include <algorithm>
#include <cmath>

#include "data/database.h"
#include "stage/collision.h"
#include "stage/item.h"

namespace m4::stage {

// The kind decides IsHero (0 is the hero); the rest of the state waits for Init.
cChara::cChara(cStageWorld& world, int kind) : m_nKind(kind), m_world(world) {}

cChara::~cChara() = default;

// ---- set-up ----

void cChara::SetMoveType(int type) {
  // Types beyond 3 are not in the editor's list: a walker.
  if (type < 0 || type > 3) type = 0;
  // Type 2, for example, sets m_bFlying and fly mode 1, so MoveType gives 2 back; an out-of-range
  // 5 becomes 0, a walker.
  m_def.m_nMoveType = static_cast<uint8_t>(type);
  m_bFlying = type != 0;
  m_nFlyMode = type != 0 ? type - 1 : 0;
}

void cChara::Init(const data::cCharaDef& def, int serial, double x, double y) {
  m_def = def;
  m_pFlows.reset();
  m_nHp = def.m_nMaxHp;
  m_nSp = def.m_nMaxSp;
  m_v.fill(0);
  m_dSpeedX = m_dSpeedY = m_dInertiaX = m_dInertiaY = 0;
  m_dImpactX = m_dImpactY = m_dPrevImpactY = 0;
  m_bKnockedBack = m_bNoGravity = m_bStopped = 0;
  m_dWallPush = 0;
  m_nCommandAnim = -1;
  m_bDecayX = m_bDecayY = 1;
  m_bActivated = m_bAwake = m_bOnScreen = m_bAppearedOnce = 0;
  m_bAirborne = 1;
  m_bJumping = m_nJumpHold = m_nNoGround = 0;
  m_bRiding = m_nRideSerial = m_nRideSteps = 0;
  m_bPushedL = m_bPushedR = m_bPushedU = m_bPushedD = 0;
  m_nGrace = 0;
  m_bVanished = 0;
  m_bRemoveSilently = m_bRemoveMark = 0;
  m_nLife = kLifeUnlimited;
  m_pFoot = m_pPrevFoot = nullptr;
  m_nHitCooldown = 0;
  m_recentHits.clear();
  m_nEffectKind = m_nEffectLeft = m_nEffectValue = 0;

  m_nSerial = serial;
  m_nController = def.m_nController;
  // Groups index the eight group lists: a value beyond them from a damaged
  // file would index past them.
  m_nGroup = std::min<int>(def.m_nGroup, kGroups - 1);
  m_nDirection = def.m_nDirection ? 1 : 0;
  SetMoveType(def.m_nMoveType);
  // Must come after SetMoveType and before the position lines: BodyShape reads IsWalker, and the
  // lines below read m_body's base offsets.
  InitShapes();
  // Unscaled in its cell, centred on (x, y), then grown around that centre.
  m_dX = x - kBlockDots / 2 + m_body.baseOffX;
  m_dY = y - kBlockDots / 2 + m_body.baseOffY;
  // Scaling from 1 keeps the centre: with Giant 2 and a base width of 20, m_dX moves 10 dots left
  // and m_dY half the base height up.
  SetScale(Giant(), 1, false);

  const cPhysics& ph = m_world.m_phys;
  // m_nStop is read as a percentage: 50 gives 0.5 before the physics divisor. Sight is in hbl, 16
  // dots each.
  m_dFriction = def.m_nStop * 0.01 / ph.frictionDivisor;
  m_nSightDots = def.m_nSight * 16;
  m_bAutoScrollSync = def.m_nAutoScrollSync;
  if (def.m_nStartEffect && m_world.hooks.charaEffect)
    m_world.hooks.charaEffect(*this, def.m_nStartEffect, def.m_nStartEffectSource, def.m_nStartEffectValue, false);
  const data::cDatabase& db = m_world.Db();
  m_anim.SetTable(CharaAnimationTable(db, def.m_nAnimeSet));
  m_anim.Set(m_bFlying ? ANIM_FLY : ANIM_STAND, true);
}

void cChara::Place(int bx, int by) {
  // Stage blocks are counted inside the border, so the border blocks are added first. The
  // placement is remembered only after the clamps have moved it.
  m_dX = (bx + kBorderBlocks) * kBlockDots + m_body.baseOffX + 0.5;
  m_dY = (by + kBorderBlocks) * kBlockDots + m_body.baseOffY;
  // keepFeet: a giant placed here grows upward, so its feet stay on the cell's bottom.
  SetScale(Giant(), 1, true);
  ClampX();
  ClampY();
  m_dPlaceX = m_dX;
  m_dPlaceY = m_dY;
}

void cChara::AddCopyOffset(double dx, double dy, bool remember) {
  m_dX += dx;
  m_dY += dy;
  // Keeps the hit, shot and item boxes on the moved body.
  UpdateEdges();
  if (remember) {
    m_dPlaceX += dx;
    m_dPlaceY += dy;
  }
}

cCopyOffset CopyOffset(const data::cCharaDef& def, int copy) {
  cCopyOffset o;
  // Copy 2 with offset 8 and spacing 32 gives 72; an entry facing right whose mirror flag is set
  // gets -72.
  o.dx = def.m_nOffsetX + copy * def.m_nSpacingX;
  o.dy = def.m_nOffsetY + copy * def.m_nSpacingY;
  if (def.m_nDirection == 1 && def.m_nMirrorX) o.dx = -o.dx;
  if (def.m_nDirection == 1 && def.m_nMirrorY) o.dy = -o.dy;
  return o;
}

// The three numbers name stage fields for width, height and a bottom-align switch; a bottomField
// of 0 never aligns to the bottom. Without a stage the size is 0, which PlaceBox turns into the
// empty box.
cBoxShape cChara::ShapeFromStage(int widthField, int heightField, int bottomField) const {
  cBoxShape s;
  const data::cStage* st = m_world.m_pStage;
  const int w = st ? st->Field(widthField) : 0;
  const int h = st ? st->Field(heightField) : 0;
  const bool bottom = st && bottomField > 0 && st->Field(bottomField) != 0;
  s.baseWidth = s.width = w;
  s.baseHeight = s.height = h;
  // Centred in the 32-dot cell: a width of 20 gives offset 6. Bottom-aligned, a height of 24 gives
  // offset 8.
  s.baseOffX = s.offX = (kBlockDots - w) / 2;
  s.baseOffY = s.offY = bottom ? kBlockDots - h : (kBlockDots - h) / 2;
  return s;
}

namespace {
cBoxShape WholeCell() {
  cBoxShape s;
  s.width = s.height = s.baseWidth = s.baseHeight = kBlockDots;
  return s;
}
}  // namespace

cBoxShape cChara::BodyShape() const {
  // The hero and the other characters, walkers and flyers, each read a different set of stage
  // fields.
  if (IsBlockChara()) return WholeCell();
  if (IsHero()) return IsWalker() ? ShapeFromStage(36, 37, 48) : ShapeFromStage(38, 39, 49);
  return IsWalker() ? ShapeFromStage(60, 61, 70) : ShapeFromStage(62, 63, 71);
}

void cChara::InitShapes() {
  m_body = BodyShape();
  m_nWidth = m_nBaseWidth = m_body.baseWidth;
  m_nHeight = m_nBaseHeight = m_body.baseHeight;
  const bool hero = IsHero();
  if (IsBlockChara()) {
    // An empty shape gives an empty box, and cBox::Overlaps is false for an empty box.
    m_hitShape = cBoxShape{};  // takes no part in body hits
    m_shotShape = WholeCell();
  } else {
    // Hit ranges 1 and 2 use their own stage sizes, 3 the whole cell, any other value the default
    // body-like shape.
    switch (m_def.m_nHitRange) {
      case 1: m_hitShape = hero ? ShapeFromStage(44, 45, 0) : ShapeFromStage(68, 69, 0); break;
      case 2: m_hitShape = hero ? ShapeFromStage(76, 77, 0) : ShapeFromStage(80, 81, 0); break;
      case 3: m_hitShape = WholeCell(); break;
      default:
        if (hero)
          m_hitShape = IsWalker() ? ShapeFromStage(40, 41, 50) : ShapeFromStage(42, 43, 51);
        else
          m_hitShape = IsWalker() ? ShapeFromStage(64, 65, 72) : ShapeFromStage(66, 67, 73);
        break;
    }
    m_shotShape = hero ? ShapeFromStage(44, 45, 0) : ShapeFromStage(68, 69, 0);
  }
  // The item box is only updated for the hero, so the others get an empty shape.
  m_itemShape = hero ? ShapeFromStage(46, 47, 0) : cBoxShape{};
}

// ---- scale and boxes ----

namespace {
void ScaleShape(cBoxShape& s, int scale) {
  // Always scaled from the base values, so repeated calls do not compound.
  s.width = s.baseWidth * scale;
  s.height = s.baseHeight * scale;
  s.offX = s.baseOffX * scale;
  s.offY = s.baseOffY * scale;
}
}  // namespace

void cChara::SetScale(int newScale, int oldScale, bool keepFeet) {
  // Scales below 1 count as 1.
  if (newScale < 1) newScale = 1;
  if (oldScale < 1) oldScale = 1;
  ApplyScale(newScale);
  // Grows around the centre of the box.
  m_dX -= (newScale - oldScale) * (m_nBaseWidth / 2.0);
  AdjustYForScale(newScale, oldScale, keepFeet);
  UpdateEdges();
}

void cChara::ApplyScale(int scale) {
  ScaleShape(m_body, scale);
  m_nWidth = m_body.width;
  m_nHeight = m_body.height;
  ScaleBoxes(scale);
}

// With base height 24 going from scale 1 to 2, keepFeet moves Y up 24, so the bottom edge stays
// put. Otherwise Y moves up 12, and the centre stays put.
void cChara::AdjustYForScale(int newScale, int oldScale, bool keepFeet) {
  if (keepFeet)
    m_dY -= (newScale - oldScale) * static_cast<double>(m_nBaseHeight);
  else
    m_dY -= (newScale - oldScale) * (m_nBaseHeight / 2.0);
}

void cChara::UpdateEdges() {
  // Edges are inclusive: width 20 at x 10 gives a right edge of 29.
  m_dRight = m_dX + m_nWidth - 1;
  m_dBottom = m_dY + m_nHeight - 1;
  UpdateBoxesX();
  UpdateBoxesY();
}

// ---- centre ----

void cChara::SetCentre(double x, double y) {
  SetCentreX(x);
  SetCentreY(y);
}

// The new rectangle is also recorded as the previous one, so the jump shows no movement between
// m_adPrev and the current edges.
void cChara::SetCentreStill(double x, double y) {
  SetCentre(x, y);
  m_adPrev[0] = m_dX, m_adPrev[1] = m_dY, m_adPrev[2] = m_dRight, m_adPrev[3] = m_dBottom;
}

void cChara::SetCentreX(double x) {
  // After ClampX the character may sit off the requested centre.
  m_dX = x - m_nWidth / 2.0;
  UpdateEdges();
  ClampX();
}

void cChara::SetCentreXStill(double x) {
  SetCentreX(x);
  m_adPrev[0] = m_dX, m_adPrev[2] = m_dRight;
}

void cChara::SetCentreY(double y) {
  m_dY = y - m_nHeight / 2.0;
  UpdateEdges();
  ClampY();
}

void cChara::SetCentreYStill(double y) {
  SetCentreY(y);
  m_adPrev[1] = m_dY, m_adPrev[3] = m_dBottom;
}

// Copies the placement, motion, status and shapes. The serial, targets, back-references and recent
// hits stay those of this character. UpdateEdges rebuilds the boxes from the copied shapes.
void cChara::CopyFrom(const cChara& o) {
  m_nLife = o.m_nLife;
  m_nDirection = o.m_nDirection;
  m_body = o.m_body;
  m_nController = o.m_nController;
  m_nGroup = o.m_nGroup;
  m_dX = o.m_dX, m_dY = o.m_dY;
  m_dPlaceX = o.m_dPlaceX, m_dPlaceY = o.m_dPlaceY;
  m_dSpeedX = o.m_dSpeedX, m_dSpeedY = o.m_dSpeedY;
  m_dInertiaX = o.m_dInertiaX, m_dInertiaY = o.m_dInertiaY;
  m_dFriction = o.m_dFriction;
  m_bAutoScrollSync = o.m_bAutoScrollSync;
  m_nWidth = o.m_nWidth, m_nHeight = o.m_nHeight, m_nBaseWidth = o.m_nBaseWidth, m_nBaseHeight = o.m_nBaseHeight;
  m_bFlying = o.m_bFlying, m_nFlyMode = o.m_nFlyMode;
  m_bActivated = o.m_bActivated, m_bAwake = o.m_bAwake, m_bOnScreen = o.m_bOnScreen;
  m_bAppearedOnce = o.m_bAppearedOnce;
  m_v = o.m_v;
  m_def = o.m_def;
  m_dImpactX = o.m_dImpactX, m_dImpactY = o.m_dImpactY, m_dPrevImpactY = o.m_dPrevImpactY;
  m_bAirborne = o.m_bAirborne, m_bJumping = o.m_bJumping, m_nNoGround = o.m_nNoGround;
  m_nHp = o.m_nHp, m_nSp = o.m_nSp;
  m_nSightDots = o.m_nSightDots;
  m_hitShape = o.m_hitShape, m_shotShape = o.m_shotShape, m_itemShape = o.m_itemShape;
  UpdateEdges();
}

// ---- physics ----

void cChara::StepStart() {
  m_bPushedL = m_bPushedR = m_bPushedU = m_bPushedD = 0;
  m_bPushedByBlockChara = 0;
  m_adPrev[0] = m_dX, m_adPrev[1] = m_dY, m_adPrev[2] = m_dRight, m_adPrev[3] = m_dBottom;
  // Counted down before the erase: an entry added with 12 sub-steps left is removed on the twelfth
  // call.
  if (m_nHitCooldown > 0) --m_nHitCooldown;
  for (cRecentHit& h : m_recentHits) --h.subStepsLeft;
  std::erase_if(m_recentHits, [](const cRecentHit& h) { return h.subStepsLeft <= 0; });
}

void cChara::Gravity() {
  // No gravity while a knock-back pushes upward (negative m_dImpactY), so the impact is not cut
  // short.
  if (IsWalker() && !m_bRiding && !m_bNoGravity && m_dImpactY >= 0) m_dSpeedY += m_world.m_phys.gravity;
}

void cChara::DecayImpacts() {
  // An impact loses 1 / dSubSteps each sub-step and stops at zero instead of changing sign. With
  // dSubSteps 4, 0.6 goes 0.35, 0.1, then 0.
  const double step = 1.0 / m_world.m_phys.dSubSteps;
  if (m_dImpactX > 0) {
    m_dImpactX -= step;
    if (m_dImpactX <= 0) m_dImpactX = 0;
  } else if (m_dImpactX < 0) {
    m_dImpactX += step;
    if (m_dImpactX >= 0) m_dImpactX = 0;
  }
  if (m_dImpactY > 0) {
    m_dImpactY -= step;
    if (m_dImpactY <= 0) m_dImpactY = m_dPrevImpactY = 0;
  } else if (m_dImpactY < 0) {
    m_dImpactY += step;
    if (m_dImpactY >= 0) m_dImpactY = m_dPrevImpactY = 0;
  }
  // Knocked-back status lasts until both axes are spent.
  if (m_dImpactX == 0 && m_dImpactY == 0) m_bKnockedBack = 0;
}

double cChara::JumpSpeed(double h) const {
  const double g = m_world.m_phys.gravity;
  // Without gravity no launch speed gives a height: no jump.
  if (!(g > 0)) return 0;
  // The radicand is clamped at 0, so a negative height cannot produce NaN. With g 1 and h 3:
  // sqrt(25) is 5, so v is -(1 + 5) / 2 = -3, upward being negative.
  const double radicand = std::max(0.0, g * (8 * h + g));
  double v = -(g + std::sqrt(radicand)) / 2;
  // The hero's damping factor falls by 0.025 for each unit of the physics constant.
  if (IsHero() && m_world.Switch(data::SYS_JUMP_DAMPING_HERO)) v *= 0.99 - m_world.m_phys.constant * 0.025;
  return v;
}

// ---- flows ----

bool cChara::RunFlows(bool dying) {
  cStageWorld& w = m_world;
  // Set before the hooks, which work on the world's current character and pending status.
  w.m_pCurrentChara = this;
  w.m_nPendingStatus = 0;

  // Speeds start from the auto-scroll of the axes that are not at their limit.
  const cScrollAxis& sx = w.m_scroll[0];
  const cScrollAxis& sy = w.m_scroll[1];
  const double autoX = sx.m_nAtLimit ? 0.0 : sx.m_dAutoSpeed;
  const double autoY = sy.m_nAtLimit ? 0.0 : sy.m_dAutoSpeed;
  // With this switch only a flying hero follows the auto-scroll. A walker's Y speed is never reset
  // here, since gravity builds up in it.
  if (w.Switch(data::SYS_HERO_ONLY_AUTO_SCROLL)) {
    if (IsHero() && !IsWalker()) {
      m_dSpeedX = autoX;
      m_dSpeedY = autoY;
    } else {
      m_dSpeedX = 0;
      if (!IsWalker()) m_dSpeedY = 0;
    }
  } else {
    m_dSpeedX = m_bAutoScrollSync ? autoX : 0.0;
    if (!IsWalker()) m_dSpeedY = m_bAutoScrollSync ? autoY : 0.0;
  }

  m_bDecayX = m_bDecayY = 1;
  m_nCommandAnim = -1;
  m_bNoGravity = 0;
  m_bStopped = 0;
  m_bJumpedThisSubStep = 0;
  // When the grace counter reaches 0, the hero's restore request is dropped.
  if (m_nGrace > 0 && --m_nGrace == 0 && IsHero()) static_cast<cHero*>(this)->m_bRestore = 0;

  // A false return skips the stop handling and the animation change.
  if (w.hooks.runFlows && !w.hooks.runFlows(*this, dying)) return false;
  // Stopped: commands that ran after the stop in this sub-step move it no more
  // than those before it.
  if (m_bStopped) {
    m_dSpeedX = m_dSpeedY = 0;
    m_dInertiaX = m_dInertiaY = 0;
    m_dImpactX = m_dImpactY = m_dPrevImpactY = 0;
  }

  // The command's animation wins. Otherwise the stand or fly animation is set only when there is
  // no inertia, and the running one is kept while moving.
  if (m_nCommandAnim >= 0)
    m_anim.Change(m_nCommandAnim, true);
  else if (m_dInertiaX == 0 && m_dInertiaY == 0)
    m_anim.Change(IsWalker() ? ANIM_STAND : ANIM_FLY, true);
  return true;
}

// ---- death and references ----

int cChara::Die() { return StartDeath(); }

int cChara::StartDeath() {
  cStageWorld& w = m_world;
  // The trigger and death flows run before ClearReferences, while the links still resolve.
  w.RaiseTrigger(*this, TRG_DIED);
  if (w.hooks.runFlows) w.hooks.runFlows(*this, true);
  const long long score = static_cast<long long>(w.m_nStageScore) + m_def.m_nScore;
  // The stage score is kept within 0..999999, even for a negative definition score.
  w.m_nStageScore = static_cast<int>(std::clamp<long long>(score, 0, 999999));
  int item = 0;
  if (!IsHero()) {
    auto* npc = static_cast<cNpc*>(this);
    cHero* hero = w.Hero();
    // A held item object takes precedence over the index of a placed item. Either way the hold is
    // dropped afterwards.
    if (hero && npc->m_pHeldItem)
      item = GiveItem(*hero, npc->m_pHeldItem.get());
    else if (npc->m_nHeldItem >= 0 && hero && w.hooks.giveHeldItem)
      item = w.hooks.giveHeldItem(*hero, *npc);
    npc->m_pHeldItem.reset();
    npc->m_nHeldItem = -1;
  }
  // When the stage ends, it returns before the vanish and before the references are cleared.
  if (w.m_nStageEndRequest == 1 || item == 1) return 1;
  ClearReferences();
  m_bVanished = 1;
  m_bDeathAnimEnded = false;
  if (w.hooks.charaEffect)
    w.hooks.charaEffect(*this, m_def.m_nDeathEffect, m_def.m_nDeathEffectSource, 0, true);
  // An item whose commands killed the hero ends the loop as the hero's death.
  return item == 2 ? 2 : 0;
}

cChara* cChara::Target(int slot) const {
  // Slots run from 0 to kParentSlot; the serial is looked up anew on every call.
  if (slot < 0 || slot > kParentSlot) return nullptr;
  return m_world.FindChara(m_aTarget[static_cast<size_t>(slot)]);
}

void cChara::SetTarget(int slot, cChara* other) {
  if (slot < 0 || slot > kParentSlot) return;
  int& t = m_aTarget[static_cast<size_t>(slot)];
  // The back-reference on the previous target is removed first, so setting the same target twice
  // leaves one entry.
  if (cChara* old = m_world.FindChara(t)) {
    std::erase_if(old->m_backRefs,
                  [&](const cBackRef& r) { return r.serial == m_nSerial && r.slot == slot; });
  }
  t = other ? other->m_nSerial : 0;
  if (other) other->m_backRefs.push_back({m_nSerial, slot});
}

void cChara::ClearReferences() {
  // Drops this character's own links, with their back-references on the targets.
  for (int slot = 0; slot <= kParentSlot; ++slot) SetTarget(slot, nullptr);
  for (const cBackRef& r : m_backRefs) {
    cChara* c = m_world.FindChara(r.serial);
    // A back-reference whose slot no longer holds this serial has been overwritten, so it is
    // skipped.
    if (c && r.slot >= 0 && r.slot <= kParentSlot && c->m_aTarget[static_cast<size_t>(r.slot)] == m_nSerial)
      c->m_aTarget[static_cast<size_t>(r.slot)] = 0;
  }
  m_backRefs.clear();
  // Stops the world from keeping a pointer to a character that has left the stage.
  if (m_world.m_pCurrentChara == this) m_world.m_pCurrentChara = nullptr;
}

}  // namespace m4::stage

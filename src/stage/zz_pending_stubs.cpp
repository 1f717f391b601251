// Temporary stand-ins for the physics core until its branch is merged.
#include <algorithm>

#include "stage/anim_player.h"
#include "stage/block_map.h"
#include "stage/chara.h"
#include "stage/collision.h"
#include "stage/scroll_axis.h"
#include "stage/world.h"

namespace m4::stage {

int cAnimPlayer::Set(int anim, bool) { m_nAnim = anim; m_nFrame = 0; m_nTicks = 0; return 1; }
int cAnimPlayer::Advance() { return 0; }
int cAnimPlayer::Current() const { return 0; }

// With a width of 100, the shift is 7 and the stride 128. The grid then has h + 20 rows, keeping a
// 10-cell margin on every side, and the field sizes add 640 pixels, which is 20 cells of 32.
bool cBlockMap::Resize(int w, int h) {
  m_nShift = StrideShiftFor(w);
  m_nStride = 1 << m_nShift;
  m_nRows = h + 20;
  m_nW = w, m_nH = h;
  m_nFieldW = w * 32 + 640, m_nFieldH = h * 32 + 640;
  m_cells.assign(static_cast<size_t>(m_nRows) * m_nStride, cBlockCell{});
  return true;
}
// Stage coordinates skip the 10-cell margin, so (0,0) maps to row 10, column 10. Anything outside
// w by h gives null.
cBlockCell* cBlockMap::StageCell(int bx, int by) {
  if (bx < 0 || by < 0 || bx >= m_nW || by >= m_nH) return nullptr;
  return &m_cells[static_cast<size_t>(by + 10) * m_nStride + (bx + 10)];
}
// Raw grid coordinates, margin included, with no bounds check.
cBlockCell& cBlockMap::Cell(int c, int r) { return m_cells[static_cast<size_t>(r) * m_nStride + c]; }

// Counts the bits of w + 19, which gives the smallest power of two above w + 19. For w = 108 that
// is 128, and for w = 109 it is 256.
int StrideShiftFor(int w) { int s = 0; for (int v = w + 19; v > 0; v >>= 1) ++s; return s; }
void cScrollAxis::Setup(const cScrollSetup& s) {
  m_nAxis = s.axis; m_nScreen = s.axis ? 480 : 640;
  // The 320 matches the 10-cell margin that Place adds, 10 × 32.
  m_nMin = 320 + (s.limitStart ? s.startBlock * 32 : 0);
  m_nDefaultExtent = std::max(0, (s.blocks + 10) * 32);
  // With 50 blocks, endBlock 39 and limitEnd set, the extent is 1600 rather than 1920. It is never
  // below m_nMin.
  m_nMaxExtent = s.limitEnd ? std::max(m_nMin, 320 + (s.endBlock + 1) * 32) : m_nDefaultExtent;
  // The speed is per sub-step: 15 tenths at 2 sub-steps gives 0.75 per Advance.
  m_nAutoScroll = s.autoScroll; m_dAutoSpeed = s.autoScroll ? s.autoSpeedTenths * 0.1 / s.subSteps : 0;
}
void cScrollAxis::Advance() { m_dPos += m_dAutoSpeed; Clamp(); }
// Returns 1 at either limit. With extent 1600 and a screen of 640, the position stops at 960, or
// at m_nMin if that is larger.
int cScrollAxis::Clamp() {
  if (m_dPos <= m_nMin) { m_dPos = m_nMin; return m_nAtLimit = 1; }
  if (m_dPos + m_nScreen >= m_nMaxExtent) { m_dPos = std::max<double>(m_nMaxExtent - m_nScreen, m_nMin); return m_nAtLimit = 1; }
  return m_nAtLimit = 0;
}

// Sub-steps are at least 1, so the divisors derived from them are never zero.
cPhysics cPhysics::From(const data::cStage& s) { cPhysics p; p.subSteps = std::max(1, s.SubSteps()); p.dSubSteps = p.subSteps; return p; }
cStageWorld::cStageWorld() = default;
cStageWorld::~cStageWorld() = default;
void cStageWorld::LoadSwitchesFromProject() {}
// Heroes are searched first, and the first match wins.
cChara* cStageWorld::FindChara(int serial) {
  for (auto& h : m_heroes) if (h->m_nSerial == serial) return h.get();
  for (auto& c : m_charas) if (c->m_nSerial == serial) return c.get();
  return nullptr;
}
// The sound is kept in the frame list even when no hook is set.
void cStageWorld::PlaySound(int n) { m_frameSounds.push_back(n); if (hooks.playSound) hooks.playSound(n); }
void cStageWorld::DebugLog(const std::string& l) { m_frameLog.push_back(l); if (hooks.debugLog) hooks.debugLog(l); }
void cStageWorld::RaiseTrigger(cChara& c, int t, cChara* o) { if (hooks.raiseTrigger) hooks.raiseTrigger(c, t, o); }
// Group entries are dropped before the owning list frees the object, so no group keeps its
// pointer.
void cStageWorld::RemoveChara(cNpc* npc) {
  for (auto& g : m_groups) g.erase(std::remove(g.begin(), g.end(), npc), g.end());
  m_charas.remove_if([npc](const std::unique_ptr<cNpc>& p) { return p.get() == npc; });
}
void cStageWorld::RebuildGroups() {
  for (auto& g : m_groups) g.clear();
  // The low three bits pick the slot, so group 9 goes to slot 1. In each slot, heroes come before
  // other charas.
  for (auto& h : m_heroes) m_groups[static_cast<size_t>(h->m_nGroup & 7)].push_back(h.get());
  for (auto& c : m_charas) m_groups[static_cast<size_t>(c->m_nGroup & 7)].push_back(c.get());
}

cChara::cChara(cStageWorld& w, int kind) : m_nKind(kind), m_world(w) {}
cChara::~cChara() = default;
void cChara::Init(const data::cCharaDef& def, int serial, double x, double y) {
  // A max HP of zero or less starts the character at 1.
  m_def.CopyFrom(def); m_nSerial = serial; m_nHp = def.m_nMaxHp > 0 ? def.m_nMaxHp : 1;
  // (x, y) is the centre of the 32×32 box: x = 100 gives m_dX 84 and m_dRight 115.
  m_nWidth = m_nHeight = 32; m_dX = x - 16; m_dY = y - 16; m_nDirection = def.m_nDirection; UpdateEdges();
}
void cChara::Place(int bx, int by) { m_dX = (bx + 10) * 32.0; m_dY = (by + 10) * 32.0; UpdateEdges(); }
void cChara::AddCopyOffset(double dx, double dy, bool remember) {
  // With remember set, the placement origin moves as well.
  m_dX += dx; m_dY += dy; UpdateEdges(); if (remember) m_dPlaceX += dx, m_dPlaceY += dy;
}
void cChara::CopyFrom(const cChara&) {}
void cChara::SetScale(int, int, bool) {}
void cChara::AdjustYForScale(int, int, bool) {}
// Passes when no flow hook is installed.
bool cChara::RunFlows(bool dying) { return !m_world.hooks.runFlows || m_world.hooks.runFlows(*this, dying); }
int cChara::Die() { m_bVanished = 1; return 0; }
void cChara::Gravity() {}
void cChara::DecayImpacts() {}
// The edges are inclusive, so width 32 from 84 ends at 115.
void cChara::UpdateEdges() { m_dRight = m_dX + m_nWidth - 1; m_dBottom = m_dY + m_nHeight - 1; }
void cChara::StepStart() {
  m_bPushedL = m_bPushedR = m_bPushedU = m_bPushedD = 0;
  // Saved in the order left, top, right, bottom.
  m_adPrev[0] = m_dX, m_adPrev[1] = m_dY, m_adPrev[2] = m_dRight, m_adPrev[3] = m_dBottom;
}
cHero::cHero(cStageWorld& w) : cChara(w, 0) {}
void cHero::ScaleBoxes(int) {}
void cHero::UpdateBoxesX() {}
void cHero::UpdateBoxesY() {}
int cHero::ClampX() { return 0; }
int cHero::ClampY() { return 0; }
int cHero::MoveX() { return 0; }
int cHero::MoveY() { return 0; }
void cHero::Jump(cJump&) {}
int cHero::Die() { m_bVanished = 1; return 2; }
bool cHero::GraceCheck() { return m_nGrace > 0; }
int cHero::ScreenEdgesX() { return 0; }
int cHero::ScreenEdgesY() { return 0; }
cNpc::cNpc(cStageWorld& w) : cChara(w, 1) {}
void cNpc::ScaleBoxes(int) {}
void cNpc::UpdateBoxesX() {}
void cNpc::UpdateBoxesY() {}
int cNpc::ClampX() { return 0; }
int cNpc::ClampY() { return 0; }
int cNpc::MoveX() { return 0; }
int cNpc::MoveY() { return 0; }
void cNpc::Jump(cJump&) {}
void cNpc::WakeUp() { m_bAwake = 1; }
bool cNpc::InActivationRange() const { return true; }

int CollideX(cChara&) { return 0; }
int CollideY(cChara&) { return 0; }
int ContactX(cChara&) { return 0; }
int ContactY(cChara&) { return 0; }
int BlockEffect(cHero&) { return 0; }
int BlockItem(cHero&) { return 0; }
int BlockCharacters(cChara&) { return 0; }
void FollowRide(cChara&) {}
int BodyHits(cStageWorld&) { return 0; }

}  // namespace m4::stage

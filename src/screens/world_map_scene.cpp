/*
 * Drives story mode's world map and its pause menu as two phased scenes sharing the game progress.
 * The free functions hold the map rules. For a cell, FindSpot picks the first point and link whose
 * conditions EntryHolds accepts. That choice decides walls, which event pictures are drawn, the
 * stage prepared under the hero, and best-score lookups through ClearMatches. cWorldMapScene steps
 * the hero one cell per walk frame, keeps the view centred on him and mirrors his position into
 * the progress. For a stage it opens a yes/no box or starts it at once, and EnterStage fills the
 * progress for the game scene. cMapMenuScene offers saving to a slot, toggling autosave and
 * returning to the title, each as its own phase with a box or slot list.
 */
#include "screens/world_map_scene.h"

#include <algorithm>
#include <cstdlib>

#include "core/report_log.h"
#include "core/scene_manager.h"
#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/game_surfaces.h"
#include "gfx/present_geometry.h"
#include "gfx/surface.h"
#include "platform/project_paths.h"
#include "platform/text_encoding.h"
#include "screens/progress_ops.h"

namespace m4::screens {

namespace {
constexpr int kMapRankingX = 367, kMapRankingY = 64;  // the table of the stage under the hero

constexpr int kCell = 32;
constexpr int kViewColumns = 20, kViewRows = 15;
// The hero is always drawn at the view's cell (9, 7); the map scrolls under it.
constexpr int kHeroColumn = 9, kHeroRow = 7;
// The hero's screen position in dots, which comes to (288, 224).
constexpr int kHeroX = kHeroColumn * kCell, kHeroY = kHeroRow * kCell;
// The hero's picture switches to its second frame for the last 40 frames of every 80.
constexpr int kHeroCycle = 80, kHeroSecondFrame = 40;
constexpr int kChipColumns = 5;
// The stage name is centred on x = 304 at y = 204, or at y = 184 when the best score line is drawn
// 20 dots under it.
constexpr int kNameCentre = 304, kNameY = 204, kNameYWithScore = 184, kScoreLineDots = 20;
constexpr int kBoxCentre = 304, kBoxY = 260;
constexpr int kLivesRight = 605, kLivesY = 8;
constexpr int kLifeIconX = 0, kLifeIconY = 48, kIconDots = 16;
constexpr int kSurfaceWorldMapChip = 53, kSurfaceWorldEvent = 54, kSurfaceWorldBack = 55, kSurfaceMapLayer = 68;
// System texts.
constexpr int kTextScore = 2, kTextMapTotalScore = 4, kTextPlayStage = 10, kTextSave = 12, kTextAutoSave = 14,
              kTextFirstSave = 16, kTextToTitle = 17;

struct cHeroPicture {
  int x, y;
};
constexpr cHeroPicture kHeroPictures[] = {{0, 64}, {64, 64}, {64, 96}, {0, 96}};  // down, up, left, right

// Tests a value by comparison code. Codes 0 to 5 are ==, !=, >=, <=, > and <. Code 6 means
// divisible by the operand and code 7 means not divisible. Any other code fails.
bool Compare(int value, int comparison, int operand) {
  switch (comparison) {
    case 0: return value == operand;
    case 1: return value != operand;
    case 2: return value >= operand;
    case 3: return value <= operand;
    case 4: return value > operand;
    case 5: return value < operand;
    // Absolute values are taken in long long so that INT_MIN cannot overflow. Operand 0 divides
    // everything for code 6 and nothing for code 7; for example, value -9 with operand 3 passes
    // code 6.
    case 6: return operand == 0 || std::abs(static_cast<long long>(value)) % std::abs(static_cast<long long>(operand)) == 0;
    case 7: return operand != 0 && std::abs(static_cast<long long>(value)) % std::abs(static_cast<long long>(operand)) != 0;
    default: return false;
  }
}

bool SamePath(const std::string& a, const std::string& b) {
  // The comparison ignores case after converting CP932 to UTF-8, so "DATA\\A.STG4_" equals
  // "data\\a.stg4_".
  return platform::FoldCase(platform::Cp932ToUtf8(a)) == platform::FoldCase(platform::Cp932ToUtf8(b));
}

// A record names the stage it was cleared in by its name (the record's key)
// and by its file, which is a later part's when the stage had several.
bool ClearMatches(const data::cMapClear& c, const data::cMapLink& link) {
  // The record matches by a non-empty equal name, or by its path equal to the link's file as
  // written or with the prefix EntryStagePath adds. In every case the start switch and both start
  // values must match as well.
  return ((!c.m_strName.empty() && c.m_strName == link.m_strName) || SamePath(c.m_strPath, link.m_strStageFile) ||
          SamePath(c.m_strPath, EntryStagePath(link))) &&
         c.m_nHasParams == link.m_nStartSwitch && c.m_nParam1 == link.m_nStartValue1 &&
         c.m_nParam2 == link.m_nStartValue2;
}

void DrawCentred(gfx::cFont* font, gfx::DDSURFACEDATA* surface, int centre, int y, const std::string& text) {
  if (!font || !surface) return;
  int w = 0, h = 0;
  font->Measure(text, w, h);
  // The left edge is the centre minus half the measured width; an odd width rounds the half down.
  font->Draw(surface, centre - w / 2, y, text);
}

}  // namespace

// --- map rules ---

const data::cMapLink* cMapSpot::Link(const data::cWorldMap& map) const {
  // Both indices are range-checked. A spot pointing outside the map's points, or outside that
  // point's links, gives nullptr.
  if (point < 0 || static_cast<std::size_t>(point) >= map.m_Points.size()) return nullptr;
  const auto& links = map.m_Points[static_cast<std::size_t>(point)].m_Links;
  return link >= 0 && static_cast<std::size_t>(link) < links.size() ? &links[static_cast<std::size_t>(link)] : nullptr;
}

bool cMapSpot::Stage(const data::cWorldMap& map) const {
  const data::cMapLink* l = Link(map);
  return l && l->m_nKind == LINK_STAGE;
}

// A link holds only when every condition on it passes: a valid stage number, a cleared required
// stage, the variable test and the minimum total score.
bool EntryHolds(const data::cMapLink& link, const cGameProgress& progress) {
  // A stage number the cleared flags cannot hold makes the entry unusable.
  if (link.m_nStage < 0 || link.m_nStage >= kStoryStages) return false;
  // A required stage of 0 or less means there is no requirement.
  if (link.m_nRequiredStage > 0 && !StoryCleared(progress, link.m_nRequiredStage)) return false;
  // Variable number 0 means no test, so common variable 0 itself cannot be tested. An out-of-range
  // number makes the link fail.
  if (link.m_nVarNumber != 0) {
    const int n = link.m_nVarNumber;
    if (n < 0 || static_cast<std::size_t>(n) >= progress.m_CommonVars.size()) return false;
    if (!Compare(progress.m_CommonVars[static_cast<std::size_t>(n)], link.m_nVarCompare, link.m_nVarOperand))
      return false;
  }
  return progress.m_nTotalScore >= link.m_nMinTotalScore;
}

// Points are scanned in list order, and each point's links in order; the first link that holds
// wins. Several links on one point therefore act as alternatives chosen by condition. A point with
// no holding link does not hide a later point at the same cell.
cMapSpot FindSpot(const data::cWorldMap& map, const cGameProgress& progress, int x, int y) {
  for (std::size_t p = 0; p < map.m_Points.size(); ++p) {
    const data::cMapPoint& point = map.m_Points[p];
    if (point.m_nX != x || point.m_nY != y) continue;
    for (std::size_t l = 0; l < point.m_Links.size(); ++l)
      if (EntryHolds(point.m_Links[l], progress)) return {static_cast<int>(p), static_cast<int>(l)};
  }
  return {};
}

std::string EntryStagePath(const data::cMapLink& link) {
  // A name containing a backslash is taken as a full project path. A bare name such as "a.stg4_"
  // becomes "data\\stg4\\a.stg4_".
  if (link.m_strStageFile.find('\\') != std::string::npos) return link.m_strStageFile;
  return "data\\stg4\\" + link.m_strStageFile;
}

int EntryBestScore(const cGameProgress& progress, const data::cMapLink& link) {
  // The first matching record's score is used, and no matching record gives 0.
  for (const data::cMapClear& c : progress.m_MapClears)
    if (ClearMatches(c, link)) return c.m_nBestScore;
  return 0;
}

int MapTotalScore(const data::cWorldMap& map, const cGameProgress& progress) {
  long long total = 0;
  // Each clear record counts at most once, when it matches any stage link on this map, even a link
  // whose conditions fail now. Negative scores count as 0, and the long long sum is capped at
  // INT_MAX.
  for (const data::cMapClear& c : progress.m_MapClears) {
    bool matches = false;
    for (const data::cMapPoint& p : map.m_Points) {
      for (const data::cMapLink& l : p.m_Links)
        if (l.m_nKind == LINK_STAGE && ClearMatches(c, l)) {
          matches = true;
          break;
        }
      if (matches) break;
    }
    if (matches) total += std::max(0, c.m_nBestScore);
  }
  return static_cast<int>(std::min<long long>(total, 0x7FFFFFFF));
}

// --- world map scene ---

cWorldMapScene::cWorldMapScene(core::cSceneManager& manager, const cScreenContext& ctx)
    : cPhasedScene(manager, core::SCENE_WORLDMAP), m_ctx(ctx) {
  SetPhases({[this] { PhaseWalk(); }, [this] { PhaseBox(); }});
}

void cWorldMapScene::Begin() {
  RequestScreenMusic(m_manager, m_ctx.system, MUSIC_WORLD_MAP);
  const data::cWorldMap* map = m_ctx.worldMap;
  // This runs before LoadSurfaces. The back picture slot gets this map's file name, or an empty
  // name when the map has no back picture.
  if (m_ctx.infos && static_cast<std::size_t>(kSurfaceWorldBack) < m_ctx.infos->size())
    (*m_ctx.infos)[kSurfaceWorldBack].szFile = map && map->m_nBackPicture ? map->m_strBackPicture : std::string();
  if (!m_ctx.LoadSurfaces(gfx::WorldMapSurfaceEntries())) {
    RequestClose();
    return;
  }
  if (m_ctx.menus) m_ctx.menus->ResetMenu();
  // Without a map or progress, the position, spot and score setup below are skipped.
  if (!map || !m_ctx.progress) return;
  cGameProgress& p = *m_ctx.progress;
  // The total score is recomputed from the clear records every time the map opens.
  p.m_nTotalScore = MapTotalScore(*map, p);
  // The stored position is clamped into the map, and an empty map clamps it to 0.
  m_nX = std::clamp(p.m_nMapX, 0, std::max(0, map->m_nWidth - 1));
  m_nY = std::clamp(p.m_nMapY, 0, std::max(0, map->m_nHeight - 1));
  // There is no step to undo yet, so the last position is the current one.
  m_nLastX = m_nX, m_nLastY = m_nY;
  m_nFacing = std::clamp(p.m_nMapFacing, 0, static_cast<int>(FACE_RIGHT));
  Locate();
  Prepare();
  // Only a return from the game scene autosaves; opening the map from the title or the map menu
  // does not.
  if (m_manager.m_nPreviousKind == core::SCENE_GAME) SaveAfterStage();
}

void cWorldMapScene::SaveAfterStage() {
  const cGameProgress& p = *m_ctx.progress;
  const int slot = p.m_nSaveSlot;
  // Writes only with autosave on and a slot inside the project's slot count.
  if (p.m_nAutoSave && slot >= 0 && slot < SaveSlotCount(m_ctx)) WriteStorySave(m_ctx, slot, *m_ctx.progress);
}

// The view follows the cursor; the event under it is looked up again.
void cWorldMapScene::Locate() {
  // The view's top-left cell keeps the hero on cell (9, 7). A hero at (3, 2) gives a view of (-6,
  // -5), so the view can start off the map.
  const int vx = m_nX - kHeroColumn, vy = m_nY - kHeroRow;
  // A changed view dirties the cached layer so that Draw rebuilds it.
  if (vx != m_nViewX || vy != m_nViewY) m_bLayerDirty = true;
  m_nViewX = vx, m_nViewY = vy;
  if (m_ctx.progress) {
    m_ctx.progress->m_nMapX = m_nX;
    m_ctx.progress->m_nMapY = m_nY;
    m_ctx.progress->m_nMapFacing = m_nFacing;
  }
  // The spot is looked up again on every call, because the progress, and with it which links hold,
  // may have changed.
  m_spot = m_ctx.worldMap && m_ctx.progress ? FindSpot(*m_ctx.worldMap, *m_ctx.progress, m_nX, m_nY) : cMapSpot{};
}

// The stage under the cursor goes into the run: its name, start parameters and best score.
void cWorldMapScene::Prepare() {
  // Expects a world map and progress, which every caller has already checked. The score is cleared
  // first so that a spot without a stage shows none.
  m_nBestScore = 0;
  if (!m_spot.Stage(*m_ctx.worldMap)) return;
  const data::cMapLink& link = *m_spot.Link(*m_ctx.worldMap);
  cGameProgress& p = *m_ctx.progress;
  p.m_strStageName = link.m_strName;
  // The start parameters are copied so that ranking lookups in PhaseWalk and Draw read this
  // stage's parameters.
  p.m_nHasParams = link.m_nStartSwitch;
  p.m_nParam1 = link.m_nStartValue1;
  p.m_nParam2 = link.m_nStartValue2;
  m_nBestScore = EntryBestScore(p, link);
}

bool cWorldMapScene::MayEnter(int x, int y) const {
  const data::cWorldMap& map = *m_ctx.worldMap;
  const cMapSpot spot = FindSpot(map, *m_ctx.progress, x, y);
  // A holding wall link blocks, and any other holding link can be entered whatever its chip is.
  // Otherwise the chip decides, and a chip number outside m_Chips counts as open.
  if (const data::cMapLink* link = spot.Link(map)) return link->m_nKind != LINK_WALL;
  const int chip = map.Cell(x, y);
  return chip < 0 || static_cast<std::size_t>(chip) >= map.m_Chips.size() ||
         map.m_Chips[static_cast<std::size_t>(chip)].m_nBlocked == 0;
}

void cWorldMapScene::FadeIn() {
  cPhasedScene::FadeIn();
  // This runs after the base fade-in, and only in the walk phase while standing on a stage.
  if (m_nPhase != PH_WALK || !m_ctx.worldMap || !m_ctx.progress) return;
  if (!m_spot.Stage(*m_ctx.worldMap)) return;
  cGameProgress& p = *m_ctx.progress;
  const data::cMapLink& link = *m_spot.Link(*m_ctx.worldMap);
  const bool cleared = StoryCleared(p, link.m_nStage);
  if (p.m_nReturnedToMap) {
    // Back from a stage given up: the hero stands where he was before it.
    p.m_nReturnedToMap = 0;
    // A cleared stage keeps the hero on it; only an uncleared one sends him back to the saved
    // before-position.
    if (!cleared) {
      m_nX = std::clamp(p.m_nBeforeX, 0, std::max(0, m_ctx.worldMap->m_nWidth - 1));
      m_nY = std::clamp(p.m_nBeforeY, 0, std::max(0, m_ctx.worldMap->m_nHeight - 1));
      m_nLastX = m_nX, m_nLastY = m_nY;
      Locate();
      Prepare();
    }
    return;
  }
  // Arriving from the map menu never starts a stage here, so closing the menu while on a waiting
  // stage does not drop the player into it.
  if (m_manager.m_nPreviousKind != core::SCENE_MAPMENU && !cleared && !link.m_nConfirm) {
    // Standing on a waiting stage: it starts at once. A file that cannot be
    // loaded has said so; the hero stays on the map.
    PlaySystemSound(SE_CONFIRM);
    m_bStageLoaded = m_ctx.loadStage && m_ctx.loadStage(EntryStagePath(link), true);
    if (m_bStageLoaded) EnterStage();
  }
}

void cWorldMapScene::PhaseWalk() {
  ++m_nFrame;
  if (!m_ctx.pad || !m_ctx.worldMap || !m_ctx.progress) return Draw();
  const input::cInputState& pad = *m_ctx.pad;
  const data::cWorldMap& map = *m_ctx.worldMap;
  // One step a frame, the first pressed of left, right, up, down.
  struct cStep {
    std::uint16_t bit;
    int dx, dy, facing;
  };
  static constexpr cStep kSteps[] = {{input::DIR_LEFT, -1, 0, FACE_LEFT},
                                     {input::DIR_RIGHT, 1, 0, FACE_RIGHT},
                                     {input::DIR_UP, 0, -1, FACE_UP},
                                     {input::DIR_DOWN, 0, 1, FACE_DOWN}};
  bool moved = false;
  // Facing turns to the first pressed direction even when the step is blocked, and the loop stops
  // there. So a blocked left with down also held does not move down.
  for (const cStep& s : kSteps) {
    if (!(pad.m_nDirections & s.bit)) continue;
    m_nFacing = s.facing;
    // The target is clamped into the map; at x = 0, pressing left keeps nx = 0, so only the facing
    // changes.
    const int nx = std::clamp(m_nX + s.dx, 0, std::max(0, map.m_nWidth - 1));
    const int ny = std::clamp(m_nY + s.dy, 0, std::max(0, map.m_nHeight - 1));
    if ((nx != m_nX || ny != m_nY) && MayEnter(nx, ny)) {
      // The cell left behind is kept for CloseBox to step back to, and for EnterStage.
      m_nLastX = m_nX, m_nLastY = m_nY;
      m_nX = nx, m_nY = ny;
      moved = true;
      PlaySystemSound(SE_CURSOR);
    }
    break;
  }
  // Locate runs on every frame, moved or not, so the spot follows changes in which links hold.
  Locate();
  if (m_spot.Stage(map)) {
    const data::cMapLink& link = *m_spot.Link(map);
    // The stage data is refreshed only on arriving at the cell.
    if (moved) Prepare();
    const bool cleared = StoryCleared(*m_ctx.progress, link.m_nStage);
    // Stepping onto an uncleared stage without confirm opens its box by itself. Otherwise confirm
    // opens the box while the stage is uncleared, or when the link allows playing it again.
    if (moved && !cleared && !link.m_nConfirm) {
      OpenBox();
    } else if ((pad.m_nButtons & BTN_CONFIRM) && (!cleared || link.m_nPlayAgain)) {
      OpenBox();
    }
    // The ranking buttons act only while no box is open and a ranking mode is set. Changing the
    // genre also needs the table to be shown.
    if (!m_box && (pad.m_nButtons & BTN_THIRD) && m_manager.m_nRankingMode) {
      PlaySystemSound(SE_TOGGLE);
      m_ctx.progress->m_nRankingShown = !m_ctx.progress->m_nRankingShown;
    }
    if (!m_box && (pad.m_nButtons & BTN_FOURTH) && m_manager.m_nRankingMode && m_ctx.progress->m_nRankingShown &&
        m_ctx.system) {
      cGameProgress& p = *m_ctx.progress;
      // The table is fetched first, and NextGenre then steps from the current genre. The sound
      // plays only when the genre actually changes.
      m_ranking.Table(MODE_STORY, EntryStagePath(link), p.m_nHasParams != 0, p.m_nParam1, p.m_nParam2);
      const int next = m_ranking.NextGenre(*m_ctx.system, MODE_STORY, p.m_nRankingGenre);
      if (next != p.m_nRankingGenre) {
        p.m_nRankingGenre = next;
        PlaySystemSound(SE_TOGGLE);
      }
    }
  }
  // Cancel opens the map menu only when no box is open, including one that opened this frame.
  if (!m_box && (pad.m_nButtons & BTN_CANCEL)) {
    PlaySystemSound(SE_OPEN_MENU);
    LeaveTo(core::SCENE_MAPMENU);
  }
  Draw();
}

bool cWorldMapScene::OpenBox() {
  const data::cMapLink& link = *m_spot.Link(*m_ctx.worldMap);
  PlaySystemSound(SE_CONFIRM);
  // Loaded now, so that a file that cannot be read says so at once.
  m_bStageLoaded = m_ctx.loadStage && m_ctx.loadStage(EntryStagePath(link), true);
  if (!m_bStageLoaded) {
    // A failed load also steps the hero back off an auto-opening stage through CloseBox.
    CloseBox();
    return false;
  }
  m_box = MakeYesNoBox(m_ctx.Look(), m_ctx.Texts(), kTextPlayStage, kBoxCentre, kBoxY, 1);
  m_nPhase = PH_BOX;
  return true;
}

// Refusing a stage that opened its box by itself steps the hero back.
void cWorldMapScene::CloseBox() {
  m_box.reset();
  const data::cMapLink* link = m_spot.Link(*m_ctx.worldMap);
  // Only links without confirm open their box by themselves, so only they step the hero back to
  // the last cell. A confirm stage leaves him standing on it.
  if (link && !link->m_nConfirm) {
    m_nX = m_nLastX, m_nY = m_nLastY;
    Locate();
    Prepare();
  }
  m_nPhase = PH_WALK;
}

void cWorldMapScene::PhaseBox() {
  ++m_nFrame;
  // With no box or no pad, the scene drops back to walking.
  if (!m_box || !m_ctx.pad) {
    m_nPhase = PH_WALK;
    return Draw();
  }
  const eDialogResult r = m_box->Frame(*m_ctx.pad, nullptr);
  // Choice 0 is yes, and it enters only when OpenBox's load succeeded. Any other ending of the box
  // closes it through CloseBox.
  if (r == DLG_CHOSEN && m_box->Choice() == 0 && m_bStageLoaded) {
    m_box.reset();
    EnterStage();
  } else if (r != DLG_OPEN) {
    CloseBox();
  }
  Draw();
}

void cWorldMapScene::EnterStage() {
  const data::cMapLink& link = *m_spot.Link(*m_ctx.worldMap);
  cGameProgress& p = *m_ctx.progress;
  const data::cSystemData* sys = m_ctx.system;
  p.m_nMapFacing = m_nFacing;
  // The cell stepped from is stored so that FadeIn can put the hero back there after a given-up
  // stage.
  p.m_nBeforeX = m_nLastX;
  p.m_nBeforeY = m_nLastY;
  p.SetStageFile(EntryStagePath(link));
  p.m_nMapEnd = link.m_nEnd;
  p.m_strStageName = link.m_strName;
  p.m_nHasParams = link.m_nStartSwitch;
  p.m_nParam1 = link.m_nStartValue1;
  p.m_nParam2 = link.m_nStartValue2;
  p.m_nStage = link.m_nStage;
  p.m_nPart = 1;
  // With unlimited lives in the system data, the stage gets kUnlimited. When lives carry over, it
  // gets the current lives plus one, at least 1 and below kUnlimited; for example 3 gives 4 and -1
  // gives 1. Otherwise it gets the mode's start lives, or 0 without system data.
  if (sys && UnlimitedLives(*sys, MODE_STORY))
    p.m_nStartLives = kUnlimited;
  else if (m_ctx.Field(data::SYS_STORY_LIVES_CARRY))
    p.m_nStartLives = std::min(kUnlimited - 1, std::max(0, p.m_nLives) + 1);
  else
    p.m_nStartLives = sys ? StartLives(*sys, MODE_STORY) : 0;
  LeaveTo(core::SCENE_GAME);
}

void cWorldMapScene::DrawLayer() {
  gfx::DDSURFACEDATA* layer = m_ctx.Surface(kSurfaceMapLayer);
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  // With no layer surface, the map is drawn straight into the back buffer.
  gfx::DDSURFACEDATA* target = layer ? layer : back;
  if (!target || !m_ctx.worldMap) return;
  ++m_nLayerDraws;
  const data::cWorldMap& map = *m_ctx.worldMap;
  // Only the low byte of the back colour is used.
  gfx::DDFillRect(target, 0, 0, gfx::kScreenW, gfx::kScreenH, static_cast<std::uint32_t>(map.m_nBackColour & 0xFF));
  if (gfx::DDSURFACEDATA* picture = map.m_nBackPicture ? m_ctx.Surface(kSurfaceWorldBack) : nullptr) {
    // A view reaching past the map's top-left corner shifts the picture instead of cutting it.
    const int sx = std::max(0, m_nViewX * kCell), sy = std::max(0, m_nViewY * kCell);
    const int dx = std::max(0, -m_nViewX * kCell), dy = std::max(0, -m_nViewY * kCell);
    gfx::DDBlt(target, dx, dy, gfx::kScreenW - dx, gfx::kScreenH - dy, picture, sx, sy, 0);
  }
  gfx::DDSURFACEDATA* chips = m_ctx.Surface(kSurfaceWorldMapChip);
  for (int j = 0; j < kViewRows && chips; ++j)
    for (int i = 0; i < kViewColumns; ++i) {
      const int x = m_nViewX + i, y = m_nViewY + j;
      // Cells outside the map are skipped, so the fill and the picture show there.
      if (x < 0 || y < 0 || x >= map.m_nWidth || y >= map.m_nHeight) continue;
      const int chip = map.Cell(x, y);
      // A map cell names a chip entry whose m_nIndex picks the tile. A value outside m_Chips is
      // used as the tile index directly.
      const int c = chip >= 0 && static_cast<std::size_t>(chip) < map.m_Chips.size()
                        ? map.m_Chips[static_cast<std::size_t>(chip)].m_nIndex
                        : chip;
      // Tiles sit in a sheet five tiles wide, so tile 7 is column 2, row 1, read from (64, 32).
      gfx::DDBlt(target, i * kCell, j * kCell, kCell, kCell, chips, kCell * (c % kChipColumns),
                 kCell * (c / kChipColumns), gfx::DDBLT_KEYSRC);
    }
  if (gfx::DDSURFACEDATA* events = m_ctx.Surface(kSurfaceWorldEvent); events && m_ctx.progress)
    for (std::size_t p = 0; p < map.m_Points.size(); ++p) {
      const data::cMapPoint& point = map.m_Points[p];
      const int i = point.m_nX - m_nViewX, j = point.m_nY - m_nViewY;
      if (i < 0 || j < 0 || i >= kViewColumns || j >= kViewRows) continue;
      // A point is drawn only when FindSpot for its cell picks that same point. Points without a
      // holding link, or hidden behind an earlier point at the same cell, show nothing.
      const cMapSpot spot = FindSpot(map, *m_ctx.progress, point.m_nX, point.m_nY);
      if (spot.point != static_cast<int>(p)) continue;
      const data::cMapLink& link = *spot.Link(map);
      const bool cleared = StoryCleared(*m_ctx.progress, link.m_nStage);
      // Source column 0 is used for an uncleared event and x = 32 once it is cleared. The row
      // comes from the link, with negatives taken as 0.
      gfx::DDBlt(target, i * kCell, j * kCell, kCell, kCell, events, cleared ? kCell : 0,
                 kCell * std::max(0, link.m_nPictureRow), gfx::DDBLT_KEYSRC);
    }
  // A layer drawn straight into the back buffer stays dirty, so it is drawn again on the next
  // frame.
  m_bLayerDirty = target == back;  // drawn straight to the screen: again next frame
}

void cWorldMapScene::Draw() {
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (!back) return;
  gfx::DDSURFACEDATA* layer = m_ctx.Surface(kSurfaceMapLayer);
  // The layer is rebuilt when dirty, and on every frame when there is no layer surface.
  if (m_bLayerDirty || !layer) DrawLayer();
  if (layer) gfx::DDBlt(back, 0, 0, gfx::kScreenW, gfx::kScreenH, layer, 0, 0, 0);
  if (gfx::DDSURFACEDATA* accessory = m_ctx.Surface(kSurfaceAccessory)) {
    const cHeroPicture& pic = kHeroPictures[std::clamp(m_nFacing, 0, static_cast<int>(FACE_RIGHT))];
    const int second = (m_nFrame % kHeroCycle) >= kHeroSecondFrame ? kCell : 0;
    gfx::DDBlt(back, kHeroX, kHeroY, kCell, kCell, accessory, pic.x + second, pic.y, gfx::DDBLT_KEYSRC);
    if (m_ctx.Field(data::SYS_MAP_SHOWS_LIVES) && m_ctx.progress && m_ctx.font) {
      const int lives = m_ctx.progress->m_nLives;
      // Lives at kUnlimited or above show as an infinity sign, converted to CP932 for the font.
      const std::string text = lives >= kUnlimited ? platform::Utf8ToCp932("∞") : core::Format("%d", lives);
      int w = 0, h = 0;
      m_ctx.font->Measure(text, w, h);
      // The lives box is right-aligned at 605. A 24-dot number gives x = 565, with the icon at
      // 565, the text at 581 and a frame 40 wide.
      const int x = kLivesRight - w - kIconDots;
      DrawWindowFrame(m_ctx.Look().window, back, x, kLivesY, w + kIconDots, kIconDots);
      gfx::DDBlt(back, x, kLivesY, kIconDots, kIconDots, accessory, kLifeIconX, kLifeIconY, gfx::DDBLT_KEYSRC);
      m_ctx.font->Draw(back, x + kIconDots, kLivesY, text);
    }
  }
  if (m_ctx.worldMap && m_spot.Stage(*m_ctx.worldMap)) {
    const data::cMapLink& link = *m_spot.Link(*m_ctx.worldMap);
    // The score line appears only when enabled and the best score is above 0, and it moves the
    // name up 20 dots.
    const bool score = m_ctx.Field(data::SYS_MAP_BEST_SCORE) && m_nBestScore > 0;
    const int y = score ? kNameYWithScore : kNameY;
    DrawCentred(m_ctx.font, back, kNameCentre, y, link.m_strName);
    if (score)
      DrawCentred(m_ctx.font, back, kNameCentre, y + kScoreLineDots,
                  core::Format("%s%d", SystemText(m_ctx.Texts(), kTextScore).c_str(), m_nBestScore));
    const cGameProgress* p = m_ctx.progress;
    // The ranking table is drawn only while it is toggled on and a ranking mode is set. The genre
    // is clamped to the valid genres.
    if (p && m_ctx.system && p->m_nRankingShown && m_manager.m_nRankingMode) {
      const data::cRankingTable& t =
          m_ranking.Table(MODE_STORY, EntryStagePath(link), p->m_nHasParams != 0, p->m_nParam1, p->m_nParam2);
      DrawRanking(m_ctx.Look().window, m_ctx.Surface(kSurfaceAccessory), back, kMapRankingX, kMapRankingY, t,
                  std::clamp(p->m_nRankingGenre, 0, data::kRankGenres - 1), -1, *m_ctx.system,
                  cRankingPreview::Several(*m_ctx.system, MODE_STORY), m_ctx.english);
    }
  }
  if (m_box) m_box->Paint(back);
}

// --- map menu ---

cMapMenuScene::cMapMenuScene(core::cSceneManager& manager, const cScreenContext& ctx)
    : cPhasedScene(manager, core::SCENE_MAPMENU), m_ctx(ctx) {
  // The phases after the menu are listed in map menu entry order, because PhaseMenu sets m_nPhase
  // to entry + PH_SAVE. The fourth phase leaves straight to the world map.
  SetPhases({[this] { PhaseMenu(); }, [this] { PhaseSave(); }, [this] { PhaseAutoSave(); },
             [this] { LeaveTo(core::SCENE_WORLDMAP); }, [this] { PhaseTitle(); }});
}

namespace {
constexpr int kMenuBoxX = 264, kMenuBoxY = 192;
constexpr int kSaveListX = 152, kSaveListY = 160;
constexpr int kMapSaveBoxY = 400, kAutoSaveY = 224, kFirstSaveY = 232, kTitleBoxY = 224;
constexpr int kTotalScoreY = 260;
constexpr int kMenuCentre = 320;
}  // namespace

void cMapMenuScene::Begin() {
  RequestScreenMusic(m_manager, m_ctx.system, MUSIC_WORLD_MAP);
  if (!m_ctx.LoadSurfaces(gfx::WorldMenuSurfaceEntries())) {
    RequestClose();
    return;
  }
  if (m_ctx.menus) m_ctx.menus->ResetMenu();
  m_aShown.clear();
  int widest = 0;
  if (m_ctx.system)
    for (int e = 0; e < MAPMENU_ENTRIES && e < static_cast<int>(m_ctx.system->m_MapMenu.size()); ++e)
      if (m_ctx.system->m_MapMenu[static_cast<std::size_t>(e)].m_nShown) {
        m_aShown.push_back(e);
        widest = std::max(widest, TextCells(m_ctx.system->m_MapMenu[static_cast<std::size_t>(e)].m_strText));
      }
  if (m_aShown.empty()) m_aShown.push_back(MAPMENU_BACK);  // the way back is always there
  // The box is one cell wider than the widest shown text; a widest text of 6 cells gives 7 *
  // kCellDots.
  m_nBoxWidth = (widest + 1) * kCellDots;
  // The cursor starts on row 0 at the box's corner each time the menu opens.
  if (m_ctx.menus) m_ctx.menus->Top() = {0, 0, kMenuBoxX, kMenuBoxY};
}

void cMapMenuScene::BackToMenu() {
  // Undoes what confirming in PhaseMenu did: drops the box, pops the pushed cursor and returns to
  // the menu phase.
  m_box.reset();
  if (m_ctx.menus) m_ctx.menus->PopMenu();
  m_nPhase = PH_MENU;
}

void cMapMenuScene::PhaseMenu() {
  ++m_nFrame;
  if (!m_ctx.pad || !m_ctx.menus) return Draw();
  const input::cInputState& pad = *m_ctx.pad;
  cMenuCursor& c = m_ctx.menus->Top();
  if (MoveGridCursor(pad, c, kMenuBoxX, kMenuBoxY, 0, kCellDots, 1, static_cast<int>(m_aShown.size())))
    pad.CursorSound(kAxisVertical, SE_CURSOR);
  if (pad.m_nButtons & BTN_CONFIRM) {
    PlaySystemSound(SE_CONFIRM);
    const int entry = m_aShown[static_cast<std::size_t>(std::clamp(c.row, 0, static_cast<int>(m_aShown.size()) - 1))];
    // A cursor is pushed for every confirmed entry, and BackToMenu pops it.
    m_ctx.menus->PushMenu(false);
    m_nPhase = entry + PH_SAVE;
    cGameProgress* p = m_ctx.progress;
    if (entry == MAPMENU_SAVE) {
      m_aSlots = ReadSlotList(m_ctx);
      // With no slots at all, the save entry buzzes and returns at once.
      if (m_aSlots.empty()) {
        PlaySystemSound(SE_BUZZER);
        BackToMenu();
      } else {
        m_slotScroll = {};
        // The list opens on the progress's current slot, clamped into the list.
        m_slotScroll.index = p ? p->m_nSaveSlot : 0;
        ClampList(m_slotScroll, kSlotListRows, static_cast<int>(m_aSlots.size()));
      }
    } else if (entry == MAPMENU_AUTO_SAVE) {
      // With no usable slot yet, a notice about a first save is shown instead of the yes/no
      // choice.
      const bool noSlot = !p || p->m_nSaveSlot < 0 || p->m_nSaveSlot >= SaveSlotCount(m_ctx);
      if (noSlot)
        m_box = std::make_unique<cNoticeBox>(m_ctx.Look(), SystemText(m_ctx.Texts(), kTextFirstSave), kMenuCentre,
                                             kFirstSaveY);
      else
        m_box = MakeYesNoBox(m_ctx.Look(), m_ctx.Texts(), kTextAutoSave, kMenuCentre, kAutoSaveY,
                             p->m_nAutoSave ? 0 : 1);
    } else if (entry == MAPMENU_TITLE) {
      m_box = MakeYesNoBox(m_ctx.Look(), m_ctx.Texts(), kTextToTitle, kMenuCentre, kTitleBoxY, 0);
    }
  } else if (pad.m_nButtons & BTN_CANCEL) {
    PlaySystemSound(SE_CANCEL);
    LeaveTo(core::SCENE_WORLDMAP);
  }
  Draw();
}

void cMapMenuScene::PhaseSave() {
  ++m_nFrame;
  if (!m_ctx.pad || !m_ctx.menus) return Draw();
  const input::cInputState& pad = *m_ctx.pad;
  if (m_box) {
    const eDialogResult r = m_box->Frame(pad, nullptr);
    if (r == DLG_CHOSEN && m_box->Choice() == 0 && m_ctx.progress) {
      // A failed save has said so and kept the old file; the list shows what is on disk.
      if (WriteStorySave(m_ctx, m_slotScroll.index, *m_ctx.progress)) PlaySystemSound(SE_SAVED);
      m_aSlots = ReadSlotList(m_ctx);
    }
    // Any finished box returns to the slot list, not to the menu.
    if (r != DLG_OPEN) m_box.reset();
    return Draw();
  }
  const cListLayout layout{true, kSaveListY, kCellDots, kSaveListX, kSlotListRows, static_cast<int>(m_aSlots.size()),
                           true};
  if (MoveListCursor(pad, m_slotScroll, m_ctx.menus->Top(), layout)) PlaySystemSound(SE_CURSOR);
  if (pad.m_nButtons & BTN_CONFIRM) {
    PlaySystemSound(SE_CONFIRM);
    m_box = MakeYesNoBox(m_ctx.Look(), m_ctx.Texts(), kTextSave, kMenuCentre, kMapSaveBoxY, 0);
  } else if (pad.m_nButtons & BTN_CANCEL) {
    PlaySystemSound(SE_CANCEL);
    BackToMenu();
  }
  Draw();
}

void cMapMenuScene::PhaseAutoSave() {
  ++m_nFrame;
  if (!m_box || !m_ctx.pad) {
    BackToMenu();
    return Draw();
  }
  const eDialogResult r = m_box->Frame(*m_ctx.pad, nullptr);
  // Only a yes/no box changes the setting; the first-save notice just closes.
  if (r == DLG_CHOSEN && dynamic_cast<cChoiceBox*>(m_box.get()) && m_ctx.progress) {
    cGameProgress& p = *m_ctx.progress;
    if (m_box->Choice() == 0) {
      p.m_nAutoSave = 1;
      // Turning autosave on also writes a save right away.
      if (WriteStorySave(m_ctx, p.m_nSaveSlot, p)) PlaySystemSound(SE_SAVED);
    } else {
      p.m_nAutoSave = 0;
    }
  }
  if (r != DLG_OPEN) BackToMenu();
  Draw();
}

void cMapMenuScene::PhaseTitle() {
  ++m_nFrame;
  if (!m_box || !m_ctx.pad) {
    BackToMenu();
    return Draw();
  }
  const eDialogResult r = m_box->Frame(*m_ctx.pad, nullptr);
  if (r == DLG_CHOSEN && m_box->Choice() == 0) {
    m_box.reset();
    LeaveTo(core::SCENE_TITLE);
  } else if (r != DLG_OPEN) {
    BackToMenu();
  }
  Draw();
}

void cMapMenuScene::Draw() {
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (!back) return;
  gfx::DDFillRect(back, 0, 0, gfx::kScreenW, gfx::kScreenH, core::kFadeClearColour);
  const cDialogLook look = m_ctx.Look();
  const int rows = static_cast<int>(m_aShown.size());
  DrawWindowFrame(look.window, back, kMenuBoxX, kMenuBoxY, m_nBoxWidth, kCellDots * rows);
  if (m_ctx.font && m_ctx.system)
    for (int i = 0; i < rows; ++i)
      m_ctx.font->Draw(back, kMenuBoxX + kCellDots, kMenuBoxY + kCellDots * i,
                       m_ctx.system->m_MapMenu[static_cast<std::size_t>(m_aShown[static_cast<std::size_t>(i)])].m_strText);
  // The menu cursor is drawn in the menu phase, or while fewer than two cursors are stacked. Once
  // a sub-phase has pushed its own cursor, the menu cursor is hidden.
  const int menuRow = m_nPhase == PH_MENU || !m_ctx.menus || m_ctx.menus->Depth() < 2 ? (m_ctx.menus ? m_ctx.menus->Top().row : 0) : -1;
  if (menuRow >= 0) DrawListCursor(look, back, kMenuBoxX, kMenuBoxY + kCellDots * menuRow, m_nFrame);
  // The total score line shows only when the system data enables it.
  if (m_ctx.Field(data::SYS_MAP_MENU_TOTAL_SCORE) && m_ctx.progress)
    DrawCentred(m_ctx.font, back, kMenuCentre, kTotalScoreY,
                core::Format("%s%d", SystemText(m_ctx.Texts(), kTextMapTotalScore).c_str(),
                             m_ctx.progress->m_nTotalScore));
  // The slot list and any box are drawn over the menu.
  if (m_nPhase == PH_SAVE) DrawSlotList(m_ctx, back, kSaveListX, kSaveListY, m_aSlots, m_slotScroll, m_nFrame);
  if (m_box) m_box->Paint(back);
}

}  // namespace m4::screens

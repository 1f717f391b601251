#pragma once
// The world map of story mode: the hero walks a grid of chips between stage
// events, enters stages (at once or through a confirmation box), and opens the
// map menu; and the map menu itself: save, auto-save, back, to the title.
#include <memory>
#include <string>
#include <vector>

#include "core/scene.h"
#include "screens/dialog.h"
#include "screens/save_slots.h"
#include "screens/ranking.h"
#include "screens/screen_context.h"

namespace m4::screens {

// Hero facing on the map.
enum eMapFacing : int { FACE_DOWN = 0, FACE_UP = 1, FACE_LEFT = 2, FACE_RIGHT = 3 };
// Kinds of a map event's entry.
enum eMapLinkKind : int { LINK_STAGE = 0, LINK_WALL = 2 };

// The active entry of a map event: the first whose conditions hold.
struct cMapSpot {
  int point = -1;  // index of the event in the map's first point list
  int link = -1;   // its active entry
  bool Stage(const data::cWorldMap& map) const;
  const data::cMapLink* Link(const data::cWorldMap& map) const;
};

// The event at (x, y) and its active entry (point -1: none there or none active).
cMapSpot FindSpot(const data::cWorldMap& map, const cGameProgress& progress, int x, int y);
// Whether the entry's conditions hold for the run.
bool EntryHolds(const data::cMapLink& link, const cGameProgress& progress);
// The entry's stage file as a project path (a bare name lies in data\stg4).
std::string EntryStagePath(const data::cMapLink& link);
// The best score of the map stage of `link` (0 without a record), and the sum
// over the records that still match an entry of the map.
int EntryBestScore(const cGameProgress& progress, const data::cMapLink& link);
int MapTotalScore(const data::cWorldMap& map, const cGameProgress& progress);

class cWorldMapScene final : public core::cPhasedScene {
 public:
  cWorldMapScene(core::cSceneManager& manager, const cScreenContext& ctx);

  int CursorX() const { return m_nX; }
  int CursorY() const { return m_nY; }
  int Facing() const { return m_nFacing; }
  bool BoxOpen() const { return m_box != nullptr; }
  long long LayerDraws() const { return m_nLayerDraws; }

 protected:
  void Begin() override;
  void FadeIn() override;
  void Draw() override;

 private:
  enum ePhase { PH_WALK = 1, PH_BOX = 2 };
  void PhaseWalk();
  void PhaseBox();
  void Locate();
  void Prepare();
  bool OpenBox();
  void CloseBox();
  void EnterStage();
  bool MayEnter(int x, int y) const;
  void DrawLayer();
  void SaveAfterStage();

  cScreenContext m_ctx;
  int m_nX = 0, m_nY = 0;          // cursor cell
  int m_nLastX = 0, m_nLastY = 0;  // the cell before the last move
  int m_nFacing = FACE_DOWN;
  int m_nViewX = 0, m_nViewY = 0;
  cMapSpot m_spot;
  int m_nBestScore = 0;
  cRankingPreview m_ranking;  // the table of the stage under the hero
  bool m_bLayerDirty = true;
  bool m_bStageLoaded = false;
  std::unique_ptr<cDialog> m_box;
  int m_nFrame = 0;
  long long m_nLayerDraws = 0;
};

// Rows of the map menu, in the system data's order.
enum eMapMenuEntry : int { MAPMENU_SAVE = 0, MAPMENU_AUTO_SAVE = 1, MAPMENU_BACK = 2, MAPMENU_TITLE = 3, MAPMENU_ENTRIES = 4 };

class cMapMenuScene final : public core::cPhasedScene {
 public:
  cMapMenuScene(core::cSceneManager& manager, const cScreenContext& ctx);
  const std::vector<int>& Shown() const { return m_aShown; }

 protected:
  void Begin() override;
  void Draw() override;

 private:
  enum ePhase { PH_MENU = 1, PH_SAVE = 2, PH_AUTO_SAVE = 3, PH_BACK = 4, PH_TITLE = 5 };
  void PhaseMenu();
  void PhaseSave();
  void PhaseAutoSave();
  void PhaseTitle();
  void BackToMenu();

  cScreenContext m_ctx;
  std::vector<int> m_aShown;
  int m_nBoxWidth = 0;
  std::vector<cSaveSlot> m_aSlots;
  cListScroll m_slotScroll;
  std::unique_ptr<cDialog> m_box;
  int m_nFrame = 0;
};

}  // namespace m4::screens

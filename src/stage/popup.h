#pragma once
// The game scene's pop-up list: message windows, the picture of a taken item
// rising, the extra-life symbol and the invisible timers of the game wait.
// Kept in the stage layer: the stage draws the list inside its own picture and
// the behaviour engine reaches it only through the world's hooks.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "gfx/window_frame.h"
#include "stage/picture_families.h"
#include "stage/world.h"

namespace m4::gfx {
struct DDSURFACEDATA;
}

namespace m4::stage {

enum ePopupKind : int {
  POPUP_TIMER = 0,
  POPUP_TEXT = 1,
  POPUP_ITEM = 2,
  POPUP_EXTRA_LIFE = 3,
};

enum ePopupClose : int {
  POPUP_CLOSE_BY_KEY = 0,
  POPUP_CLOSE_NEVER = 1,
  POPUP_CLOSE_COUNTDOWN = 2,
};

// Where the box goes (the message command's parameter 0).
enum ePopupPlace : int {
  PLACE_SCREEN_CENTRE = 0,
  PLACE_ABOVE_SELF = 1,
  PLACE_BELOW_SELF = 2,
  PLACE_ON_SELF = 3,
  PLACE_ABOVE_HERO = 4,
  PLACE_BELOW_HERO = 5,
  PLACE_ON_HERO = 6,
  PLACE_SCREEN_POINT = 7,
  PLACE_CENTRED_SCREEN_POINT = 8,
  PLACE_STAGE_POINT = 9,
  PLACE_CENTRED_STAGE_POINT = 10,
};

// The message command's parameters, by index.
enum eMessageParam : int {
  MSG_PLACE = 0,
  MSG_X = 1,
  MSG_Y = 2,
  MSG_OFFSET_X = 3,
  MSG_OFFSET_Y = 4,
  MSG_KEEP_INSIDE = 5,
  MSG_CLOSE = 6,
  MSG_TIME = 7,  // tenths of a second
  MSG_FREEZE = 8,
  MSG_EXPAND = 9,
  MSG_FIXED = 10,
  MSG_LIVE = 11,
  MSG_USE_ID = 12,
  MSG_ID = 13,
  MSG_WINDOW = 14,
  MSG_ERASE = 15,
  MSG_INTERVAL = 16,
  MSG_ONE_FRAME = 17,
  MSG_UNIT = 18,  // of MSG_X and MSG_Y: 0 blocks, 1 dots
};
static_assert(MSG_UNIT + 1 == kMessageParams);

inline constexpr int kRiseFrames = 30;  // item pictures and the extra-life symbol
inline constexpr int kPopupCell = 16;

// Replaces the variable codes (#C5, #S2_3Z, #C1_P.) of a CP932 text with the
// values of the common and stage variables they name.
std::string ExpandVariables(const std::string& text, const std::vector<int32_t>& common,
                            const std::vector<int>& stage);
// Wraps a CP932 text that is wider than `maxWidth` dots (at character
// boundaries) and cuts the lines beyond `maxHeight`, so that a box never
// leaves the screen.
std::string FitText(const std::string& text, gfx::cFont* font, int maxWidth, int maxHeight);
// The box pulled back inside the screen, below the status bar.
void KeepPopupInside(int& x, int& y, int w, int h);

// What drawing a pop-up needs from the scene.
struct cPopupView {
  cStageWorld* world = nullptr;
  int frameCounter = 0;
  gfx::cWindowStyle window;                  // font and frame picture of the message windows
  gfx::DDSURFACEDATA* back = nullptr;        // where the list is drawn
  gfx::DDSURFACEDATA* itemSheet = nullptr;   // "bmp\Item_Mini.bmp"
  cPictureSources pictures;                  // the other families a taken item's picture may come from
  gfx::DDSURFACEDATA* accessory = nullptr;   // "bmp\Accessory.bmp": the extra-life symbol
  std::vector<std::string>* reported = nullptr;  // missing pictures already reported
};

class cPopup {
 public:
  cPopup() = default;
  ~cPopup();
  cPopup(const cPopup&) = delete;
  cPopup& operator=(const cPopup&) = delete;

  // Sets the members; a text pop-up expands its codes when asked, measures
  // its text, makes its surface (unless it keeps the one it has) and renders.
  void Init(int kind, const std::string& text, int picSource, int picNumber, int picFrame, const cMessageArgs& args,
            bool followUp, bool reuseSurface, int followed, const cPopupView& view);
  // One drawn frame: true when the element is finished (the list removes it).
  bool Draw(const cPopupView& view, bool frozen);
  // The box size a text would get (the shown text measured, plus a dot round it).
  static void BoxSize(const std::string& shown, const cPopupView& view, int& w, int& h);
  // The text as it would be shown now.
  std::string ShownFor(const std::string& raw, const cPopupView& view) const;
  void ReleaseSurface();
  // The sheet and cell of a taken item's picture (kind 2).
  bool ItemPicture(const cPopupView& view, cPictureCell& out) const;

  gfx::DDSURFACEDATA* m_pSurface = nullptr;  // kind 1: its own message surface
  int m_nKind = POPUP_TIMER;
  std::string m_strShown;
  std::string m_strRaw;
  int m_nPicSource = 0, m_nPicNumber = 0, m_nPicFrame = 0;
  int m_nExpand = 0;
  int m_nLiveUpdate = 0;
  int m_nInterval = 0;
  int m_nWindow = 0;
  int m_nPlace = PLACE_SCREEN_CENTRE;
  int m_nUnit = 0;
  int m_nCoordX = 0, m_nCoordY = 0;
  int m_nOffsetX = 0, m_nOffsetY = 0;
  int m_nWidth = 0, m_nHeight = 0;
  int m_nKeepInside = 0;
  int m_nClose = POPUP_CLOSE_BY_KEY;
  int m_nFixed = 0;
  int m_nStored = 0, m_nStoredX = 0, m_nStoredY = 0;
  int m_nHasId = 0, m_nId = 0;
  int m_nFollowed = 0;  // character serial, 0 = none
  int m_nCountdown = 0;
  int m_nCountWhileFrozen = 0;
  int m_nZoom = 0;
  double m_dZoomCounter = 0;

 private:
  void Render(const cPopupView& view);
  bool MakeSurface();
  // The box's top-left corner this frame; false when the followed character is gone.
  bool Position(const cPopupView& view, int& x, int& y);
};

using cPopupList = std::list<std::unique_ptr<cPopup>>;

}  // namespace m4::stage

#pragma once
// The status bar across the top of a stage. Kept in the stage layer: the stage's
// own drawing routine draws it over the effects, and it reads only stage state.
#include <string>
#include <vector>

#include "gfx/rect_snapshot.h"
#include "stage/world.h"

namespace m4::data {
class cStatusItem;
}
namespace m4::gfx {
struct DDSURFACEDATA;
class cFont;
}  // namespace m4::gfx

namespace m4::stage {

// The five items of the system data's status list, in their order.
enum eStatusItem : int {
  STATUS_RUN_SCORE = 0,
  STATUS_STAGE_SCORE = 1,
  STATUS_HP = 2,
  STATUS_SP = 3,
  STATUS_LIVES = 4,
  kStatusItems = 5,
};

inline constexpr int kStatusBarHeight = 20;
inline constexpr int kStatusBarWidth = 640;
inline constexpr int kStatusGaugeWidth = 50;  // the HP and SP bars
inline constexpr int kStatusCell = 16;        // icons, and the cells digits and labels are counted in

// What the bar shows this frame.
struct cStatusValues {
  int runScore = 0;
  int stageScore = 0;
  int hp = 0, hpMax = 0;
  int sp = 0, spMax = 0;
  int lives = kUnlimitedLives;
  bool operator==(const cStatusValues&) const = default;
};

// One shown item's place on the bar.
struct cStatusSlot {
  int item = 0;   // eStatusItem
  int x = 0;      // left edge
  int width = 0;  // icon or label, then the bar or the digits
};

// Left to right, the shown items spread with equal gaps over the bar.
std::vector<cStatusSlot> PlaceStatusItems(const std::vector<data::cStatusItem>& items);
// The label's width on the bar: 16 dots for each two-byte cell of its text.
int StatusLabelWidth(const std::string& label);
// HP and SP: the bar turns to its low colour at or below the threshold.
bool StatusLow(const data::cStatusItem& item, int value, int max);
// The filled part of a 50-dot bar, never outside the bar.
int StatusFillWidth(int value, int max);
// The text drawn after the icon, or the label and value together ("-" for
// unlimited lives); HP and SP print only their label here.
std::string StatusText(const data::cStatusItem& item, int index, const cStatusValues& v);

struct cStatusPictures {
  gfx::DDSURFACEDATA* background = nullptr;  // "bmp\StatusWindow.bmp"
  gfx::DDSURFACEDATA* accessory = nullptr;   // "bmp\Accessory.bmp": icons and bars
  gfx::cFont* font = nullptr;                // labels and values
  gfx::cFont* smallFont = nullptr;           // the number over a bar
  // Pictures already reported missing or too small (one report line each).
  std::vector<std::string>* reported = nullptr;
};

// Draws the bar at the top of `back`; a missing picture, or a cell its picture
// does not hold, leaves that part undrawn (reported once per picture).
void DrawStatusWindow(gfx::DDSURFACEDATA* back, const std::vector<data::cStatusItem>& items, const cStatusValues& v,
                      const cStatusPictures& pics);

// The bar drawn once and put back while nothing it shows has changed: its
// background covers it whole, so its pixels depend on nothing under it. A bar
// that could show through or draw past its rows (no background, one narrower
// than the screen, text taller than the bar) is drawn every frame. So is the
// bar of an 8-bit screen, whose text drawing also sets the text colour's
// hardware palette entry.
class cStatusBarCache {
 public:
  void Draw(gfx::DDSURFACEDATA* back, const std::vector<data::cStatusItem>& items, const cStatusValues& v,
            const cStatusPictures& pics);
  // The pictures may have been loaded again (a new stage).
  void Forget() { m_rows.Forget(); }

 private:
  struct cShown {
    int shown, icon, digits, showNumber, lowThreshold, thresholdPercent;
    std::string label;
  };
  bool Same(const gfx::DDSURFACEDATA* back, const std::vector<data::cStatusItem>& items, const cStatusValues& v,
            const cStatusPictures& pics) const;
  void Remember(const gfx::DDSURFACEDATA* back, const std::vector<data::cStatusItem>& items, const cStatusValues& v,
                const cStatusPictures& pics);
  gfx::cRowSnapshot m_rows;
  const gfx::DDSURFACEDATA* m_back = nullptr;
  const void* m_backPixels = nullptr;
  cStatusPictures m_pics;
  const void* m_backgroundPixels = nullptr;
  const void* m_accessoryPixels = nullptr;
  cStatusValues m_values;
  std::vector<cShown> m_items;
};

}  // namespace m4::stage

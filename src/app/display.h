#pragma once
// The display as the player runs it: the game's surface table on the back-end
// chosen at start-up, and the three screen fonts.
#include <array>
#include <cstdint>
#include <vector>

#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/gfx_start.h"
#include "gfx/surface.h"
#include "gfx/window_frame.h"

namespace m4::app {

struct cApp;

// Text colour (palette number) of the three screen fonts.
inline constexpr std::uint32_t kScreenTextColour = 255;
// The second screen font: 16-dot glyphs (half-width ones 8 dots wide) laid out
// one 16 x 16 cell per character, the cell that menus, the status bar and the
// ranking table count in.
inline constexpr int kFont16GlyphWidth = 8, kFont16GlyphHeight = 16, kFont16Cell = gfx::kCellDots;

struct cDisplay {
  std::vector<gfx::DDSURFACEINFO> infos;
  std::vector<gfx::DDSURFACEDATA> surfaces;
  gfx::cGfxSettings settings;
  std::array<gfx::cFont, 3> fonts;
  gfx::cPaletteAnimator paletteAnimator;
  bool up = false;
};

// Start-up steps.
bool StartDisplay(cApp& app);
bool SetTextureFailureMessage(cApp& app);
bool ShowLoadingScreen(cApp& app);
bool ApplyScreenLevel(cApp& app);
bool LoadFirstBitmaps(cApp& app);
bool CreateFonts(cApp& app);
// ExitGame's part: font counters, fonts, surfaces, back-end.
void StopDisplay(cDisplay& d);

// The frame-rate text over the finished picture.
void DrawFrameRate(cDisplay& d, int nShowFps, int fps, int average);

}  // namespace m4::app

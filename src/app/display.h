#pragma once
// The display as the player runs it: the game's surface table on the back-end
// chosen at start-up, and the three screen fonts.
#include <array>
#include <vector>

#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/gfx_start.h"
#include "gfx/surface.h"

namespace m4::app {

struct cApp;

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

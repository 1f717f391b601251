#pragma once
// Start-up of the display as the shell runs it: the back-end with its fall-back
// from Direct3D to DirectDraw, then the palette and the transparent colour. The
// settings come from System.ini and the project settings; the shell fills them.
#include <cstdint>
#include <string>

#include "gfx/surface.h"

namespace m4::gfx {

struct cGfxSettings {
  bool bD3D = false;        // System.ini Direct3D (after the drawing-mode choice)
  int nWindowMode = 1;      // 0 full screen, 1 window, 2 resizable Direct3D window
  int nBpp = 32;            // resolved colour depth
  bool bVSync = false;
  bool bPaletteImages = true;  // project image colour mode: palette images (else full colour)
  std::uint8_t cbTransRed = 0, cbTransGreen = 0, cbTransBlue = 0;  // project transparent colour (fields 28-31)
  std::string szFontFace;   // project font face (field 6), UTF-8
  bool bPaletteAnimation = false;  // field 37
};

// Initialises the back-end (falling back to DirectDraw when Direct3D fails,
// which clears `settings.bD3D`), loads the palette from table entry 0 and sets
// the transparent colour. False with "DDInit失敗", "DDLoadPaletteFromFile失敗"
// or "DDSetTransmit失敗" in the trace log.
bool GfxStart(cGfxSettings& settings, DDSURFACEDATA* pSurfaces, const DDSURFACEINFO* pInfos, int nSurfaces);

// Lets a dialog appear over a full-screen game (cursor shown), and back.
void DDSetDialogMode(bool bOn);
bool DDIsDialogMode();
bool DDCursorVisible();
bool DDIsVSync();

}  // namespace m4::gfx

/*
 * Starts the display back-end from the shell's settings, then loads the palette and sets the
 * transparent colour, each step stopping with false and a trace line on failure. When the first
 * init fails with Direct3D requested, the back-end is released and init is retried without it. The
 * palette comes from surface-info entry 0 when a table is given, else from a fixed path. The
 * dialog-mode functions only flip flags in the shared state returned by G().
 */
#include "gfx/gfx_start.h"

#include "gfx/blit.h"
#include "gfx/gfx_sink.h"
#include "gfx/gfx_state.h"

namespace m4::gfx {
using namespace detail;

bool GfxStart(cGfxSettings& s, DDSURFACEDATA* pSurfaces, const DDSURFACEINFO* pInfos, int nSurfaces) {
  bool ok = DDInit(s.bD3D, nullptr, 640, 480, s.nBpp, s.bVSync, s.nWindowMode, 1, 60, true, pSurfaces, pInfos,
                   nSurfaces);
  // The retry clears s.bD3D, so the caller's settings report the back-end that is actually
  // running.
  if (!ok && s.bD3D) {
    DDRelease();
    s.bD3D = false;
    ok = DDInit(false, nullptr, 640, 480, s.nBpp, s.bVSync, s.nWindowMode, 1, 60, true, pSurfaces, pInfos, nSurfaces);
  }
  if (!ok) {
    GfxTrace("DDInit失敗");
    return false;
  }
  GfxTrace("DDInit成功");
  const std::string palette = pInfos && nSurfaces > 0 ? pInfos[0].szFile : "bmp\\plt\\Palette.bmp";
  if (!DDLoadPaletteFromFile(&DDPalette(), palette, s.nWindowMode != 0)) {
    GfxTrace("DDLoadPaletteFromFile失敗");
    return false;
  }
  // The hardware palette is filled from all 256 entries before the working copy is taken.
  SetHardwareFromPalette(0, 256);
  DDPaletteCopy() = DDPalette();
  bool transOk;
  if (s.bPaletteImages) {
    transOk = SetTrans(palette);
  } else if (s.nBpp == 16) {
    // The key stays the palette bitmap's pixel; only the kept colour is the project's.
    transOk = SetTrans(palette);
    // The key pixel still comes from the palette bitmap; only the kept colour is replaced.
    // Example: red 0x12, green 0x34, blue 0x56 give transmitRGB 0x00123456 and transmitArgb
    // 0xFF123456.
    G().transmitRGB = (std::uint32_t{s.cbTransRed} << 16) | (s.cbTransGreen << 8) | s.cbTransBlue;
    G().transmitArgb = 0xFF000000u | G().transmitRGB;
  } else {
    transOk = DDSetTransmit(s.cbTransRed, s.cbTransGreen, s.cbTransBlue);
  }
  if (!transOk) {
    GfxTrace("DDSetTransmit失敗");
    return false;
  }
  return true;
}

void DDSetDialogMode(bool bOn) {
  cGfxState& g = G();
  // This has no effect before init or in windowed mode.
  if (!g.bInit || g.bWindowed) return;
  // Under Direct3D, entering dialog mode also ends the current scene flag.
  if (g.bD3D && bOn) g.bInScene = false;
  g.bDialogMode = bOn;
  g.bCursorVisible = bOn;
}

bool DDIsDialogMode() { return G().bDialogMode; }
bool DDCursorVisible() { return G().bCursorVisible; }
bool DDIsVSync() { return G().bVSync; }

}  // namespace m4::gfx

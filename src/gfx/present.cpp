/*
 * Finishes frames and exposes the back buffer to the platform layer. Under Direct3D, drawing can
 * target a virtual back buffer, which is copied into the real one on each present and when the
 * virtual buffer is switched off. DDGetFrameView describes the back buffer's pixels, pitch and
 * palette without copying them.
 */
#include <algorithm>
#include <cstring>

#include "gfx/blit_kernels.h"
#include "gfx/frame_view.h"
#include "gfx/gfx_state.h"
#include "gfx/restore.h"
#include "gfx/surface.h"

namespace m4::gfx {
using namespace detail;

namespace {
void CopyVirtualToBack() {
  cGfxState& g = G();
  cPixels& v = *g.virBackBuffer.lpPixels;
  cPixels& b = *g.backBuffer.lpPixels;
  const int w = std::min(v.width, b.width), h = std::min(v.height, b.height);
  // Only the overlap of the two buffers is copied. Each pixel is forced opaque before conversion,
  // so the target format never receives a transparent word.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Row32(y)[x] = ConvertPixel(v.format, b.format, v.Row32(y)[x] | 0xFF000000u);
}
}  // namespace

void DDUseVirtualBackBuffer(bool bOn) {
  cGfxState& g = G();
  // The virtual buffer exists only under Direct3D, so DirectDraw ignores the call.
  if (!g.bD3D) return;
  // The virtual buffer's content is copied before the target switches back, so that frame is kept.
  if (!bOn && g.bVirtual) CopyVirtualToBack();
  g.bVirtual = bOn;
  g.pRenderTarget = bOn ? &g.virBackBuffer : &g.backBuffer;
}

bool DDPresent() {
  cGfxState& g = G();
  if (!g.bInit) return false;
  if (g.bD3D) {
    // A lost device fails the present without copying anything.
    if (DDIsDeviceLost()) return false;
    if (g.bVirtual) CopyVirtualToBack();
    g.bInScene = false;
  }
  return true;
}

m4::platform::cFrameView DDGetFrameView() {
  cGfxState& g = G();
  m4::platform::cFrameView v;
  // An uninitialised back-end returns the default, empty view.
  if (!g.bInit || !g.backBuffer.lpPixels) return v;
  const cPixels& p = *g.backBuffer.lpPixels;
  v.width = g.backBuffer.nWidth;
  v.height = g.backBuffer.nHeight;
  if (p.Indexed()) {
    v.pixels = p.index.data();
    // At 8 bits the pitch is one byte per pixel, and the hardware palette turns indices into
    // colours.
    v.pitchBytes = p.width;
    v.bitsPerPixel = 8;
    v.palette = g.hwPalette.data();
    return v;
  }
  // Alpha is the device's business, not the screen's: readers drop it.
  v.pixels = p.argb.data();
  v.pitchBytes = p.width * 4;
  v.bitsPerPixel = 32;
  v.topByteUnused = true;
  return v;
}

}  // namespace m4::gfx

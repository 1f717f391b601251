/*
 * Simulates device loss and recovery. DDForceDeviceLoss sets the shared lost and resettable flags
 * and zeroes the pixels of surfaces outside system memory. DDRestoreSurface (Direct3D) and
 * DDRestore (DirectDraw) each act only under their own personality and bring those surfaces back,
 * then clear the lost flag. Restore hooks live in a map keyed by the id DDAddRestoreHook returns.
 * Their `lost` halves run before the Direct3D rebuild, and their `restore` halves run after either
 * path has finished.
 */
#include "gfx/restore.h"

#include <algorithm>
#include <map>

#include "gfx/gfx_sink.h"
#include "gfx/gfx_state.h"

namespace m4::gfx {
using namespace detail;

namespace {
// Process-wide: the restore hooks of the one display device.
struct cHook {
  std::function<void()> lost, restore;
};
// Ids start at 1 and only grow, so no id is reused and the map's order is registration order.
std::map<int, cHook> g_hooks;
int g_nextHook = 1;
// Set by DDForceDeviceLoss and cleared only at the end of a completed restore.
bool g_lost = false;
bool g_resettable = true;

// A surface with no pixel store is skipped entirely, its lost flag included. The alpha runs are
// dropped because the zeroed pixels no longer match them.
void Scramble(DDSURFACEDATA* s) {
  if (!s->lpPixels) return;
  s->bLost = 1;
  cPixels& p = *s->lpPixels;
  p.alphaRuns.Drop();
  std::fill(p.index.begin(), p.index.end(), 0);
  std::fill(p.argb.begin(), p.argb.end(), 0);
}

// Runs in ascending id order, skipping hooks registered with an empty function.
void RunHooks(bool restore) {
  for (auto& [id, h] : g_hooks) {
    auto& fn = restore ? h.restore : h.lost;
    if (fn) fn();
  }
}

// Makes a surface again from what it remembers; a blank one comes back cleared
// with its contents-lost flag set.
bool Recreate(DDSURFACEDATA* s) {
  // The creation calls are handed `s` itself, so its settings are read from this copy taken before
  // they run.
  const DDSURFACEDATA keep = *s;
  // 0 when the surface has no texture record.
  const int d3dMem = s->lpDT ? s->lpDT->nMemType : 0;
  if (!s->szFile.empty()) {
    const bool mirror = keep.nMirrorCellW > 0 || keep.nMirrorCellH > 0;
    const int rc = DDCreateSurfaceFromFile(s, keep.szFile, keep.bColorKey, keep.nBpp, keep.nMemType, d3dMem, mirror,
                                           keep.nMirrorCellW > 0, keep.nMirrorCellW, keep.nMirrorCellH);
    // Cleared even when the load fails; only the return value reports the failure.
    s->bLost = 0;
    return rc == DDCSFF_OK;
  }
  if (!DDCreateSurface(s, keep.nWidth, keep.nHeight, keep.bColorKey, keep.nMemType, d3dMem)) return false;
  // A blank surface comes back with its contents-lost flag set, so its owner knows to redraw it.
  s->bContentsLost = 1;
  return true;
}
}  // namespace

void DDSetDeviceResettable(bool bResettable) { g_resettable = bResettable; }
bool DDIsDeviceLost() { return g_lost; }

// Does nothing before initialisation. Under DirectDraw the back buffer is always zeroed, but table
// surfaces and the work surface are zeroed only at memory type 0.
void DDForceDeviceLoss(bool bResettable) {
  cGfxState& g = G();
  if (!g.bInit) return;
  g_lost = true;
  g_resettable = bResettable;
  if (g.bD3D) {
    for (DDSURFACEDATA* s : g.liveTextures)
      if (!IsSystemMemory(s)) Scramble(s);
    for (DDSURFACEDATA* s : {&g.backBuffer, &g.virBackBuffer, &g.workSD}) Scramble(s);
  } else {
    for (int i = 0; i < g.nTable; ++i)
      if (g.pTable[i].nMemType == 0) Scramble(&g.pTable[i]);
    Scramble(&g.backBuffer);
    if (g.workSD.nMemType == 0) Scramble(&g.workSD);
  }
}

// Each call gets a fresh id, even for the same pair of functions.
int DDAddRestoreHook(std::function<void()> lost, std::function<void()> restore) {
  g_hooks[g_nextHook] = {std::move(lost), std::move(restore)};
  return g_nextHook++;
}
// An unknown id is ignored.
void DDRemoveRestoreHook(int nId) { g_hooks.erase(nId); }

bool DDRestoreSurface() {
  cGfxState& g = G();
  if (!g.bD3D) {
    GfxTrace("DDではDDRestoreSurfaceは未対応");
    return true;
  }
  GfxTrace("Restore In");
  // The lost hooks run before the resettable check, so a refused reset still runs them, and the
  // lost flag stays set.
  RunHooks(false);
  if (!g_resettable) {
    GfxTrace("復旧失敗…リセット可能な状態ではありません…");
    return false;
  }
  for (DDSURFACEDATA* s : {&g.backBuffer, &g.virBackBuffer, &g.workSD}) {
    if (s->bLost) {
      // The swap-chain surfaces are refilled with their clear value over their real size rather
      // than recreated.
      FillStored(s, 0, 0, s->nRealWidth, s->nRealHeight, ClearValue(s));
      s->bLost = 0;
      s->bContentsLost = 1;
    }
  }
  // Copy the list: recreating re-registers each texture.
  const std::vector<DDSURFACEDATA*> live = g.liveTextures;
  for (DDSURFACEDATA* s : live) {
    if (IsSystemMemory(s)) continue;
    // A failed texture is only traced; the loop goes on and the call still returns true.
    if (!Recreate(s)) GfxTrace("Err");
  }
  RunHooks(true);
  g_lost = false;
  GfxTrace("Restore Out");
  return true;
}

bool DDRestore() {
  cGfxState& g = G();
  if (g.bD3D) {
    GfxTrace("D3DではDDRestoreは未対応");
    return true;
  }
  // Without a recorded loss nothing is touched, not even the hooks.
  if (!g_lost) return true;
  // These two only lose their flag; their pixels stay as the loss left them.
  g.backBuffer.bLost = 0;
  g.workSD.bLost = 0;
  for (int i = 0; i < g.nTable; ++i) {
    DDSURFACEDATA* s = &g.pTable[i];
    if (!s->bLost) continue;
    // Only file-backed surfaces at memory type 0 are reloaded; all others are just marked as
    // having lost their contents.
    if (s->nMemType == 0 && !s->szFile.empty()) {
      s->bLost = 0;
      if (!CopyBitmap(s, s->szFile, s->nBpp, s->nMirrorCellW > 0, s->nMirrorCellW, s->nMirrorCellH))
        s->bContentsLost = 1;
    } else {
      s->bLost = 0;
      s->bContentsLost = 1;
    }
  }
  if (g.screenFmt == ePixFmt::kIndex8) {
    for (int i = 0; i < 256; ++i) {
      const cPaletteEntry& e = g.paletteCopy[i];
      // The 8-bit hardware palette is rebuilt from the saved copy as 0xRRGGBB.
      g.hwPalette[i] = (std::uint32_t{e.r} << 16) | (e.g << 8) | e.b;
    }
  }
  RunHooks(true);
  g_lost = false;
  return true;
}

}  // namespace m4::gfx

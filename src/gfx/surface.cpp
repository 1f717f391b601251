/*
 * Keeps one process-wide display state and builds every surface of both personalities on cPixels
 * buffers in memory. DDInit picks pixel formats from the personality and bit depth, makes the back
 * buffer, work surface and (Direct3D) virtual back buffer, then reloads table entries that held
 * pictures before. CreateBlank makes blank surfaces or the target of a file picture.
 * CreateFromFile reads a bitmap, copies an identical earlier entry of the same load, or under
 * Direct3D shares the previous entry's texture for a mirror copy. A video-memory budget from
 * cDeviceCaps is charged when a surface is made and given back by DDReleaseSurface; making
 * surfaces fails until DDInit has succeeded.
 */
#include "gfx/surface.h"

#include <algorithm>
#include <cstring>

#include "gfx/bmp_reader.h"
#include "gfx/gfx_sink.h"
#include "gfx/gfx_state.h"
#include "platform/platform.h"

namespace m4::gfx {
namespace detail {

namespace {
// Process-wide: the one display device of the window, which the DD* calls address
// as the game code always has.
cGfxState g_state;
// Defaults of cDeviceCaps until DDSetDeviceCaps replaces them; read by DDInit, TakeVideoMemory and
// TextureSize.
cDeviceCaps g_caps;
// Empty until DDSetPathResolver; DDResolvePath then only turns backslashes into slashes.
std::function<std::filesystem::path(const std::string&)> g_resolver;
}  // namespace

cGfxState& G() { return g_state; }

void ResetState() {
  // The pixels are freed before the whole state is replaced, because the assignment below would
  // drop the owning pointers; Direct3D data of these surfaces is deleted by ReleaseBackEnd, which
  // DDInit and DDRelease run first.
  for (DDSURFACEDATA* s : {&g_state.backBuffer, &g_state.virBackBuffer, &g_state.workSD}) FreePixels(s);
  g_state = cGfxState{};
}

bool AllocPixels(DDSURFACEDATA* pSD, int realW, int realH, ePixFmt fmt) { return AllocPixels(pSD, realW, realH, fmt, 0); }

bool AllocPixels(DDSURFACEDATA* pSD, int realW, int realH, ePixFmt fmt, std::uint32_t fill) {
  return AllocPixels(pSD, realW, realH, fmt, fill, 0, 0);
}

namespace {
// `fill` everywhere outside the top-left coverW x coverH of a zeroed buffer.
template <typename T>
void FillOutside(T* px, int w, int h, T fill, int coverW, int coverH) {
  // Example: w=4, h=3, coverW=2, coverH=1 fills columns 2-3 of row 0 and all of rows 1 and 2.
  for (int y = 0; y < h; ++y) {
    T* row = px + static_cast<size_t>(y) * w;
    std::fill(y < coverH ? row + coverW : row, row + w, fill);
  }
}
}  // namespace

// Frees any earlier pixels first and returns true; an allocation that fails throws from the
// allocator instead.
bool AllocPixels(DDSURFACEDATA* pSD, int realW, int realH, ePixFmt fmt, std::uint32_t fill, int coverW, int coverH) {
  FreePixels(pSD);
  auto* px = new cPixels;
  px->width = realW;
  px->height = realH;
  px->format = fmt;
  const size_t n = static_cast<size_t>(realW) * realH;
  // The cover is clamped to the buffer, so a cover larger than the buffer never fills past the end
  // of a row.
  coverW = std::clamp(coverW, 0, realW);
  coverH = std::clamp(coverH, 0, realH);
  // The zeroed storage already holds a zero fill: no pass over the pixels, and
  // pages of a surface never drawn are never touched. Pixels the caller is
  // about to write are not filled first either.
  // Every page is written next when the fill is not zero or a picture covers it.
  const bool written = coverW > 0 && coverH > 0;
  if (fmt == ePixFmt::kIndex8) {
    px->index.resize(n);
    // Only the low 8 bits of `fill` count for an indexed buffer.
    const bool filled = (fill & 255) != 0;
    if (filled || written) platform::PrepareForWriting(px->index.data(), n);
    if (filled) FillOutside(px->index.data(), realW, realH, static_cast<std::uint8_t>(fill & 255), coverW, coverH);
  } else {
    px->argb.resize(n);
    if (fill != 0 || written) platform::PrepareForWriting(px->argb.data(), n * sizeof(std::uint32_t));
    if (fill != 0) FillOutside(px->argb.data(), realW, realH, fill, coverW, coverH);
  }
  // The real size is the buffer's, which for a texture can exceed the requested nWidth x nHeight.
  pSD->lpPixels = px;
  pSD->nRealWidth = realW;
  pSD->nRealHeight = realH;
  return true;
}

// After this the pointer is null, so a second call deletes nothing.
void FreePixels(DDSURFACEDATA* pSD) {
  delete pSD->lpPixels;
  pSD->lpPixels = nullptr;
}

// Without Direct3D data a surface never counts as a render target.
bool IsRenderTarget(const DDSURFACEDATA* pSD) { return pSD->lpDT && pSD->lpDT->bRenderTarget; }
bool IsSystemMemory(const DDSURFACEDATA* pSD) {
  // Direct3D data decides when present; otherwise the DirectDraw nMemType, where 1 means system
  // memory.
  return pSD->lpDT ? pSD->lpDT->nMemType == DTMEMORYTYPE_SYSTEM : pSD->nMemType == 1;
}

std::uint32_t ClearValue(const DDSURFACEDATA* pSD) { return ClearValueOf(pSD->lpPixels->format); }

std::uint32_t ClearValueOf(ePixFmt f) {
  const cGfxState& g = G();
  // Direct3D clears to the transmit colour with alpha 0; DirectDraw to the stored word of palette
  // colour 0.
  if (g.bD3D) return Quantise(f, g.transmitRGB);  // alpha 0: transparent
  return StoredPalColorOf(f, 0);
}

void FillStored(DDSURFACEDATA* pSD, int x, int y, int w, int h, std::uint32_t stored) {
  cPixels& p = *pSD->lpPixels;
  // Negative origins move to 0 and the size is cut at the right and bottom edges: width 640,
  // x=600, w=100 gives w=40.
  x = std::max(x, 0);
  y = std::max(y, 0);
  w = std::min(w, p.width - x);
  h = std::min(h, p.height - y);
  if (w <= 0 || h <= 0) return;
  for (int j = y; j < y + h; ++j) {
    // Row8/Row32 drop the alpha runs, since the fill changes the pixels.
    if (p.Indexed())
      std::memset(p.Row8(j) + x, static_cast<int>(stored & 255), static_cast<size_t>(w));
    else
      std::fill_n(p.Row32(j) + x, w, stored);
  }
}

}  // namespace detail

using namespace detail;

void DDSetDeviceCaps(const cDeviceCaps& caps) { g_caps = caps; }
const cDeviceCaps& DDGetDeviceCaps() { return g_caps; }

void DDSetPathResolver(std::function<std::filesystem::path(const std::string&)> resolver) {
  g_resolver = std::move(resolver);
}

std::filesystem::path DDResolvePath(const std::string& name) {
  if (g_resolver) return g_resolver(name);
  // Example: "bmp\\Block.bmp" becomes the path "bmp/Block.bmp".
  std::string s = name;
  std::replace(s.begin(), s.end(), '\\', '/');
  return std::filesystem::path(s);
}

bool DDIsD3D() { return G().bD3D; }
bool DDIsInitialised() { return G().bInit; }
int DDGetBpp() { return G().nBpp; }
bool DDIsWindowed() { return G().bWindowed; }
ePixFmt DDScreenFormat() { return G().screenFmt; }
ePixFmt DDSurfaceFormat() { return G().surfaceFmt; }
DDSURFACEDATA* DDBackBuffer() { return &G().backBuffer; }
DDSURFACEDATA* DDWorkSurface() { return &G().workSD; }
// Null under DirectDraw, which makes no virtual back buffer.
DDSURFACEDATA* DDVirBackBuffer() { return G().bD3D ? &G().virBackBuffer : nullptr; }
void DDSetTextureFailureMessage(const std::string& utf8) { G().textureFailureMessage = utf8; }

namespace {

// Unlisted codes give an empty name; only code 3 is used in this file.
const char* DDInitErrName(int code) {
  switch (code) {
    case 1: return "CREATEEX_ERR";
    case 2: return "SETCOOPLEVEL_ERR";
    case 3: return "SETDISPLAYMODE_ERR";
    case 4: return "CREATESURFACE_ERR";
    case 5: return "GETATTACHEDSURFACE_ERR";
    case 6: return "CREATEPALETTE_ERR";
    case 7: return "SETPALETTE_ERR";
    case 10: return "CLIPPER_ERR";
    case 11: return "SETHWND_ERR";
    case 12: return "SETCLIPPER_ERR";
    default: return "";
  }
}

// Width times height times whole bytes per pixel, in 64 bits so large sizes cannot overflow int.
std::int64_t BytesOf(int w, int h, ePixFmt f) { return std::int64_t{w} * h * (BitsOf(f) / 8); }

// Takes video memory when the budget allows; false sends the surface to system memory.
bool TakeVideoMemory(std::int64_t bytes) {
  cGfxState& g = G();
  // A negative budget means unlimited; a request over budget charges nothing and returns false.
  if (g_caps.nVideoMemoryBytes >= 0 && g.nVideoUsed + bytes > g_caps.nVideoMemoryBytes) return false;
  g.nVideoUsed += bytes;
  return true;
}

// Smallest power of two not below v: 300 gives 512, anything up to 1 gives 1.
int RoundPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Texture size the device would create for a requested size; logs sizes past
// its maximum and goes on (as the device would, drawing may then fail).
void TextureSize(int w, int h, const char* what, int& outW, int& outH) {
  // Example with both rules: 300x100 rounds to 512x128, then squares to 512x512.
  outW = w;
  outH = h;
  if (g_caps.bPow2) {
    outW = RoundPow2(outW);
    outH = RoundPow2(outH);
  }
  if (g_caps.bSquare) outW = outH = std::max(outW, outH);
  bool over = false;
  if (outW > g_caps.nMaxTextureWidth) {
    GfxTrace("このビデオカードでは横幅%dを超える画像はサポートされていません！", g_caps.nMaxTextureWidth);
    over = true;
  }
  if (outH > g_caps.nMaxTextureHeight) {
    GfxTrace("このビデオカードでは縦幅%dを超える画像はサポートされていません！", g_caps.nMaxTextureHeight);
    over = true;
  }
  if (over) GfxTrace("上記の理由でテクスチャの描画が失敗する可能性があります。(%s)", what);
}

// Back-end surfaces are not charged to the video budget and not added to liveTextures.
void MakeBackEndSurface(DDSURFACEDATA& sd, const char* name, int w, int h, ePixFmt fmt, bool d3dRenderTarget) {
  cGfxState& g = G();
  sd = DDSURFACEDATA{};
  sd.szName = name;
  sd.nWidth = w;
  sd.nHeight = h;
  // Direct3D surfaces start transparent.
  AllocPixels(&sd, w, h, fmt, g.bD3D ? ClearValueOf(fmt) : 0);
  if (g.bD3D) {
    sd.lpDT = new DTDATA;
    // Texture numbers rise with each Direct3D surface made; ResetState starts them again.
    sd.lpDT->nTexNo = ++g.nTextureCounter;
    sd.lpDT->bRenderTarget = d3dRenderTarget;
    sd.lpDT->bColorKey = 1;
    sd.bColorKey = 1;
  }
}

void FreeSurface(DDSURFACEDATA& sd) {
  FreePixels(&sd);
  delete sd.lpDT;
  sd.lpDT = nullptr;
}

void ReleaseBackEnd() {
  cGfxState& g = G();
  // Table surfaces go through DDReleaseSurface so the video budget is given back for each.
  if (g.pTable) DDReleaseSurfaces(g.pTable, g.nTable);
  FreeSurface(g.workSD);
  FreeSurface(g.virBackBuffer);
  FreeSurface(g.backBuffer);
}

// Placeholder palette until the real one is loaded.
void PlaceholderPalette(bool windowed) {
  cGfxState& g = G();
  for (int i = 0; i < 256; ++i) {
    cPaletteEntry& e = g.palette[i];
    // Windowed, entries 0-9 and 246-255 get green 0; every entry gets red = index and blue 0, and
    // full screen colour 0 gets blue 255.
    bool system = windowed && (i < 10 || i >= 246);
    e.r = static_cast<std::uint8_t>(i);
    e.g = system ? 0 : static_cast<std::uint8_t>(i);
    e.b = 0;
  }
  if (!windowed) g.palette[0].b = 255;
  // The placeholder is copied to the working copy, the hardware words and the project palette
  // alike.
  g.paletteCopy = g.palette;
  SetHardwareFromPalette(0, 256);
  g.projectPalette = g.hwPalette;
}

}  // namespace

namespace detail {
void SetHardwareFromPalette(int first, int count) {
  cGfxState& g = G();
  for (int i = first; i < first + count && i < 256; ++i) {
    const cPaletteEntry& e = g.palette[i];
    // Packs as 0x00RRGGBB: r=1, g=2, b=3 gives 0x010203.
    g.hwPalette[i] = (std::uint32_t{e.r} << 16) | (e.g << 8) | e.b;
  }
}
}  // namespace detail

bool DDInit(bool bD3D, void* hWnd, int nWidth, int nHeight, int nBpp, bool bVSync, int nWindowMode, int nBackBuffers,
            int nRefresh, bool bUseRefresh, DDSURFACEDATA* pSurfaces, const DDSURFACEINFO* pInfos, int nSurfaces) {
  // Surfaces that held pictures are made again after a re-initialisation.
  std::vector<int> reload;
  // Indices are collected before ReleaseBackEnd clears the pixels, and are later loaded into the
  // new table pSurfaces.
  if (G().bInit) {
    for (int i = 0; i < G().nTable; ++i)
      if (G().pTable[i].lpPixels || G().pTable[i].lpMirrorSrc) reload.push_back(i);
    ReleaseBackEnd();
  }
  ResetState();
  cGfxState& g = G();
  GfxTrace("VSync : %d", bVSync ? 1 : 0);
  g.bD3D = bD3D;
  g.bWindowed = nWindowMode != 0;
  g.bVSync = bVSync;
  g.nBpp = nBpp;
  g.nWidth = nWidth;
  g.nHeight = nHeight;
  g.pTable = pSurfaces;
  g.pInfos = pInfos;
  g.nTable = nSurfaces;

  if (bD3D) {
    // Driver levels 8 and below are refused with a message box and the state reset.
    if (g_caps.nDriverDirectXLevel <= 8) {
      GfxErrorBox("ビデオカードのドライバがDirectX9をサポートしていません！ %d", g_caps.nDriverDirectXLevel);
      ResetState();
      return false;
    }
    // At 16 bits, off-screen surfaces are always A1R5G5B5 to keep one alpha bit; only a
    // full-screen display is R5G6B5. Depths other than 16 and 32 fail.
    if (nBpp == 16) {
      g.screenFmt = g.bWindowed ? ePixFmt::kArgb1555 : ePixFmt::kRgb565;
      g.surfaceFmt = ePixFmt::kArgb1555;
    } else if (nBpp == 32) {
      g.screenFmt = g.surfaceFmt = ePixFmt::kXrgb8888;
    } else {
      GfxTrace("CreateDevice Err");
      ResetState();
      return false;
    }
    // Windowed vertical sync is kept only when the desktop refresh is 60.
    if (g.bWindowed && bVSync) {
      GfxTrace("RefreshRate : %d", g_caps.nDesktopRefresh);
      if (g_caps.nDesktopRefresh != 60) {
        g.bVSync = false;
        GfxErrorBox("リフレッシュレートの変更に失敗しました！垂直同期が無効になります！");
      }
    }
    GfxTrace("Device HAL-HARD");
    GfxTrace("%s", nBpp == 32 ? "X8R8G8B8" : (g.bWindowed ? "A1R5G5B5" : "R5G6B5"));
    for (int i = 0; i < 256; ++i) g.palette[i].flags = 255;
    MakeBackEndSurface(g.backBuffer, "BackBuffer", nWidth, nHeight, g.screenFmt, true);
    // Under Direct3D the virtual back buffer and work surface are 640x480 whatever the display
    // size.
    MakeBackEndSurface(g.virBackBuffer, "VirBackBuffer", 640, 480, g.surfaceFmt, true);
    MakeBackEndSurface(g.workSD, "WorkSD", 640, 480, g.surfaceFmt, true);
    g.bVirtual = false;
    g.pRenderTarget = &g.backBuffer;
  } else {
    switch (nBpp) {
      case 8: g.screenFmt = ePixFmt::kIndex8; break;
      case 16: g.screenFmt = ePixFmt::kRgb565; break;
      case 24:
      case 32: g.screenFmt = ePixFmt::kXrgb8888; break;
      default:
        GfxTrace("SetDisplayMode Err");
        GfxTrace("%s", DDInitErrName(3));
        ResetState();
        return false;
    }
    // Windowed 8-bit mode is refused with the same error as an unknown depth.
    if (nBpp == 8 && g.bWindowed) {  // an 8-bit primary cannot be shared with the desktop
      GfxTrace("SetDisplayMode Err");
      GfxTrace("%s", DDInitErrName(3));
      ResetState();
      return false;
    }
    g.surfaceFmt = g.screenFmt;
    MakeBackEndSurface(g.backBuffer, "BackBuffer", nWidth, nHeight, g.screenFmt, false);
    // The DirectDraw work surface has the display size; windowed, it is marked as system memory.
    MakeBackEndSurface(g.workSD, "OffScreen", nWidth, nHeight, g.screenFmt, false);
    g.workSD.nMemType = g.bWindowed ? 1 : 0;
    PlaceholderPalette(g.bWindowed);
  }
  g.bCursorVisible = g.bWindowed;
  // bInit must be set before the reload, because CreateBlank and CreateFromFile refuse while it is
  // false.
  g.bInit = true;
  if (!reload.empty()) DDLoadSurfaces(pSurfaces, reload.data(), static_cast<int>(reload.size()));
  return true;
}

void DDRelease() {
  // Does nothing when DDInit has not succeeded.
  if (!G().bInit) return;
  ReleaseBackEnd();
  ResetState();
}

namespace {
// A blank surface; `what` names it in the texture messages ("空" for blank ones).
// With `pictureFollows` the caller writes all nWidth x nHeight pixels next, so
// only a larger texture's margin is cleared.
bool CreateBlank(DDSURFACEDATA* pSD, int nWidth, int nHeight, bool bColorKey, int nDDMemory, int nD3DMemory,
                 const char* what, bool pictureFollows = false) {
  cGfxState& g = G();
  // Fails without touching pSD when not initialised or for a size of zero or less.
  if (!g.bInit || nWidth <= 0 || nHeight <= 0) return false;
  DDReleaseSurface(pSD);
  pSD->nWidth = nWidth;
  pSD->nHeight = nHeight;
  pSD->szFile.clear();
  pSD->path.clear();
  pSD->bColorKey = bColorKey;
  // The colour key in force now is stored; later changes of the key do not reach this surface.
  pSD->dwColorKey = g.transmitKey;
  pSD->bContentsLost = 0;
  pSD->bLost = 0;
  if (!g.bD3D) {
    pSD->szName = "OffScreen";
    pSD->nMemType = nDDMemory;
    // DirectDraw charges the requested size, which is also its buffer size; over budget a
    // video-memory request becomes system memory.
    if (nDDMemory == 0 && !TakeVideoMemory(BytesOf(nWidth, nHeight, g.surfaceFmt))) pSD->nMemType = 1;
    AllocPixels(pSD, nWidth, nHeight, g.surfaceFmt, StoredPalColorOf(g.surfaceFmt, 0), pictureFollows ? nWidth : 0,
                pictureFollows ? nHeight : 0);
    return true;
  }
  pSD->szName = "OffScreen";
  int w, h;
  // Direct3D charges the texture size after the power-of-two and square rules.
  TextureSize(nWidth, nHeight, what, w, h);
  auto* dt = new DTDATA;
  dt->nTexNo = ++g.nTextureCounter;
  dt->nMemType = nD3DMemory;
  dt->bColorKey = bColorKey;
  if (nD3DMemory != DTMEMORYTYPE_SYSTEM && !TakeVideoMemory(BytesOf(w, h, g.surfaceFmt))) {
    GfxTrace("VRAM不足のためシステムメモリにテクスチャを作成します。(%s)", what);
    dt->nMemType = DTMEMORYTYPE_SYSTEM;
  }
  // Only textures in video memory can be render targets.
  dt->bRenderTarget = dt->nMemType != DTMEMORYTYPE_SYSTEM;
  pSD->lpDT = dt;
  // Example: a 300x100 picture in a 512x512 texture with pictureFollows clears only the pixels
  // outside the top-left 300x100.
  AllocPixels(pSD, w, h, g.surfaceFmt, ClearValueOf(g.surfaceFmt), pictureFollows ? nWidth : 0, pictureFollows ? nHeight : 0);
  // Direct3D surfaces are tracked here until DDReleaseSurface erases them.
  g.liveTextures.push_back(pSD);
  return true;
}
}  // namespace

bool DDCreateSurface(DDSURFACEDATA* pSD, int nWidth, int nHeight, bool bColorKey, int nDDMemory, int nD3DMemory) {
  return CreateBlank(pSD, nWidth, nHeight, bColorKey, nDDMemory, nD3DMemory, "空");
}

void DDReleaseSurface(DDSURFACEDATA* pSD) {
  if (!pSD) return;
  cGfxState& g = G();
  // Mirror copies sharing a texture have no pixels, so nothing is given back for them.
  if (pSD->lpPixels && !IsSystemMemory(pSD)) {
    g.nVideoUsed -= BytesOf(pSD->nRealWidth, pSD->nRealHeight, pSD->lpPixels->format);
  }
  FreePixels(pSD);
  delete pSD->lpDT;
  pSD->lpDT = nullptr;
  // Other fields keep their values; the next creation overwrites them.
  pSD->lpMirrorSrc = nullptr;
  std::erase(g.liveTextures, pSD);
}

void DDReleaseSurfaces(DDSURFACEDATA* pSurfaces, int nCount) {
  for (int i = 0; i < nCount; ++i) DDReleaseSurface(&pSurfaces[i]);
}

namespace {

// Flips every cell of a picture in place (mirrored copies of character sheets).
template <typename T, typename A>
void FlipCells(std::vector<T, A>& px, int w, int h, int cellW, int cellH) {
  // Only whole cells are flipped: w=100, cellW=32 reverses columns 0-31, 32-63 and 64-95 of each
  // row and leaves 96-99.
  if (cellW > 0) {
    for (int y = 0; y < h; ++y) {
      T* row = px.data() + static_cast<size_t>(y) * w;
      for (int c = 0; c + cellW <= w; c += cellW) std::reverse(row + c, row + c + cellW);
    }
  }
  // Rows i and cellH-1-i of each whole cell are swapped; the middle row of an odd cell stays.
  if (cellH > 0) {
    for (int c = 0; c + cellH <= h; c += cellH)
      for (int i = 0; i < cellH / 2; ++i)
        std::swap_ranges(px.begin() + static_cast<std::ptrdiff_t>(c + i) * w,
                         px.begin() + static_cast<std::ptrdiff_t>(c + i + 1) * w,
                         px.begin() + static_cast<std::ptrdiff_t>(c + cellH - 1 - i) * w);
  }
}

// `same`: a surface made from this file with the same settings earlier in the
// same load (the system-memory copies of the character sheets). Its pixels are
// what the file would give, so the file is not read and decoded a second time.
int CreateFromFile(DDSURFACEDATA* pSD, const std::string& szFile, bool bColorKey, int nBpp, int nDDMemory,
                   int nD3DMemory, bool bMirrorCopy, bool bMirrorX, int nCellW, int nCellH,
                   DDSURFACEDATA* pMirrorSource, const DDSURFACEDATA* same) {
  cGfxState& g = G();
  if (!g.bInit) return CREATESURFACE_ERR;
  const std::filesystem::path path = DDResolvePath(szFile);
  // Video memory without a render target is taken as video memory with one, after a trace.
  if (g.bD3D && nD3DMemory == DTMEMORYTYPE_VIDEO_NORT) {
    GfxTrace("DDCreateSurfaceFromFile Err DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。DTMEMORYTYPE_VIDEO_RTでテクスチャを作成します。");
    nD3DMemory = DTMEMORYTYPE_VIDEO_RT;
  }
  // Direct3D shares the texture of the entry before a mirrored copy of the same file.
  if (g.bD3D && bMirrorCopy && pMirrorSource && pMirrorSource->lpPixels && !pMirrorSource->lpMirrorSrc &&
      pMirrorSource->path == path) {
    DDReleaseSurface(pSD);
    pSD->szName = "OffScreenFromFile";
    pSD->szFile = szFile;
    pSD->path = path;
    pSD->nWidth = pMirrorSource->nWidth;
    pSD->nHeight = pMirrorSource->nHeight;
    pSD->nRealWidth = pMirrorSource->nRealWidth;
    pSD->nRealHeight = pMirrorSource->nRealHeight;
    pSD->bColorKey = bColorKey;
    pSD->nMirrorCellW = bMirrorX ? nCellW : 0;
    pSD->nMirrorCellH = bMirrorX ? 0 : nCellH;
    pSD->lpMirrorSrc = pMirrorSource;
    pSD->nBpp = nBpp;
    return DDCSFF_OK;
  }

  cBitmap bmp;
  std::string why;
  // An earlier surface counts only when it came from the same resolved file and still has pixels.
  if (same && (same->path != path || !same->lpPixels)) same = nullptr;
  if (same) {
    // The size comes from the earlier surface, so the file is not read.
    bmp.width = same->nWidth;
    bmp.height = same->nHeight;
  } else if (!ReadBmpFile(path, bmp, &why, true)) {
    if (g.bD3D)
      GfxTrace("LoadImage Err %s", szFile.c_str());
    else
      GfxTrace("%s", szFile.c_str());
    GfxTrace("LOADIMAGE_ERR");
    return LOADIMAGE_ERR;
  }
  if (g.bD3D) {
    if (!CreateBlank(pSD, bmp.width, bmp.height, bColorKey, 0, nD3DMemory, szFile.c_str(), true)) {
      GfxTrace("テクスチャの作成に失敗。(%s)", szFile.c_str());
      GfxTrace("CREATESURFACE_ERR");
      return CREATESURFACE_ERR;
    }
    pSD->szName = "OffScreenFromFile";
    // File textures are never render targets, whatever memory type they got.
    pSD->lpDT->bRenderTarget = 0;  // files live in the managed pool
  } else {
    if (!CreateBlank(pSD, bmp.width, bmp.height, bColorKey, nDDMemory, nD3DMemory, szFile.c_str(), true)) {
      GfxTrace("CREATESURFACE_ERR");
      return CREATESURFACE_ERR;
    }
  }
  // Cell sizes apply only to a mirror copy: an X flip uses the cell width, any other the cell
  // height.
  const int cellW = bMirrorCopy && bMirrorX ? nCellW : 0;
  const int cellH = bMirrorCopy && !bMirrorX ? nCellH : 0;
  cPixels& p = *pSD->lpPixels;
  if (same) {
    // Copies the whole picture including format and alpha runs, already flipped, since `same` was
    // matched on the same cell sizes.
    p = *same->lpPixels;
  } else {
    StoreBitmap(p, bmp, g.bD3D && bColorKey);
    if (p.Indexed())
      FlipCells(p.index, p.width, p.height, cellW, cellH);
    else
      FlipCells(p.argb, p.width, p.height, cellW, cellH);
    // Runs are indexed after flipping so they match the flipped pixels.
    IndexAlphaRuns(p);
  }
  pSD->szFile = szFile;
  pSD->path = path;
  pSD->nMirrorCellW = cellW;
  pSD->nMirrorCellH = cellH;
  pSD->nBpp = nBpp;
  return DDCSFF_OK;
}

}  // namespace

int DDCreateSurfaceFromFile(DDSURFACEDATA* pSD, const std::string& szFile, bool bColorKey, int nBpp, int nDDMemory,
                            int nD3DMemory, bool bMirrorCopy, bool bMirrorX, int nCellW, int nCellH,
                            DDSURFACEDATA* pMirrorSource) {
  return CreateFromFile(pSD, szFile, bColorKey, nBpp, nDDMemory, nD3DMemory, bMirrorCopy, bMirrorX, nCellW, nCellH,
                        pMirrorSource, nullptr);
}

bool CopyBitmap(DDSURFACEDATA* pSD, const std::string& szFile, int nBpp, bool bMirrorX, int nCellW, int nCellH) {
  cBitmap bmp;
  // The file is read only when pSD exists and has pixels.
  const bool read = pSD && pSD->lpPixels && ReadBmpFile(DDResolvePath(szFile), bmp);
  // The bitmap must match the requested size, not the real texture size.
  if (!read || bmp.width != pSD->nWidth || bmp.height != pSD->nHeight) {
    GfxTrace("CopyBitmap Err %s Surface(%d,%d) Bmp(%d,%d)", szFile.c_str(), pSD ? pSD->nWidth : 0,
             pSD ? pSD->nHeight : 0, bmp.width, bmp.height);
    return false;
  }
  StoreBitmap(*pSD->lpPixels, bmp, G().bD3D && pSD->bColorKey);
  cPixels& p = *pSD->lpPixels;
  // Flips whenever a cell size is given: X uses the width, otherwise the height.
  const int cellW = bMirrorX ? nCellW : 0, cellH = bMirrorX ? 0 : nCellH;
  if (p.Indexed())
    FlipCells(p.index, p.width, p.height, cellW, cellH);
  else
    FlipCells(p.argb, p.width, p.height, cellW, cellH);
  IndexAlphaRuns(p);
  (void)nBpp;
  return true;
}

bool DDLoadSurfaces(DDSURFACEDATA* pSurfaces, const int* pIndices, int nCount) {
  cGfxState& g = G();
  for (int n = 0; n < nCount; ++n) {
    const int i = pIndices[n];
    // A bad index or a missing info table reports, asks the game to close and stops; entries
    // loaded earlier in this call stay loaded.
    if (i < 0 || i >= g.nTable || !g.pInfos) {
      GfxReport("err L[%d] ( %d , %d )", i, 0, g.nTable - 1);
      GfxSink().RequestClose();
      return false;
    }
    const DDSURFACEINFO& info = g.pInfos[i];
    DDSURFACEDATA* sd = &pSurfaces[i];
    DDReleaseSurface(sd);
    if (info.szFile == "E") {
      if (!DDCreateSurface(sd, info.nWidth, info.nHeight, info.bColorKey, info.nDDMemory, info.nD3DMemory)) {
        GfxReport("DDCreateSurface Err (%d)", i);
        GfxSink().RequestClose();
        return false;
      }
      continue;
    }
    // Released above, so the surface stays empty.
    if (info.szFile.empty() && info.bOptional) continue;  // an unused stage layer: nothing to load
    const bool mirror = info.bMirrorX || info.bMirrorY;
    // An earlier entry of this load made from the same file, keyed and flipped alike.
    const int cellW = mirror && info.bMirrorX ? info.nCellW : 0;
    const int cellH = mirror && !info.bMirrorX ? info.nCellH : 0;
    const DDSURFACEDATA* same = nullptr;
    // Only entries earlier in this same call are searched, so a file listed twice in one load is
    // read once.
    for (int m = 0; m < n && !same; ++m) {
      const DDSURFACEDATA& made = pSurfaces[pIndices[m]];
      if (made.lpPixels && !made.lpMirrorSrc && !made.bContentsLost && made.szFile == info.szFile &&
          made.bColorKey == info.bColorKey && made.nMirrorCellW == cellW && made.nMirrorCellH == cellH &&
          made.nBpp == g.nBpp)
        same = &made;
    }
    // The mirror source is the table entry just before i, not the entry loaded before this one.
    int rc = CreateFromFile(sd, info.szFile, info.bColorKey, g.nBpp, info.nDDMemory, info.nD3DMemory, mirror,
                            info.bMirrorX != 0, info.nCellW, info.nCellH, i > 0 ? &pSurfaces[i - 1] : nullptr, same);
    // Failures of optional entries are ignored and loading goes on.
    if (rc != DDCSFF_OK && !info.bOptional) {
      GfxErrorBox("%s の読み込みに失敗！", info.szFile.c_str());
      return false;
    }
  }
  return true;
}

void DDBeginScene() {
  // The scene flag is set only under Direct3D; DDEndScene clears it either way.
  if (G().bD3D) G().bInScene = true;
}
void DDEndScene() { G().bInScene = false; }

bool DDSetRenderTarget(DDSURFACEDATA* pSD) {
  cGfxState& g = G();
  // DirectDraw has one target and always succeeds.
  if (!g.bD3D) return true;
  if (!pSD || !IsRenderTarget(pSD)) {
    GfxTrace("SetRenderTarget Err %x (%s)", 0x8876086Cu, pSD ? pSD->szFile.c_str() : "");
    return false;
  }
  g.pRenderTarget = pSD;
  return true;
}

bool DDLock(DDSURFACEDATA* pSD, void* pDesc, void** ppBits, int nBpp) {
  // Under Direct3D the call succeeds but gives a null pointer.
  if (G().bD3D) {
    GfxTrace("D3DではDDLockは未対応");
    if (ppBits) *ppBits = nullptr;
    return true;
  }
  if (!pSD || !pSD->lpPixels) return false;
  cPixels& p = *pSD->lpPixels;
  // Alpha runs are dropped because the caller may write the pixels directly.
  p.alphaRuns.Drop();  // the caller may write through the pointer
  if (ppBits) *ppBits = p.Indexed() ? static_cast<void*>(p.index.data()) : static_cast<void*>(p.argb.data());
  return true;
}

}  // namespace m4::gfx

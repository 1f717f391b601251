#pragma once
// Back-end state shared by the graphics sources (not part of the interface).
#include <array>
#include <list>
#include <memory>
#include <vector>

#include "gfx/blit.h"
#include "gfx/surface.h"

namespace m4::gfx {
struct cBitmap;
}

namespace m4::gfx::detail {

struct cDrawRecord {
  DDSURFACEDATA* dst = nullptr;
  DDSURFACEDATA* src = nullptr;  // null for a coloured fill
  int dx = 0, dy = 0, dw = 0, dh = 0;
  int sx = 0, sy = 0, sw = 0, sh = 0;
  std::uint32_t flags = 0;
  std::uint32_t fillArgb = 0;
  int colorOp = kColorOpDefault, alphaOp = kAlphaOpDefault, filter = kFilterDefault;
  std::int64_t key = 0;
  int seq = 0;
};

struct cBatchKey {
  const DDSURFACEDATA* tex = nullptr;
  bool cell = false;
  int sx = 0, sy = 0;
  std::int64_t key = 0;
};

struct cBatch {
  std::vector<cDrawRecord> records;
  std::vector<cBatchKey> keys;
  std::vector<cBatchKey> offsets;  // `key` holds the offset
  bool enabled = true;
  std::int64_t counter = 0;
};

struct cGfxState {
  bool bInit = false;
  bool bD3D = false;
  bool bWindowed = true;
  bool bVSync = false;
  bool bDialogMode = false;
  bool bCursorVisible = true;
  int nBpp = 32;
  int nWidth = 640, nHeight = 480;
  ePixFmt screenFmt = ePixFmt::kXrgb8888;
  ePixFmt surfaceFmt = ePixFmt::kXrgb8888;

  DDSURFACEDATA* pTable = nullptr;
  const DDSURFACEINFO* pInfos = nullptr;
  int nTable = 0;

  DDSURFACEDATA backBuffer, virBackBuffer, workSD;
  bool bVirtual = false;
  bool bInScene = false;
  DDSURFACEDATA* pRenderTarget = nullptr;

  cPalette palette{}, paletteCopy{};
  std::array<std::uint32_t, 256> hwPalette{};
  // Colours of the palette bitmap as loaded: 8-bit pictures whose colour table
  // matches keep their indices through fades, animation and screen levels.
  std::array<std::uint32_t, 256> projectPalette{};
  std::uint32_t transmitRGB = 0;   // 0x00RRGGBB
  std::uint32_t transmitKey = 0;   // display word (index at 8 bits)
  std::uint32_t transmitArgb = 0;  // opaque ARGB for file textures
  std::uint16_t wTransmit16 = 0;

  int colorOp = kColorOpDefault, alphaOp = kAlphaOpDefault, filter = kFilterDefault;
  std::vector<cBatch> batches;

  int nTextureCounter = 0;
  int nFontCounter = 0;
  std::int64_t nVideoUsed = 0;
  std::vector<DDSURFACEDATA*> liveTextures;
  std::string textureFailureMessage;
  std::vector<std::uint8_t> blendTable;
};

cGfxState& G();
void ResetState();

// Helpers shared by the sources.
bool AllocPixels(DDSURFACEDATA* pSD, int realW, int realH, ePixFmt fmt);
// The same with every pixel set to the stored value `fill` (one pass, not two).
bool AllocPixels(DDSURFACEDATA* pSD, int realW, int realH, ePixFmt fmt, std::uint32_t fill);
// The same, except the top-left coverW x coverH pixels, which the caller writes
// next (a picture from a file): they hold zero instead of `fill`.
bool AllocPixels(DDSURFACEDATA* pSD, int realW, int realH, ePixFmt fmt, std::uint32_t fill, int coverW, int coverH);
void FreePixels(DDSURFACEDATA* pSD);
// Clear value of a surface: palette number 0 under Direct3D (the key colour with
// alpha 0); index 0 / colour 0 under DirectDraw.
std::uint32_t ClearValue(const DDSURFACEDATA* pSD);
std::uint32_t ClearValueOf(ePixFmt f);
// Stored word of a palette number in a surface's format.
std::uint32_t StoredPalColor(const DDSURFACEDATA* pSD, std::uint32_t dwPalNum);
std::uint32_t StoredPalColorOf(ePixFmt f, std::uint32_t dwPalNum);
void FillStored(DDSURFACEDATA* pSD, int x, int y, int w, int h, std::uint32_t stored);
bool IsRenderTarget(const DDSURFACEDATA* pSD);
bool IsSystemMemory(const DDSURFACEDATA* pSD);
// Maps a bitmap colour to the project palette (8-bit screens).
std::uint8_t NearestPaletteIndex(std::uint32_t rgb);
// Stores a bitmap into pixels of the same size: palette-mapped at 8 bits,
// quantised otherwise; with `keyToAlpha` the transparent colour gets alpha 0.
void StoreBitmap(cPixels& p, const cBitmap& bmp, bool keyToAlpha);
// Finds the runs of drawn pixels of each row of a picture that will not change
// (see cAlphaRuns). A picture with too many runs to pay off keeps none.
void IndexAlphaRuns(cPixels& p);
void SetHardwareFromPalette(int first, int count);

}  // namespace m4::gfx::detail

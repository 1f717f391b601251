#include "gfx/blit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gfx/blit_kernels.h"
#include "gfx/bmp_reader.h"
#include "gfx/gfx_sink.h"
#include "gfx/gfx_state.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace m4::gfx {
using namespace detail;

namespace detail {

std::uint8_t NearestPaletteIndex(std::uint32_t rgb) {
  const auto& pal = G().projectPalette;
  int best = 0;
  long bestD = -1;
  const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  for (int i = 0; i < 256; ++i) {
    const int dr = r - static_cast<int>((pal[i] >> 16) & 255), dg = g - static_cast<int>((pal[i] >> 8) & 255),
              db = b - static_cast<int>(pal[i] & 255);
    const long d = static_cast<long>(dr) * dr + static_cast<long>(dg) * dg + static_cast<long>(db) * db;
    if (bestD < 0 || d < bestD) {
      best = i;
      bestD = d;
      if (d == 0) break;
    }
  }
  return static_cast<std::uint8_t>(best);
}

std::uint32_t StoredPalColor(const DDSURFACEDATA* pSD, std::uint32_t dwPalNum) {
  return StoredPalColorOf(pSD->lpPixels->format, dwPalNum);
}

std::uint32_t StoredPalColorOf(ePixFmt f, std::uint32_t dwPalNum) {
  const cGfxState& g = G();
  if (f == ePixFmt::kIndex8) return dwPalNum & 255;
  if (g.bD3D && dwPalNum == 0) return ClearValueOf(f);
  const cPaletteEntry& e = g.palette[dwPalNum & 255];
  return Quantise(f, 0xFF000000u | (std::uint32_t{e.r} << 16) | (e.g << 8) | e.b);
}

void StoreBitmap(cPixels& p, const cBitmap& bmp, bool keyToAlpha) {
  const cGfxState& g = G();
  // A paletted bitmap read without its 32-bit copy: colours from the table, and
  // black for an index past its end, as the reader would have expanded them.
  const bool fromTable = bmp.pixels.empty() && !bmp.indices.empty();
  std::array<std::uint32_t, 256> colours{};
  if (fromTable) std::copy_n(bmp.colorTable.begin(), std::min<size_t>(bmp.colorTable.size(), 256), colours.begin());
  if (p.Indexed()) {
    std::array<std::uint8_t, 256> map{};
    for (size_t i = 0; i < bmp.colorTable.size(); ++i) {
      const std::uint32_t c = bmp.colorTable[i];
      map[i] = c == g.projectPalette[i] ? static_cast<std::uint8_t>(i) : NearestPaletteIndex(c);
    }
    if (fromTable && bmp.colorTable.size() < 256)
      std::fill(map.begin() + static_cast<std::ptrdiff_t>(bmp.colorTable.size()), map.end(), NearestPaletteIndex(0));
    for (int y = 0; y < bmp.height; ++y) {
      std::uint8_t* row = p.Row8(y);
      for (int x = 0; x < bmp.width; ++x) {
        const size_t at = static_cast<size_t>(y) * bmp.width + x;
        const bool indexed = fromTable || (!bmp.indices.empty() && bmp.indices[at] < bmp.colorTable.size());
        row[x] = indexed ? map[bmp.indices[at]] : NearestPaletteIndex(bmp.pixels[at]);
      }
    }
    return;
  }
  const std::uint32_t key = g.transmitArgb & 0xFFFFFF;
  const bool plain = p.format == ePixFmt::kXrgb8888;  // stored as read, nothing to quantise
  std::vector<std::uint32_t> line(fromTable ? static_cast<size_t>(bmp.width) : 0);
  for (int y = 0; y < bmp.height; ++y) {
    std::uint32_t* row = p.Row32(y);
    const std::uint32_t* in = nullptr;
    if (fromTable) {
      const std::uint8_t* idx = bmp.indices.data() + static_cast<size_t>(y) * bmp.width;
      for (int x = 0; x < bmp.width; ++x) line[static_cast<size_t>(x)] = colours[idx[x]];
      in = line.data();
    } else {
      in = bmp.pixels.data() + static_cast<size_t>(y) * bmp.width;
    }
    if (plain) {
      // The common case in a loop the compiler can vectorise.
      if (keyToAlpha)
        for (int x = 0; x < bmp.width; ++x) row[x] = (in[x] == key ? 0u : 0xFF000000u) | in[x];
      else
        for (int x = 0; x < bmp.width; ++x) row[x] = 0xFF000000u | in[x];
      continue;
    }
    for (int x = 0; x < bmp.width; ++x) row[x] = Quantise(p.format, (keyToAlpha && in[x] == key ? 0u : 0xFF000000u) | in[x]);
  }
}

void IndexAlphaRuns(cPixels& p) {
  p.alphaRuns.Drop();
  if (p.Indexed() || p.width <= 0 || p.height <= 0) return;
  // Past one run per 32 pixels, skipping holes saves little over testing each
  // pixel, and the table would grow towards the picture's own size.
  const size_t most = static_cast<size_t>(p.width) * static_cast<size_t>(p.height) / 32 + 1;
  cAlphaRuns runs;
  runs.rowStart.reserve(static_cast<size_t>(p.height) + 1);
  const cPixels& in = p;
  std::vector<std::uint64_t> clear((static_cast<size_t>(p.width) + 63) / 64);
  for (int y = 0; y < p.height; ++y) {
    runs.rowStart.push_back(static_cast<std::int32_t>(runs.runs.size()));
    const std::uint32_t* row = in.Row32(y);
    // Clear bits (set past the row's end too) give each run's ends a word at a time.
    RowClearBits(row, p.width, clear.data());
    // The first column at or after x whose clear bit is `bit`; the row's width when there is none.
    auto next = [&](int x, bool bit) {
      if (x >= p.width) return p.width;
      size_t w = static_cast<size_t>(x) >> 6;
      std::uint64_t word = (bit ? clear[w] : ~clear[w]) & (~std::uint64_t{0} << (x & 63));
      while (word == 0) {
        if (++w == clear.size()) return p.width;
        word = bit ? clear[w] : ~clear[w];
      }
      return std::min(p.width, static_cast<int>(w * 64) + std::countr_zero(word));
    };
    for (int x = next(0, false); x < p.width; x = next(x, false)) {
      const int from = x;
      x = next(x, true);
      if (runs.runs.size() == most) return;
      runs.runs.push_back({from, x});
    }
  }
  runs.rowStart.push_back(static_cast<std::int32_t>(runs.runs.size()));
  p.alphaRuns = std::move(runs);
}

}  // namespace detail

cPalette& DDPalette() { return G().palette; }
cPalette& DDPaletteCopy() { return G().paletteCopy; }
const std::array<std::uint32_t, 256>& DDHardwarePalette() { return G().hwPalette; }
void DDSetHardwareEntries(int nFirst, int nCount) { SetHardwareFromPalette(nFirst, nCount); }
std::uint32_t DDTransmitRGB() { return G().transmitRGB; }
std::uint32_t DDTransmitKey() { return G().transmitKey; }

std::uint32_t PalNumToRGB(std::uint32_t dwPalNum) {
  cGfxState& g = G();
  if (dwPalNum > 255) {
    GfxTrace("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", static_cast<int>(dwPalNum));
    dwPalNum = 0;
  }
  if (g.screenFmt == ePixFmt::kIndex8) return dwPalNum;
  const cPaletteEntry& e = g.palette[dwPalNum];
  return PackDisplay(g.screenFmt, Quantise(g.screenFmt, (std::uint32_t{e.r} << 16) | (e.g << 8) | e.b));
}

// ---------------------------------------------------------------------------
// Palette and transparent colour

namespace {

// Loads a bitmap into a scratch surface of the display's surface format, the
// way a picture is loaded for drawing (palette-mapped, quantised, keyed).
bool LoadScratch(const std::string& szFile, cBitmap& bmp, DDSURFACEDATA& scratch, bool keyToAlpha) {
  if (!ReadBmpFile(DDResolvePath(szFile), bmp)) return false;
  AllocPixels(&scratch, bmp.width, bmp.height, G().surfaceFmt);
  StoreBitmap(*scratch.lpPixels, bmp, keyToAlpha);
  return true;
}

}  // namespace

bool DDLoadPaletteFromFile(cPalette* pPalette, const std::string& szFile, bool bWindowed) {
  cGfxState& g = G();
  if (!pPalette) return false;
  cBitmap bmp;
  DDSURFACEDATA scratch;
  if (!ReadBmpFile(DDResolvePath(szFile), bmp)) return false;
  if (bmp.bitCount == 8) {
    for (size_t i = 0; i < bmp.colorTable.size(); ++i) {
      cPaletteEntry& e = (*pPalette)[i];
      e.r = static_cast<std::uint8_t>(bmp.colorTable[i] >> 16);
      e.g = static_cast<std::uint8_t>(bmp.colorTable[i] >> 8);
      e.b = static_cast<std::uint8_t>(bmp.colorTable[i]);
      // Flags: Direct3D keeps every entry; an 8-bit display leaves 0-9 and 246-255 to the system.
      e.flags = g.bD3D ? 255 : ((i < 10 || i >= 246) ? 0x02 : 0x01);
    }
  }
  if (pPalette == &g.palette && bmp.bitCount == 8)
    for (size_t i = 0; i < bmp.colorTable.size(); ++i) g.projectPalette[i] = bmp.colorTable[i];
  if (g.screenFmt == ePixFmt::kIndex8) {
    if (pPalette == &g.palette) SetHardwareFromPalette(0, 256);
    return true;
  }
  // 16 and 32 bits: the 16 x 16 block at (0, 8) of the picture as drawn.
  if (!LoadScratch(szFile, bmp, scratch, g.bD3D)) return false;
  DDSetPalette_UnPal(pPalette, &scratch);
  FreePixels(&scratch);
  (void)bWindowed;
  return true;
}

bool DDSetPalette_UnPal(cPalette* pPalette, const DDSURFACEDATA* pSD) {
  const cGfxState& g = G();
  if (!pPalette || !pSD || !pSD->lpPixels || pSD->lpPixels->Indexed()) {
    GfxTrace("DDSetPalette_UnPal Lock Err");
    return false;
  }
  const cPixels& p = *pSD->lpPixels;
  for (int i = 0; i < 256; ++i) {
    const int x = i % 16, y = 8 + i / 16;
    if (x >= p.width || y >= p.height) continue;  // a small picture leaves the entry as it is
    const std::uint32_t c = p.Row32(y)[x];
    if ((c >> 24) == 0 && g.bD3D) continue;  // transparent pixel: keep the colour-table entry
    (*pPalette)[i].r = static_cast<std::uint8_t>(c >> 16);
    (*pPalette)[i].g = static_cast<std::uint8_t>(c >> 8);
    (*pPalette)[i].b = static_cast<std::uint8_t>(c);
    if (g.bD3D) (*pPalette)[i].flags = 255;
  }
  return true;
}

bool DDSetTransmit(std::uint8_t cbRed, std::uint8_t cbGreen, std::uint8_t cbBlue) {
  cGfxState& g = G();
  const std::uint32_t rgb = (std::uint32_t{cbRed} << 16) | (cbGreen << 8) | cbBlue;
  g.transmitRGB = rgb;
  g.transmitArgb = 0xFF000000u | rgb;
  if (g.screenFmt == ePixFmt::kIndex8) {
    g.transmitKey = NearestPaletteIndex(rgb);
    return true;
  }
  const bool sixteen = g.nBpp == 16;
  auto scaled = [](std::uint32_t v, std::uint32_t max) { return v * max / 255; };
  if (g.bD3D) {
    GfxTrace("SetTrans lpDTCon->rgbTransmit.rgbtRed = %d,lpDTCon->rgbTransmit.rgbtGreen = %d,lpDTCon->rgbTransmit.rgbtBlue = %d",
             cbRed, cbGreen, cbBlue);
    if (sixteen) {
      g.wTransmit16 = static_cast<std::uint16_t>(0x8000 | (scaled(cbRed, 31) << 10) | (scaled(cbGreen, 31) << 5) |
                                                 scaled(cbBlue, 31));
      g.transmitKey = g.wTransmit16;
    } else {
      g.transmitKey = rgb;
    }
    return true;
  }
  if (sixteen) {
    GfxTrace("※16bit色で　DDSetTransmit(BYTE cbRed,BYTE cbGreen,BYTE cbBlue)　は未対応！");
    const cComponentLayout l = LayoutOf(g.screenFmt);
    const std::uint32_t r = scaled(cbRed, l.maxR), gg = scaled(cbGreen, l.maxG), b = scaled(cbBlue, l.maxB);
    g.transmitKey = (r << l.shiftR) | (gg << l.shiftG) | (b << l.shiftB);
    GfxTrace("Tr %d RGB32(%d,%d,%d) -> RGB16(%d,%d,%d)", static_cast<int>(g.transmitKey), cbRed, cbGreen, cbBlue,
             static_cast<int>(r), static_cast<int>(gg), static_cast<int>(b));
    return true;
  }
  g.transmitKey = rgb;
  return true;
}

bool SetTrans(const std::string& szFile) {
  cGfxState& g = G();
  cBitmap bmp;
  DDSURFACEDATA scratch;
  if (!LoadScratch(szFile, bmp, scratch, false)) {
    GfxTrace("%s 作成失敗！", szFile.c_str());
    return false;
  }
  const cPixels& p = *scratch.lpPixels;
  if (p.Indexed()) {
    g.transmitKey = p.Row8(0)[0];
    g.transmitRGB = g.hwPalette[g.transmitKey];
    g.transmitArgb = 0xFF000000u | g.transmitRGB;
  } else {
    const std::uint32_t c = p.Row32(0)[0] & 0xFFFFFF;
    if (g.nBpp == 16) {
      const std::uint32_t pixel = PackDisplay(g.surfaceFmt, c | 0xFF000000u);
      std::uint32_t triple = c;
      if (g.bD3D && bmp.bitCount == 8 && !bmp.colorTable.empty()) triple = bmp.colorTable[0];
      DDSetTransmit(static_cast<std::uint8_t>(triple >> 16), static_cast<std::uint8_t>(triple >> 8),
                    static_cast<std::uint8_t>(triple));
      g.transmitKey = pixel;
      if (g.bD3D) {
        g.wTransmit16 = static_cast<std::uint16_t>(pixel);
        GfxTrace("SetTrans(%s) lpDTCon->wTransmit_16 = (%x)", szFile.c_str(), pixel);
      }
    } else {
      DDSetTransmit(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                    static_cast<std::uint8_t>(c));
    }
  }
  FreePixels(&scratch);
  return true;
}

// ---------------------------------------------------------------------------
// Draw states

void DDSetColorOp(int n) { G().colorOp = n; }
void DDResetColorOp() { G().colorOp = kColorOpDefault; }
void DDSetAlphaOp(int n) { G().alphaOp = n; }
void DDResetAlphaOp() { G().alphaOp = kAlphaOpDefault; }
void DDSetTextureFilter(int n) { G().filter = n; }
void DDResetTextureFilter() { G().filter = kFilterDefault; }

// ---------------------------------------------------------------------------
// Blits

namespace {

// One source axis after clipping: `lo` is the leftmost source column used,
// `len` the count, `flip` reads it from the far edge.
struct cAxis {
  int lo = 0, len = 0;
  bool flip = false;
};

// Flips a source span inside its mirror cell, as blits from a shared mirrored
// texture do: a span of a whole cell is reversed in place; a narrower span
// moves to the mirrored position inside its cell.
void MirrorInCell(cAxis& a, int cell) {
  if (cell <= 0 || a.len > cell) return;
  if (a.len < cell) a.lo = a.lo + cell - 2 * (a.lo % cell) - a.len;
  a.flip = !a.flip;
}

struct cJob {
  DDSURFACEDATA* dst = nullptr;
  DDSURFACEDATA* src = nullptr;
  int dL = 0, dT = 0, dW = 0, dH = 0;  // unclipped destination rectangle the source maps onto
  cAxis ax, ay;
  bool transparent = false;
  bool quad = false;  // Direct3D drawing onto a render target (blending, filtering)
  int filter = kFilterDefault;
};

inline int SrcIndex(const cAxis& a, int i, int dstLen) {
  const int off = a.len == dstLen ? i : static_cast<int>(static_cast<std::int64_t>(i) * a.len / dstLen);
  return a.flip ? a.lo + a.len - 1 - off : a.lo + off;
}

std::uint32_t Bilinear(const cPixels& s, double u, double v) {
  const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
  const double fx = u - x0, fy = v - y0;
  auto at = [&](int x, int y) {
    x = std::clamp(x, 0, s.width - 1);
    y = std::clamp(y, 0, s.height - 1);
    return s.Row32(y)[x];
  };
  const std::uint32_t c00 = at(x0, y0), c10 = at(x0 + 1, y0), c01 = at(x0, y0 + 1), c11 = at(x0 + 1, y0 + 1);
  std::uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    const double a = ((c00 >> sh) & 255) * (1 - fx) + ((c10 >> sh) & 255) * fx;
    const double b = ((c01 >> sh) & 255) * (1 - fx) + ((c11 >> sh) & 255) * fx;
    out |= static_cast<std::uint32_t>(std::lround(a * (1 - fy) + b * fy)) << sh;
  }
  return out;
}

// RowAlpha over source columns [sx, sx + n) of row `sy`, from the row's runs:
// each run of drawn pixels copied whole, the holes between left (or filled).
void RowAlphaByRuns(std::uint32_t* dp, const std::uint32_t* sp, const cAlphaRuns& a, int sy, int sx, int n,
                    bool useHole, std::uint32_t hole) {
  const cAlphaRuns::cRun* first = a.runs.data() + a.rowStart[static_cast<size_t>(sy)];
  const cAlphaRuns::cRun* last = a.runs.data() + a.rowStart[static_cast<size_t>(sy) + 1];
  // The first run that ends inside or past the span.
  const cAlphaRuns::cRun* r =
      std::upper_bound(first, last, sx, [](int x, const cAlphaRuns::cRun& run) { return x < run.to; });
  int at = 0;  // columns of the span done
  for (; r != last && r->from < sx + n; ++r) {
    const int from = std::max(r->from - sx, 0), to = std::min(r->to - sx, n);
    if (useHole) std::fill(dp + at, dp + from, hole);
    std::memcpy(dp + from, sp + from, static_cast<size_t>(to - from) * 4);
    at = to;
  }
  if (useHole) std::fill(dp + at, dp + n, hole);
}

// Shorter spans (a block, a sprite cell) test each pixel faster than they
// look their runs up and copy them one call each.
constexpr int kRunsFrom = 128;

// Widest span a mirrored row is reversed into before the row kernels take it.
constexpr int kReversedMost = 1024;

// out[i] = in[n - 1 - i], four pixels a step (the plain loop stays scalar).
void ReverseRow(const std::uint32_t* in, int n, std::uint32_t* out) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 4 - i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi32(v, 0x1B));
  }
#endif
  for (; i < n; ++i) out[i] = in[n - 1 - i];
}

// Unscaled rows of the common cases, written as selects so the compiler can
// vectorise them. A row mirrored in x (a sprite facing the other way, drawn
// from its shared texture) is first reversed into a buffer; the general loop
// would look each pixel up on its own. False when the case needs that loop.
bool RunStraight(const cJob& j, int x0, int x1, int y0, int y1) {
  if (j.ax.len != j.dW || j.ay.len != j.dH) return false;
  cPixels& d = *j.dst->lpPixels;
  const cPixels& s = *j.src->lpPixels;
  const int n = x1 - x0;
  const bool d3d = G().bD3D;
  const bool reversed = j.ax.flip;
  if (reversed && (!d3d || n > kReversedMost)) return false;
  // First source column of the span: the one under x0, or under x1 - 1 when mirrored.
  const int sx = reversed ? j.ax.lo + j.ax.len - (x1 - j.dL) : j.ax.lo + (x0 - j.dL);
  if (d.Indexed()) {
    const bool keyed = j.transparent && j.src->bColorKey;
    const std::uint8_t key = static_cast<std::uint8_t>(j.src->dwColorKey);
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* sp = s.Row8(SrcIndex(j.ay, y - j.dT, j.dH)) + sx;
      std::uint8_t* dp = d.Row8(y) + x0;
      if (!keyed) {
        std::memcpy(dp, sp, static_cast<size_t>(n));
        continue;
      }
      RowKey8(dp, sp, n, key);
    }
    return true;
  }
  if (s.format != d.format) return false;
  enum { kCopy, kKeyRgb, kAlphaSkip, kAlphaHole } mode;
  std::uint32_t key = 0;
  if (!d3d) {
    mode = j.transparent && j.src->bColorKey ? kKeyRgb : kCopy;
    key = UnpackDisplay(s.format, j.src->dwColorKey) & 0xFFFFFF;
  } else if (j.quad) {
    mode = !j.transparent && j.src->bColorKey ? kAlphaHole : kAlphaSkip;
    if (mode == kAlphaHole) key = ClearValue(j.dst);
    if (s.partialAlpha) d.partialAlpha = true;
  } else {
    mode = j.transparent ? kAlphaSkip : kCopy;
  }
  // Quads blend smoothed edges; software copies keep the source's alpha as it is.
  const bool blend = j.quad && s.partialAlpha;
  const bool alphaTested = (mode == kAlphaSkip || mode == kAlphaHole) && !blend;
  if (alphaTested && !reversed && !j.ay.flip && (n < kRunsFrom || !s.alphaRuns.Known())) {
    // A small blit in one call: per row, the call and its set-up cost as much as the pixels.
    const std::uint32_t* sp = s.Row32(SrcIndex(j.ay, y0 - j.dT, j.dH)) + sx;
    std::uint32_t* dp = d.Row32(y0) + x0;
    RectAlpha(dp, d.width, sp, s.width, n, y1 - y0, mode == kAlphaHole, key);
    if (!j.quad && s.partialAlpha) d.partialAlpha = true;
    return true;
  }
  std::array<std::uint32_t, kReversedMost> mirrored;  // left uninitialised: only rows copied in are read
  for (int y = y0; y < y1; ++y) {
    const int srcY = SrcIndex(j.ay, y - j.dT, j.dH);
    const std::uint32_t* sp = s.Row32(srcY) + sx;
    if (reversed) {
      ReverseRow(sp, n, mirrored.data());
      sp = mirrored.data();
    }
    std::uint32_t* dp = d.Row32(y) + x0;  // forgets the source's runs when it is the destination too
    if (alphaTested && !reversed && n >= kRunsFrom && s.alphaRuns.Known()) {
      RowAlphaByRuns(dp, sp, s.alphaRuns, srcY, sx, n, mode == kAlphaHole, key);
      continue;
    }
    switch (mode) {
      case kCopy: std::memcpy(dp, sp, static_cast<size_t>(n) * 4); break;
      case kKeyRgb: RowKeyRgb(dp, sp, n, key); break;
      case kAlphaSkip:
        if (blend)
          RowBlend(dp, sp, n, false, 0);
        else
          RowAlpha(dp, sp, n, false, 0);
        break;
      case kAlphaHole:
        if (blend)
          RowBlend(dp, sp, n, true, key);
        else
          RowAlpha(dp, sp, n, true, key);
        break;
    }
  }
  if (j.quad ? false : s.partialAlpha) d.partialAlpha = true;
  return true;
}

void Run(const cJob& j) {
  cPixels& d = *j.dst->lpPixels;
  const cPixels& s = *j.src->lpPixels;
  const int x0 = std::max(j.dL, 0), x1 = std::min(j.dL + j.dW, j.dst->nWidth);
  const int y0 = std::max(j.dT, 0), y1 = std::min(j.dT + j.dH, j.dst->nHeight);
  if (x0 >= x1 || y0 >= y1) return;
  if (RunStraight(j, x0, x1, y0, y1)) return;
  const bool ddKey = !G().bD3D && j.transparent && j.src->bColorKey;

  if (d.Indexed()) {
    const std::uint8_t key = static_cast<std::uint8_t>(j.src->dwColorKey);
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* srow = s.Row8(SrcIndex(j.ay, y - j.dT, j.dH));
      std::uint8_t* drow = d.Row8(y);
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t v = srow[SrcIndex(j.ax, x - j.dL, j.dW)];
        if (ddKey && v == key) continue;
        drow[x] = v;
      }
    }
    return;
  }

  const ePixFmt sf = s.format, df = d.format;
  const std::uint32_t keyRgb = UnpackDisplay(sf, j.src->dwColorKey) & 0xFFFFFF;
  const bool d3d = G().bD3D;
  // Opaque quads of keyed textures reproduce the key where the texture is transparent.
  const bool clearHoles = j.quad && !j.transparent && j.src->bColorKey;
  const std::uint32_t hole = clearHoles ? ClearValue(j.dst) : 0;
  const bool filtered = j.quad && j.filter != kFilterPoint && (j.ax.len != j.dW || j.ay.len != j.dH);
  if (d3d && (filtered || s.partialAlpha)) d.partialAlpha = true;
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* drow = d.Row32(y);
    const int sy = SrcIndex(j.ay, y - j.dT, j.dH);
    const std::uint32_t* srow = s.Row32(sy);
    for (int x = x0; x < x1; ++x) {
      std::uint32_t v;
      if (filtered) {
        // Sample centres mapped into the source span, measured from the far edge when mirrored.
        double u = (x - j.dL + 0.5) * j.ax.len / j.dW, w = (y - j.dT + 0.5) * j.ay.len / j.dH;
        u = j.ax.flip ? j.ax.lo + j.ax.len - u - 0.5 : j.ax.lo + u - 0.5;
        w = j.ay.flip ? j.ay.lo + j.ay.len - w - 0.5 : j.ay.lo + w - 0.5;
        v = Bilinear(s, u, w);
      } else {
        v = srow[SrcIndex(j.ax, x - j.dL, j.dW)];
      }
      if (ddKey) {
        if ((v & 0xFFFFFF) == keyRgb) continue;
        drow[x] = ConvertPixel(sf, df, v);
        continue;
      }
      if (!d3d) {
        drow[x] = ConvertPixel(sf, df, v);
        continue;
      }
      if ((v >> 24) == 0) {
        if (j.transparent) continue;
        if (j.quad) {
          if (clearHoles) drow[x] = hole;
          continue;  // blended away
        }
      }
      drow[x] = ConvertPixel(sf, df, j.quad ? BlendOver(v, drow[x]) : v);
    }
  }
}

bool Usable(const DDSURFACEDATA* s) { return s && (s->lpPixels || (s->lpMirrorSrc && s->lpMirrorSrc->lpPixels)); }

void Record(const cJob& j, int sx, int sy);

// Direct3D turns blits onto render targets into quads (batched when a batch is
// open); everything else is copied in software.
void Submit(cJob j, int origSx, int origSy) {
  cGfxState& g = G();
  if (g.bD3D) {
    if (j.dst == &g.backBuffer && g.bVirtual) j.dst = &g.virBackBuffer;
    j.quad = IsRenderTarget(j.dst) && !IsSystemMemory(j.src);
    j.filter = g.filter;
    if (j.quad && !g.batches.empty() && g.batches.back().enabled) {
      Record(j, origSx, origSy);
      return;
    }
    if (j.quad) g.bInScene = true;
  }
  Run(j);
}

cJob MakeJob(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, std::uint32_t flags) {
  cJob j;
  j.dst = dst;
  j.src = src;
  j.dL = x;
  j.dT = y;
  j.dW = w;
  j.dH = h;
  j.transparent = (flags & DDBLT_KEYSRC) != 0;
  return j;
}

// Resolves a Direct3D mirror copy to its shared texture with the span flipped in its cell.
void ResolveMirror(cJob& j) {
  DDSURFACEDATA* m = j.src;
  if (!m->lpMirrorSrc) return;
  j.src = m->lpMirrorSrc;
  MirrorInCell(j.ax, m->nMirrorCellW);
  MirrorInCell(j.ay, m->nMirrorCellH);
}

}  // namespace

bool DDBlt(DDSURFACEDATA* pDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* pSrcSD, int sx, int sy,
           std::uint32_t dwFlags) {
  if (!pDstSD || !pDstSD->lpPixels || !Usable(pSrcSD)) return false;
  if (nWidth <= 0 || nHeight <= 0) return true;
  const int origSx = sx, origSy = sy;
  // Source cut to the source's requested size (the destination moves with it).
  if (sx < 0) { x -= sx; nWidth += sx; sx = 0; }
  if (sy < 0) { y -= sy; nHeight += sy; sy = 0; }
  nWidth = std::min(nWidth, pSrcSD->nWidth - sx);
  nHeight = std::min(nHeight, pSrcSD->nHeight - sy);
  // Negative destination moves the source start; right and bottom cut to the destination.
  if (x < 0) { sx -= x; nWidth += x; x = 0; }
  if (y < 0) { sy -= y; nHeight += y; y = 0; }
  nWidth = std::min(nWidth, pDstSD->nWidth - x);
  nHeight = std::min(nHeight, pDstSD->nHeight - y);
  if (nWidth <= 0 || nHeight <= 0) return true;
  cJob j = MakeJob(pDstSD, x, y, nWidth, nHeight, pSrcSD, dwFlags);
  j.ax = {sx, nWidth, false};
  j.ay = {sy, nHeight, false};
  ResolveMirror(j);
  Submit(j, origSx, origSy);
  return true;
}

bool DDBltStretch(DDSURFACEDATA* pDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* pSrcSD, int sx, int sy,
                  int nSrcWidth, int nSrcHeight, std::uint32_t dwFlags) {
  if (!pDstSD || !pDstSD->lpPixels || !Usable(pSrcSD)) return false;
  if (nWidth <= 0 || nHeight <= 0 || nSrcWidth == 0 || nSrcHeight == 0) return true;
  // Source cut to the source surface; the destination shrinks by the part cut,
  // on the side that the (possibly mirrored) source maps it to.
  auto cut = [](int pos, int size, int limit, int& dPos, int& dLen, cAxis& a) {
    a.flip = size < 0;
    a.lo = a.flip ? pos + size : pos;
    a.len = std::abs(size);
    const int cutLo = std::max(0, -a.lo), cutHi = std::max(0, a.lo + a.len - limit);
    if (cutLo + cutHi >= a.len) return false;
    const std::int64_t full = a.len, dl = dLen;
    const int trimNear = static_cast<int>((a.flip ? cutHi : cutLo) * dl / full);
    const int trimFar = static_cast<int>((a.flip ? cutLo : cutHi) * dl / full);
    dPos += trimNear;
    dLen -= trimNear + trimFar;
    a.lo += cutLo;
    a.len -= cutLo + cutHi;
    return dLen > 0;
  };
  cJob j = MakeJob(pDstSD, x, y, nWidth, nHeight, pSrcSD, dwFlags);
  if (!cut(sx, nSrcWidth, pSrcSD->nWidth, j.dL, j.dW, j.ax)) return true;
  if (!cut(sy, nSrcHeight, pSrcSD->nHeight, j.dT, j.dH, j.ay)) return true;
  ResolveMirror(j);
  Submit(j, sx, sy);
  return true;
}

bool DDBltState(DDSURFACEDATA* pDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* pSrcSD, int sx, int sy,
                std::uint32_t dwFlags, int nColorOp, int nAlphaOp) {
  cGfxState& g = G();
  if (!g.bD3D) return DDBlt(pDstSD, x, y, nWidth, nHeight, pSrcSD, sx, sy, dwFlags);
  const int oldC = g.colorOp, oldA = g.alphaOp;
  g.colorOp = nColorOp;
  g.alphaOp = nAlphaOp;
  const bool ok = DDBlt(pDstSD, x, y, nWidth, nHeight, pSrcSD, sx, sy, dwFlags);
  g.colorOp = oldC;
  g.alphaOp = oldA;
  return ok;
}

void DDFillRect(DDSURFACEDATA* pSD, int x, int y, int nWidth, int nHeight, std::uint32_t dwPalNum) {
  cGfxState& g = G();
  if (!pSD || !pSD->lpPixels) return;
  if (dwPalNum > 255) {
    GfxTrace("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", static_cast<int>(dwPalNum));
    dwPalNum = 0;
  }
  if (g.bD3D && pSD == &g.backBuffer && g.bVirtual) pSD = &g.virBackBuffer;
  // Clipped to the requested size.
  if (x < 0) { nWidth += x; x = 0; }
  if (y < 0) { nHeight += y; y = 0; }
  nWidth = std::min(nWidth, pSD->nWidth - x);
  nHeight = std::min(nHeight, pSD->nHeight - y);
  if (nWidth <= 0 || nHeight <= 0) return;
  const std::uint32_t v = StoredPalColor(pSD, dwPalNum);
  if (g.bD3D && IsRenderTarget(pSD)) {
    const bool clear = pSD->bColorKey && dwPalNum == 0;
    if (!clear) {
      // A coloured quad; number 0's clear value is transparent and leaves the picture.
      if (dwPalNum == 0) return;
      if (!g.batches.empty() && g.batches.back().enabled) {
        cDrawRecord r;
        r.dst = pSD;
        r.dx = x; r.dy = y; r.dw = nWidth; r.dh = nHeight;
        r.fillArgb = v;
        r.colorOp = g.colorOp; r.alphaOp = g.alphaOp; r.filter = g.filter;
        cBatch& b = g.batches.back();
        r.key = ++b.counter;
        r.seq = static_cast<int>(b.records.size());
        b.records.push_back(r);
        return;
      }
    }
  }
  FillStored(pSD, x, y, nWidth, nHeight, v);
}

// ---------------------------------------------------------------------------
// Draw batches

namespace {

void Record(const cJob& j, int sx, int sy) {
  cBatch& b = G().batches.back();
  cDrawRecord r;
  r.dst = j.dst;
  r.src = j.src;
  r.dx = j.dL; r.dy = j.dT; r.dw = j.dW; r.dh = j.dH;
  r.sx = j.ax.lo; r.sy = j.ay.lo;
  r.sw = j.ax.flip ? -j.ax.len : j.ax.len;
  r.sh = j.ay.flip ? -j.ay.len : j.ay.len;
  r.flags = j.transparent ? DDBLT_KEYSRC : 0;
  r.colorOp = G().colorOp; r.alphaOp = G().alphaOp; r.filter = j.filter;
  auto matches = [&](const cBatchKey& k) { return k.tex == j.src && (!k.cell || (k.sx == sx && k.sy == sy)); };
  r.key = 0;
  for (const cBatchKey& k : b.keys) {
    if (matches(k)) {
      r.key = k.key;
      break;
    }
  }
  if (!r.key) {
    r.key = ++b.counter;
    for (const cBatchKey& k : b.offsets)
      if (matches(k)) r.key += k.key;
  }
  r.seq = static_cast<int>(b.records.size());
  b.records.push_back(r);
}

void AddKey(DDSURFACEDATA* pSD, bool cell, int sx, int sy) {
  cGfxState& g = G();
  if (!g.bD3D || g.batches.empty() || !pSD) return;
  const DDSURFACEDATA* tex = pSD->lpMirrorSrc ? pSD->lpMirrorSrc : pSD;
  cBatch& b = g.batches.back();
  for (const cBatchKey& k : b.keys)
    if (k.tex == tex && k.cell == cell && (!cell || (k.sx == sx && k.sy == sy))) return;
  b.keys.push_back({tex, cell, sx, sy, static_cast<std::int64_t>(b.keys.size() + 1) * 100000});
}

}  // namespace

void DDBatchBegin(int nMode) {
  cGfxState& g = G();
  if (!g.bD3D) return;
  if (g.batches.size() >= 100) {
    GfxTrace("DDBatchBegin Err: 100 batches open");
    return;
  }
  g.batches.emplace_back();
  (void)nMode;
}

void DDBatchEnd() {
  cGfxState& g = G();
  if (!g.bD3D || g.batches.empty()) return;
  cBatch b = std::move(g.batches.back());
  g.batches.pop_back();
  std::sort(b.records.begin(), b.records.end(), [](const cDrawRecord& a, const cDrawRecord& c) {
    return a.key != c.key ? a.key < c.key : a.seq < c.seq;
  });
  for (const cDrawRecord& r : b.records) {
    if (!r.src) {
      FillStored(r.dst, r.dx, r.dy, r.dw, r.dh, r.fillArgb);
      continue;
    }
    cJob j;
    j.dst = r.dst;
    j.src = r.src;
    j.dL = r.dx; j.dT = r.dy; j.dW = r.dw; j.dH = r.dh;
    j.ax = {r.sx, std::abs(r.sw), r.sw < 0};
    j.ay = {r.sy, std::abs(r.sh), r.sh < 0};
    j.transparent = (r.flags & DDBLT_KEYSRC) != 0;
    j.quad = true;
    j.filter = r.filter;
    Run(j);
  }
  g.bInScene = true;
}

void DDBatchEnable() {
  if (!G().batches.empty()) G().batches.back().enabled = true;
}
void DDBatchDisable() {
  if (!G().batches.empty()) G().batches.back().enabled = false;
}
void DDBatchKeyTexture(DDSURFACEDATA* pSD) { AddKey(pSD, false, 0, 0); }
void DDBatchKeyOffset(DDSURFACEDATA* pSD, bool bCell, int sx, int sy, std::int64_t nOffset) {
  cGfxState& g = G();
  if (!g.bD3D || g.batches.empty() || !pSD) return;
  const DDSURFACEDATA* tex = pSD->lpMirrorSrc ? pSD->lpMirrorSrc : pSD;
  g.batches.back().offsets.push_back({tex, bCell, sx, sy, nOffset});
}
void DDBatchKeyCell(DDSURFACEDATA* pSD, int sx, int sy) { AddKey(pSD, true, sx, sy); }
int DDBatchOpenCount() { return static_cast<int>(G().batches.size()); }

// ---------------------------------------------------------------------------
// Palette animation and screen level

bool cPaletteAnimator::Frame(bool bProjectOn) {
  cGfxState& g = G();
  m_nCycle = (m_nCycle + 1) % 32;
  if (!bProjectOn || g.bD3D || g.screenFmt != ePixFmt::kIndex8) return false;
  if (++m_nFrames < 6) return false;
  m_nFrames = 0;
  for (int grp = 208; grp < 240; grp += 4) {
    const cPaletteEntry first = g.palette[grp];
    for (int i = 0; i < 3; ++i) g.palette[grp + i] = g.palette[grp + i + 1];
    g.palette[grp + 3] = first;
  }
  SetHardwareFromPalette(208, 32);
  return true;
}

const std::uint8_t* DDBlendTable() { return G().blendTable.empty() ? nullptr : G().blendTable.data(); }

bool DDApplyScreenLevel(int nLevel, const std::string& szPaletteFile) {
  cGfxState& g = G();
  if (g.bD3D || g.screenFmt != ePixFmt::kIndex8) return true;
  // Levels past 23 would name rows beyond the twelve that exist.
  if (nLevel < 0 || nLevel > 23) {
    GfxTrace("DDApplyScreenLevel Err level = %d", nLevel);
    return false;
  }
  char name[64];
  std::snprintf(name, sizeof name, "bmp\\hbt\\hbt%02d.dat", nLevel);
  std::vector<std::uint8_t> table(65536);
  {
    std::FILE* f = std::fopen(DDResolvePath(name).c_str(), "rb");
    const size_t got = f ? std::fread(table.data(), 1, table.size(), f) : 0;
    if (f) std::fclose(f);
    if (got != table.size()) {
      GfxErrorBox("%s の読み込みに失敗！", name);
      return false;
    }
  }
  g.blendTable = std::move(table);
  if (!DDLoadPaletteFromFile(&g.palette, szPaletteFile, g.bWindowed)) {
    GfxTrace("DDLoadPaletteFromFile失敗");
    return false;
  }
  const cPalette loaded = g.palette;
  for (int r = 0; r < 12; ++r) {
    const int from = nLevel < 12 ? (r + nLevel) % 12 : nLevel - 12;
    for (int i = 0; i < 16; ++i) g.palette[16 + r * 16 + i] = loaded[16 + from * 16 + i];
  }
  g.paletteCopy = g.palette;
  SetHardwareFromPalette(0, 255);
  return true;
}

}  // namespace m4::gfx

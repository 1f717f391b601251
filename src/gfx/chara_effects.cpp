/*
 * Draws one sprite cell with a per-character effect onto a back-buffer surface. cCharaEffectRun
 * holds an effect number, its definition and a timer. Start sets them up through CharaTimerSetup,
 * and Advance moves the wave phase or the blink state each frame, clearing the number when the
 * timer ends. DrawCharaEffect either blits the cell directly, or copies it at giant scale onto a
 * key-cleared scratch surface from cCharaEffectScratch and draws that copy through one helper:
 * split strips, waves, quad-rasterized stretches and turns, iris bands, a lens map, a tint, a half
 * blend, a mosaic or a box blur. The scratch object owns the reused surfaces, the cached lens map
 * and a colour map that follows the palette.
 */
#include "gfx/chara_effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx/blit.h"
#include "gfx/effect_pixels.h"
#include "gfx/gfx_state.h"
#include "gfx/quad_raster.h"

namespace m4::gfx {
using namespace detail;

void MosaicInto(DDSURFACEDATA* dst, int ox, int oy, const DDSURFACEDATA* src, int x, int y, int w, int h, int n,
                bool keyed);

namespace {

constexpr int kMaxScratchSide = 4096;  // no sprite effect needs more; larger sizes from files are cut
constexpr int kColourLevels = 4;
// Share of the sprite's own colour kept at 色変化 levels 1-4, in 255ths.
constexpr std::array<int, kColourLevels> kKeepD3D = {128, 80, 48, 16};
// The DirectDraw shares for the same levels. Level 1 keeps 128/255 under both.
constexpr std::array<int, kColourLevels> kKeepDD = {128, 64, 32, 16};

// Cut tighter than the screen effects' Trunc.
int TruncSprite(double v) { return static_cast<int>(std::clamp(std::trunc(v), -1e7, 1e7)); }

// The key pixel a scratch surface is cleared to.
std::uint32_t KeyValue(const DDSURFACEDATA* sd) {
  const cPixels& p = *sd->lpPixels;
  // An indexed surface uses the low byte of dwColorKey as its key index. Otherwise the key is the
  // surface's clear value under Direct3D, or the key unpacked from the display format.
  if (p.Indexed()) return sd->dwColorKey & 255;
  if (G().bD3D) return ClearValue(sd);
  return UnpackDisplay(p.format, sd->dwColorKey);
}

// Reads one pixel as a word from either depth, so Blend serves indexed and 32-bit surfaces alike.
std::uint32_t PixelAt(const cPixels& p, int x, int y) { return p.Indexed() ? p.Row8(y)[x] : p.Row32(y)[x]; }
// An indexed write keeps only the low byte of v.
void PutPixel(cPixels& p, int x, int y, std::uint32_t v) {
  if (p.Indexed())
    p.Row8(y)[x] = static_cast<std::uint8_t>(v);
  else
    p.Row32(y)[x] = v;
}

// The sprite as the effect works on it: w x h at (0, 0) of a scratch surface.
struct cSprite {
  // This is null when the scaled size is zero, no sheet was given or no scratch surface could be
  // made. Every caller stops in that case.
  DDSURFACEDATA* sd = nullptr;
  // Size after the giant factor. The scratch surface itself may be larger.
  int w = 0, h = 0;
};

cSprite PrepareSprite(const cSpriteDraw& s, cCharaEffectScratch& scratch, bool backSide) {
  cSprite out;
  // giant is clamped to 1-64 and the scaled size to the scratch limit, so a 40 x 30 cell at giant
  // 3 becomes 120 x 90.
  const int g = std::clamp(s.giant, 1, 64);
  out.w = std::clamp(s.w * g, 0, kMaxScratchSide);
  out.h = std::clamp(s.h * g, 0, kMaxScratchSide);
  // The back-side sheet is used only when it is both asked for and present.
  DDSURFACEDATA* sheet = backSide && s.backSide ? s.backSide : s.sheet;
  if (out.w <= 0 || out.h <= 0 || !sheet) return out;
  out.sd = scratch.Get(cCharaEffectScratch::kSprite, out.w, out.h);
  if (!out.sd) return out;
  const std::uint32_t flags = s.transparent ? DDBLT_KEYSRC : 0;
  // The scratch area was just cleared to the key value by Get, so a keyed copy leaves the cell's
  // transparent pixels as key. Giant 1 is a plain copy; larger factors stretch the cell.
  if (g == 1)
    DDBlt(out.sd, 0, 0, out.w, out.h, sheet, s.sx, s.sy, flags);
  else
    DDBltStretch(out.sd, 0, 0, out.w, out.h, sheet, s.sx, s.sy, s.w, s.h, flags);
  return out;
}

// A stretch or turn of the sprite through the quad rasterizer: nearest under
// DirectDraw, filtered under Direct3D (the sprite's default filter).
void Quad(DDSURFACEDATA* back, const cSprite& sp, const cAffine& map, int cx, int cy, int cw, int ch, bool rotation) {
  cQuadJob j;
  j.dst = back;
  j.src = sp.sd;
  j.sw = sp.w;
  j.sh = sp.h;
  j.clipX = cx, j.clipY = cy, j.clipW = cw, j.clipH = ch;
  j.map = map;
  const bool d3d = G().bD3D;
  // Under DirectDraw, rotations sample with kFixed1024 and plain stretches with kNearest. Under
  // Direct3D, both use bilinear sampling.
  j.sample = d3d ? eSample::kBilinear : (rotation ? eSample::kFixed1024 : eSample::kNearest);
  j.transparent = true;
  DrawQuad(j);
}

void Stretch(DDSURFACEDATA* back, const cSprite& sp, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  // Maps the whole sprite onto the w x h rectangle at (x, y) and clips to that same rectangle. An
  // empty or negative size draws nothing, which also covers a grow that shrinks past zero.
  Quad(back, sp, StretchOnto(x, y, w, h, 0, 0, sp.w, sp.h), x, y, w, h, false);
}

void DrawStrips(DDSURFACEDATA* back, const cSprite& sp, int x, int y, int v, int n, bool horizontal) {
  const int extent = horizontal ? sp.h : sp.w;
  // Horizontal cuts rows that shift sideways; vertical cuts columns that shift up and down. Strips
  // alternate +v and -v, and the last strip takes what remains: extent 50 with size 16 gives 16,
  // 16, 16 and 2.
  const int size = StripSize(extent, n);
  for (int i = 0, at = 0; at < extent; ++i, at += size) {
    const int shift = i % 2 == 0 ? v : -v;
    const int m = std::min(size, extent - at);
    if (horizontal)
      CopyRect(back, x + shift, y + at, sp.sd, 0, at, sp.w, m, true);
    else
      CopyRect(back, x + at, y + shift, sp.sd, at, 0, m, sp.h, true);
  }
}

void DrawWaves(DDSURFACEDATA* back, const cSprite& sp, int x, int y, double amp, int waves, int band, int phase,
               bool horizontal) {
  const int extent = horizontal ? sp.h : sp.w;
  // The band is kept within 1..extent, so the loop always advances.
  const int g = std::clamp(band, 1, std::max(1, extent));
  for (int k = 0, at = 0; at < extent; ++k, at += g) {
    // The angle advances by waves full turns across the sprite, plus the run's phase times waves.
    // For extent 100, band 10, waves 1 and phase 0, the first band uses 36 degrees and the last
    // uses 360.
    const double deg = waves * (phase + 360.0 * (k + 1) * g / extent);
    const int shift = TruncSprite(amp * std::sin(deg * kDegToRad));
    const int m = std::min(g, extent - at);
    if (horizontal)
      CopyRect(back, x + shift, y + at, sp.sd, 0, at, sp.w, m, true);
    else
      CopyRect(back, x + at, y + shift, sp.sd, at, 0, m, sp.h, true);
  }
}

void DrawRotated(DDSURFACEDATA* back, const cSprite& sp, int x, int y, double deg, bool coarse, int giant,
                 const cSpriteDraw& s, cCharaEffectScratch& scratch) {
  // The coarse path is taken only for CFX_ROTATE_A, outside Direct3D, with a giant factor above 1.
  if (coarse && !G().bD3D && giant > 1) {
    // The sprite at its own size turned into a square that holds every angle,
    // then stretched to the giant's size.
    cSpriteDraw plain = s;
    plain.giant = 1;
    const cSprite small = PrepareSprite(plain, scratch, false);
    if (!small.sd) return;
    // The square's side is the longer sprite side times sqrt 2, rounded up, so a 20 x 10 sprite
    // turns inside a 29 x 29 square.
    const int side = static_cast<int>(std::ceil(std::sqrt(2.0) * std::max(small.w, small.h)));
    DDSURFACEDATA* sq = scratch.Get(cCharaEffectScratch::kRotate, side, side);
    if (!sq) return;
    const double ox = (side - small.w) / 2.0, oy = (side - small.h) / 2.0;
    cAffine m = RotateAbout(side / 2.0, side / 2.0, deg);
    // The turn is about the square's centre. Shifting u0 and v0 by the centring offset lines the
    // small sprite up with the middle of the square.
    m.u0 -= ox, m.v0 -= oy;
    cQuadJob j;
    j.dst = sq, j.src = small.sd, j.sw = small.w, j.sh = small.h, j.clipW = side, j.clipH = side;
    j.map = m, j.sample = eSample::kFixed1024, j.transparent = true;
    DrawQuad(j);
    const int big = side * giant;
    // The turned square is scaled by giant and centred on the centre of the giant-size sprite,
    // since sp.w and sp.h are already scaled.
    const int bx = x + sp.w / 2 - big / 2, by = y + sp.h / 2 - big / 2;
    cSprite sqs{sq, side, side};
    Stretch(back, sqs, bx, by, big, big);
    return;
  }
  const double cx = x + sp.w / 2.0, cy = y + sp.h / 2.0;
  cAffine m = RotateAbout(cx, cy, deg);
  m.u0 -= x, m.v0 -= y;  // the sprite sits at (0, 0) of its scratch surface
  // The clip square is sqrt 2 times the longer side plus 2, centred on the sprite's centre on
  // screen. It holds the sprite at any angle.
  const int side = static_cast<int>(std::ceil(std::sqrt(2.0) * std::max(sp.w, sp.h))) + 2;
  Quad(back, sp, m, static_cast<int>(std::floor(cx - side / 2.0)), static_cast<int>(std::floor(cy - side / 2.0)), side,
       side, true);
}

void DrawIris(DDSURFACEDATA* back, const cSprite& sp, int x, int y, int r, int band) {
  const int cx = sp.w / 2, cy = sp.h / 2;
  band = std::max(1, band);
  // Bands of `band` lines run from r - band up to -r around the sprite's centre, each as wide as
  // IrisHalfWidth allows. Bands of width 0 are left out, so a radius of 0 draws nothing.
  for (int yy = r - band; yy >= -r; yy -= band) {
    const int hw = IrisHalfWidth(r, yy, band);
    if (hw > 0) CopyRect(back, x + cx - hw, y + cy + yy, sp.sd, cx - hw, cy + yy, 2 * hw, band, true);
  }
}

// The lens picture written straight onto `back`: each pixel the sprite pixel
// its map names, the sprite's transparent ones (and those the lens shows
// nothing at) left out, as a keyed copy of the lens picture would.
void DrawLens(DDSURFACEDATA* back, const cSprite& sp, int x, int y, const cEffectDef& def, double v, int g,
              cCharaEffectScratch& scratch) {
  // The lens centre is the sprite's centre moved by (ox, oy), and both offsets are scaled by g.
  const double ox = static_cast<double>(P(def, 4)) * g, oy = static_cast<double>(P(def, 5)) * g;
  const double cx = sp.w / 2.0 + ox, cy = sp.h / 2.0 + oy;
  const double R = std::sqrt(2.0) * (std::max(std::abs(ox), std::abs(oy)) + sp.w / 2.0);
  const double s = std::max(0.0, v * g);
  const cPixels& in = *sp.sd->lpPixels;
  // For each sprite pixel inside the lens, the map holds the offset (row * pitch + column) of the
  // source pixel to show, or -1. The map is cached on these arguments, so an unchanged lens is not
  // rebuilt.
  const std::vector<std::int32_t>& map = scratch.LensMap(sp.w, sp.h, in.width, cx, cy, R * R, s);
  cPixels& d = *back->lpPixels;
  // An indexed surface and a 32-bit one are never mixed; such a pair draws nothing.
  if (in.Indexed() != d.Indexed()) return;
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min(sp.w, std::min(back->nWidth, d.width) - x);
  // The sprite rectangle is clipped to the surface. x0 and y0 skip what lies left of or above (0,
  // 0); x1 and y1 stop at the smaller of the surface's logical size and stored size.
  const int y1 = std::min(sp.h, std::min(back->nHeight, d.height) - y);
  const cKeyTest isKey(sp.sd);
  // Outside Direct3D, an opaque alpha is forced on before the pixel is converted to the back
  // buffer's format.
  const std::uint32_t opaque = G().bD3D ? 0 : 0xFF000000u;
  for (int yy = y0; yy < y1; ++yy) {
    const std::int32_t* look = map.data() + static_cast<size_t>(yy) * sp.w;
    for (int xx = x0; xx < x1; ++xx) {
      if (look[xx] < 0) continue;
      // Offsets already include the row pitch, so row 0 plus the offset reaches any pixel.
      const std::uint32_t p = in.Indexed() ? in.Row8(0)[look[xx]] : in.Row32(0)[look[xx]];
      if (isKey(p)) continue;
      if (d.Indexed())
        d.Row8(y + yy)[x + xx] = static_cast<std::uint8_t>(p);
      else
        d.Row32(y + yy)[x + xx] = ConvertPixel(in.format, d.format, p | opaque);
    }
  }
}

// Every opaque sprite pixel mixed with the destination through `mix(src, dst)`.
template <class Mix>
void Blend(DDSURFACEDATA* back, const cSprite& sp, int x, int y, Mix mix) {
  const cPixels& s = *sp.sd->lpPixels;
  cPixels& d = *back->lpPixels;
  if (s.Indexed() != d.Indexed()) return;
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min(sp.w, std::min(back->nWidth, d.width) - x), y1 = std::min(sp.h, std::min(back->nHeight, d.height) - y);
  const cKeyTest isKey(sp.sd);
  // Key pixels are skipped. Every other pixel is replaced by mix(source, destination), in the
  // surface's own kind of pixel.
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) {
      const std::uint32_t v = PixelAt(s, xx, yy);
      if (isKey(v)) continue;
      PutPixel(d, x + xx, y + yy, mix(v, PixelAt(d, x + xx, y + yy)));
    }
}

void DrawColour(DDSURFACEDATA* back, const cSprite& sp, int x, int y, int level, int pal, cColourMap& colours) {
  const bool d3d = G().bD3D;
  // level is clamped to 1-4 and sets how much of the sprite's colour stays; the rest comes from
  // palette entry pal. At keep 128, a red of 200 over a palette red of 100 gives 200 * 128 / 255 +
  // 100 * 127 / 255 = 100 + 49 = 149.
  const int keep = (d3d ? kKeepD3D : kKeepDD)[static_cast<size_t>(std::clamp(level, 1, kColourLevels) - 1)];
  const cPaletteEntry& pe = G().palette[static_cast<size_t>(std::clamp(pal, 0, 255))];
  const int cr = pe.r, cg = pe.g, cb = pe.b;
  auto tint = [&](std::uint32_t rgb) {
    const int r = ((rgb >> 16) & 255) * keep / 255 + cr * (255 - keep) / 255;
    const int g = ((rgb >> 8) & 255) * keep / 255 + cg * (255 - keep) / 255;
    const int b = (rgb & 255) * keep / 255 + cb * (255 - keep) / 255;
    return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
  };
  if (back->lpPixels->Indexed()) {
    // Indexed pictures keep to the palette: one entry per entry.
    std::array<std::uint8_t, 256> map{};
    // All 256 entries are tinted once and stored back through the colour map, building a table, so
    // each sprite pixel then costs one lookup.
    for (int i = 0; i < 256; ++i) map[static_cast<size_t>(i)] = static_cast<std::uint8_t>(colours.Store(back, tint(colours.Rgb(back, i))));
    Blend(back, sp, x, y, [&](std::uint32_t v, std::uint32_t) { return map[v & 255]; });
    return;
  }
  const ePixFmt f = back->lpPixels->format;
  // On 32 bits, the sprite's colour is tinted and quantised with an opaque alpha. The destination
  // pixel is not used.
  Blend(back, sp, x, y, [&](std::uint32_t v, std::uint32_t) { return Quantise(f, 0xFF000000u | tint(v)); });
}

void DrawHalf(DDSURFACEDATA* back, const cSprite& sp, int x, int y, cColourMap& colours) {
  if (back->lpPixels->Indexed()) {
    // 8 bits: the screen level's blend table when there is one, else the nearest entry of the mean.
    const std::uint8_t* table = DDBlendTable();
    Blend(back, sp, x, y, [&](std::uint32_t v, std::uint32_t d) -> std::uint32_t {
      // The table is indexed by the sprite's index times 256 plus the destination's index.
      if (table) return table[(v & 255) * 256 + (d & 255)];
      const std::uint32_t a = colours.Rgb(back, v), b = colours.Rgb(back, d);
      const std::uint32_t mean = (((a >> 16) & 255) + ((b >> 16) & 255)) / 2 << 16 |
                                 (((a >> 8) & 255) + ((b >> 8) & 255)) / 2 << 8 | ((a & 255) + (b & 255)) / 2;
      return colours.Store(back, mean);
    });
    return;
  }
  const ePixFmt f = back->lpPixels->format;
  Blend(back, sp, x, y, [&](std::uint32_t v, std::uint32_t d) {
    // Each channel is halved before adding so no carry crosses into the next channel, and the 1
    // lost when both low bits are set is added back. 0x030303 and 0x010101 give 0x020202.
    const std::uint32_t mean = (((v & 0xFEFEFE) >> 1) + ((d & 0xFEFEFE) >> 1)) + (v & d & 0x010101);
    return Quantise(f, 0xFF000000u | mean);
  });
}

// Sums of blue, green, red and a count as four lanes, added and taken away
// together (wrapping as unsigned; the blur's rectangle sums come out whole).
#if defined(__SSE2__)
struct cSum4 {
  // The lanes hold blue, green, red and a count, in that order.
  __m128i v;
};
inline cSum4 SumZero() { return {_mm_setzero_si128()}; }
inline cSum4 SumPlus(cSum4 a, cSum4 b) { return {_mm_add_epi32(a.v, b.v)}; }
inline cSum4 SumMinus(cSum4 a, cSum4 b) { return {_mm_sub_epi32(a.v, b.v)}; }
// The pixel 0x00RRGGBB counted once.
inline cSum4 SumOne(std::uint32_t rgb) {
  const __m128i zero = _mm_setzero_si128();
  // Setting the top byte to 1 makes the fourth lane count the pixel, so 0x00RRGGBB unpacks to
  // lanes BB, GG, RR, 1.
  const __m128i p = _mm_cvtsi32_si128(static_cast<int>((rgb & 0xFFFFFFu) | 0x01000000u));
  return {_mm_unpacklo_epi16(_mm_unpacklo_epi8(p, zero), zero)};
}
inline void SumLanes(cSum4 s, std::uint32_t (&out)[4]) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), s.v); }
#else
struct cSum4 {
  std::uint32_t lane[4];
};
inline cSum4 SumZero() { return {}; }
inline cSum4 SumPlus(cSum4 a, cSum4 b) {
  for (int i = 0; i < 4; ++i) a.lane[i] += b.lane[i];
  return a;
}
inline cSum4 SumMinus(cSum4 a, cSum4 b) {
  for (int i = 0; i < 4; ++i) a.lane[i] -= b.lane[i];
  return a;
}
// Same lane order as the SSE2 form: blue, green, red, count.
inline cSum4 SumOne(std::uint32_t rgb) { return {{rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255, 1}}; }
inline void SumLanes(cSum4 v, std::uint32_t (&out)[4]) {
  for (int i = 0; i < 4; ++i) out[i] = v.lane[i];
}
#endif

// Sums of red, green, blue and counted pixels over every rectangle of the
// sprite from its corner: each blurred pixel then costs four lookups. T is the
// kind of pixel of the sprite and the back buffer (indices or words).
template <class T>
void BlurPixels(DDSURFACEDATA* back, const cSprite& sp, int x, int y, int t, bool transparent, cColourMap& colours) {
  constexpr bool indexed = sizeof(T) == 1;
  const cPixels& s = *sp.sd->lpPixels;
  const ePixFmt f = back->lpPixels->format;
  // The table is (W + 1) x (H + 1). Row 0 and column 0 hold zero sums, so every rectangle is
  // looked up without edge tests.
  const int W = sp.w, H = sp.h, stride = W + 1;
  // Kept between calls: no allocation per character. Every entry is written
  // below except the first row and column, the zero sums.
  thread_local std::vector<cSum4> table;
  thread_local std::vector<std::uint8_t> keyed;  // the sprite's key pixels, found by the first pass
  table.resize(static_cast<size_t>(stride) * (H + 1));
  keyed.resize(static_cast<size_t>(W) * H);
  std::fill_n(table.begin(), stride, SumZero());
  for (int yy = 1; yy <= H; ++yy) table[static_cast<size_t>(yy) * stride] = SumZero();
  // An indexed sprite's colours, looked up once for as long as the palette stays.
  thread_local std::array<std::uint32_t, 256> rgbOf{};
  thread_local cPalette rgbPalette{};
  thread_local bool rgbKnown = false;
  // The per-index colours are rebuilt only when the palette differs, byte for byte, from the copy
  // kept at the last rebuild.
  if (indexed && (!rgbKnown || std::memcmp(rgbPalette.data(), G().palette.data(), sizeof rgbPalette) != 0)) {
    rgbPalette = G().palette;
    for (std::uint32_t i = 0; i < rgbOf.size(); ++i) rgbOf[i] = colours.Rgb(sp.sd, i);
    rgbKnown = true;
  }
  const cKeyTest isKey(sp.sd);
  // The pitch is counted in pixels, since the scratch surface may be wider than the sprite.
  const std::size_t pitch = static_cast<std::size_t>(s.width);
  const T* pic = nullptr;
  if constexpr (indexed)
    pic = s.Row8(0);
  else
    pic = s.Row32(0);
  for (int yy = 0; yy < H; ++yy) {
    cSum4 run = SumZero();
    const cSum4* above = &table[static_cast<size_t>(yy) * stride + 1];
    cSum4* at = &table[static_cast<size_t>(yy + 1) * stride + 1];
    std::uint8_t* key = &keyed[static_cast<size_t>(yy) * W];
    const T* row = pic + static_cast<size_t>(yy) * pitch;
    for (int xx = 0; xx < W; ++xx) {
      const std::uint32_t v = row[xx];
      key[xx] = isKey(v) ? 1 : 0;
      // With transparency, key pixels add nothing to the sums, not even to the count, so a mean
      // covers only the opaque pixels in its window.
      if (!(transparent && key[xx])) run = SumPlus(run, SumOne(indexed ? rgbOf[v & 255] : v));
      // Each entry is the entry above plus this row's running sum, which gives the sum over
      // columns 0..xx and rows 0..yy.
      at[xx] = SumPlus(above[xx], run);
    }
  }
  cPixels& d = *back->lpPixels;
  // The part of the sprite that lands on the surface.
  const int xs = std::max(0, -x), xe = std::min(W, std::min(back->nWidth, d.width) - x);
  const int ys = std::max(0, -y), ye = std::min(H, std::min(back->nHeight, d.height) - y);
  for (int yy = ys; yy < ye; ++yy) {
    const std::uint8_t* key = &keyed[static_cast<size_t>(yy) * W];
    const cSum4* top = &table[static_cast<size_t>(std::max(0, yy - t)) * stride];
    // The window covers rows yy - t up to yy + t - 1 and columns xx - t up to xx + t - 1, clipped
    // to the sprite. For t = 1, it is the 2 x 2 block at rows yy - 1..yy and columns xx - 1..xx.
    const cSum4* bottom = &table[static_cast<size_t>(std::min(H, yy + t)) * stride];
    T* out = nullptr;
    if constexpr (indexed)
      out = d.Row8(y + yy);
    else
      out = d.Row32(y + yy);
    for (int xx = xs; xx < xe; ++xx) {
      // Key pixels of the sprite leave the back buffer unwritten, whether or not transparency is
      // set.
      if (key[xx]) continue;
      const int x0 = std::max(0, xx - t), x1 = std::min(W, xx + t);  // [x0, x1) x [top, bottom)
      std::uint32_t sum[4];  // blue, green, red, count
      SumLanes(SumPlus(SumMinus(SumMinus(bottom[x1], top[x1]), bottom[x0]), top[x0]), sum);
      // A window holding only skipped pixels has a count of 0 and writes nothing.
      if (sum[3] == 0) continue;
      const cMeanOf div(sum[3]);
      // The lanes come back as blue, green, red, count, so sum[2] is the red total.
      const std::uint32_t mean = div(sum[2]) << 16 | div(sum[1]) << 8 | div(sum[0]);
      if constexpr (indexed)
        out[x + xx] = static_cast<T>(colours.Store(back, mean));
      else
        out[x + xx] = Quantise(f, 0xFF000000u | mean);
    }
  }
}

void DrawBlur(DDSURFACEDATA* back, const cSprite& sp, int x, int y, int t, bool transparent, cColourMap& colours) {
  // A radius below 1 is raised to 1. A sprite and back buffer of different pixel kinds draw
  // nothing.
  t = std::max(1, t);
  if (sp.sd->lpPixels->Indexed() != back->lpPixels->Indexed()) return;
  if (back->lpPixels->Indexed())
    BlurPixels<std::uint8_t>(back, sp, x, y, t, transparent, colours);
  else
    BlurPixels<std::uint32_t>(back, sp, x, y, t, transparent, colours);
}

}  // namespace

bool CharaTimerSetup(const cEffectDef& def, cTimerSetup& out) {
  // Types outside the known range are refused. Blink and half run an elapsed timer from 0 to
  // tenths; every other type runs a range timer between two definition values.
  if (def.type <= CFX_NONE || def.type >= CFX_TYPES) return false;
  out.tenths = P(def, 1);
  if (def.type == CFX_BLINK || def.type == CFX_HALF) {
    out.kind = eTimerKind::kElapsed;
    out.a = 0;
    out.b = out.tenths;
  } else {
    out.kind = eTimerKind::kRange;
    out.a = P(def, 2);
    out.b = P(def, 3);
  }
  return true;
}

bool cCharaEffectRun::Start(int nNumber, const cEffectDef& d, int playMode) {
  cTimerSetup setup;
  // A number of 0 or less, or a definition that yields no timer, stops the run and leaves number
  // 0. Advance and DrawCharaEffect both treat that as no effect.
  if (nNumber <= 0 || !CharaTimerSetup(d, setup)) {
    number = 0;
    timer.Stop();
    return false;
  }
  number = nNumber;
  def = d;
  timer.Start(setup, playMode);
  // The phase, blink count and visibility start fresh on every Start.
  phase = 0;
  blinkCount = 0;
  visible = true;
  return true;
}

bool cCharaEffectRun::Advance() {
  if (!number) return false;
  switch (def.type) {
    case CFX_WAVE_X:
    // The wave phase steps one unit per call and wraps at kPhaseTurn.
    case CFX_WAVE_Y: phase = (phase + 1) % kPhaseTurn; break;
    case CFX_BLINK:
    case CFX_HALF:
      // Blink and half flip visibility once per the definition's count of calls, and never less
      // often than every call.
      if (++blinkCount >= std::max(1, P(def, 2))) {
        blinkCount = 0;
        visible = !visible;
      }
      break;
    default: break;
  }
  // When the timer ends, the number is cleared and false is returned, so later calls do nothing.
  if (timer.Advance()) return true;
  number = 0;
  return false;
}

cCharaEffectScratch::cCharaEffectScratch() = default;
cCharaEffectScratch::~cCharaEffectScratch() { Release(); }

cColourMap& cCharaEffectScratch::Colours() {
  // The colour map is made on first use, and FollowPalette runs on every call.
  if (!m_colours) m_colours = std::make_unique<cColourMap>();
  m_colours->FollowPalette();
  return *m_colours;
}

const std::vector<std::int32_t>& cCharaEffectScratch::LensMap(int w, int h, int pitch, double cx, double cy, double r2,
                                                          double s) {
  const cLensKey key{w, h, pitch, cx, cy, r2, s};
  // The map is rebuilt only when the size, pitch, centre, radius or strength differs from the last
  // call.
  if (key == m_lensKey && m_lensMap.size() == static_cast<size_t>(w) * h) return m_lensMap;
  m_lensKey = key;
  m_lensMap.assign(static_cast<size_t>(w) * h, -1);
  for (int yy = 0; yy < h; ++yy) {
    for (int xx = 0; xx < w; ++xx) {
      const double dx = xx - cx, dy = yy - cy, d2 = dx * dx + dy * dy;
      if (d2 > r2) continue;
      const double den = std::sqrt(s * s + r2 - d2);
      // Inside the radius, a pixel samples toward the centre with k = s / sqrt(s^2 + r^2 - d^2).
      // At the rim this gives k = 1 (no change), and with s = 0 every pixel inside shows the
      // centre pixel.
      const double k = den > 1e-9 ? s / den : 0.0;
      const long tx = RoundHalfAway(cx + dx * k), ty = RoundHalfAway(cy + dy * k);
      // Samples that land outside the sprite stay -1 and draw nothing.
      if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
      m_lensMap[static_cast<size_t>(yy) * w + xx] = static_cast<std::int32_t>(ty * pitch + tx);
    }
  }
  return m_lensMap;
}

void cCharaEffectScratch::Release() {
  for (DDSURFACEDATA& sd : m_sd) DDReleaseSurface(&sd);
}

DDSURFACEDATA* cCharaEffectScratch::Get(int slot, int w, int h) {
  // Bad slots, and sizes of zero or beyond the scratch limit, give null.
  if (slot < 0 || slot >= kSlots || w <= 0 || h <= 0 || w > kMaxScratchSide || h > kMaxScratchSide) return nullptr;
  DDSURFACEDATA& sd = m_sd[slot];
  // Made again when too small, or when the display changed its kind of pixel or key.
  const bool fits = sd.lpPixels && sd.nWidth >= w && sd.nHeight >= h && sd.lpPixels->format == DDSurfaceFormat() &&
                    (sd.lpDT != nullptr) == DDIsD3D() && sd.dwColorKey == DDTransmitKey();
  if (!fits) {
    // A remade surface keeps the larger of the old and new sizes, so alternating sizes do not
    // force a new surface each time.
    const int nw = std::max(w, sd.lpPixels ? sd.nWidth : 0), nh = std::max(h, sd.lpPixels ? sd.nHeight : 0);
    if (!DDCreateSurface(&sd, std::min(nw, kMaxScratchSide), std::min(nh, kMaxScratchSide), true, 1, DTMEMORYTYPE_SYSTEM))
      return nullptr;
  }
  // Only the requested w x h corner is cleared to the key value.
  FillStored(&sd, 0, 0, w, h, KeyValue(&sd));
  return &sd;
}

void DrawCharaEffect(const cCharaEffectRun& e, DDSURFACEDATA* back, const cSpriteDraw& s, cCharaEffectScratch& scratch) {
  if (!back || !back->lpPixels || !s.sheet) return;
  // A run with number 0 draws as no effect.
  const int type = e.number ? e.def.type : CFX_NONE;
  const int g = std::clamp(s.giant, 1, 64);
  const double v = e.number ? e.timer.Value() : 0;
  // No effect, or a blink in its visible phase, draws the cell straight onto the back buffer,
  // stretched by giant when above 1.
  if (type == CFX_NONE || (type == CFX_BLINK && e.visible)) {
    const std::uint32_t flags = s.transparent ? DDBLT_KEYSRC : 0;
    if (g == 1)
      DDBlt(back, s.x, s.y, s.w, s.h, s.sheet, s.sx, s.sy, flags);
    else
      DDBltStretch(back, s.x, s.y, s.w * g, s.h * g, s.sheet, s.sx, s.sy, s.w, s.h, flags);
    return;
  }
  // A blink in its hidden phase draws nothing, and so does half in its hidden phase.
  if (type == CFX_BLINK || (type == CFX_HALF && e.visible == false)) return;

  // 回転（奥）: the inset runs down and back every 2u dots of the value; the
  // back side shows while floor((v + u) / w) is odd.
  int turnInset = 0;
  bool backSide = false;
  if (type == CFX_TURN) {
    const int w = s.w * g;
    const int u = std::max(1, w / 2);
    const int iv = std::max(0, TruncSprite(v));
    const int p = iv % u, q = iv / u;
    turnInset = q % 2 == 0 ? p : u - p - 1;
    // For w = 40, u = 20. At v = 25, p = 5 and q = 1, so the inset runs back as 20 - 5 - 1 = 14,
    // and (25 + 20) / 40 = 1 is odd, so the back side shows.
    backSide = ((iv + u) / std::max(1, w)) % 2 == 1;
  }
  const cSprite sp = PrepareSprite(s, scratch, backSide);
  if (!sp.sd) return;
  const int x = s.x, y = s.y;
  const int iv = TruncSprite(v);
  switch (type) {
    case CFX_BURST: {
      // The four quarters move outward by iv * g in each direction. An odd width or height gives
      // the right or lower quarters the extra line.
      const int d = iv * g, hw = sp.w / 2, hh = sp.h / 2;
      CopyRect(back, x - d, y - d, sp.sd, 0, 0, hw, hh, true);
      CopyRect(back, x + hw + d, y - d, sp.sd, hw, 0, sp.w - hw, hh, true);
      CopyRect(back, x - d, y + hh + d, sp.sd, 0, hh, hw, sp.h - hh, true);
      CopyRect(back, x + hw + d, y + hh + d, sp.sd, hw, hh, sp.w - hw, sp.h - hh, true);
      break;
    }
    case CFX_SPLIT_X: DrawStrips(back, sp, x, y, iv * g, P(e.def, 4), true); break;
    case CFX_SPLIT_Y: DrawStrips(back, sp, x, y, iv * g, P(e.def, 4), false); break;
    case CFX_WAVE_X: DrawWaves(back, sp, x, y, v * g, P(e.def, 4), P(e.def, 5) * g, e.phase, true); break;
    case CFX_WAVE_Y: DrawWaves(back, sp, x, y, v * g, P(e.def, 4), P(e.def, 5) * g, e.phase, false); break;
    case CFX_ROTATE_A: DrawRotated(back, sp, x, y, v, true, g, s, scratch); break;
    case CFX_ROTATE_B: DrawRotated(back, sp, x, y, v, false, g, s, scratch); break;
    // The sprite is squeezed by the inset on each side, which keeps it centred where it was.
    case CFX_TURN: Stretch(back, sp, x + turnInset, y, sp.w - 2 * turnInset, sp.h); break;
    case CFX_IRIS: DrawIris(back, sp, x, y, std::max(0, iv * g), P(e.def, 4) * g); break;
    case CFX_GROW: {
      // Above kGrowNormal, the sprite grows by the difference times giant around the same centre;
      // below it, the sprite shrinks.
      const int grow = (iv - kGrowNormal) * g;
      Stretch(back, sp, x - grow / 2, y - grow / 2, sp.w + grow, sp.h + grow);
      break;
    }
    case CFX_LENS: DrawLens(back, sp, x, y, e.def, v, g, scratch); break;
    case CFX_COLOUR: DrawColour(back, sp, x, y, iv, P(e.def, 4), scratch.Colours()); break;
    case CFX_HALF: DrawHalf(back, sp, x, y, scratch.Colours()); break;
    // Mosaic cell size and blur radius are at least 1 before scaling by giant.
    case CFX_MOSAIC: MosaicInto(back, x, y, sp.sd, 0, 0, sp.w, sp.h, std::max(1, iv) * g, true); break;
    case CFX_BLUR: DrawBlur(back, sp, x, y, std::max(1, iv) * g, s.transparent, scratch.Colours()); break;
    default: break;
  }
}

}  // namespace m4::gfx

/*
 * Draws per-frame screen effects. For each effect, DrawScreenEffect copies the back buffer into
 * the work surface, fills the back buffer with the effect background colour, then draws the copy
 * back moved, split, waved, rotated, zoomed, lensed or mosaicked. cScreenEffect::Start loads an
 * effect definition and starts its timer with the setup ScreenTimerSetup derives from the
 * definition's parameters. Advance is then called once a frame to step the shake, wave phase and
 * blink counters, and it clears the effect when the timer ends. The scene fades at the end share
 * one process-wide pair of angles. Under DirectDraw at 16 and 32 bits, a fade mixes from a
 * snapshot taken on its first call.
 */
#include "gfx/screen_effects.h"

#include <algorithm>
#include <cmath>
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

namespace {

// The timer value is divided by this, so 1280 draws the picture at twice its size and 320 at half.
constexpr double kZoomBase = 640.0;  // the zoom value that shows the picture at its own size

// Truncates toward zero after clamping into int range, so -2.7 gives -2.
int Trunc(double v) { return static_cast<int>(std::clamp(std::trunc(v), -1e9, 1e9)); }

// Shifts bands of the copy sideways (horizontal wave) or up and down (vertical).
void DrawWave(const cScreenEffect& e, DDSURFACEDATA* back, DDSURFACEDATA* work, bool horizontal) {
  const int W = back->nWidth, H = back->nHeight;
  const int extent = horizontal ? H : W;
  // Parameter 5 is the band thickness, kept between 1 and the whole extent.
  const int g = std::clamp(P(e.def, 5), 1, std::max(1, extent));  // rows (or columns) per band
  const double amp = e.timer.Value(), waves = P(e.def, 4);
  for (int k = 0, at = 0; at < extent; ++k, at += g) {
    // The angle grows with the band's end position, so across the screen it sweeps `waves` full
    // turns past the phase. With extent 480 and bands of 8, band 59 ends at 480 and adds 360
    // degrees.
    const double deg = waves * (e.phase + 360.0 * (k + 1) * g / extent);
    const int shift = Trunc(amp * std::sin(deg * kDegToRad));
    // The last band is shorter when the band size does not divide the extent.
    const int n = std::min(g, extent - at);
    if (horizontal)
      CopyRect(back, shift, at, work, 0, at, W, n);
    else
      CopyRect(back, at, shift, work, at, 0, n, H);
  }
}

void DrawSplit(const cScreenEffect& e, DDSURFACEDATA* back, DDSURFACEDATA* work, bool horizontal) {
  const int W = back->nWidth, H = back->nHeight;
  const int extent = horizontal ? H : W;
  // Parameter 4 is the strip count; even strips move by +v and odd strips by -v.
  const int size = StripSize(extent, P(e.def, 4));
  const int v = Trunc(e.timer.Value());
  for (int i = 0, at = 0; at < extent; ++i, at += size) {
    const int shift = i % 2 == 0 ? v : -v;
    const int n = std::min(size, extent - at);
    if (horizontal)
      CopyRect(back, shift, at, work, 0, at, W, n);
    else
      CopyRect(back, at, shift, work, at, 0, n, H);
  }
}

void DrawIris(const cScreenEffect& e, DDSURFACEDATA* back, DDSURFACEDATA* work, const cScreenEffectInputs& in) {
  // The radius comes from the timer; the band height comes from parameter 4, at least 1.
  const int r = std::max(0, Trunc(e.timer.Value()));
  const int band = std::max(1, P(e.def, 4));
  // Walks bands from the bottom of the circle to the top, each band's rows starting at y relative
  // to the hero. For r 100 and band 10, the top band starts at -100, and its middle row -95 gives
  // a half-width of 31. Everything outside the copied bands stays background colour.
  for (int y = r - band; y >= -r; y -= band) {
    const int hw = IrisHalfWidth(r, y, band);
    if (hw > 0) CopyRect(back, in.heroCx - hw, in.heroCy + y, work, in.heroCx - hw, in.heroCy + y, 2 * hw, band);
  }
}

void DrawRotate(const cScreenEffect& e, DDSURFACEDATA* back, DDSURFACEDATA* work) {
  cQuadJob j;
  j.dst = back;
  j.src = work;
  j.sw = work->nWidth;
  j.sh = work->nHeight;
  j.clipW = back->nWidth;
  j.clipH = back->nHeight;
  // Turns about the centre of the back buffer by the timer value in degrees, reading from the
  // whole work surface.
  j.map = RotateAbout(back->nWidth / 2.0, back->nHeight / 2.0, e.timer.Value());
  // Direct3D turns one quad (the filter is nearest for screen effects); DirectDraw
  // maps each pixel back in fixed point and leaves transparent pixels out.
  const bool d3d = G().bD3D;
  j.sample = d3d ? eSample::kNearest : eSample::kFixed1024;
  j.transparent = !d3d;
  DrawQuad(j);
}

void DrawZoom(const cScreenEffect& e, DDSURFACEDATA* back, DDSURFACEDATA* work, const cScreenEffectInputs& in) {
  const int W = back->nWidth, H = back->nHeight;
  // For example, a timer value of 1280 gives f 2.
  const double f = e.timer.Value() / kZoomBase;
  cQuadJob j;
  j.dst = back;
  j.src = work;
  j.sw = work->nWidth;
  j.sh = work->nHeight;
  j.transparent = false;
  // Direct3D draws a filtered quad, DirectDraw a software stretch.
  j.sample = G().bD3D ? eSample::kBilinear : eSample::kNearest;
  if (f >= 1) {
    const double ww = W / f, wh = H / f;
    // The shown window is centred on the hero but kept inside the picture. With W 640 and f 2 it
    // is 320 wide, so a hero at x 600 gets wx 320, not 440.
    const double wx = std::clamp(in.heroCx - ww / 2, 0.0, W - ww), wy = std::clamp(in.heroCy - wh / 2, 0.0, H - wh);
    j.map.ux = 1 / f, j.map.uy = 0, j.map.u0 = wx;
    j.map.vx = 0, j.map.vy = 1 / f, j.map.v0 = wy;
    j.clipW = W, j.clipH = H;
  } else {
    // A zoom of 0 (or a picture shrunk below one dot) leaves only the background colour.
    const double dw = W * f, dh = H * f;
    if (dw < 1 || dh < 1) return;
    const double ox = (W - dw) / 2, oy = (H - dh) / 2;
    // Maps destination x to (x - ox) / f, centring the shrunk picture.
    j.map.ux = 1 / f, j.map.uy = 0, j.map.u0 = -ox / f;
    j.map.vx = 0, j.map.vy = 1 / f, j.map.v0 = -oy / f;
    // The clip box rounds outward and adds one dot so partly covered edge pixels are visited;
    // DrawQuad leaves any pixel mapping outside the source. With W 640 and f 0.5 it starts at 160
    // and is 321 wide.
    j.clipX = static_cast<int>(std::floor(ox));
    j.clipY = static_cast<int>(std::floor(oy));
    j.clipW = static_cast<int>(std::ceil(dw)) + 1;
    j.clipH = static_cast<int>(std::ceil(dh)) + 1;
  }
  DrawQuad(j);
}

// Picks the 8-bit or 32-bit row accessor at compile time from the pixel size.
template <class T>
const T* ConstRowOf(const cPixels& p, int y) {
  if constexpr (sizeof(T) == 1)
    return p.Row8(y);
  else
    return p.Row32(y);
}

template <class T>
T* RowOf(cPixels& p, int y) {
  if constexpr (sizeof(T) == 1)
    return p.Row8(y);
  else
    return p.Row32(y);
}

// One pixel of the lens: the picture read at the point the pull moves it to.
template <class T>
inline void LensPixel(T* row, int x, const T* pic, std::size_t pitch, ePixFmt from, ePixFmt to, double cx, double cy,
                      double dx, double dy, double k, int W, int H) {
  // Rounds halves away from zero. A point off the picture leaves the destination pixel as it is,
  // which is background colour after the fill. Only 32-bit pixels are converted between formats;
  // 8-bit indexes are copied as they are.
  const long sx = RoundHalfAway(cx + dx * k), sy = RoundHalfAway(cy + dy * k);
  if (sx < 0 || sy < 0 || sx >= W || sy >= H) return;
  const T v = pic[static_cast<std::size_t>(sy) * pitch + static_cast<std::size_t>(sx)];
  if constexpr (sizeof(T) == 1)
    row[x] = v;
  else
    row[x] = ConvertPixel(from, to, v);
}

#if defined(__SSE2__)
// The lens along a row two pixels a step, for pictures copied as they are:
// the same products, sums and rounding (halves away from zero) as LensPixel,
// in the two lanes of a register. pull[|x - icx| - axLo] is the pull of pixel x.
// Returns the first pixel left for the one-at-a-time loop.
template <class T>
int LensRowPairs(T* row, const T* pic, std::size_t pitch, const double* pull, int axLo, int icx, double cx, double cy, double dy,
                 int W, int H) {
  const __m128d vcx = _mm_set1_pd(cx), vcy = _mm_set1_pd(cy), vdy = _mm_set1_pd(dy);
  const __m128d half = _mm_set1_pd(0.5), minusHalf = _mm_set1_pd(-0.5), two = _mm_set1_pd(2.0);
  auto round = [&](__m128d v) {
    const __m128i i = _mm_cvttpd_epi32(v);  // toward zero, in the low two lanes
    const __m128d frac = _mm_sub_pd(v, _mm_cvtepi32_pd(i));
    // The compare masks are all ones where true. The shuffle moves the low half of each 64-bit
    // mask into lanes 0 and 1, so subtracting `up` adds 1 and adding `down` takes 1 away. So 2.5
    // gives 2 + 1 = 3, and -2.5 gives -2 - 1 = -3.
    const __m128i up = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpge_pd(frac, half)), _MM_SHUFFLE(3, 3, 2, 0));
    const __m128i down = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmple_pd(frac, minusHalf)), _MM_SHUFFLE(3, 3, 2, 0));
    return _mm_add_epi32(_mm_sub_epi32(i, up), down);
  };
  auto put = [&](int x, int sx, int sy) {
    // The unsigned casts turn negative coordinates into large values, so one compare rejects both
    // sides.
    if (static_cast<unsigned>(sx) >= static_cast<unsigned>(W) || static_cast<unsigned>(sy) >= static_cast<unsigned>(H)) return;
    row[x] = pic[static_cast<std::size_t>(sy) * pitch + static_cast<std::size_t>(sx)];
  };
  // Lanes start at x - cx for pixels 0 and 1 and grow by 2 each step.
  __m128d dx = _mm_set_pd(1 - cx, 0 - cx);  // low lane: pixel x, high lane: x + 1
  int x = 0;
  // An odd last pixel, and a pair stopped by the break, are left for the caller's loop.
  for (; x + 1 < W; x += 2, dx = _mm_add_pd(dx, two)) {
    const double k0 = pull[std::abs(x - icx) - axLo], k1 = pull[std::abs(x + 1 - icx) - axLo];
    if (k0 < 0 || k1 < 0) break;  // a pixel outside the lens: the rest one at a time
    const __m128d k = _mm_set_pd(k1, k0);
    const __m128i sx = round(_mm_add_pd(vcx, _mm_mul_pd(dx, k)));
    const __m128i sy = round(_mm_add_pd(vcy, _mm_mul_pd(vdy, k)));
    put(x, _mm_cvtsi128_si32(sx), _mm_cvtsi128_si32(sy));
    put(x + 1, _mm_cvtsi128_si32(_mm_srli_si128(sx, 4)), _mm_cvtsi128_si32(_mm_srli_si128(sy, 4)));
  }
  return x;
}
#endif

// The lens's pull toward the centre at a squared distance: below 0 outside it.
inline double LensPull(double d2, double R2, double s) {
  if (d2 > R2) return -1;
  const double den = std::sqrt(s * s + R2 - d2);
  return den > 1e-9 ? s / den : 0.0;
}

template <class T>
void LensPixels(DDSURFACEDATA* back, const DDSURFACEDATA* work, double cx, double cy, double R, double s) {
  cPixels& d = *back->lpPixels;
  const cPixels& w = *work->lpPixels;
  // Only the size both surfaces share is drawn.
  const int W = std::min(back->nWidth, work->nWidth), H = std::min(back->nHeight, work->nHeight);
  if (W <= 0 || H <= 0) return;
  const double R2 = R * R;
  const T* pic = ConstRowOf<T>(w, 0);
  const std::size_t pitch = static_cast<std::size_t>(w.width);
  const ePixFmt from = w.format, to = d.format;
  constexpr double kWhole = 1 << 20;
  // A fractional centre, or one further than 2^20 from the origin, takes the plain per-pixel path
  // instead of the shared table.
  if (cx != std::floor(cx) || cy != std::floor(cy) || std::abs(cx) > kWhole || std::abs(cy) > kWhole) {
    for (int y = 0; y < H; ++y) {
      T* row = RowOf<T>(d, y);
      const double dy = y - cy;
      for (int x = 0; x < W; ++x) {
        const double dx = x - cx;
        const double k = LensPull(dx * dx + dy * dy, R2, s);
        if (k >= 0) LensPixel(row, x, pic, pitch, from, to, cx, cy, dx, dy, k, W, H);
      }
    }
    return;
  }
  // About a centre on a whole dot the squared distance, and so the pull, depends
  // on |dx| and |dy| alone (both exact in doubles): one square root and one
  // division for each pair, shared by the up to four pixels that have it.
  const int icx = static_cast<int>(cx), icy = static_cast<int>(cy);
  // For c -5 and n 10 the distances run from 5 to 14. For c 3 they run from 0 to 6, because c lies
  // inside the row.
  auto span = [](int c, int n, int& lo, int& hi) {  // the distances |i - c| for i in [0, n)
    hi = std::max(std::abs(c), std::abs(n - 1 - c));
    lo = c >= 0 && c < n ? 0 : std::min(std::abs(c), std::abs(n - 1 - c));
  };
  int axLo, axHi, ayLo, ayHi;
  span(icx, W, axLo, axHi);
  span(icy, H, ayLo, ayHi);
  // Kept per thread and reused between frames. It holds the pull of each |dx| for the current
  // |dy|, indexed by |dx| - axLo.
  thread_local std::vector<double> pull;
  pull.resize(static_cast<size_t>(axHi - axLo + 1));
  for (int ay = ayLo; ay <= ayHi; ++ay) {
    const double ady = ay;
    for (int ax = axLo; ax <= axHi; ++ax) {
      const double adx = ax;
      pull[static_cast<size_t>(ax - axLo)] = LensPull(adx * adx + ady * ady, R2, s);
    }
    // At distance 0 there is one row; otherwise the rows above and below share the table. Rows off
    // the surface are skipped.
    for (int side = 0; side < (ay == 0 ? 1 : 2); ++side) {
      const int y = side == 0 ? icy - ay : icy + ay;
      if (y < 0 || y >= H) continue;
      T* row = RowOf<T>(d, y);
      const double dy = y - cy;
      int x = 0;
#if defined(__SSE2__)
      // The paired path copies raw values, so it runs only when no format conversion is needed.
      if (sizeof(T) == 1 || from == to) x = LensRowPairs(row, pic, pitch, pull.data(), axLo, icx, cx, cy, dy, W, H);
#endif
      for (; x < W; ++x) {
        const double k = pull[static_cast<size_t>(std::abs(x - icx) - axLo)];
        if (k >= 0) LensPixel(row, x, pic, pitch, from, to, cx, cy, x - cx, dy, k, W, H);
      }
    }
  }
}

void DrawLens(const cScreenEffect& e, DDSURFACEDATA* back, DDSURFACEDATA* work, const cScreenEffectInputs& in) {
  const int W = back->nWidth, H = back->nHeight;
  // The centre is the hero position moved by parameters 4 and 5.
  const double cx = in.heroCx + P(e.def, 4), cy = in.heroCy + P(e.def, 5);
  const double far = std::max({std::abs(cx), std::abs(W - cx), std::abs(cy), std::abs(H - cy)});
  // Every screen pixel lies within the largest axis distance to an edge times the square root of
  // 2, so each one gets a pull.
  const double R = std::sqrt(2.0) * far;
  // Negative strengths act as 0.
  const double s = std::max(0.0, e.timer.Value());
  if (back->lpPixels->Indexed())
    LensPixels<std::uint8_t>(back, work, cx, cy, R, s);
  else
    LensPixels<std::uint32_t>(back, work, cx, cy, R, s);
}

}  // namespace

// Blocks of n x n dots from `src` (x, y, w, h) filled with their average colour into `dst`
// at the same place moved by (ox, oy); keyed pixels are left out of the average
// (and a block of nothing but keyed pixels is not drawn) when `keyed`.
void MosaicInto(DDSURFACEDATA* dst, int ox, int oy, const DDSURFACEDATA* src, int x, int y, int w, int h, int n,
                bool keyed);

// Averages are taken in 8-bit RGB through the colour map, truncating, and stored back through it
// in the destination's format. An indexed and a non-indexed surface are never mixed. Blocks at the
// area's edge are cut short: 10 dots in blocks of 4 give 4, 4 and 2.
void MosaicInto(DDSURFACEDATA* dst, int ox, int oy, const DDSURFACEDATA* src, int x, int y, int w, int h, int n,
                bool keyed) {
  if (!dst || !src || !dst->lpPixels || !src->lpPixels) return;
  cPixels& d = *dst->lpPixels;
  const cPixels& s = *src->lpPixels;
  if (d.Indexed() != s.Indexed()) return;
  n = std::max(1, n);
  // Cut the area to the source surface.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // Bounded by both the surface's declared size and its pixel store.
  const int x1 = std::min({x + w, src->nWidth, s.width}), y1 = std::min({y + h, src->nHeight, s.height});
  cColourMap colours;
  const cKeyTest isKey(src);
  for (int by = y0; by < y1; by += n) {
    for (int bx = x0; bx < x1; bx += n) {
      const int ex = std::min(bx + n, x1), ey = std::min(by + n, y1);
      std::uint64_t sr = 0, sg = 0, sb = 0, count = 0;
      for (int yy = by; yy < ey; ++yy)
        for (int xx = bx; xx < ex; ++xx) {
          const std::uint32_t v = s.Indexed() ? s.Row8(yy)[xx] : s.Row32(yy)[xx];
          if (keyed && isKey(v)) continue;
          const std::uint32_t rgb = colours.Rgb(src, v);
          sr += (rgb >> 16) & 255, sg += (rgb >> 8) & 255, sb += rgb & 255, ++count;
        }
      if (count == 0) continue;
      const std::uint32_t avg = static_cast<std::uint32_t>(sr / count) << 16 | static_cast<std::uint32_t>(sg / count) << 8 |
                                static_cast<std::uint32_t>(sb / count);
      const std::uint32_t out = colours.Store(dst, avg);
      for (int yy = by; yy < ey; ++yy) {
        const int ty = yy + oy;
        if (ty < 0 || ty >= dst->nHeight || ty >= d.height) continue;
        for (int xx = bx; xx < ex; ++xx) {
          const int tx = xx + ox;
          if (tx < 0 || tx >= dst->nWidth || tx >= d.width) continue;
          // Keyed pixels are also not written, so holes in the source stay holes in the
          // destination.
          if (keyed) {
            const std::uint32_t v = s.Indexed() ? s.Row8(yy)[xx] : s.Row32(yy)[xx];
            if (isKey(v)) continue;
          }
          if (d.Indexed())
            d.Row8(ty)[tx] = static_cast<std::uint8_t>(out);
          else
            d.Row32(ty)[tx] = out;
        }
      }
    }
  }
}

bool ScreenTimerSetup(const cEffectDef& def, cTimerSetup& out) {
  // Types outside the open range (SFX_NONE, SFX_TYPES) are rejected.
  if (def.type <= SFX_NONE || def.type >= SFX_TYPES) return false;
  out.tenths = P(def, 1);
  switch (def.type) {
    case SFX_MOVE:
    case SFX_SHAKE_X:
    case SFX_SHAKE_Y:
    case SFX_BLINK:
      // Move, shakes and blink get bounds 0 and the duration; every other type gets parameters 2
      // and 3.
      out.kind = eTimerKind::kElapsed;
      out.a = 0;
      out.b = out.tenths;
      break;
    default:
      out.kind = eTimerKind::kRange;
      out.a = P(def, 2);
      out.b = P(def, 3);
      break;
  }
  return true;
}

bool cScreenEffect::Start(int nNumber, const cEffectDef& d, int playMode) {
  cTimerSetup setup;
  // Number 0 is what the other calls test for as no effect.
  if (nNumber <= 0 || !ScreenTimerSetup(d, setup)) {
    number = 0;
    timer.Stop();
    return false;
  }
  number = nNumber;
  def = d;
  timer.Start(setup, playMode);
  shake = 0;
  shakeDir = 1;
  phase = 0;
  blinkCount = 0;
  visible = true;
  return true;
}

bool cScreenEffect::Advance() {
  if (!number) return false;
  switch (def.type) {
    case SFX_SHAKE_X:
    case SFX_SHAKE_Y: {
      // The step makes one full swing (0 to width, back through -width to 0) cover 4 × width. Over
      // the duration's frames the shake then travels `count` swings.
      const double width = std::max(0, P(def, 2)), count = std::max(0, P(def, 3));
      const double step = 4.0 * count * width / (kFramesPerTenth * std::clamp(P(def, 1), 1, kMaxEffectTenths));
      shake += shakeDir * step;
      // At either end the offset is held at the limit and turns back.
      if (shake >= width) shake = width, shakeDir = -1;
      if (shake <= -width) shake = -width, shakeDir = 1;
      break;
    }
    case SFX_WAVE_X:
    case SFX_WAVE_Y: phase = (phase + 1) % kPhaseTurn; break;
    case SFX_BLINK:
      // Visibility flips every parameter-2 frames, at least every frame.
      if (++blinkCount >= std::max(1, P(def, 2))) {
        blinkCount = 0;
        visible = !visible;
      }
      break;
    default: break;
  }
  // When the timer runs out, the effect clears itself and stops drawing.
  if (timer.Advance()) return true;
  number = 0;
  return false;
}

int ShakeOffset(const cScreenEffect& e) { return Trunc(e.shake); }

int StripSize(int extent, int n) {
  // A strip count of 0 becomes one strip; the size is the ceiling of extent / n. For 480 in 7
  // strips the size is 69, and the last strip is 66.
  n = std::clamp(n, 1, std::max(1, extent));  // no strips from a file is one strip
  return (extent + n - 1) / n;
}

int IrisHalfWidth(int r, int y, int band) {
  // Half the chord of the circle of radius r at the band's middle row. It is 0 when that row is on
  // or outside the circle.
  const long m = static_cast<long>(y) + band / 2;
  const long q = static_cast<long>(r) * r - m * m;
  return q > 0 ? static_cast<int>(std::floor(std::sqrt(static_cast<double>(q)))) : 0;
}

void DrawScreenEffect(cScreenEffect& e, DDSURFACEDATA* back, DDSURFACEDATA* work, const cScreenEffectInputs& in) {
  if (!e.number || !back || !back->lpPixels) return;
  // Blink never touches pixels; while hidden it only asks for the background to be drawn.
  if (e.def.type == SFX_BLINK) {
    if (!e.visible && in.drawBackground) in.drawBackground();
    return;
  }
  if (!work || !work->lpPixels || work->lpPixels->Indexed() != back->lpPixels->Indexed()) return;
  const int W = back->nWidth, H = back->nHeight;
  // The picture is kept in the work surface before the back buffer is filled, so every effect
  // draws from the copy, and any spot it leaves out shows the background colour.
  CopyRect(work, 0, 0, back, 0, 0, W, H);
  FillPal(back, 0, 0, W, H, kEffectBackColour);
  switch (e.def.type) {
    case SFX_MOVE: {
      const double t = e.timer.Value(), D = std::clamp(P(e.def, 1), 1, kMaxEffectTenths);
      int sx = P(e.def, 2), sy = P(e.def, 3), ex = P(e.def, 4), ey = P(e.def, 5);
      // Played backwards, the start and end offsets trade places.
      if (e.timer.Reversed()) std::swap(sx, ex), std::swap(sy, ey);
      // The offset moves from parameters (2, 3) to (4, 5) in proportion to t / D. A start of 0, an
      // end of 100, a D of 10 and a t of 5 give 50.
      CopyRect(back, Trunc(sx + (ex - sx) * t / D), Trunc(sy + (ey - sy) * t / D), work, 0, 0, W, H);
      break;
    }
    case SFX_SHAKE_X:
    case SFX_SHAKE_Y: {
      const int d = ShakeOffset(e);
      const bool x = e.def.type == SFX_SHAKE_X;
      CopyRect(back, x ? d : 0, x ? 0 : d, work, 0, 0, W, H);
      // Fills the uncovered edge d + 1 dots wide, one more than the shift.
      if (x && d > 0) FillPal(back, 0, 0, d + 1, H, kEffectBackColour);
      if (x && d < 0) FillPal(back, W + d - 1, 0, -d + 1, H, kEffectBackColour);
      if (!x && d > 0) FillPal(back, 0, 0, W, d + 1, kEffectBackColour);
      if (!x && d < 0) FillPal(back, 0, H + d - 1, W, -d + 1, kEffectBackColour);
      break;
    }
    case SFX_SPLIT_X: DrawSplit(e, back, work, true); break;
    case SFX_SPLIT_Y: DrawSplit(e, back, work, false); break;
    case SFX_WAVE_X: DrawWave(e, back, work, true); break;
    case SFX_WAVE_Y: DrawWave(e, back, work, false); break;
    case SFX_ROTATE: DrawRotate(e, back, work); break;
    case SFX_IRIS: DrawIris(e, back, work, in); break;
    case SFX_ZOOM: DrawZoom(e, back, work, in); break;
    case SFX_LENS: DrawLens(e, back, work, in); break;
    // The block size comes from the timer; keyed pixels are averaged too.
    case SFX_MOSAIC: MosaicInto(back, 0, 0, work, 0, 0, W, H, Trunc(e.timer.Value()), false); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Scene fades

namespace {

// Process-wide, as the display they darken: a fade runs across the frames of
// whichever scene is showing.
struct cFadeAngles {
  // The brightness L is floor(sin(angle) × 256), so 90 shows the picture whole and 0 shows only
  // the fade colour.
  double out = 90;  // rests at 90, falls towards 0
  double in = 0;    // rests at 0, rises towards 90
} g_fade;

constexpr double kFadeRestOut = 90, kFadeRestIn = 0;
// For example, a step of 7 goes 90, 83 and so on down to 6, then lands on exactly 0.
constexpr double kAngleEps = 1e-9;  // steps that do not divide 90 exactly still land on the end

void FadeDraw(int first, int last, std::uint32_t rgb, double angle) {
  cGfxState& g = G();
  DDSURFACEDATA* back = &g.backBuffer;
  if (!g.bInit || !back->lpPixels) return;
  const std::uint32_t L = static_cast<std::uint32_t>(std::clamp(std::floor(std::sin(angle * kDegToRad) * 256), 0.0, 256.0));
  const std::uint32_t cr = (rgb >> 16) & 255, cg = (rgb >> 8) & 255, cb = rgb & 255;
  // With L 128, colour 0 and source 200, mix gives 100.
  auto mix = [&](std::uint32_t c, std::uint32_t s) { return (c * (256 - L) + s * L) / 256; };
  cPixels& p = *back->lpPixels;
  if (p.Indexed()) {
    first = std::clamp(first, 0, 255), last = std::clamp(last, 0, 255);
    // Only palette entries first to last are rewritten, into the hardware palette; the pixels stay
    // as they are.
    for (int i = first; i <= last; ++i) {
      const cPaletteEntry& e = g.palette[static_cast<size_t>(i)];
      g.hwPalette[static_cast<size_t>(i)] = mix(cr, e.r) << 16 | mix(cg, e.g) << 8 | mix(cb, e.b);
    }
    return;
  }
  if (g.bD3D) {
    // A black quad whose alpha grows as the picture goes.
    const std::uint32_t keep = static_cast<std::uint32_t>(std::floor(std::sin(angle * kDegToRad) * 255));
    for (int y = 0; y < back->nHeight && y < p.height; ++y) {
      std::uint32_t* row = p.Row32(y);
      for (int x = 0; x < back->nWidth && x < p.width; ++x) {
        const std::uint32_t v = row[x];
        const std::uint32_t r = ((v >> 16) & 255) * keep / 255, gg = ((v >> 8) & 255) * keep / 255, b = (v & 255) * keep / 255;
        row[x] = Quantise(p.format, (v & 0xFF000000u) | r << 16 | gg << 8 | b);
      }
    }
    return;
  }
  // DirectDraw at 16 and 32 bits: every pixel mixed from the snapshot.
  DDSURFACEDATA* snap = &g.workSD;
  if (!snap->lpPixels || snap->lpPixels->Indexed()) return;
  const cPixels& s = *snap->lpPixels;
  for (int y = 0; y < back->nHeight && y < p.height && y < s.height; ++y) {
    std::uint32_t* row = p.Row32(y);
    const std::uint32_t* srow = s.Row32(y);
    for (int x = 0; x < back->nWidth && x < p.width && x < s.width; ++x) {
      const std::uint32_t v = srow[x];
      row[x] = Quantise(p.format, 0xFF000000u | mix(cr, (v >> 16) & 255) << 16 | mix(cg, (v >> 8) & 255) << 8 |
                                      mix(cb, v & 255));
    }
  }
}

void Snapshot() {
  cGfxState& g = G();
  // Only DirectDraw at 16 or 32 bits with a work surface takes a snapshot.
  if (g.bD3D || !g.backBuffer.lpPixels || g.backBuffer.lpPixels->Indexed() || !g.workSD.lpPixels) return;
  CopyRect(&g.workSD, 0, 0, &g.backBuffer, 0, 0, g.backBuffer.nWidth, g.backBuffer.nHeight);
}

}  // namespace

bool DDFadeOut(int nFirst, int nLast, std::uint32_t rgb, double dStep, bool bFinish) {
  double& a = g_fade.out;
  // A snapshot is taken only on the first call of a fade, while the angle is at rest; finishing
  // jumps straight to 0.
  if (a == kFadeRestOut) Snapshot();
  if (bFinish) a = 0;
  FadeDraw(nFirst, nLast, rgb, a);
  if (a > 0) {
    // With a step of 30, the calls draw 90, 60, 30 and 0, and only the fourth returns true. It
    // also resets to rest, so the next fade snapshots again.
    a = a - dStep > kAngleEps ? a - dStep : 0.0;
    return false;
  }
  a = kFadeRestOut;
  return true;
}

bool DDFadeIn(int nFirst, int nLast, std::uint32_t rgb, double dStep, bool bFinish) {
  double& a = g_fade.in;
  if (a == kFadeRestIn) Snapshot();
  // The mirror of the fade out: draws from 0 up to 90, returns true on the call that drew 90, and
  // rests at 0 again.
  if (bFinish) a = 90;
  FadeDraw(nFirst, nLast, rgb, a);
  if (a < 90) {
    a = a + dStep < 90 - kAngleEps ? a + dStep : 90.0;
    return false;
  }
  a = kFadeRestIn;
  return true;
}

// Puts both angles back at rest, so the next fade of either kind starts over and takes a new
// snapshot.
void DDResetFades() { g_fade = cFadeAngles{}; }

}  // namespace m4::gfx

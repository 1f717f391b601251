#include "gfx/quad_raster.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx/blit_kernels.h"
#include "gfx/gfx_state.h"

namespace m4::gfx {
using namespace detail;

namespace {

constexpr int kFixedShift = 16;
constexpr std::int64_t kFixedOne = std::int64_t{1} << kFixedShift;
constexpr int kRotationShift = 10;  // DirectDraw's rotation: sine and cosine scaled by 1024

inline std::int64_t ToFixed(double v) { return static_cast<std::int64_t>(std::floor(v * kFixedOne)); }

// Weighted mix of two colours by w/256, two components per multiply.
inline std::uint32_t Lerp(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
  const std::uint32_t rb = ((p & 0x00FF00FFu) * (256 - w) + (q & 0x00FF00FFu) * w) >> 8;
  const std::uint32_t ag = (((p >> 8) & 0x00FF00FFu) * (256 - w) + ((q >> 8) & 0x00FF00FFu) * w) >> 8;
  return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

#if defined(__SSE2__)
// Lerp(Lerp(p[0], p[1], wx), Lerp(p[pitch], p[pitch + 1], wx), wy), the same
// bits, with the channels of all four texels in two registers: every product
// and sum stays below 65536, as in Lerp's fields.
// The weight pairs as lanes: four of 256 - w, then four of w.
struct alignas(16) cWeightLanes {
  std::uint16_t lane[256][8];
};
constexpr cWeightLanes MakeWeightLanes() {
  cWeightLanes t{};
  for (int w = 0; w < 256; ++w)
    for (int i = 0; i < 8; ++i) t.lane[w][i] = static_cast<std::uint16_t>(i < 4 ? 256 - w : w);
  return t;
}
constexpr cWeightLanes kWeightLanes = MakeWeightLanes();

inline std::uint32_t Bilerp(const std::uint32_t* p, std::size_t pitch, std::uint32_t wx, std::uint32_t wy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  const __m128i bot = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + pitch)), zero);
  const __m128i wh = _mm_load_si128(reinterpret_cast<const __m128i*>(kWeightLanes.lane[wx]));
  const __m128i wv = _mm_load_si128(reinterpret_cast<const __m128i*>(kWeightLanes.lane[wy]));
  const __m128i mt = _mm_mullo_epi16(top, wh), mb = _mm_mullo_epi16(bot, wh);
  const __m128i h = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(mt, mb), _mm_unpackhi_epi64(mt, mb)), 8);
  const __m128i m = _mm_mullo_epi16(h, wv);
  const __m128i v = _mm_srli_epi16(_mm_add_epi16(m, _mm_unpackhi_epi64(m, m)), 8);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}
#else
inline std::uint32_t Bilerp(const std::uint32_t* p, std::size_t pitch, std::uint32_t wx, std::uint32_t wy) {
  return Lerp(Lerp(p[0], p[1], wx), Lerp(p[pitch], p[pitch + 1], wx), wy);
}
#endif

// A Direct3D texel as it lands on `dst`: its alpha blends it, and a fully
// transparent one leaves the destination (false) when the quad is transparent
// or is drawn opaque otherwise.
inline bool OverDestination(std::uint32_t& c, std::uint32_t dst, bool transparent) {
  const std::uint32_t a = c >> 24;
  if (a == 0) {
    if (transparent) return false;
    c |= 0xFF000000u;
  } else if (a != 255) {
    c = BlendOver(c, dst);
  }
  return true;
}

struct cClipBox {
  int x0, y0, x1, y1;
};

cClipBox ClipOf(const cQuadJob& j) {
  cClipBox r{std::max(j.clipX, 0), std::max(j.clipY, 0), std::min(j.clipX + j.clipW, j.dst->nWidth),
          std::min(j.clipY + j.clipH, j.dst->nHeight)};
  r.x1 = std::min(r.x1, j.dst->lpPixels->width);
  r.y1 = std::min(r.y1, j.dst->lpPixels->height);
  return r;
}

// The steps k of [0, n) at which a + k * d lies in [lo, hi): one run, since the
// value moves one way along a row. Exact in integers, so a row can be cut
// into the part that needs the edge rule and the part that does not.
struct cRun {
  int first, last;  // [first, last)
};

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

cRun StepsWithin(std::int64_t a, std::int64_t d, std::int64_t lo, std::int64_t hi, int n) {
  std::int64_t first = 0, last = n;
  if (d == 0) {
    if (a < lo || a >= hi) last = 0;
  } else if (d > 0) {
    first = -FloorDiv(a - lo, d);       // ceil((lo - a) / d)
    last = -FloorDiv(a - hi, d);        // ceil((hi - a) / d)
  } else {
    first = FloorDiv(a - hi, -d) + 1;
    last = FloorDiv(a - lo, -d) + 1;
  }
  first = std::clamp<std::int64_t>(first, 0, n);
  last = std::clamp<std::int64_t>(last, first, n);
  return {static_cast<int>(first), static_cast<int>(last)};
}

// The steps of a row whose point falls in the rectangle's texels (u >> shift in
// [x0, x1), v >> shift in [y0, y1)).
cRun TexelSteps(std::int64_t u, std::int64_t du, std::int64_t v, std::int64_t dv, int shift, int x0, int y0, int x1,
                int y1, int n) {
  const cRun a = StepsWithin(u, du, std::int64_t{x0} << shift, std::int64_t{x1} << shift, n);
  const cRun b = StepsWithin(v, dv, std::int64_t{y0} << shift, std::int64_t{y1} << shift, n);
  return {std::max(a.first, b.first), std::min(a.last, b.last)};
}

void DrawIndexed(const cQuadJob& j, const cClipBox& r, int sx0, int sy0, int sx1, int sy1) {
  cPixels& d = *j.dst->lpPixels;
  const cPixels& s = *j.src->lpPixels;
  const bool keyed = j.transparent && j.src->bColorKey;
  const std::uint8_t key = static_cast<std::uint8_t>(j.src->dwColorKey);
  const bool fixed = j.sample == eSample::kFixed1024;
  const std::int64_t one = fixed ? (std::int64_t{1} << kRotationShift) : kFixedOne;
  const int shift = fixed ? kRotationShift : kFixedShift;
  auto fx = [&](double v) { return static_cast<std::int64_t>(std::floor(v * one)); };
  const std::int64_t dux = fx(j.map.ux), dvx = fx(j.map.vx);
  const std::size_t pitch = static_cast<std::size_t>(s.width);
  const std::uint8_t* base = s.Row8(0);
  const int n = r.x1 - r.x0;
  for (int y = r.y0; y < r.y1; ++y) {
    const std::int64_t u0 = fx(j.map.ux * (r.x0 + 0.5) + j.map.uy * (y + 0.5) + j.map.u0);
    const std::int64_t v0 = fx(j.map.vx * (r.x0 + 0.5) + j.map.vy * (y + 0.5) + j.map.v0);
    const cRun run = TexelSteps(u0, dux, v0, dvx, shift, sx0, sy0, sx1, sy1, n);
    std::uint8_t* row = d.Row8(y) + r.x0;
    std::int64_t u = u0 + dux * run.first, v = v0 + dvx * run.first;
    for (int k = run.first; k < run.last; ++k, u += dux, v += dvx) {
      const std::uint8_t c = base[static_cast<std::size_t>(v >> shift) * pitch + static_cast<std::size_t>(u >> shift)];
      if (keyed && c == key) continue;
      row[k] = c;
    }
  }
}

// The Direct3D personality's bilinear quad between surfaces of one format, the
// common case of the turning and zooming screen effects and of the character
// turns: the same result as the general loop below. Each row is cut once into
// the steps whose four texels all lie inside the rectangle, read without any
// test, and the steps around them, which take the edge rule.
void DrawBilinearD3D(const cQuadJob& j, const cClipBox& r, int sx0, int sy0, int sx1, int sy1) {
  cPixels& d = *j.dst->lpPixels;
  const cPixels& s = *j.src->lpPixels;
  const std::int64_t dux = ToFixed(j.map.ux), dvx = ToFixed(j.map.vx);
  const std::size_t pitch = static_cast<std::size_t>(s.width);
  const std::uint32_t* base = s.Row32(0);
  const bool transparent = j.transparent;
  const int n = r.x1 - r.x0;
  // The point (u, v) of a step sits in the texel (u >> 16, v >> 16); inside means
  // both that texel and the one after it in each direction are in the rectangle.
  const std::int64_t inU0 = std::int64_t{sx0} << kFixedShift, inU1 = std::int64_t{sx1 - 1} << kFixedShift;
  const std::int64_t inV0 = std::int64_t{sy0} << kFixedShift, inV1 = std::int64_t{sy1 - 1} << kFixedShift;
  // Any texel is read at all from one texel before the rectangle to its last.
  const std::int64_t anyU0 = std::int64_t{sx0 - 1} << kFixedShift, anyU1 = std::int64_t{sx1} << kFixedShift;
  const std::int64_t anyV0 = std::int64_t{sy0 - 1} << kFixedShift, anyV1 = std::int64_t{sy1} << kFixedShift;
  auto edge = [&](std::uint32_t* row, int x, std::int64_t u, std::int64_t v) {
    const std::int64_t tx = u >> kFixedShift, ty = v >> kFixedShift;
    const std::uint32_t wx = static_cast<std::uint32_t>((u >> (kFixedShift - 8)) & 255);
    const std::uint32_t wy = static_cast<std::uint32_t>((v >> (kFixedShift - 8)) & 255);
    // Beyond the rectangle's edge the texels are its edge texels.
    const int x0 = std::max(static_cast<int>(tx), sx0), x1 = std::min(static_cast<int>(tx) + 1, sx1 - 1);
    const int y0 = std::max(static_cast<int>(ty), sy0), y1 = std::min(static_cast<int>(ty) + 1, sy1 - 1);
    const std::uint32_t* r0 = s.Row32(y0);
    const std::uint32_t* r1 = s.Row32(y1);
    std::uint32_t c = Lerp(Lerp(r0[x0], r0[x1], wx), Lerp(r1[x0], r1[x1], wx), wy);
    if (OverDestination(c, row[x], transparent)) row[x] = c;
  };
  for (int y = r.y0; y < r.y1; ++y) {
    const std::int64_t u0 = ToFixed(j.map.ux * (r.x0 + 0.5) + j.map.uy * (y + 0.5) + j.map.u0 - 0.5);
    const std::int64_t v0 = ToFixed(j.map.vx * (r.x0 + 0.5) + j.map.vy * (y + 0.5) + j.map.v0 - 0.5);
    // Steps that read anything, and within them those that need no edge rule.
    cRun any = StepsWithin(u0, dux, anyU0, anyU1, n);
    const cRun anyV = StepsWithin(v0, dvx, anyV0, anyV1, n);
    any = {std::max(any.first, anyV.first), std::min(any.last, anyV.last)};
    if (any.first >= any.last) continue;
    cRun in = StepsWithin(u0, dux, inU0, inU1, n);
    const cRun inV = StepsWithin(v0, dvx, inV0, inV1, n);
    in = {std::max({in.first, inV.first, any.first}), std::min({in.last, inV.last, any.last})};
    if (in.first > in.last) in.first = in.last = any.last;
    std::uint32_t* row = d.Row32(y) + r.x0;
    int k = any.first;
    std::int64_t u = u0 + dux * k, v = v0 + dvx * k;
    for (; k < in.first; ++k, u += dux, v += dvx) edge(row, k, u, v);
    for (; k < in.last; ++k, u += dux, v += dvx) {
      const std::size_t tx = static_cast<std::size_t>(u >> kFixedShift), ty = static_cast<std::size_t>(v >> kFixedShift);
      const std::uint32_t wx = static_cast<std::uint32_t>((u >> (kFixedShift - 8)) & 255);
      const std::uint32_t wy = static_cast<std::uint32_t>((v >> (kFixedShift - 8)) & 255);
      std::uint32_t c = Bilerp(base + ty * pitch + tx, pitch, wx, wy);
      if (OverDestination(c, row[k], transparent)) row[k] = c;
    }
    for (; k < any.last; ++k, u += dux, v += dvx) edge(row, k, u, v);
  }
}

void DrawRgb(const cQuadJob& j, const cClipBox& r, int sx0, int sy0, int sx1, int sy1) {
  cPixels& d = *j.dst->lpPixels;
  const cPixels& s = *j.src->lpPixels;
  const bool d3d = G().bD3D;
  const bool keyed = !d3d && j.transparent && j.src->bColorKey;
  const std::uint32_t keyRgb = UnpackDisplay(s.format, j.src->dwColorKey) & 0xFFFFFF;
  const ePixFmt sf = s.format, df = d.format;
  const bool fixed = j.sample == eSample::kFixed1024;
  const bool bilinear = j.sample == eSample::kBilinear;
  const std::int64_t one = fixed ? (std::int64_t{1} << kRotationShift) : kFixedOne;
  const int shift = fixed ? kRotationShift : kFixedShift;
  auto fx = [&](double v) { return static_cast<std::int64_t>(std::floor(v * one)); };
  const std::int64_t dux = fx(j.map.ux), dvx = fx(j.map.vx);
  // Bilinear reads the texel centres around the point: the point moved back half a texel.
  const double half = bilinear ? 0.5 : 0.0;
  if (bilinear) d.partialAlpha = d3d;
  if (bilinear && d3d && sf == df && !keyed) {
    DrawBilinearD3D(j, r, sx0, sy0, sx1, sy1);
    return;
  }
  for (int y = r.y0; y < r.y1; ++y) {
    std::int64_t u = fx(j.map.ux * (r.x0 + 0.5) + j.map.uy * (y + 0.5) + j.map.u0 - half);
    std::int64_t v = fx(j.map.vx * (r.x0 + 0.5) + j.map.vy * (y + 0.5) + j.map.v0 - half);
    std::uint32_t* row = d.Row32(y);
    int x = r.x0, end = r.x1;
    if (!bilinear) {
      // Only the steps that land on the rectangle's texels.
      const cRun run = TexelSteps(u, dux, v, dvx, shift, sx0, sy0, sx1, sy1, r.x1 - r.x0);
      x += run.first, end = r.x0 + run.last;
      u += dux * run.first, v += dvx * run.first;
    }
    for (; x < end; ++x, u += dux, v += dvx) {
      std::int64_t tx = u >> shift, ty = v >> shift;
      std::uint32_t c;
      if (!bilinear) {
        c = s.Row32(static_cast<int>(ty))[tx];
      } else {
        // Points up to half a texel outside the rectangle still take its edge texels.
        if (tx < sx0 - 1 || tx >= sx1 || ty < sy0 - 1 || ty >= sy1) continue;
        const std::uint32_t wx = static_cast<std::uint32_t>((u >> (kFixedShift - 8)) & 255);
        const std::uint32_t wy = static_cast<std::uint32_t>((v >> (kFixedShift - 8)) & 255);
        int x0 = static_cast<int>(tx), x1 = x0 + 1, y0 = static_cast<int>(ty), y1 = y0 + 1;
        if (tx < sx0 || tx + 1 >= sx1 || ty < sy0 || ty + 1 >= sy1) {
          // At the rectangle's edges the texels beyond it are its edge texels.
          x0 = std::max(x0, sx0), x1 = std::min(x1, sx1 - 1);
          y0 = std::max(y0, sy0), y1 = std::min(y1, sy1 - 1);
        }
        const std::uint32_t* r0 = s.Row32(y0);
        const std::uint32_t* r1 = s.Row32(y1);
        c = Lerp(Lerp(r0[x0], r0[x1], wx), Lerp(r1[x0], r1[x1], wx), wy);
      }
      if (keyed) {
        if ((c & 0xFFFFFF) == keyRgb) continue;
        row[x] = ConvertPixel(sf, df, c);
        continue;
      }
      if (!d3d) {
        row[x] = ConvertPixel(sf, df, c);
        continue;
      }
      if (!OverDestination(c, row[x], j.transparent)) continue;
      row[x] = ConvertPixel(sf, df, c);
    }
  }
}

}  // namespace

cAffine RotateAbout(double px, double py, double degrees, double scale) {
  const double rad = degrees * kDegToRad;
  const double c = std::cos(rad) / scale, s = std::sin(rad) / scale;
  // Destination offset (dx, dy) from the pivot shows the source at the offset
  // turned back by the angle.
  cAffine m;
  m.ux = c;
  m.uy = s;
  m.u0 = px - c * px - s * py;
  m.vx = -s;
  m.vy = c;
  m.v0 = py + s * px - c * py;
  return m;
}

cAffine StretchOnto(int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
  cAffine m;
  m.ux = w != 0 ? static_cast<double>(sw) / w : 0;
  m.uy = 0;
  m.u0 = sx - x * m.ux;
  m.vx = 0;
  m.vy = h != 0 ? static_cast<double>(sh) / h : 0;
  m.v0 = sy - y * m.vy;
  return m;
}

void DrawQuad(const cQuadJob& j) {
  if (!j.dst || !j.src || !j.dst->lpPixels || !j.src->lpPixels) return;
  if (j.dst->lpPixels->Indexed() != j.src->lpPixels->Indexed()) return;
  const cClipBox r = ClipOf(j);
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return;
  // The source rectangle cut to the source surface.
  const int sx0 = std::max(j.sx, 0), sy0 = std::max(j.sy, 0);
  const int sx1 = std::min({j.sx + j.sw, j.src->nWidth, j.src->lpPixels->width});
  const int sy1 = std::min({j.sy + j.sh, j.src->nHeight, j.src->lpPixels->height});
  if (sx0 >= sx1 || sy0 >= sy1) return;
  if (j.dst->lpPixels->Indexed())
    DrawIndexed(j, r, sx0, sy0, sx1, sy1);
  else
    DrawRgb(j, r, sx0, sy0, sx1, sy1);
}

}  // namespace m4::gfx

// The quad rasterizer's fast loops against a plain one written here: every
// destination pixel walked with every check, the row start from the mapping
// in doubles and the steps in fixed point, as the pictures are defined. Random
// mappings, rectangles, clips and pixels (alpha 0, 255 and between) must give
// the same surface bit for bit under every personality.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "gfx/blit_kernels.h"
#include "gfx/pixel_format.h"
#include "gfx/quad_raster.h"
#include "gfx_fixture.h"

namespace m4::gfx::test {
namespace {

// Blends each of the four bytes as (a * (256 - w) + b * w) >> 8, with w from 0 to 255; a = 0, b =
// 255, w = 128 gives 127.
std::uint32_t PlainLerp(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
  std::uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    const std::uint32_t a = (p >> sh) & 255, b = (q >> sh) & 255;
    out |= ((a * (256 - w) + b * w) >> 8) << sh;
  }
  return out;
}

// The whole job, one pixel at a time.
void PlainQuad(const cQuadJob& j, bool d3d) {
  cPixels& d = *j.dst->lpPixels;
  const cPixels& s = *j.src->lpPixels;
  // Destination pixels are limited to the clip rectangle cut to both the surface's size and its
  // pixel buffer's size; source texels are limited the same way below.
  const int x0 = std::max(j.clipX, 0), y0 = std::max(j.clipY, 0);
  const int x1 = std::min({j.clipX + j.clipW, j.dst->nWidth, d.width});
  const int y1 = std::min({j.clipY + j.clipH, j.dst->nHeight, d.height});
  const int sx0 = std::max(j.sx, 0), sy0 = std::max(j.sy, 0);
  const int sx1 = std::min({j.sx + j.sw, j.src->nWidth, s.width});
  const int sy1 = std::min({j.sy + j.sh, j.src->nHeight, s.height});
  // Any empty range draws nothing.
  if (x0 >= x1 || y0 >= y1 || sx0 >= sx1 || sy0 >= sy1) return;
  const bool fixed = j.sample == eSample::kFixed1024;
  // Indexed sources never blend; they fall back to nearest sampling.
  const bool bilinear = j.sample == eSample::kBilinear && !s.Indexed();
  // kFixed1024 steps in 10 fraction bits and the others in 16, so one is 1024 or 65536.
  const int shift = fixed ? 10 : 16;
  const double one = static_cast<double>(std::int64_t{1} << shift);
  // Bilinear sampling moves back half a texel so that pixel centres fall between the four texels
  // they blend.
  const double half = bilinear ? 0.5 : 0.0;
  auto fx = [&](double v) { return static_cast<std::int64_t>(std::floor(v * one)); };
  // Each row starts from the mapping in doubles at the pixel centre (x0 + 0.5, y + 0.5); later
  // pixels add the steps, which are floored once to fixed point.
  const std::int64_t dux = fx(j.map.ux), dvx = fx(j.map.vx);
  // The colour key applies only to transparent jobs on keyed sources, and under Direct3D only to
  // indexed sources; other Direct3D pixels go by alpha.
  const bool keyed = j.transparent && j.src->bColorKey && (s.Indexed() || !d3d);
  // An indexed key is the low byte; any other key is unpacked to 0x00RRGGBB.
  const std::uint32_t key = s.Indexed() ? (j.src->dwColorKey & 255) : UnpackDisplay(s.format, j.src->dwColorKey) & 0xFFFFFF;
  for (int y = y0; y < y1; ++y) {
    std::int64_t u = fx(j.map.ux * (x0 + 0.5) + j.map.uy * (y + 0.5) + j.map.u0 - half);
    std::int64_t v = fx(j.map.vx * (x0 + 0.5) + j.map.vy * (y + 0.5) + j.map.v0 - half);
    for (int x = x0; x < x1; ++x, u += dux, v += dvx) {
      // The arithmetic shift floors negative coordinates; u = -1 gives tx = -1, which is then
      // skipped.
      const std::int64_t tx = u >> shift, ty = v >> shift;
      std::uint32_t c;
      if (!bilinear) {
        if (tx < sx0 || tx >= sx1 || ty < sy0 || ty >= sy1) continue;
        c = s.Indexed() ? s.Row8(static_cast<int>(ty))[tx] : s.Row32(static_cast<int>(ty))[tx];
      } else {
        // One texel before the range is accepted, so the left and top edges blend with a clamped
        // neighbour.
        if (tx < sx0 - 1 || tx >= sx1 || ty < sy0 - 1 || ty >= sy1) continue;
        // The weights are the top 8 of the 16 fraction bits.
        const std::uint32_t wx = static_cast<std::uint32_t>((u >> 8) & 255), wy = static_cast<std::uint32_t>((v >> 8) & 255);
        // Neighbours are clamped into the range, so an edge texel blends with itself.
        const int ax = std::max(static_cast<int>(tx), sx0), bx = std::min(static_cast<int>(tx) + 1, sx1 - 1);
        const int ay = std::max(static_cast<int>(ty), sy0), by = std::min(static_cast<int>(ty) + 1, sy1 - 1);
        c = PlainLerp(PlainLerp(s.Row32(ay)[ax], s.Row32(ay)[bx], wx), PlainLerp(s.Row32(by)[ax], s.Row32(by)[bx], wx), wy);
      }
      if (s.Indexed()) {
        if (keyed && c == key) continue;
        d.Row8(y)[x] = static_cast<std::uint8_t>(c);
        continue;
      }
      std::uint32_t& out = d.Row32(y)[x];
      if (keyed) {
        if ((c & 0xFFFFFF) == key) continue;
      } else if (d3d) {
        const std::uint32_t a = c >> 24;
        if (a == 0) {
          if (j.transparent) continue;
          c |= 0xFF000000u;
        } else if (a != 255) {
          c = detail::BlendOver(c, out);
        }
      }
      out = ConvertPixel(s.format, d.format, c);
    }
  }
}

// The three surfaces are also released in TearDown, so a failed ASSERT still frees them.
class QuadRasterAgainstPlain : public GfxFixture {
 protected:
  DDSURFACEDATA m_src, m_a, m_b;
  void TearDown() override {
    DDReleaseSurface(&m_src);
    DDReleaseSurface(&m_a);
    DDReleaseSurface(&m_b);
    GfxFixture::TearDown();
  }
};

TEST_F(QuadRasterAgainstPlain, RandomJobsDrawTheSamePixels) {
  constexpr int kJobsPerMode = 60;
  const cMode modes[] = {kDD8, kDD16, kD3D16, kD3D32};
  const eSample samples[] = {eSample::kNearest, eSample::kBilinear, eSample::kFixed1024};
  // A fixed seed repeats the same jobs on every run.
  std::mt19937 rng(18);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  for (const cMode& m : modes) {
    SCOPED_TRACE(m.name);
    InitMode(m);
    const int sw = 96, sh = 72, dw = 160, dh = 120;
    ASSERT_TRUE(DDCreateSurface(&m_src, sw, sh, true, 1, DTMEMORYTYPE_SYSTEM));
    ASSERT_TRUE(DDCreateSurface(&m_a, dw, dh, true, 1, DTMEMORYTYPE_SYSTEM));
    ASSERT_TRUE(DDCreateSurface(&m_b, dw, dh, true, 1, DTMEMORYTYPE_SYSTEM));
    cPixels& s = *m_src.lpPixels;
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x) {
        const std::uint32_t r = static_cast<std::uint32_t>(rng());
        if (s.Indexed()) {
          // About one pixel in seven holds the key index.
          s.Row8(y)[x] = static_cast<std::uint8_t>(r % 7 == 0 ? m_src.dwColorKey : r);
          continue;
        }
        // Some fully transparent, most opaque, some between; stored as the surface keeps them.
        const std::uint32_t a = r % 5 == 0 ? 0u : r % 5 == 1 ? (r >> 24) : 255u;
        // Stored quantised, so both rasterizers read identical source values.
        s.Row32(y)[x] = Quantise(s.format, (a << 24) | (r & 0xFFFFFF));
      }
    for (int n = 0; n < kJobsPerMode; ++n) {
      cQuadJob j;
      j.src = &m_src;
      // The ranges reach past the source edges and allow a clip of width 0, so the clipping paths
      // run.
      j.sx = pick(-8, 40), j.sy = pick(-8, 30), j.sw = pick(1, 110), j.sh = pick(1, 90);
      j.clipX = pick(-20, 60), j.clipY = pick(-20, 50), j.clipW = pick(0, 200), j.clipH = pick(0, 150);
      // Every third job is a stretch; the others are rotations with a random scale and a shifted
      // origin.
      if (n % 3 == 0) {
        j.map = StretchOnto(pick(-10, 60), pick(-10, 40), pick(1, 200), pick(1, 160), j.sx, j.sy, j.sw, j.sh);
      } else {
        j.map = RotateAbout(uni(0, dw), uni(0, dh), uni(-720, 720), uni(0.2, 4.0));
        j.map.u0 += uni(-30, 30), j.map.v0 += uni(-30, 30);
      }
      // The sampler cycles with n, and every fourth job is drawn without transparency.
      j.sample = samples[n % 3];
      j.transparent = n % 4 != 0;
      for (DDSURFACEDATA* d : {&m_a, &m_b}) {
        cPixels& p = *d->lpPixels;
        // Both destinations are filled from the same seed with full alpha, so they start
        // identical.
        std::mt19937 fill(static_cast<unsigned>(n));
        for (int y = 0; y < dh; ++y)
          for (int x = 0; x < dw; ++x) {
            if (p.Indexed())
              p.Row8(y)[x] = static_cast<std::uint8_t>(fill());
            else
              p.Row32(y)[x] = Quantise(p.format, static_cast<std::uint32_t>(fill()) | 0xFF000000u);
          }
      }
      // DrawQuad draws into m_a and the plain walk into m_b; any byte that differs fails the job.
      j.dst = &m_a;
      DrawQuad(j);
      j.dst = &m_b;
      PlainQuad(j, m.d3d);
      const cPixels &a = *m_a.lpPixels, &b = *m_b.lpPixels;
      bool same = true;
      int at = -1;
      // The scan stops at the first difference and keeps its position for the message.
      for (int y = 0; y < dh && same; ++y)
        for (int x = 0; x < dw && same; ++x) {
          const std::uint32_t va = a.Indexed() ? a.Row8(y)[x] : a.Row32(y)[x];
          const std::uint32_t vb = b.Indexed() ? b.Row8(y)[x] : b.Row32(y)[x];
          if (va != vb) same = false, at = y * dw + x;
        }
      EXPECT_TRUE(same) << "job " << n << " sample " << static_cast<int>(j.sample) << ": first difference at ("
                        << at % dw << "," << at / dw << ")";
    }
    DDReleaseSurface(&m_src);
    DDReleaseSurface(&m_a);
    DDReleaseSurface(&m_b);
    DDRelease();
  }
}

}  // namespace
}  // namespace m4::gfx::test

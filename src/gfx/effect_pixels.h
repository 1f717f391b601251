#pragma once
// Pixel helpers shared by the screen and character effects (not part of the
// interface): raw rectangle copies between surfaces of one personality, and
// colours of either kind of pixel as red, green, blue.
#include <cstdint>
#include <array>

#include "gfx/blit.h"
#include "gfx/screen_effects.h"
#include "gfx/surface.h"

namespace m4::gfx::detail {

// An effect's phase runs through a turn of 360 steps.
inline constexpr int kPhaseTurn = 360;
// Parameter n (1-5) of an effect entry.
inline int P(const cEffectDef& d, int n) { return d.p[static_cast<size_t>(n - 1)]; }

// Copies (sx, sy, w, h) of `src` to (dx, dy) of `dst`, cut to both surfaces;
// with `keyed` the source's transparent pixels are left out. Both surfaces hold
// the same kind of pixel (indices or words).
void CopyRect(DDSURFACEDATA* dst, int dx, int dy, const DDSURFACEDATA* src, int sx, int sy, int w, int h,
              bool keyed = false);
// Fills a rectangle of a surface with a palette colour, cut to the surface.
void FillPal(DDSURFACEDATA* dst, int x, int y, int w, int h, int pal);
// Whether a source pixel is transparent for a keyed blit of this personality,
// with the surface and personality looked at once, for pixel loops.
class cKeyTest {
 public:
  explicit cKeyTest(const DDSURFACEDATA* src);
  bool operator()(std::uint32_t value) const {
    switch (m_kind) {
      case kNone: return false;
      case kAlpha: return (value >> 24) == 0;
      case kIndex: return value == m_key;
      default: return (value & 0xFFFFFF) == m_key;
    }
  }

 private:
  enum eKind : std::uint8_t { kNone, kIndex, kAlpha, kRgb };
  eKind m_kind = kNone;
  std::uint32_t m_key = 0;
};

// std::lround (halves away from zero) without the library call, for pixel loops;
// the same result for every value a surface coordinate can take.
inline long RoundHalfAway(double v) {
  long i = static_cast<long>(v);  // toward zero
  const double frac = v - static_cast<double>(i);  // exact: |v - i| < 1
  if (frac >= 0.5) ++i;
  else if (frac <= -0.5) --i;
  return i;
}

// floor(sum / n) for a sum of n channel values (sum <= 255 * n, n > 0), without
// a division for the counts a blur usually has: with m = ceil(2^32 / n),
// (sum * m) >> 32 is exact while 255 * n * n < 2^32, which holds up to
// n = 4096 (the error sum * (m * n - 2^32) / 2^32 stays below 1).
struct cMeanTable {
  static constexpr std::uint32_t kTabled = 4096;
  std::uint64_t m[kTabled + 1];
};
constexpr cMeanTable MakeMeanTable() {
  cMeanTable t{};
  for (std::uint64_t n = 1; n <= cMeanTable::kTabled; ++n) t.m[n] = ((std::uint64_t{1} << 32) + n - 1) / n;
  return t;
}
inline constexpr cMeanTable kMeanTable = MakeMeanTable();

class cMeanOf {
 public:
  static constexpr std::uint32_t kTabled = cMeanTable::kTabled;
  explicit cMeanOf(std::uint32_t n) : m_n(n), m_m(n <= kTabled ? kMeanTable.m[n] : 0) {}
  std::uint32_t operator()(std::uint32_t sum) const {
    return m_m ? static_cast<std::uint32_t>((sum * m_m) >> 32) : sum / m_n;
  }

 private:
  std::uint32_t m_n;
  std::uint64_t m_m;
};

// Colours of indexed pixels through the logical palette, and back to the
// nearest entry (remembered in a small direct-mapped table, since effects ask
// for the same colours often).
class cColourMap {
 public:
  std::uint32_t Rgb(const DDSURFACEDATA* s, std::uint32_t value) const;  // 0x00RRGGBB
  std::uint32_t Store(const DDSURFACEDATA* d, std::uint32_t rgb);        // a pixel value of d
  // A map kept from one drawing to the next forgets its colours when the
  // palette has changed since (palette animation changes it between frames).
  void FollowPalette();

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  std::array<std::uint32_t, 4096> m_nearest;  // rgb << 8 | index, or kEmpty
  bool m_bFilled = false;
  cPalette m_palette{};  // the palette the remembered colours were found in
};

}  // namespace m4::gfx::detail

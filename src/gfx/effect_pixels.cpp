/*
 * Carries out the shared pixel helpers. cKeyTest settles once per source surface how a transparent
 * pixel is recognised, so CopyRect's inner loop only compares values. CopyRect clips a rectangle
 * to both surfaces and copies it row by row: a plain memmove when no key and no format conversion
 * is needed, otherwise pixel by pixel. FillPal clips a rectangle and fills it with one palette
 * colour. cColourMap turns indexed pixels into RGB through the global palette, and turns RGB back
 * into the nearest palette entry, caching that entry until FollowPalette sees the palette change.
 */
#include "gfx/effect_pixels.h"

#include <algorithm>
#include <cstring>

#include "gfx/blit.h"
#include "gfx/gfx_state.h"

namespace m4::gfx::detail {

cKeyTest::cKeyTest(const DDSURFACEDATA* src) {
  // With neither a colour key nor D3D, m_kind stays kNone, so no pixel counts as transparent.
  if (!src->bColorKey && !G().bD3D) return;
  const cPixels& p = *src->lpPixels;
  if (p.Indexed()) {
    m_kind = kIndex, m_key = src->dwColorKey & 255;
  } else if (G().bD3D) {
    // Under D3D the alpha byte marks transparency, even when the surface has no colour key.
    m_kind = kAlpha;
  } else {
    m_kind = kRgb, m_key = UnpackDisplay(p.format, src->dwColorKey) & 0xFFFFFF;
  }
}

void CopyRect(DDSURFACEDATA* dst, int dx, int dy, const DDSURFACEDATA* src, int sx, int sy, int w, int h, bool keyed) {
  if (!dst || !src || !dst->lpPixels || !src->lpPixels) return;
  cPixels& d = *dst->lpPixels;
  const cPixels& s = *src->lpPixels;
  if (d.Indexed() != s.Indexed()) return;
  // Cut to the source, then to the destination, moving the other side along.
  if (sx < 0) dx -= sx, w += sx, sx = 0;
  if (sy < 0) dy -= sy, h += sy, sy = 0;
  w = std::min({w, src->nWidth - sx, s.width - sx});
  h = std::min({h, src->nHeight - sy, s.height - sy});
  if (dx < 0) sx -= dx, w += dx, dx = 0;
  if (dy < 0) sy -= dy, h += dy, dy = 0;
  w = std::min({w, dst->nWidth - dx, d.width - dx});
  h = std::min({h, dst->nHeight - dy, d.height - dy});
  if (w <= 0 || h <= 0) return;
  const bool useKey = keyed && (src->bColorKey || G().bD3D);
  const cKeyTest isKey(src);
  // Outside D3D the alpha byte is forced opaque before conversion; under D3D the source's own
  // alpha is kept.
  const std::uint32_t opaque = G().bD3D ? 0 : 0xFF000000u;
  for (int y = 0; y < h; ++y) {
    if (d.Indexed()) {
      const std::uint8_t* sp = s.Row8(sy + y) + sx;
      std::uint8_t* dp = d.Row8(dy + y) + dx;
      if (!useKey) {
        std::memmove(dp, sp, static_cast<size_t>(w));
        continue;
      }
      const std::uint8_t key = static_cast<std::uint8_t>(src->dwColorKey);
      for (int x = 0; x < w; ++x)
        if (sp[x] != key) dp[x] = sp[x];
      continue;
    }
    const std::uint32_t* sp = s.Row32(sy + y) + sx;
    std::uint32_t* dp = d.Row32(dy + y) + dx;
    // memmove is only valid when both surfaces share one format; otherwise every pixel goes
    // through ConvertPixel.
    if (!useKey && s.format == d.format) {
      std::memmove(dp, sp, static_cast<size_t>(w) * 4);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      if (useKey && isKey(sp[x])) continue;
      dp[x] = ConvertPixel(s.format, d.format, sp[x] | opaque);
    }
  }
}

void FillPal(DDSURFACEDATA* dst, int x, int y, int w, int h, int pal) {
  if (!dst || !dst->lpPixels) return;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, dst->nWidth), y1 = std::min(y + h, dst->nHeight);
  if (x0 >= x1 || y0 >= y1) return;
  // An out-of-range pal is clamped: 300 becomes 255 and -4 becomes 0.
  FillStored(dst, x0, y0, x1 - x0, y1 - y0, StoredPalColor(dst, static_cast<std::uint32_t>(std::clamp(pal, 0, 255))));
}

std::uint32_t cColourMap::Rgb(const DDSURFACEDATA* s, std::uint32_t value) const {
  if (!s->lpPixels->Indexed()) return value & 0xFFFFFF;
  const cPaletteEntry& e = G().palette[value & 255];
  return (std::uint32_t{e.r} << 16) | (std::uint32_t{e.g} << 8) | e.b;
}

void cColourMap::FollowPalette() {
  if (!m_bFilled) return;
  const cPalette& now = G().palette;
  // Any change to the palette drops the whole cache; Store then refills it lazily on its next
  // call.
  if (std::memcmp(now.data(), m_palette.data(), sizeof(cPaletteEntry) * now.size()) != 0) m_bFilled = false;
}

std::uint32_t cColourMap::Store(const DDSURFACEDATA* d, std::uint32_t rgb) {
  const cPixels& p = *d->lpPixels;
  if (!p.Indexed()) return Quantise(p.format, 0xFF000000u | (rgb & 0xFFFFFF));
  rgb &= 0xFFFFFF;
  if (!m_bFilled) {
    m_nearest.fill(kEmpty);
    m_palette = G().palette;
    m_bFilled = true;
  }
  // Every bit of the colour picks the slot: the colours an effect mixes are
  // close together and would share slots keyed by their high bits alone.
  const std::uint32_t slot = (rgb * 0x9E3779B1u) >> 20;
  // The multiply and the shift by 20 give a 12-bit slot from 0 to 4095. An entry holds the RGB in
  // its upper 24 bits and the palette index in its low 8 bits, so two colours that collide simply
  // overwrite each other.
  if (m_nearest[slot] != kEmpty && (m_nearest[slot] >> 8) == rgb) return m_nearest[slot] & 255;
  const auto& pal = G().palette;
  const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  int best = 0;
  long bestD = -1;
  for (int i = 0; i < 256; ++i) {
    const long dr = r - pal[i].r, dg = g - pal[i].g, db = b - pal[i].b;
    const long dist = dr * dr + dg * dg + db * db;
    // The strict < means that, among equally near entries, the lowest index wins; a distance of 0
    // ends the search early.
    if (bestD < 0 || dist < bestD) best = i, bestD = dist;
    if (dist == 0) break;
  }
  m_nearest[slot] = rgb << 8 | static_cast<std::uint32_t>(best);
  return static_cast<std::uint32_t>(best);
}

}  // namespace m4::gfx::detail

// Palette frames to 32-bit pixels: the per-frame cost of 8-bit displays.
#include <cstring>

#include "gfx/frame_view.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace m4::gfx {
namespace {

// Eight indices per step through one 64-bit load; pairs of pixels leave in 64-bit stores.
void ConvertRow(const std::uint8_t* in, const std::uint32_t* pal, std::uint32_t* out, int n) {
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    std::uint64_t q;
    std::memcpy(&q, in + x, 8);
    // Each 64-bit store holds the lower-indexed pixel in its low half, which is the earlier
    // address on little-endian memory.
    const std::uint64_t p0 = pal[q & 255] | std::uint64_t{pal[(q >> 8) & 255]} << 32;
    const std::uint64_t p1 = pal[(q >> 16) & 255] | std::uint64_t{pal[(q >> 24) & 255]} << 32;
    const std::uint64_t p2 = pal[(q >> 32) & 255] | std::uint64_t{pal[(q >> 40) & 255]} << 32;
    const std::uint64_t p3 = pal[(q >> 48) & 255] | std::uint64_t{pal[q >> 56]} << 32;
    std::memcpy(out + x, &p0, 8);
    std::memcpy(out + x + 2, &p1, 8);
    std::memcpy(out + x + 4, &p2, 8);
    std::memcpy(out + x + 6, &p3, 8);
  }
  // The last n % 8 pixels are converted one at a time.
  for (; x < n; ++x) out[x] = pal[in[x]];
}

#if defined(__x86_64__)
// GCC 12's own _mm512_shuffle_i32x4 trips its uninitialised-value check.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// 64 pixels per step: each byte of the palette entries is looked up for 64
// indices at once through two 128-byte permutes, then the four byte planes are
// interleaved into pixels.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void ConvertFrameVbmi(const m4::platform::cFrameView& v,
                                                                            std::uint32_t* dst) {
  const std::uint32_t* pal = v.palette;
  // planes[b][i] is byte b of palette entry i, so one byte position of all 256 entries fits in
  // four 64-byte registers.
  alignas(64) std::uint8_t planes[4][256];
  for (int i = 0; i < 256; ++i)
    for (int b = 0; b < 4; ++b) planes[b][i] = static_cast<std::uint8_t>(pal[i] >> (8 * b));
  __m512i t[4][4];
  for (int b = 0; b < 4; ++b)
    for (int q = 0; q < 4; ++q) t[b][q] = _mm512_load_si512(planes[b] + 64 * q);
  for (int y = 0; y < v.height; ++y) {
    const auto* in = static_cast<const std::uint8_t*>(v.pixels) + static_cast<size_t>(y) * v.pitchBytes;
    std::uint32_t* out = dst + static_cast<size_t>(y) * v.width;
    int x = 0;
    for (; x + 64 <= v.width; x += 64) {
      const __m512i idx = _mm512_loadu_si512(in + x);
      // Indices of 128 and above have their top bit set; this mask picks the upper-half lookup for
      // them.
      const __mmask64 high = _mm512_movepi8_mask(idx);
      __m512i p[4];
      for (int b = 0; b < 4; ++b) {
        // Each permute reads only the low 7 bits of an index across two registers, so lo covers
        // entries 0-127 and hi covers 128-255.
        const __m512i lo = _mm512_permutex2var_epi8(t[b][0], idx, t[b][1]);
        const __m512i hi = _mm512_permutex2var_epi8(t[b][2], idx, t[b][3]);
        p[b] = _mm512_mask_blend_epi8(high, lo, hi);
      }
      // Interleaving bytes 0 with 1 and 2 with 3, then those pairs, rebuilds each four-byte
      // palette entry, grouped by 128-bit lane.
      const __m512i bgLo = _mm512_unpacklo_epi8(p[0], p[1]), bgHi = _mm512_unpackhi_epi8(p[0], p[1]);
      const __m512i raLo = _mm512_unpacklo_epi8(p[2], p[3]), raHi = _mm512_unpackhi_epi8(p[2], p[3]);
      const __m512i q0 = _mm512_unpacklo_epi16(bgLo, raLo), q1 = _mm512_unpackhi_epi16(bgLo, raLo);
      const __m512i q2 = _mm512_unpacklo_epi16(bgHi, raHi), q3 = _mm512_unpackhi_epi16(bgHi, raHi);
      // q0..q3 hold pixels 0-3, 4-7, 8-11, 12-15 of every 16-pixel lane: transpose the lanes.
      const __m512i t0 = _mm512_shuffle_i32x4(q0, q1, 0x44), t1 = _mm512_shuffle_i32x4(q0, q1, 0xEE);
      const __m512i t2 = _mm512_shuffle_i32x4(q2, q3, 0x44), t3 = _mm512_shuffle_i32x4(q2, q3, 0xEE);
      // The 0x88 and 0xDD shuffles gather the lanes so the four stores write pixels 0-15, 16-31,
      // 32-47 and 48-63 of the step.
      _mm512_storeu_si512(out + x, _mm512_shuffle_i32x4(t0, t2, 0x88));
      _mm512_storeu_si512(out + x + 16, _mm512_shuffle_i32x4(t0, t2, 0xDD));
      _mm512_storeu_si512(out + x + 32, _mm512_shuffle_i32x4(t1, t3, 0x88));
      _mm512_storeu_si512(out + x + 48, _mm512_shuffle_i32x4(t1, t3, 0xDD));
    }
    // The last width % 64 pixels of the row go one at a time.
    for (; x < v.width; ++x) out[x] = pal[in[x]];
  }
}
#pragma GCC diagnostic pop

bool HasVbmi() {
  // Checked once per process, on first call.
  static const bool has = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
  return has;
}
#endif

}  // namespace

// With null pixels, out is left untouched. out must hold width × height pixels with no row
// padding; input rows step by pitchBytes.
void ConvertFrameToXrgb(const m4::platform::cFrameView& v, std::uint32_t* out) {
  if (!v.pixels) return;
#if defined(__x86_64__)
  // The vector path takes only 8-bit frames, and only on CPUs with the byte-permute extensions;
  // everything else goes row by row.
  if (v.bitsPerPixel == 8 && HasVbmi()) {
    ConvertFrameVbmi(v, out);
    return;
  }
#endif
  for (int y = 0; y < v.height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(v.pixels) + static_cast<size_t>(y) * v.pitchBytes;
    std::uint32_t* o = out + static_cast<size_t>(y) * v.width;
    // Frames that are not 8-bit are taken as 32-bit rows and copied as they are, width × 4 bytes
    // each.
    if (v.bitsPerPixel == 8)
      ConvertRow(row, v.palette, o, v.width);
    else
      std::memcpy(o, row, static_cast<size_t>(v.width) * 4);
  }
}

}  // namespace m4::gfx

/*
 * Implements the row kernels of the blits: keyed copies of 8-bit and 32-bit rows, alpha-tested
 * copies, a per-pixel alpha blend, a bitmask of clear pixels and removal of the alpha byte. Each
 * SIMD loop handles whole vectors first, and a scalar loop makes the same per-pixel choice for the
 * pixels that remain. The alpha-tested copy chooses an AVX-512 path at run time when the processor
 * reports it and otherwise uses SSE2, or plain loops when SSE2 is not compiled in. The …With
 * variants let a caller force one path and learn whether it ran.
 */
#include "gfx/blit_kernels.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace m4::gfx::detail {

void RowKey8(std::uint8_t* dst, const std::uint8_t* src, int n, std::uint8_t key) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i k = _mm_set1_epi8(static_cast<char>(key));
  for (; i + 16 <= n; i += 16) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    // Sixteen index bytes are handled per step. Lanes equal to the key keep the destination byte
    // and every other lane takes the source byte, selected with and, andnot and or. For n = 20,
    // one vector covers pixels 0-15 and the scalar tail covers 16-19.
    const __m128i hole = _mm_cmpeq_epi8(s, k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_and_si128(hole, d), _mm_andnot_si128(hole, s)));
  }
#endif
  for (; i < n; ++i)
    if (src[i] != key) dst[i] = src[i];
}

void RowKeyRgb(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t key) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i k = _mm_set1_epi32(static_cast<int>(key & 0xFFFFFF));
  const __m128i rgb = _mm_set1_epi32(0xFFFFFF);
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    // The alpha byte is masked off before the compare, so a source pixel 0x7F123456 matches key
    // 0x123456 and leaves the destination as it was.
    const __m128i hole = _mm_cmpeq_epi32(_mm_and_si128(s, rgb), k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_and_si128(hole, d), _mm_andnot_si128(hole, s)));
  }
#endif
  for (; i < n; ++i)
    if ((src[i] & 0xFFFFFF) != key) dst[i] = src[i];
}

namespace {

void RowAlphaSse2(std::uint32_t* dst, const std::uint32_t* src, int n, bool useHole, std::uint32_t hole) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i h = _mm_set1_epi32(static_cast<int>(hole));
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // With useHole, a clear pixel gets the hole colour, so the destination row is never loaded.
    const __m128i d = useHole ? h : _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    // Shifting right by 24 leaves only the alpha byte. Lanes where it is 0 form the mask that
    // keeps d.
    const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, s)));
  }
#endif
  // Scalar tail: without useHole, a clear pixel leaves dst[i] untouched.
  for (; i < n; ++i) {
    if (src[i] >> 24)
      dst[i] = src[i];
    else if (useHole)
      dst[i] = hole;
  }
}

#if defined(__x86_64__)
// Sixteen pixels a step with masked stores: a kept pixel is written without
// reading what lies under it, and the row's tail needs no scalar loop. These
// rows carry most of a frame's pixels, so they run at memory speed.
__attribute__((target("avx512f"))) void RowAlphaAvx512(std::uint32_t* dst, const std::uint32_t* src, int n,
                                                      bool useHole, std::uint32_t hole) {
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  const __m512i h = _mm512_set1_epi32(static_cast<int>(hole));
  for (int i = 0; i < n; i += 16) {
    const int left = n - i;
    // The lane mask covers only the pixels still in the row. With 5 left it is 0x1F, so the masked
    // load never reads past src + n and the stores never write past dst + n.
    const __mmask16 lanes = left >= 16 ? static_cast<__mmask16>(0xFFFF) : static_cast<__mmask16>((1u << left) - 1);
    const __m512i s = _mm512_maskz_loadu_epi32(lanes, src + i);
    // A live lane counts as opaque when any of its alpha bits is set.
    const __mmask16 opaque = _mm512_mask_test_epi32_mask(lanes, s, alpha);
    // With a hole, every live lane is written with either the hole or the source. Without one,
    // only opaque lanes are stored, so clear pixels keep the destination without it being read.
    if (useHole)
      _mm512_mask_storeu_epi32(dst + i, lanes, _mm512_mask_blend_epi32(opaque, h, s));
    else
      _mm512_mask_storeu_epi32(dst + i, opaque, s);
  }
}

__attribute__((target("avx512f"))) void RectAlphaAvx512(std::uint32_t* dst, std::ptrdiff_t dstPitch,
                                                       const std::uint32_t* src, std::ptrdiff_t srcPitch, int n,
                                                       int rows, bool useHole, std::uint32_t hole) {
  // Pitches are counted in pixels, and both pointers move by their own pitch after each row.
  for (int r = 0; r < rows; ++r, dst += dstPitch, src += srcPitch) RowAlphaAvx512(dst, src, n, useHole, hole);
}

bool HasAvx512() {
  // The processor is queried once, on first use, and the answer is kept in a function-local
  // static.
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}
#endif

}  // namespace

// For kAvx512 this returns false and touches nothing when the build is not x86-64 or the processor
// lacks AVX-512F. The final return covers any value of path outside the two enumerators.
bool RowAlphaWith(eRowPath path, std::uint32_t* dst, const std::uint32_t* src, int n, bool useHole, std::uint32_t hole) {
  switch (path) {
    case eRowPath::kSse2: RowAlphaSse2(dst, src, n, useHole, hole); return true;
    case eRowPath::kAvx512:
#if defined(__x86_64__)
      if (!HasAvx512()) return false;
      RowAlphaAvx512(dst, src, n, useHole, hole);
      return true;
#else
      return false;
#endif
  }
  return false;
}

bool RectAlphaWith(eRowPath path, std::uint32_t* dst, std::ptrdiff_t dstPitch, const std::uint32_t* src,
                   std::ptrdiff_t srcPitch, int n, int rows, bool useHole, std::uint32_t hole) {
  switch (path) {
    case eRowPath::kSse2:
      for (int r = 0; r < rows; ++r) RowAlphaSse2(dst + r * dstPitch, src + r * srcPitch, n, useHole, hole);
      return true;
    case eRowPath::kAvx512:
#if defined(__x86_64__)
      if (!HasAvx512()) return false;
      RectAlphaAvx512(dst, dstPitch, src, srcPitch, n, rows, useHole, hole);
      return true;
#else
      return false;
#endif
  }
  return false;
}

void RectAlpha(std::uint32_t* dst, std::ptrdiff_t dstPitch, const std::uint32_t* src, std::ptrdiff_t srcPitch, int n,
               int rows, bool useHole, std::uint32_t hole) {
  // AVX-512 is tried for the whole rectangle first. The SSE2 pass runs only when that path
  // reported itself unavailable.
  if (!RectAlphaWith(eRowPath::kAvx512, dst, dstPitch, src, srcPitch, n, rows, useHole, hole))
    RectAlphaWith(eRowPath::kSse2, dst, dstPitch, src, srcPitch, n, rows, useHole, hole);
}

void RowAlpha(std::uint32_t* dst, const std::uint32_t* src, int n, bool useHole, std::uint32_t hole) {
#if defined(__x86_64__)
  // This is the same choice as RectAlpha, made directly without the …With layer.
  if (HasAvx512()) {
    RowAlphaAvx512(dst, src, n, useHole, hole);
    return;
  }
#endif
  RowAlphaSse2(dst, src, n, useHole, hole);
}

// Scalar only. BlendOver returns v unchanged at alpha 255 and mixes by alpha otherwise. Alpha 0
// keeps dst or writes the hole colour, as in RowAlpha.
void RowBlend(std::uint32_t* dst, const std::uint32_t* src, int n, bool useHole, std::uint32_t hole) {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t v = src[i];
    if (v >> 24)
      dst[i] = BlendOver(v, dst[i]);
    else if (useHole)
      dst[i] = hole;
  }
}

void RowClearBits(const std::uint32_t* row, int n, std::uint64_t* bits) {
  // One 64-bit word is produced per 64 pixels. The last word may cover fewer.
  for (int base = 0; base < n; base += 64) {
    const int end = std::min(n, base + 64);
    std::uint64_t word = 0;
    int x = base;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= end; x += 4) {
      const __m128i a = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), 24);
      // movemask on the 32-bit compare yields four bits, one per pixel, which are shifted to the
      // pixels' places in the word.
      word |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, zero)))) << (x - base);
    }
#endif
    for (; x < end; ++x) word |= std::uint64_t{(row[x] >> 24) == 0} << (x - base);
    // In a partial last word, the bits past n are set. For n = 70, the second word has bits 6-63
    // set.
    if (end - base < 64) word |= ~std::uint64_t{0} << (end - base);
    // Each word is written whole, so the bits array need not be cleared beforehand.
    bits[base / 64] = word;
  }
}

void RowDropAlpha(std::uint32_t* dst, const std::uint32_t* src, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i rgb = _mm_set1_epi32(0xFFFFFF);
  for (; i + 4 <= n; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), rgb));
#endif
  // Only the alpha byte is cleared; the colour bits are copied as they are.
  for (; i < n; ++i) dst[i] = src[i] & 0xFFFFFF;
}

}  // namespace m4::gfx::detail

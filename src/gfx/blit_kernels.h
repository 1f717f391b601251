#pragma once
// Row kernels of the common blits: keyed and alpha-tested copies. SSE2 on x86-64
// (always there), plain loops elsewhere.
#include <cstddef>
#include <cstdint>

namespace m4::gfx::detail {

// dst[i] = src[i] unless src[i] == key.
void RowKey8(std::uint8_t* dst, const std::uint8_t* src, int n, std::uint8_t key);
// dst[i] = src[i] unless src[i]'s colour (low 24 bits) == key.
void RowKeyRgb(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t key);
// dst[i] = src[i] where src[i]'s alpha is not 0; elsewhere dst[i] stays (hole
// false) or becomes `hole`.
void RowAlpha(std::uint32_t* dst, const std::uint32_t* src, int n, bool useHole, std::uint32_t hole);
// One particular way of RowAlpha (for tests of each); false when this processor lacks it.
enum class eRowPath { kSse2, kAvx512 };
bool RowAlphaWith(eRowPath path, std::uint32_t* dst, const std::uint32_t* src, int n, bool useHole, std::uint32_t hole);
// RowAlpha over `rows` rows, each pointer moving on by its pitch (in pixels)
// per row: one call for a whole small blit (a block, a sprite cell).
void RectAlpha(std::uint32_t* dst, std::ptrdiff_t dstPitch, const std::uint32_t* src, std::ptrdiff_t srcPitch, int n,
               int rows, bool useHole, std::uint32_t hole);
bool RectAlphaWith(eRowPath path, std::uint32_t* dst, std::ptrdiff_t dstPitch, const std::uint32_t* src,
                   std::ptrdiff_t srcPitch, int n, int rows, bool useHole, std::uint32_t hole);

// src over dst by src's alpha (two components per multiply).
inline std::uint32_t BlendOver(std::uint32_t v, std::uint32_t d) {
  const std::uint32_t a = v >> 24;
  if (a == 255) return v;
  const std::uint32_t na = 255 - a;
  const std::uint32_t rb = (((v & 0xFF00FF) * a + (d & 0xFF00FF) * na + 0x800080) >> 8) & 0xFF00FF;
  const std::uint32_t g = (((v & 0xFF00) * a + (d & 0xFF00) * na + 0x8000) >> 8) & 0xFF00;
  return (a + (d >> 24) * na / 255) << 24 | rb | g;
}

// Blends src over dst by src's alpha (0 leaves dst, or puts `hole` there).
void RowBlend(std::uint32_t* dst, const std::uint32_t* src, int n, bool useHole, std::uint32_t hole);
// Bit i of bits[i / 64] set where row[i]'s alpha is 0, and every bit past n;
// `bits` holds (n + 63) / 64 words.
void RowClearBits(const std::uint32_t* row, int n, std::uint64_t* bits);
// dst[i] = src[i] without its alpha byte.
void RowDropAlpha(std::uint32_t* dst, const std::uint32_t* src, std::size_t n);

}  // namespace m4::gfx::detail

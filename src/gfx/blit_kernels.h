#pragma once
// Row kernels of the common blits: keyed and alpha-tested copies. SSE2 on x86-64
// (always there), plain loops elsewhere.
#include <cstdint>

namespace m4::gfx::detail {

// dst[i] = src[i] unless src[i] == key.
void RowKey8(std::uint8_t* dst, const std::uint8_t* src, int n, std::uint8_t key);
// dst[i] = src[i] unless src[i]'s colour (low 24 bits) == key.
void RowKeyRgb(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t key);
// dst[i] = src[i] where src[i]'s alpha is not 0; elsewhere dst[i] stays (hole
// false) or becomes `hole`.
void RowAlpha(std::uint32_t* dst, const std::uint32_t* src, int n, bool useHole, std::uint32_t hole);

}  // namespace m4::gfx::detail

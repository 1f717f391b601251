#pragma once
// Pixel layouts of the software rasterizer. Every surface keeps 8-bit palette
// indices or 32-bit 0xAARRGGBB words; the 16-bit display modes keep 32-bit words
// whose components are cut to 5 or 6 bits and widened back, so colours that meet
// in 16 bits also meet here (colour keys collide as they would on the device).
#include <cstdint>

namespace m4::gfx {

enum class ePixFmt : std::uint8_t {
  kIndex8,    // palette index
  kXrgb8888,  // 8 bits per component
  kRgb565,    // 16-bit, 6-bit green, no alpha
  kArgb1555,  // 16-bit, 1-bit alpha (Direct3D textures and 16-bit windows)
};

inline constexpr int BitsOf(ePixFmt f) { return f == ePixFmt::kIndex8 ? 8 : (f == ePixFmt::kXrgb8888 ? 32 : 16); }

// Component maximum and shift in the display word, as the 16-bit formats place them.
struct cComponentLayout {
  std::uint32_t maxR, maxG, maxB;
  int shiftR, shiftG, shiftB;
};
cComponentLayout LayoutOf(ePixFmt f);

// Widens a component of `max` to 8 bits (value * 255 / max).
inline constexpr std::uint32_t Widen(std::uint32_t v, std::uint32_t max) { return max == 255 ? v : v * 255 / max; }

// Cuts an 0xAARRGGBB colour to the format's precision (as a conversion of picture
// data would: the low bits are dropped) and widens it back.
inline std::uint32_t Quantise(ePixFmt f, std::uint32_t argb) {
  const std::uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
  switch (f) {
    case ePixFmt::kRgb565:
      return 0xFF000000u | (Widen(r >> 3, 31) << 16) | (Widen(g >> 2, 63) << 8) | Widen(b >> 3, 31);
    case ePixFmt::kArgb1555:
      return ((a & 0x80) ? 0xFF000000u : 0u) | (Widen(r >> 3, 31) << 16) | (Widen(g >> 3, 31) << 8) |
             Widen(b >> 3, 31);
    default:
      return argb;
  }
}

// Converts a stored word from one 32-bit-stored format to another. A 5-bit green
// moving to a 6-bit layout is widened by one bit, as the device's copy does.
inline std::uint32_t ConvertPixel(ePixFmt from, ePixFmt to, std::uint32_t argb) {
  if (from == to) return argb;
  if (from == ePixFmt::kArgb1555 && to == ePixFmt::kRgb565) {
    std::uint32_t g5 = ((argb >> 8) & 255) >> 3;
    return (Quantise(to, argb) & 0xFFFF00FFu) | (Widen(g5 << 1, 63) << 8);
  }
  return Quantise(to, argb);
}

// The display word of a stored colour (16-bit value, or 0x00RRGGBB at 32 bits).
std::uint32_t PackDisplay(ePixFmt f, std::uint32_t argb);
// The stored colour of a display word.
std::uint32_t UnpackDisplay(ePixFmt f, std::uint32_t value);

}  // namespace m4::gfx

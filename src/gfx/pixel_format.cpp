/*
 * Converts colours between the stored 0xAARRGGBB word and each format's display word. LayoutOf
 * gives the component maxima and shifts that both directions use for the 16-bit layouts.
 */
#include "gfx/pixel_format.h"

namespace m4::gfx {

cComponentLayout LayoutOf(ePixFmt f) {
  switch (f) {
    case ePixFmt::kRgb565: return {31, 63, 31, 11, 5, 0};
    case ePixFmt::kArgb1555: return {31, 31, 31, 10, 5, 0};
    // This 8-bit layout covers kXrgb8888 and any other format.
    default: return {255, 255, 255, 16, 8, 0};
  }
}

std::uint32_t PackDisplay(ePixFmt f, std::uint32_t argb) {
  if (f == ePixFmt::kIndex8) return argb & 255;
  const cComponentLayout l = LayoutOf(f);
  const std::uint32_t r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
  if (f == ePixFmt::kXrgb8888) return argb & 0xFFFFFF;
  // Stored words are widened exactly, so cutting the low bits gives the value back.
  const int cutG = f == ePixFmt::kRgb565 ? 2 : 3;
  // Example for kRgb565 and 0xFFFF8040: red 255>>3=31 at bit 11, green 0x80>>2=32 at bit 5, blue
  // 0x40>>3=8, giving 0xFC08.
  std::uint32_t v = ((r >> 3) << l.shiftR) | ((g >> cutG) << l.shiftG) | ((b >> 3) << l.shiftB);
  if (f == ePixFmt::kArgb1555 && (argb >> 31)) v |= 0x8000;
  return v;
}

std::uint32_t UnpackDisplay(ePixFmt f, std::uint32_t value) {
  if (f == ePixFmt::kIndex8) return value & 255;
  if (f == ePixFmt::kXrgb8888) return 0xFF000000u | (value & 0xFFFFFF);
  const cComponentLayout l = LayoutOf(f);
  std::uint32_t r = (value >> l.shiftR) & l.maxR, g = (value >> l.shiftG) & l.maxG, b = (value >> l.shiftB) & l.maxB;
  // kRgb565 words are always opaque, while kArgb1555 takes its alpha from bit 15.
  std::uint32_t a = (f == ePixFmt::kRgb565 || (value & 0x8000)) ? 0xFF000000u : 0u;
  return a | (Widen(r, l.maxR) << 16) | (Widen(g, l.maxG) << 8) | Widen(b, l.maxB);
}

}  // namespace m4::gfx

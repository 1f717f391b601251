#pragma once
// The finished back surface in the form presentation takes.
#include "platform/frame_handoff.h"

namespace m4::gfx {

// The back buffer as an 8-bit frame with the display palette, or as 32-bit
// 0x00RRGGBB pixels (16-bit modes show their quantised colours). The view stays
// valid until the next drawing call.
m4::platform::cFrameView DDGetFrameView();

}  // namespace m4::gfx

namespace m4::gfx {

// Converts any frame view to tightly packed 0x00RRGGBB pixels; the 8-bit path
// is the per-frame cost of palette displays, so it is kept tight.
void ConvertFrameToXrgb(const m4::platform::cFrameView& v, std::uint32_t* out);

}  // namespace m4::gfx

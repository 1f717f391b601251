#pragma once
// The finished back surface in the form presentation takes.
#include "platform/frame_handoff.h"

namespace m4::gfx {

// The back buffer as an 8-bit frame with the display palette, or as 32-bit
// 0x00RRGGBB pixels (16-bit modes show their quantised colours). The view stays
// valid until the next drawing call.
m4::platform::cFrameView DDGetFrameView();

}  // namespace m4::gfx


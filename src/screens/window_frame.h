#pragma once
// The screens' window frame and text windows. They live in gfx so that the
// stage's message windows draw the same frame; the screens keep their names.
#include "gfx/window_frame.h"

namespace m4::screens {

using gfx::cWindowStyle;
using gfx::DrawTextWindow;
using gfx::DrawWindowFrame;
using gfx::kCellDots;
using gfx::kCentred;
using gfx::kSurfaceWindow;
using gfx::kWindowBorderColour;
using gfx::kWindowBorderDots;
using gfx::MeasureTextWindow;

}  // namespace m4::screens

/*
 * Draws the current fast-forward speed as overlay text, right-aligned a margin below the frame's
 * top edge, and draws nothing for speeds outside the core range or a frame too small.
 */
#include "app/fast_forward_mark.h"

#include <string>

#include "app/overlay_text.h"
#include "core/fast_forward.h"

namespace m4::app {

namespace {
constexpr int kMargin = 6;   // from the frame's top and right edges
}  // namespace

void DrawFastForwardMark(std::uint32_t* xrgb, int width, int height, int speed) {
  if (!xrgb || speed < core::kFastForwardMin || speed > core::kFastForwardMax) return;
  const std::string text = ">> " + std::to_string(speed);
  const int x = width - kMargin - OverlayTextWidth(text, kOverlayScale);
  // A negative x means the text is wider than the frame; the height check needs room for the
  // margin plus one scaled text line.
  if (x < 0 || height < kMargin + kOverlayRows * kOverlayScale) return;
  DrawOverlayText(xrgb, width, height, x, kMargin, text, kOverlayScale, kOverlayInk);
}

}  // namespace m4::app

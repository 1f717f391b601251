#pragma once
// A tiny pixel font for what the window draws over the finished picture (the
// fast-forward mark, the scale menu): digits, '%', '>', 'x', '(', ')', '*' and the space, each
// 7 dots high, drawn with a dark outline so that it reads on any picture.
#include <cstdint>
#include <string_view>

namespace m4::app {

inline constexpr int kOverlayRows = 7;
inline constexpr int kOverlayScale = 2;                // frame pixels per font dot
inline constexpr std::uint32_t kOverlayInk = 0x00FFFFFFu;

// Width in dots of `text` at `scale` frame pixels per dot (glyphs one dot apart).
int OverlayTextWidth(std::string_view text, int scale);
// Draws `text` with its top-left corner at (x, y) into a tightly packed
// 0x00RRGGBB frame, clipped to it; characters without a glyph are skipped.
void DrawOverlayText(std::uint32_t* xrgb, int width, int height, int x, int y, std::string_view text, int scale,
                     std::uint32_t ink);

}  // namespace m4::app

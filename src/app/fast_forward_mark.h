#pragma once
// The fast-forward mark in the top-right corner of the shown picture: two
// arrowheads and the speed's digit, drawn over the finished frame (so that
// screenshots and traces never carry it).
#include <cstdint>

namespace m4::app {

// Draws the mark for `speed` (2..8) into a tightly packed 0x00RRGGBB frame;
// nothing for other speeds or a frame too small to hold it.
void DrawFastForwardMark(std::uint32_t* xrgb, int width, int height, int speed);

}  // namespace m4::app

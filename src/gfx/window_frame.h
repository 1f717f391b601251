#pragma once
// The window frame behind every text box of the screens and of the stage's
// message windows: the top-left corner of "bmp\Window.bmp" as the background,
// ringed by bars of a border colour. In gfx so that both layers can draw it.
//
//   cWindowStyle style{&surfaces[kSurfaceWindow], &fonts[1]};
//   DrawWindowFrame(style, back, x, y, w, h);
//   DrawTextWindow(style, back, x, y, 0, 0, text, indent);   // measured box
//   DrawTextWindow(style, back, kCentred, kCentred, 0, 0, text, 0);
// Texts are Shift-JIS. A missing picture or font leaves that part undrawn.
#include <cstdint>
#include <string_view>

namespace m4::gfx {

struct DDSURFACEDATA;
class cFont;

// Dots of one text cell: the second screen font steps 16 x 16 per character,
// half-width or double-byte alike.
inline constexpr int kCellDots = 16;
// A coordinate that centres the window on the frame picture.
inline constexpr int kCentred = 10000;
// Bitmap-list entry of "bmp\Window.bmp".
inline constexpr int kSurfaceWindow = 46;
// The default ring: one dot of white.
inline constexpr std::uint32_t kWindowBorderColour = 255;
inline constexpr int kWindowBorderDots = 1;

struct cWindowStyle {
  DDSURFACEDATA* picture = nullptr;  // "bmp\Window.bmp"
  cFont* font = nullptr;             // the second screen font
  std::uint32_t borderColour = kWindowBorderColour;
  int borderDots = kWindowBorderDots;
};

void DrawWindowFrame(const cWindowStyle& style, DDSURFACEDATA* surface, int x, int y, int w, int h);
// With w or h 0 the text is measured (w = indent + widest line); x or y
// kCentred centres the box on the frame picture's width or height.
void DrawTextWindow(const cWindowStyle& style, DDSURFACEDATA* surface, int x, int y, int w, int h,
                    std::string_view text, int indent);
// The size DrawTextWindow gives a text.
void MeasureTextWindow(const cWindowStyle& style, std::string_view text, int indent, int& w, int& h);

}  // namespace m4::gfx

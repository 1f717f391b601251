/*
 * Draws short strings in a fixed 7-row dot font into a 0x00RRGGBB frame. Each character is looked
 * up in the glyph table, and unknown characters are skipped. OverlayTextWidth and DrawOverlayText
 * both step one glyph width plus one gap dot per character, so a measured width matches what is
 * drawn.
 */
#include "app/overlay_text.h"

#include <cstring>

namespace m4::app {

namespace {

constexpr std::uint32_t kOutline = 0x00000000u;

struct cGlyph {
  char ch;
  const char* rows[kOverlayRows];
};

// '#' is ink. Every row of a glyph has the glyph's width.
constexpr cGlyph kGlyphs[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "#.#", "#.#", "###"}},
    {'1', {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "..#", "###", "#..", "#..", "###"}},
    {'3', {"###", "..#", "..#", "###", "..#", "..#", "###"}},
    {'4', {"#.#", "#.#", "#.#", "###", "..#", "..#", "..#"}},
    {'5', {"###", "#..", "#..", "###", "..#", "..#", "###"}},
    {'6', {"###", "#..", "#..", "###", "#.#", "#.#", "###"}},
    {'7', {"###", "..#", "..#", "..#", "..#", "..#", "..#"}},
    {'8', {"###", "#.#", "#.#", "###", "#.#", "#.#", "###"}},
    {'9', {"###", "#.#", "#.#", "###", "..#", "..#", "###"}},
    {'%', {"#...", "#..#", "..#.", ".#..", "#...", "#..#", "...#"}},
    {'>', {"#...", "##..", "###.", "####", "###.", "##..", "#..."}},
    {'x', {"...", "...", "#.#", ".#.", "#.#", "...", "..."}},
    {'(', {".#", "#.", "#.", "#.", "#.", "#.", ".#"}},
    {')', {"#.", ".#", ".#", ".#", ".#", ".#", "#."}},
    {'*', {"...", "#.#", ".#.", "###", ".#.", "#.#", "..."}},
    {' ', {"..", "..", "..", "..", "..", "..", ".."}},
};

const cGlyph* Find(char c) {
  for (const cGlyph& g : kGlyphs)
    if (g.ch == c) return &g;
  return nullptr;
}

// A glyph's width is the length of its first row, which holds because every row in the table has
// the same width.
int Cols(const cGlyph& g) { return static_cast<int>(std::strlen(g.rows[0])); }

}  // namespace

int OverlayTextWidth(std::string_view text, int scale) {
  int dots = 0;
  for (char c : text)
    if (const cGlyph* g = Find(c)) dots += Cols(*g) + 1;
  // The trailing gap is dropped. For example, "10" gives (3+1)+(3+1)=8 dots, minus 1 is 7, times
  // scale 2 is 14 pixels.
  return dots > 0 ? (dots - 1) * scale : 0;
}

void DrawOverlayText(std::uint32_t* px, int w, int h, int x, int y, std::string_view text, int scale,
                     std::uint32_t ink) {
  if (!px) return;
  // The outline first (each dot grown by a pixel), then the ink over it.
  for (int pass = 0; pass < 2; ++pass) {
    int penX = x;
    // Pass 0 widens each dot's square by one pixel on every side, so the outline remains as a
    // one-pixel rim around the ink drawn in pass 1.
    const int grow = pass == 0 ? 1 : 0;
    for (char c : text) {
      const cGlyph* g = Find(c);
      if (!g) continue;
      const int cols = Cols(*g);
      for (int r = 0; r < kOverlayRows; ++r)
        for (int col = 0; col < cols; ++col) {
          if (g->rows[r][col] != '#') continue;
          for (int yy = y + r * scale - grow; yy < y + (r + 1) * scale + grow; ++yy)
            for (int xx = penX + col * scale - grow; xx < penX + (col + 1) * scale + grow; ++xx)
              if (xx >= 0 && xx < w && yy >= 0 && yy < h) px[yy * w + xx] = pass == 0 ? kOutline : ink;
        }
      // Steps by the same width plus gap that OverlayTextWidth counts.
      penX += (cols + 1) * scale;
    }
  }
}

}  // namespace m4::app

#include "app/fast_forward_mark.h"

#include "core/fast_forward.h"

namespace m4::app {

namespace {

constexpr int kDot = 2;       // frame pixels per pattern dot
constexpr int kMargin = 6;    // from the frame's top and right edges
constexpr int kRows = 7;      // pattern height in dots
constexpr std::uint32_t kInk = 0x00FFFFFFu;
constexpr std::uint32_t kShade = 0x00000000u;

// One arrowhead (4 dots wide) and the digits 2..8 (3 dots wide), 7 rows each.
constexpr const char* kArrow[kRows] = {"#...", "##..", "###.", "####", "###.", "##..", "#..."};
constexpr const char* kDigits[7][kRows] = {
    {"###", "..#", "..#", "###", "#..", "#..", "###"},  // 2
    {"###", "..#", "..#", "###", "..#", "..#", "###"},  // 3
    {"#.#", "#.#", "#.#", "###", "..#", "..#", "..#"},  // 4
    {"###", "#..", "#..", "###", "..#", "..#", "###"},  // 5
    {"###", "#..", "#..", "###", "#.#", "#.#", "###"},  // 6
    {"###", "..#", "..#", "..#", "..#", "..#", "..#"},  // 7
    {"###", "#.#", "#.#", "###", "#.#", "#.#", "###"},  // 8
};

// A pattern at (x, y) in dots, with a dark outline one pixel wide so it reads on any picture.
void Blit(std::uint32_t* px, int w, int h, int x, int y, const char* const* rows, int cols) {
  for (int pass = 0; pass < 2; ++pass) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < cols; ++c) {
        if (rows[r][c] != '#') continue;
        const int grow = pass == 0 ? 1 : 0;
        for (int yy = y + r * kDot - grow; yy < y + (r + 1) * kDot + grow; ++yy)
          for (int xx = x + c * kDot - grow; xx < x + (c + 1) * kDot + grow; ++xx)
            if (xx >= 0 && xx < w && yy >= 0 && yy < h) px[yy * w + xx] = pass == 0 ? kShade : kInk;
      }
  }
}

}  // namespace

void DrawFastForwardMark(std::uint32_t* xrgb, int width, int height, int speed) {
  if (!xrgb || speed < core::kFastForwardMin || speed > core::kFastForwardMax) return;
  const int markDots = 4 + 1 + 4 + 2 + 3;  // arrow, gap, arrow, gap, digit
  const int x0 = width - kMargin - markDots * kDot;
  if (x0 < 0 || height < kMargin + kRows * kDot) return;
  Blit(xrgb, width, height, x0, kMargin, kArrow, 4);
  Blit(xrgb, width, height, x0 + 5 * kDot, kMargin, kArrow, 4);
  Blit(xrgb, width, height, x0 + 11 * kDot, kMargin, kDigits[speed - core::kFastForwardMin], 3);
}

}  // namespace m4::app

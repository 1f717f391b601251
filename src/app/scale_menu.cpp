/*
 * Keeps the scale menu's corner and rows, finds the row under a point, and paints the menu into
 * the 640x480 game frame. Open stores the factors and clamps the corner so the box fits on screen.
 * FactorAt and Draw use the same corner and row height, so each drawn row and its hit area match.
 */
#include "app/scale_menu.h"

#include <algorithm>

#include "app/overlay_text.h"

namespace m4::app {

namespace {
constexpr int kScreenW = 640, kScreenH = 480;
constexpr int kPad = 6;
constexpr std::uint32_t kBack = 0x00202838u;
constexpr std::uint32_t kBorder = 0x00FFFFFFu;
}  // namespace

// Factor 2 gives "200% (1280*960)".
std::string cScaleMenu::Label(int factor) {
  return std::to_string(factor * 100) + "% (" + std::to_string(factor * kScreenW) + "*" +
         std::to_string(factor * kScreenH) + ")";
}

void cScaleMenu::Open(int x, int y, std::vector<int> factors) {
  m_factors = std::move(factors);
  const int h = static_cast<int>(m_factors.size()) * kRowDots;
  // x is clamped to 0..500 so the 140-dot box stays on screen; y keeps every row inside, or is 0
  // when the rows are taller than the screen.
  m_nX = std::clamp(x, 0, kScreenW - kWidth);
  m_nY = std::clamp(y, 0, std::max(0, kScreenH - h));
}

int cScaleMenu::FactorAt(int x, int y) const {
  // The row comes from the offset: a point 45 dots below m_nY is row 2 at 20 dots a row, and a row
  // past the list gives 0.
  if (!IsOpen() || x < m_nX || x >= m_nX + kWidth || y < m_nY) return 0;
  const std::size_t row = static_cast<std::size_t>((y - m_nY) / kRowDots);
  return row < m_factors.size() ? m_factors[row] : 0;
}

void cScaleMenu::Draw(std::uint32_t* px, int w, int h) const {
  if (!IsOpen() || !px) return;
  const int boxH = static_cast<int>(m_factors.size()) * kRowDots;
  // Both loops stop at the frame's edges; the border is the box's one-dot outer ring.
  for (int y = m_nY; y < std::min(h, m_nY + boxH); ++y)
    for (int x = m_nX; x < std::min(w, m_nX + kWidth); ++x) {
      const bool edge = y == m_nY || y == m_nY + boxH - 1 || x == m_nX || x == m_nX + kWidth - 1;
      px[y * w + x] = edge ? kBorder : kBack;
    }
  // Each label is moved down by half the space its row has left over, which centres the text
  // vertically in the row.
  for (std::size_t i = 0; i < m_factors.size(); ++i)
    DrawOverlayText(px, w, h, m_nX + kPad, m_nY + static_cast<int>(i) * kRowDots + (kRowDots - kOverlayRows * kOverlayScale) / 2,
                    Label(m_factors[i]), kOverlayScale, kOverlayInk);
}

}  // namespace m4::app

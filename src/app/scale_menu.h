#pragma once
// The window's scale menu: a right click in a window of the 32-bit personality
// opens the offered sizes ("100% (640*480)" ... "500% (3200*2400)", those the
// desktop's work area can hold) at the click, drawn over the picture; a left
// click on a row scales the window, anywhere else closes the menu. The main
// thread alone opens, closes and draws it.
#include <cstdint>
#include <string>
#include <vector>

namespace m4::app {

class cScaleMenu {
 public:
  // Opens with its corner at (x, y) of the game screen, pulled inside it.
  void Open(int x, int y, std::vector<int> factors);
  void Close() { m_factors.clear(); }
  bool IsOpen() const { return !m_factors.empty(); }
  // The factor of the row at (x, y) of the game screen, 0 off the rows.
  int FactorAt(int x, int y) const;
  // Draws the open menu into a tightly packed 0x00RRGGBB frame of the game screen's size.
  void Draw(std::uint32_t* xrgb, int width, int height) const;

  static std::string Label(int factor);
  int X() const { return m_nX; }
  int Y() const { return m_nY; }
  static constexpr int kRowDots = 20, kWidth = 140;

 private:
  std::vector<int> m_factors;
  int m_nX = 0, m_nY = 0;
};

}  // namespace m4::app

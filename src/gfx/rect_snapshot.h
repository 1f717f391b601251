#pragma once
// A copy of a box of a surface's pixels, put back in place of drawing the same
// picture again: a strip or a text whose contents seldom change costs one copy.
#include <cstdint>
#include <vector>

#include "gfx/surface.h"

namespace m4::gfx {

class cRowSnapshot {
 public:
  // Keeps rows [y0, y1) of `sd` whole (clipped to the surface). `partialAlpha`
  // says whether the drawing being kept marked the surface as partly
  // transparent, which putting it back marks again.
  void Take(const DDSURFACEDATA* sd, int y0, int y1, bool partialAlpha);
  // Keeps the box of columns [x0, x1) of rows [y0, y1) (clipped likewise).
  void Take(const DDSURFACEDATA* sd, int x0, int x1, int y0, int y1, bool partialAlpha);
  // Writes the kept pixels back; false (and nothing written) when there are none
  // or the surface's size or format is not the one they were taken from.
  bool Put(DDSURFACEDATA* sd) const;
  void Forget() { m_held = false; }
  bool Held() const { return m_held; }

 private:
  bool m_held = false;
  int m_width = 0, m_height = 0, m_x0 = 0, m_x1 = 0, m_y0 = 0, m_y1 = 0;
  ePixFmt m_format = ePixFmt::kXrgb8888;
  bool m_partialAlpha = false;
  std::vector<std::uint8_t> m_index;
  std::vector<std::uint32_t> m_argb;
};

}  // namespace m4::gfx

#pragma once
// A copy of a band of a surface's rows, put back in place of drawing the same
// picture again: a strip whose contents seldom change costs one copy a frame.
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
  // Writes the kept rows back; false (and nothing written) when there are none
  // or the surface's size or format is not the one they were taken from.
  bool Put(DDSURFACEDATA* sd) const;
  void Forget() { m_held = false; }
  bool Held() const { return m_held; }

 private:
  bool m_held = false;
  int m_width = 0, m_height = 0, m_y0 = 0, m_y1 = 0;
  ePixFmt m_format = ePixFmt::kXrgb8888;
  bool m_partialAlpha = false;
  std::vector<std::uint8_t> m_index;
  std::vector<std::uint32_t> m_argb;
};

}  // namespace m4::gfx

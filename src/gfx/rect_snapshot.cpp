#include "gfx/rect_snapshot.h"

#include <algorithm>
#include <cstring>

#include "gfx/gfx_state.h"

namespace m4::gfx {

namespace {
// Where blits onto `sd` land: the virtual back buffer stands in for the back
// buffer while it is on. Null while a batch is open, whose blits have not
// reached any pixels yet.
const DDSURFACEDATA* Drawn(const DDSURFACEDATA* sd) {
  const detail::cGfxState& g = detail::G();
  if (!g.batches.empty()) return nullptr;
  if (g.bD3D && sd == &g.backBuffer && g.bVirtual) return &g.virBackBuffer;
  return sd;
}
}  // namespace

void cRowSnapshot::Take(const DDSURFACEDATA* sd, int y0, int y1, bool partialAlpha) {
  Take(sd, 0, sd && sd->lpPixels ? sd->lpPixels->width : 0, y0, y1, partialAlpha);
}

void cRowSnapshot::Take(const DDSURFACEDATA* sd, int x0, int x1, int y0, int y1, bool partialAlpha) {
  m_held = false;
  sd = sd ? Drawn(sd) : nullptr;
  if (!sd || !sd->lpPixels) return;
  const cPixels& p = *sd->lpPixels;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, p.width);
  y0 = std::max(y0, 0);
  y1 = std::min(y1, p.height);
  if (y0 >= y1 || x0 >= x1) return;
  m_width = p.width;
  m_height = p.height;
  m_format = p.format;
  m_x0 = x0;
  m_x1 = x1;
  m_y0 = y0;
  m_y1 = y1;
  m_partialAlpha = partialAlpha;
  m_index.clear();
  m_argb.clear();
  for (int y = y0; y < y1; ++y) {
    const std::size_t from = static_cast<std::size_t>(y) * p.width + x0, to = from + (x1 - x0);
    if (p.Indexed())
      m_index.insert(m_index.end(), p.index.begin() + static_cast<std::ptrdiff_t>(from),
                     p.index.begin() + static_cast<std::ptrdiff_t>(to));
    else
      m_argb.insert(m_argb.end(), p.argb.begin() + static_cast<std::ptrdiff_t>(from),
                    p.argb.begin() + static_cast<std::ptrdiff_t>(to));
  }
  m_held = true;
}

bool cRowSnapshot::Put(DDSURFACEDATA* sd) const {
  if (!m_held || !sd) return false;
  sd = const_cast<DDSURFACEDATA*>(Drawn(sd));
  if (!sd || !sd->lpPixels) return false;
  cPixels& p = *sd->lpPixels;
  if (p.width != m_width || p.height != m_height || p.format != m_format) return false;
  // Written through the row accessors, which forget the surface's alpha runs.
  const std::size_t w = static_cast<std::size_t>(m_x1 - m_x0);
  for (int y = m_y0; y < m_y1; ++y) {
    const std::size_t at = static_cast<std::size_t>(y - m_y0) * w;
    if (p.Indexed())
      std::memcpy(p.Row8(y) + m_x0, m_index.data() + at, w);
    else
      std::memcpy(p.Row32(y) + m_x0, m_argb.data() + at, w * 4);
  }
  if (m_partialAlpha) p.partialAlpha = true;
  return true;
}

}  // namespace m4::gfx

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
  m_held = false;
  sd = sd ? Drawn(sd) : nullptr;
  if (!sd || !sd->lpPixels) return;
  const cPixels& p = *sd->lpPixels;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, p.height);
  if (y0 >= y1 || p.width <= 0) return;
  m_width = p.width;
  m_height = p.height;
  m_format = p.format;
  m_y0 = y0;
  m_y1 = y1;
  m_partialAlpha = partialAlpha;
  const std::size_t n = static_cast<std::size_t>(y1 - y0) * p.width;
  const std::size_t from = static_cast<std::size_t>(y0) * p.width;
  if (p.Indexed())
    m_index.assign(p.index.begin() + static_cast<std::ptrdiff_t>(from),
                   p.index.begin() + static_cast<std::ptrdiff_t>(from + n));
  else
    m_argb.assign(p.argb.begin() + static_cast<std::ptrdiff_t>(from), p.argb.begin() + static_cast<std::ptrdiff_t>(from + n));
  m_held = true;
}

bool cRowSnapshot::Put(DDSURFACEDATA* sd) const {
  if (!m_held || !sd) return false;
  sd = const_cast<DDSURFACEDATA*>(Drawn(sd));
  if (!sd || !sd->lpPixels) return false;
  cPixels& p = *sd->lpPixels;
  if (p.width != m_width || p.height != m_height || p.format != m_format) return false;
  // Written through the row accessors, which forget the surface's alpha runs.
  if (p.Indexed())
    std::memcpy(p.Row8(m_y0), m_index.data(), m_index.size());
  else
    std::memcpy(p.Row32(m_y0), m_argb.data(), m_argb.size() * 4);
  if (m_partialAlpha) p.partialAlpha = true;
  return true;
}

}  // namespace m4::gfx

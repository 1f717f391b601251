/*
 * Reads a background layer's settings into a cLayerView and wraps auto-scroll offsets into the
 * picture size; the offsets stay fractional while scrolling, and WrapInto floors them to a whole
 * dot.
 */
#include "stage/background_layer.h"

#include <cmath>

namespace m4::stage {

cLayerView ViewOf(const data::cBackLayer& layer) {
  cLayerView v;
  v.solid = layer.m_n1 != 0;
  // Only the low 8 bits are kept.
  v.colour = layer.m_a2[0] & 255;
  v.front = layer.m_a2[1] != 0;
  v.enabled = v.solid || !layer.m_strFile.empty();
  return v;
}

int WrapInto(double v, int size) {
  if (size <= 0) return 0;
  double r = std::fmod(std::floor(v), static_cast<double>(size));
  // fmod keeps the sign: -3 with size 100 gives -3, moved here to 97.
  if (r < 0) r += size;
  return static_cast<int>(r);
}

namespace {
double Wrapped(double v, int size) {
  if (size <= 0) return 0;
  double r = std::fmod(v, static_cast<double>(size));
  return r < 0 ? r + size : r;
}
}  // namespace

void AdvanceLayerOffset(const data::cBackLayer& layer, int width, int height, double& offX, double& offY) {
  if (layer.m_nAutoX) offX = Wrapped(offX + layer.m_dAutoSpeedX, width);
  if (layer.m_nAutoY) offY = Wrapped(offY + layer.m_dAutoSpeedY, height);
}

}  // namespace m4::stage

// Keeping characters inside the field, the stage and the camera's limits.
#include "stage/collision.h"

namespace m4::stage {

namespace {

// Keeps [pos, pos + size) inside [lo, hi).
bool KeepInside(double& pos, int size, double lo, double hi) {
  if (pos < lo) {
    pos = lo;
    return true;
  }
  // With hi 640 and size 32, pos 620 has its far edge at 651, so it moves to 608, the last place
  // whose far edge stays below hi.
  if (pos + size - 1 >= hi) {
    pos = hi - size;
    return true;
  }
  return false;
}

// Only reports and never moves: CLAMP_SCROLL below the scroll minimum, the caller's beyondMax past
// the maximum extent, otherwise CLAMP_IN.
int LimitResult(double pos, int size, const cScrollAxis& ax, int beyondMax) {
  if (pos < ax.m_nMin) return CLAMP_SCROLL;
  if (pos + size - 1 >= ax.m_nMaxExtent) return beyondMax;
  return CLAMP_IN;
}

}  // namespace

int FieldClampX(cChara& c, int mode) {
  const cScrollAxis& ax = c.World().m_scroll[0];
  const int w = c.m_nWidth;
  const double before = c.m_dX;
  int r = CLAMP_IN;
  // Mode 0 clamps to the scroll limits and always reports CLAMP_IN.
  if (mode == 0) {
    KeepInside(c.m_dX, w, ax.m_nMin, ax.m_nMaxExtent);
  } else if (mode == 1) {
    // Mode 1 clamps to the default area inside the border, then reports against the scroll limits.
    KeepInside(c.m_dX, w, kBorderDots, ax.m_nDefaultExtent);
    r = LimitResult(c.m_dX, w, ax, CLAMP_SCROLL);
  } else {
    if (c.m_dX < 0) {
      c.m_dX = 0;
      r = CLAMP_FIELD;
    } else if (c.m_dX + w - 1 >= ax.m_nFieldDots) {
      c.m_dX = ax.m_nFieldDots - w;
      r = CLAMP_FIELD;
    } else if (c.m_dX < kBorderDots || c.m_dX + w - 1 >= ax.m_nDefaultExtent) {
      r = CLAMP_BORDER;
    } else {
      r = LimitResult(c.m_dX, w, ax, CLAMP_SCROLL);
    }
  }
  // Edges are refreshed only when the position changed.
  if (c.m_dX != before) c.UpdateEdges();
  return r;
}

int FieldClampY(cChara& c, int mode) {
  const cScrollAxis& ax = c.World().m_scroll[1];
  const int h = c.m_nHeight;
  const double before = c.m_dY;
  int r = CLAMP_IN;
  if (mode == 0) {
    KeepInside(c.m_dY, h, ax.m_nMin, ax.m_nMaxExtent);
  } else if (mode == 1) {
    KeepInside(c.m_dY, h, kBorderDots, ax.m_nDefaultExtent);
    r = LimitResult(c.m_dY, h, ax, CLAMP_BELOW);
  } else if (h < kBorderDots) {
    if (c.m_dY < 0) {
      c.m_dY = 0;
      r = CLAMP_FIELD;
    } else if (c.m_dY + h - 1 >= ax.m_nFieldDots) {
      c.m_dY = ax.m_nFieldDots - h;
      r = CLAMP_FIELD_BOTTOM;
    } else if (c.m_dY < kBorderDots) {
      r = CLAMP_BORDER;
    } else if (c.m_dY + h - 1 >= ax.m_nDefaultExtent) {
      r = CLAMP_BOTTOM_ROW;
    } else {
      r = LimitResult(c.m_dY, h, ax, CLAMP_BELOW);
    }
  }
  if (c.m_dY != before) c.UpdateEdges();
  return r;
}

}  // namespace m4::stage

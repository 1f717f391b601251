#pragma once
// Textured quads drawn in software: the part of a source rectangle that an
// affine mapping brings onto the destination, sampled nearest or bilinear as
// the Direct3D personality's device would, or with the fixed-point mapping of
// the DirectDraw personality's software rotation.
#include <cstdint>

#include "gfx/surface.h"

namespace m4::gfx {

inline constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Destination pixel (x, y) reads the source point
//   u = ux * x + uy * y + u0,  v = vx * x + vy * y + v0
// where (x, y) is the pixel's centre (x + 0.5, y + 0.5) and (u, v) are source
// coordinates in dots (texel centres at + 0.5).
struct cAffine {
  double ux = 1, uy = 0, u0 = 0;
  double vx = 0, vy = 1, v0 = 0;
};

// The inverse mapping of a picture turned by `degrees` about (px, py) and scaled
// by `scale` about the same point: the source point a destination pixel shows.
cAffine RotateAbout(double px, double py, double degrees, double scale = 1.0);
// The inverse mapping of a rectangle (sx, sy, sw, sh) stretched onto (x, y, w, h).
cAffine StretchOnto(int x, int y, int w, int h, int sx, int sy, int sw, int sh);

enum class eSample : std::uint8_t {
  kNearest,     // the texel under the point
  kBilinear,    // the four texels around it, weighted
  kFixed1024,   // DirectDraw's software rotation: mapping in fixed point scaled by 1024, nearest texel
};

struct cQuadJob {
  DDSURFACEDATA* dst = nullptr;
  const DDSURFACEDATA* src = nullptr;
  int sx = 0, sy = 0, sw = 0, sh = 0;        // source rectangle
  int clipX = 0, clipY = 0, clipW = 0, clipH = 0;  // destination area to walk (cut to the surface)
  cAffine map;
  eSample sample = eSample::kNearest;
  // Leave out transparent source texels: alpha 0 under Direct3D, the colour key
  // under DirectDraw (a blend of alpha in between is drawn over).
  bool transparent = true;
};

// Draws the job; destination pixels whose source point falls outside the
// source rectangle are left as they are. Never reads or writes outside either surface.
void DrawQuad(const cQuadJob& job);

}  // namespace m4::gfx

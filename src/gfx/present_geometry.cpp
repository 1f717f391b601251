/*
 * Pure geometry for showing the fixed 640 x 480 picture in a window. It covers the scale factors a
 * work area allows, window placement for a factor, and a plan that fits the picture into any
 * client size with a filter and prescale. ScalePicture carries out such a plan in software:
 * nearest sampling, or bilinear sampling, which sharp bilinear restricts to the borders between
 * source pixels.
 */
#include "gfx/present_geometry.h"

#include <algorithm>
#include <cmath>

namespace m4::gfx {

std::vector<int> ScaleMenuFactors(int nWorkRight, int nWorkBottom) {
  std::vector<int> out;
  // Example with a 1920 x 1080 work area: factor 2 passes (1920>1279, 1080>959), and factor 3
  // fails on height (1080>1439 is false), so the result is {1, 2}.
  for (int n = 1; n <= 5; ++n)
    if (nWorkRight > n * kScreenW - 1 && nWorkBottom > n * kScreenH - 1) out.push_back(n);
  return out;
}

cRect ScaleWindowRect(int nFactor, int nWindowLeft, int nWindowTop, int nClientWidth, int nWorkRight,
                      int nWorkBottom) {
  cRect r;
  r.w = nFactor * kScreenW;
  r.h = nFactor * kScreenH;
  // The horizontal centre is kept. Example: left 100, client 640, factor 2 gives x = 100+320-640 =
  // -220, which the next line clamps to 0.
  r.x = nWindowLeft + nClientWidth / 2 - nFactor * kScreenW / 2;
  r.y = nWindowTop;
  if (r.x < 0) r.x = 0;
  // The right clamp runs after the left one, so a window wider than the work area ends with a
  // negative x.
  if (r.x + r.w > nWorkRight) r.x = nWorkRight - r.w;
  if (r.y < 0) r.y = 0;
  if (r.y + r.h > nWorkBottom) r.y = nWorkBottom - r.h;
  return r;
}

cPresentPlan PlanPresentation(int nClientW, int nClientH, eFitMode mode, eScaleFilter nonInteger) {
  cPresentPlan p;
  // Sizes are raised to at least 1, which keeps the divisions below free of zero.
  nClientW = std::max(nClientW, 1);
  nClientH = std::max(nClientH, 1);
  switch (mode) {
    case eFitMode::kStretch:
      p.dst = {0, 0, nClientW, nClientH};
      break;
    case eFitMode::kInteger: {
      // k is at least 1, so a client smaller than 640 x 480 gets a larger picture at negative
      // offsets. Example: 1366 x 768 gives k = min(2, 1) = 1 and dst {363, 144, 640, 480}.
      const int k = std::max(1, std::min(nClientW / kScreenW, nClientH / kScreenH));
      p.dst = {(nClientW - k * kScreenW) / 2, (nClientH - k * kScreenH) / 2, k * kScreenW, k * kScreenH};
      break;
    }
    case eFitMode::kAspect: {
      // Width-limited or height-limited 4:3, in integers to avoid a stray column.
      int w = nClientW, h = nClientW * kScreenH / kScreenW;
      // Example: 1000 x 700 first gives h = 750, which is too tall, so h = 700 and w = 933, and
      // dst is {33, 0, 933, 700}.
      if (h > nClientH) {
        h = nClientH;
        w = nClientH * kScreenW / kScreenH;
      }
      p.dst = {(nClientW - w) / 2, (nClientH - h) / 2, w, h};
      break;
    }
  }
  // Whole means both axes share one integer factor. So a stretch to 1280 x 960 counts as whole
  // with prescale 2, but 1280 x 480 does not.
  const bool whole = p.dst.w % kScreenW == 0 && p.dst.h % kScreenH == 0 && p.dst.w / kScreenW == p.dst.h / kScreenH;
  if (whole) {
    p.filter = eScaleFilter::kNearest;
    p.prescale = p.dst.w / kScreenW;
  } else {
    p.filter = nonInteger;
    // Sharp bilinear prescales by the smaller whole factor, never below 1.
    p.prescale = nonInteger == eScaleFilter::kSharpBilinear
                     ? std::max(1, std::min(p.dst.w / kScreenW, p.dst.h / kScreenH))
                     : 1;
  }
  return p;
}

namespace {
std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t out = 0;
  for (int sh = 0; sh < 24; sh += 8) {
    // Only the three low bytes are mixed, so the result's top byte is always 0.
    const double v = ((a >> sh) & 255) * (1 - t) + ((b >> sh) & 255) * t;
    out |= static_cast<std::uint32_t>(std::lround(v)) << sh;
  }
  return out;
}

// Source coordinate of a destination pixel centre, for a bilinear sample. Sharp
// bilinear is a nearest-neighbour prescale by a whole factor followed by
// bilinear: only samples that fall between two prescaled pixels of different
// source pixels blend, so edges stay crisp.
double SourceCoord(int d, int dstLen, int srcLen, eScaleFilter f, int prescale) {
  // Plain bilinear maps the pixel centre straight into source space.
  if (f != eScaleFilter::kSharpBilinear) return (d + 0.5) * srcLen / dstLen - 0.5;
  const double p = (d + 0.5) * srcLen * prescale / dstLen - 0.5;
  const double q0 = std::floor(p);
  // s0 and s1 are the source pixels under prescaled pixels q0 and q0+1. With prescale 2, p = 1.3
  // crosses from source 0 to 1 and returns 0.3 (a blend), while p = 2.3 stays in source 1 and
  // returns 1.0 exactly.
  const double s0 = std::floor(q0 / prescale), s1 = std::floor((q0 + 1) / prescale);
  return s0 + (s1 != s0 ? p - q0 : 0.0);
}
}  // namespace

void ScalePicture(const std::uint32_t* src, int srcW, int srcH, std::uint32_t* dst, int dstW, int dstH,
                  const cPresentPlan& plan) {
  // The whole destination is cleared first, so everything outside the plan's rectangle stays
  // black.
  std::fill(dst, dst + static_cast<size_t>(dstW) * dstH, 0u);
  const cRect& r = plan.dst;
  // Both loops are cut to the destination, which matters when the rectangle has negative offsets.
  for (int y = std::max(0, r.y); y < std::min(dstH, r.y + r.h); ++y) {
    const int dy = y - r.y;
    for (int x = std::max(0, r.x); x < std::min(dstW, r.x + r.w); ++x) {
      const int dx = x - r.x;
      std::uint32_t& out = dst[static_cast<size_t>(y) * dstW + x];
      if (plan.filter == eScaleFilter::kNearest) {
        // Nearest sampling maps with integer division: source row dy*srcH/r.h and column
        // dx*srcW/r.w.
        out = src[static_cast<size_t>(dy * srcH / r.h) * srcW + dx * srcW / r.w];
        continue;
      }
      const double u = SourceCoord(dx, r.w, srcW, plan.filter, plan.prescale);
      const double v = SourceCoord(dy, r.h, srcH, plan.filter, plan.prescale);
      const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
      const double fx = u - x0, fy = v - y0;
      auto at = [&](int sx, int sy) {
        // Samples beyond the picture reuse its edge pixels.
        return src[static_cast<size_t>(std::clamp(sy, 0, srcH - 1)) * srcW + std::clamp(sx, 0, srcW - 1)];
      };
      out = Lerp(Lerp(at(x0, y0), at(x0 + 1, y0), fx), Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
    }
  }
}

}  // namespace m4::gfx

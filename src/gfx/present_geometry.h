#pragma once
// Where and how the 640 x 480 picture lands in a window: the scale menu and
// window placement of the scale commands, and the fit of the picture into any
// client size (integer, free resizing, letterboxing). Pure functions.
#include <cstdint>
#include <vector>

namespace m4::gfx {

inline constexpr int kScreenW = 640;
inline constexpr int kScreenH = 480;

struct cRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const cRect&) const = default;
};

// Factors 1..5 that the scale menu offers for a work area whose right and bottom
// edges are given: N when right > N * 640 - 1 and bottom > N * 480 - 1.
std::vector<int> ScaleMenuFactors(int nWorkRight, int nWorkBottom);

// Window placement for scale factor N: client N * 640 x N * 480, the horizontal
// centre kept, the top kept, then pulled into the work area.
cRect ScaleWindowRect(int nFactor, int nWindowLeft, int nWindowTop, int nClientWidth, int nWorkRight,
                      int nWorkBottom);

enum class eScaleFilter : std::uint8_t { kNearest, kBilinear, kSharpBilinear };
enum class eFitMode : std::uint8_t {
  kStretch,  // fill the client area (a window scaled by the menu, full screen)
  kAspect,   // free resizing: largest 4:3 picture, letterboxed
  kInteger,  // largest whole multiple, letterboxed
};

struct cPresentPlan {
  cRect dst;         // picture rectangle in the client area; the rest is black
  int prescale = 1;  // sharp bilinear: nearest to this multiple first
  eScaleFilter filter = eScaleFilter::kNearest;
};

// How a 640 x 480 picture fills a client area. Whole multiples always use
// nearest neighbour; other sizes use the wanted filter (sharp bilinear scales by
// the whole part first and smooths only the rest).
cPresentPlan PlanPresentation(int nClientW, int nClientH, eFitMode mode, eScaleFilter nonInteger);

// Scales a tightly packed 0x00RRGGBB picture into `dst` (dstW x dstH) by a plan,
// letterbox in black. For screenshots of the scaled window and headless runs.
void ScalePicture(const std::uint32_t* src, int srcW, int srcH, std::uint32_t* dst, int dstW, int dstH,
                  const cPresentPlan& plan);

}  // namespace m4::gfx

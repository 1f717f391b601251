#pragma once
// One axis of the camera: position, limits and auto-scroll.
#include <cstdint>

namespace m4::stage {

inline constexpr int kBlockDots = 32;
inline constexpr int kBorderBlocks = 10;
inline constexpr int kBorderDots = kBorderBlocks * kBlockDots;  // 320
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

struct cScrollSetup {
  int axis = 0;             // 0 = X, 1 = Y
  int blocks = 0;           // stage size in blocks on this axis
  bool limitStart = false;  // the stage limits the start of the axis
  int startBlock = 0;
  bool limitEnd = false;
  int endBlock = 0;
  bool autoScroll = false;
  int autoSpeedTenths = 0;  // tenths of a dot per frame
  int subSteps = 1;
};

class cScrollAxis {
 public:
  void Setup(const cScrollSetup& s);
  // Auto-scroll by one sub-step, then Clamp.
  void Advance();
  // Keeps the position inside the limits; returns the at-limit flag.
  int Clamp();
  // Centres on an object of `size` dots starting at `pos` (the hero), within the limits.
  void Follow(double pos, int size);

  double m_dPos = 0;
  int m_nAtLimit = 0;
  int m_nAxis = 0;
  int m_nScreen = kScreenWidth;
  int m_nMin = kBorderDots;
  int m_nMaxExtent = 0;
  int m_nBorderDots = kBorderDots;
  int m_nDefaultExtent = 0;
  int m_nBorderBlocks = kBorderBlocks;
  int m_nFieldDots = 0;    // stage size in dots + 640
  int m_nPadded = 0;       // stage size in blocks + 20
  int m_nStride = 0;       // X: power-of-two row length of the block map; Y: padded height
  int m_nStrideShift = 0;  // X only
  double m_dAutoSpeed = 0;
  int m_nAutoScroll = 0;
};

// The smallest power of two above w + 19 (the padded width less one), as a shift.
int StrideShiftFor(int widthBlocks);

}  // namespace m4::stage

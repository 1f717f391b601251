#include "stage/scroll_axis.h"

#include <algorithm>
#include <cstdint>

namespace m4::stage {

int StrideShiftFor(int widthBlocks) {
  // Halvings of w + 19 until nothing is left; 64-bit so that no width
  // overflows. A negative width is a stage of none, as the block map sizes it.
  int64_t v = int64_t{std::max(widthBlocks, 0)} + 19;
  int shift = 0;
  while (v > 0) {
    v >>= 1;
    ++shift;
  }
  return shift;
}

void cScrollAxis::Setup(const cScrollSetup& s) {
  m_nAxis = s.axis;
  m_nScreen = s.axis == 0 ? kScreenWidth : kScreenHeight;
  m_nBorderDots = kBorderDots;
  m_nBorderBlocks = kBorderBlocks;
  m_nDefaultExtent = std::max(0, (s.blocks + kBorderBlocks) * kBlockDots);
  m_nFieldDots = s.blocks * kBlockDots + 2 * kBorderDots;
  m_nPadded = s.blocks + 2 * kBorderBlocks;
  if (s.axis == 0) {
    m_nStrideShift = StrideShiftFor(s.blocks);
    m_nStride = 1 << std::min(m_nStrideShift, 30);
  } else {
    m_nStrideShift = 0;
    m_nStride = m_nPadded;
  }
  m_nMin = kBorderDots + (s.limitStart ? s.startBlock * kBlockDots : 0);
  m_nMaxExtent = s.limitEnd ? std::max(m_nMin, kBorderDots + (s.endBlock + 1) * kBlockDots) : m_nDefaultExtent;
  m_nAutoScroll = s.autoScroll ? 1 : 0;
  const int subSteps = std::max(s.subSteps, 1);
  m_dAutoSpeed = s.autoScroll ? s.autoSpeedTenths * 0.1 / static_cast<double>(subSteps) : 0.0;
  m_dPos = m_nMin;
  m_nAtLimit = 0;
}

void cScrollAxis::Advance() {
  if (m_nAutoScroll) m_dPos += m_dAutoSpeed;
  Clamp();
}

int cScrollAxis::Clamp() {
  if (m_dPos <= m_nMin) {
    m_dPos = m_nMin;
    m_nAtLimit = 1;
  } else if (m_dPos + m_nScreen >= m_nMaxExtent) {
    m_dPos = m_nMaxExtent - m_nScreen;
    // Limits narrower than the screen show the stage from the minimum.
    if (m_dPos < m_nMin) m_dPos = m_nMin;
    m_nAtLimit = 1;
  } else {
    m_nAtLimit = 0;
  }
  return m_nAtLimit;
}

void cScrollAxis::Follow(double pos, int size) {
  // Half sizes as doubles, so that set-up and following centre an odd size alike.
  m_dPos = pos - (m_nScreen / 2.0 - size / 2.0);
  Clamp();
}

}  // namespace m4::stage

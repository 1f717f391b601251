#include "core/frame_stats.h"

#include <numeric>

namespace m4::core {

void cFrameStats::ResetTimeBase() { m_base = Now(); }

std::uint32_t cFrameStats::ElapsedSinceBase(bool restart) {
  std::uint32_t now = Now();
  std::uint32_t elapsed = now - m_base;
  if (restart) m_base = now;
  return elapsed;
}

int cFrameStats::FrameTime(bool measure) {
  if (measure) m_frameTime = static_cast<int>(Now() - m_base);
  return m_frameTime;
}

int cFrameStats::FramesPerSecond(int count) {
  std::uint32_t now = Now();
  if (!m_secondStarted) {
    m_secondStarted = true;
    m_secondStart = now;
  }
  if (count == 1) {
    if (now - m_secondStart >= 1000) {
      m_fps = m_counter;
      m_secondStart = now;
      m_counter = 0;
    } else {
      ++m_counter;
    }
  }
  return m_fps;
}

int cFrameStats::PushWorkTime(int ms) {
  m_ring[static_cast<std::size_t>(m_ringPos)] = ms;
  if (++m_ringPos >= 16) {
    m_ringPos = 0;
    m_average = std::accumulate(m_ring.begin(), m_ring.end(), 0) >> 4;
  }
  return m_average;
}

int cFrameDivider::operator()(int mode, int n) {
  switch (mode) {
    case 0:
      m_count = 0;
      return 0;
    case 1:
      // A divider of 0 or less would never fire; treat it as "every call".
      if (++m_count >= n) {
        m_count = 0;
        return 1;
      }
      return 0;
    case 2:
      return m_count == 0 ? 1 : 0;
    default:
      return 0;
  }
}

// Process-wide: the screens share one divider, as the blinking texts they time share one rhythm.
int FrameDivider(int mode, int n) {
  static cFrameDivider divider;
  return divider(mode, n);
}

}  // namespace m4::core

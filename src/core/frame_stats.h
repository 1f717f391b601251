#pragma once
// Frame timing figures: the elapsed-time base, the frame's work time, frames per
// second, the work-time ring of the frame-rate text, and the frame divider.
#include <array>
#include <cstdint>

#include "platform/clock.h"

namespace m4::core {

class cFrameStats {
 public:
  explicit cFrameStats(platform::cClock* clock = nullptr) : m_clock(clock) {}
  void SetClock(platform::cClock* clock) { m_clock = clock; }

  void ResetTimeBase();
  std::uint32_t ElapsedSinceBase(bool restart);
  // With `measure` set: stores and returns the milliseconds since the base;
  // otherwise returns the stored value.
  int FrameTime(bool measure);
  // With `count` 1, counts this frame; returns the last whole-second figure. The
  // frame that closes a second is not counted, so a steady 60 shows 59.
  int FramesPerSecond(int count);
  // The work-time ring of the frame-rate text; returns the last 16-frame average.
  int PushWorkTime(int ms);
  int WorkTimeAverage() const { return m_average; }

 private:
  std::uint32_t Now() { return m_clock ? m_clock->NowMs() : platform::timeGetTime(); }

  platform::cClock* m_clock;
  std::uint32_t m_base = 0;
  int m_frameTime = 0;
  bool m_secondStarted = false;
  std::uint32_t m_secondStart = 0;
  int m_counter = 0;
  int m_fps = 0;
  std::array<int, 16> m_ring{};
  int m_ringPos = 0;
  int m_average = 0;
};

// Counts calls: mode 0 resets and returns 0; mode 1 counts and returns 1 on every
// n-th call (then starts again); mode 2 returns 1 while the count stands at 0.
class cFrameDivider {
 public:
  int operator()(int mode, int n);

 private:
  int m_count = 0;
};

// The program's divider, shared by the screens.
int FrameDivider(int mode, int n);

}  // namespace m4::core

#pragma once
// The two ways a frame waits for its time. The timer rule counts the next due
// time from the moment the last one passed, so lost time is not made up; the
// per-second schedule lets late frames catch up until the second's count restarts.
#include <cstdint>

#include "platform/clock.h"

namespace m4::core {

class cTimerPacer {
 public:
  // False while the frame is not yet due; otherwise sets the next due time and passes.
  bool Check(std::uint32_t nowMs, int rate);
  // Sleeps on the clock in 1 ms steps until Check passes.
  void Pace(platform::cClock& clock, int rate);

 private:
  bool m_started = false;
  std::uint32_t m_dueMs = 0;
};

class cSecondSchedule {
 public:
  // The time the next frame is due: frame k of the current second at the
  // second's start + k x 1000 / rate, frame `rate` at its end.
  double DueMs() const;
  // Sleeps on the clock in 1 ms steps until the frame is due, then counts it.
  void Pace(platform::cClock& clock, int rate);

 private:
  bool m_started = false;
  std::uint32_t m_secondStart = 0;
  int m_frame = 0;
  int m_rate = 60;
};

}  // namespace m4::core

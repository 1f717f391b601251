#include "core/frame_pacing.h"

namespace m4::core {

bool cTimerPacer::Check(std::uint32_t now, int rate) {
  if (!m_started) {
    m_started = true;
    m_dueMs = now;
  }
  // A rate of 0 or less comes only from bad stage data; run unpaced rather than divide by it.
  if (rate <= 0) return true;
  if (static_cast<std::int32_t>(now - m_dueMs) < 0) return false;
  m_dueMs = now + static_cast<std::uint32_t>(1000 / rate);
  return true;
}

void cTimerPacer::Pace(platform::cClock& clock, int rate) {
  while (!Check(clock.NowMs(), rate)) clock.SleepMs(1);
}

double cSecondSchedule::DueMs() const {
  return static_cast<double>(m_secondStart) + static_cast<double>(m_frame) * 1000.0 / static_cast<double>(m_rate);
}

void cSecondSchedule::Pace(platform::cClock& clock, int rate) {
  if (rate <= 0) return;
  // A new rate (a stage's own, fast-forward) starts a new second: the frames
  // already counted say nothing about the new schedule.
  if (!m_started || rate != m_rate) {
    m_started = true;
    m_secondStart = clock.NowMs();
    m_frame = 0;
  }
  m_rate = rate;
  while (static_cast<double>(clock.NowMs()) < DueMs()) clock.SleepMs(1);
  // The frame due at the end of the second opens the next one: a steady run
  // shows exactly `rate` frames a second, and a late second is not made up.
  if (m_frame >= rate) {
    m_frame = 0;
    m_secondStart = clock.NowMs();
  }
  ++m_frame;
}

}  // namespace m4::core

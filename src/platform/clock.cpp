#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace m4::platform {

namespace {
std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Process-wide: there is one real clock.
cRealClock& RealClock() {
  static cRealClock clock;
  return clock;
}

std::atomic<cClock*> g_clock{nullptr};
}  // namespace

cRealClock::cRealClock() : m_originNs(SteadyNs()) {}

std::uint32_t cRealClock::NowMs() {
  return static_cast<std::uint32_t>((SteadyNs() - m_originNs) / 1'000'000);
}

void cRealClock::SleepMs(std::uint32_t ms) { SleepReal(ms); }

// Time moves on at once: the threads of a headless run wait on queues and
// events, never on this clock, so yielding here would only cost a system call.
void cVirtualClock::SleepMs(std::uint32_t ms) { m_nowMs += ms; }

cClock& Clock() {
  cClock* c = g_clock.load();
  return c ? *c : RealClock();
}

void InstallClock(cClock* clock) { g_clock.store(clock); }

void SleepReal(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace m4::platform

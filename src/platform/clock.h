#pragma once
// The 1 ms clock of the frame loop. A real clock follows the steady clock; a
// virtual clock (fast headless runs) stands still while work is done and moves
// only when the frame pacing sleeps, so headless runs go as fast as the machine
// allows and still see a steady frame rate.
#include <atomic>
#include <cstdint>

namespace m4::platform {

class cClock {
 public:
  virtual ~cClock() = default;
  // Milliseconds since an arbitrary origin, wrapping like a 32-bit tick count.
  virtual std::uint32_t NowMs() = 0;
  // A pacing sleep: waits (or, on a virtual clock, advances) the given time.
  virtual void SleepMs(std::uint32_t ms) = 0;
};

class cRealClock final : public cClock {
 public:
  cRealClock();
  std::uint32_t NowMs() override;
  void SleepMs(std::uint32_t ms) override;

 private:
  std::int64_t m_originNs;
};

class cVirtualClock final : public cClock {
 public:
  explicit cVirtualClock(std::uint32_t startMs = 0) : m_nowMs(startMs) {}
  std::uint32_t NowMs() override { return m_nowMs.load(); }
  void SleepMs(std::uint32_t ms) override;
  void Advance(std::uint32_t ms) { m_nowMs += ms; }

 private:
  std::atomic<std::uint32_t> m_nowMs;
};

// The clock of the running program (a real clock unless one was installed).
cClock& Clock();
void InstallClock(cClock* clock);  // null restores the real clock

// timeGetTime of the running program's clock.
inline std::uint32_t timeGetTime() { return Clock().NowMs(); }

// A real sleep for thread hand-over and idle loops, never virtual.
void SleepReal(std::uint32_t ms);

}  // namespace m4::platform

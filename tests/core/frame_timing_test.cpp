#include <gtest/gtest.h>

#include "core/frame_pacing.h"
#include "core/frame_stats.h"
#include "platform/clock.h"

namespace m4::core {
namespace {

TEST(FrameStats, ASteadySixtyShowsFiftyNine) {
  platform::cVirtualClock clock;
  core::cFrameStats stats(&clock);
  int fps = 0;
  // Three seconds at exactly 60 frames per second (frame i at i*1000/60 ms).
  for (int i = 0; i <= 180; ++i) {
    std::uint32_t target = static_cast<std::uint32_t>(i * 1000 / 60);
    clock.Advance(target - clock.NowMs());
    fps = stats.FramesPerSecond(1);
  }
  EXPECT_EQ(fps, 59);
  EXPECT_EQ(stats.FramesPerSecond(0), 59) << "count 0 only reads the figure";
}

TEST(FrameStats, WorkTimeRingAveragesEachFullRound) {
  core::cFrameStats stats;
  for (int i = 1; i <= 15; ++i) EXPECT_EQ(stats.PushWorkTime(i), 0);
  EXPECT_EQ(stats.PushWorkTime(16), 8);  // (1+...+16) >> 4 = 136 >> 4
  for (int i = 0; i < 15; ++i) stats.PushWorkTime(33);
  EXPECT_EQ(stats.WorkTimeAverage(), 8) << "the average changes only when the ring wraps";
  EXPECT_EQ(stats.PushWorkTime(33), 33);
}

TEST(FrameStats, FrameTimeMeasuresFromTheBase) {
  platform::cVirtualClock clock(500);
  core::cFrameStats stats(&clock);
  stats.ResetTimeBase();
  clock.Advance(7);
  EXPECT_EQ(stats.FrameTime(true), 7);
  clock.Advance(5);
  EXPECT_EQ(stats.FrameTime(false), 7);
  EXPECT_EQ(stats.ElapsedSinceBase(true), 12u);
  EXPECT_EQ(stats.ElapsedSinceBase(false), 0u);
}

TEST(FrameDivider, ModesCountResetAndRead) {
  core::cFrameDivider d;
  struct Step { int mode, n, expected; };
  const Step steps[] = {
      {2, 3, 1},                        // fresh: count 0
      {1, 3, 0}, {1, 3, 0}, {1, 3, 1},  // every third call fires
      {2, 3, 1},                        // and the count is back at 0
      {1, 3, 0}, {2, 3, 0},
      {0, 3, 0}, {2, 3, 1},             // reset
      {1, 0, 1}, {1, -2, 1},            // a divider of 0 or less fires every call
  };
  for (const Step& s : steps) EXPECT_EQ(d(s.mode, s.n), s.expected) << "mode " << s.mode << " n " << s.n;
}

TEST(TimerPacer, DueTimeCountsFromThePassingCallSoLostTimeIsNotMadeUp) {
  core::cTimerPacer p;
  struct Step { std::uint32_t now; int rate; bool passes; };
  const Step steps[] = {
      {0, 60, true},    // first call: due now
      {10, 60, false},  // 1000/60 = 16 ms
      {16, 60, true},
      {40, 60, true},   // late: next due 56, not 48
      {50, 60, false},
      {56, 60, true},
      {57, 0, true},    // no usable rate: never waits
  };
  for (const Step& s : steps) EXPECT_EQ(p.Check(s.now, s.rate), s.passes) << "at " << s.now;
}

TEST(SecondSchedule, FramesAreDueAtFractionsOfTheSecondAndTheCountRestarts) {
  platform::cVirtualClock clock;
  core::cSecondSchedule s;
  std::vector<std::uint32_t> shown;
  for (int i = 0; i < 6; ++i) {
    s.Pace(clock, 4);  // 4 frames per second: due at 0, 250, 500, 750
    shown.push_back(clock.NowMs());
  }
  // The frame due at the second's end opens the next second: 4 frames a second.
  EXPECT_EQ(shown, (std::vector<std::uint32_t>{0, 250, 500, 750, 1000, 1250}));

  // A late frame is shown without waiting until the schedule is met again.
  core::cSecondSchedule late;
  platform::cVirtualClock c2;
  late.Pace(c2, 4);
  c2.Advance(600);
  late.Pace(c2, 4);  // frame 1 was due at 250
  EXPECT_EQ(c2.NowMs(), 600u);
  late.Pace(c2, 4);  // frame 2 due at 500: also at once
  EXPECT_EQ(c2.NowMs(), 600u);
  late.Pace(c2, 4);  // frame 3 due at 750
  EXPECT_EQ(c2.NowMs(), 750u);
  c2.Advance(400);
  late.Pace(c2, 4);  // the second's end was due at 1000: the next second starts now
  late.Pace(c2, 4);
  EXPECT_EQ(c2.NowMs(), 1150u + 250u) << "a late second is not made up";
}

}  // namespace
}  // namespace m4::core

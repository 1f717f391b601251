// Fast-forward: the held key speeds up the frames' pacing, and no way of
// letting go of it (in a frozen sub-loop, behind a box, in another window)
// leaves the game running fast.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/fast_forward_mark.h"
#include "app/window_proc.h"
#include "input/input_frame.h"
#include "platform/clock.h"

namespace m4::app {
namespace {

platform::cInputSnapshot Snapshot(bool tab, std::uint32_t padButtons = 0, bool padConnected = true) {
  platform::cInputSnapshot in;
  if (tab) in.Press(platform::key::Tab);
  in.controllers[0].connected = padConnected;
  in.controllers[0].buttons = padButtons;
  return in;
}

TEST(FastForward, KeysThatHoldIt) {
  struct cCase {
    const char* name;
    platform::cInputSnapshot in;
    bool held;
  };
  platform::cInputSnapshot other = Snapshot(false);
  other.Press(platform::key::Space);
  const cCase cases[] = {
      {"Tab", Snapshot(true), true},
      {"a pad's right trigger", Snapshot(false, platform::PAD_RIGHT_TRIGGER), true},
      {"the trigger of an unplugged pad", Snapshot(false, platform::PAD_RIGHT_TRIGGER, false), false},
      {"other keys and buttons", other, false},
      {"the pad's other buttons", Snapshot(false, platform::PAD_A | platform::PAD_LEFT_TRIGGER), false},
  };
  for (const cCase& c : cases) EXPECT_EQ(input::FastForwardHeld(c.in), c.held) << c.name;
}

// Milliseconds of the virtual clock that `frames` frames of the manager take.
std::uint32_t TimeOfFrames(core::cSceneManager& sm, platform::cVirtualClock& clock, int frames) {
  const std::uint32_t start = clock.NowMs();
  for (int i = 0; i < frames; ++i) sm.RunFrame();
  return clock.NowMs() - start;
}

TEST(FastForward, PacesTheWholeGameAndCannotStick) {
  platform::cVirtualClock clock;
  cApp app;
  core::cSceneManager& sm = app.scenes;
  sm.SetClock(&clock);
  sm.m_bDirect3D = true;
  sm.m_nShowFps = 0;
  core::cFastForward& fast = sm.FastForward();
  fast.SetFactor(4);
  app.input.m_pFastForward = &fast;
  const data::cKeyConfig config = data::cKeyConfig::Defaults();
  bool tab = false;
  sm.Hooks().sampleInput = [&] {
    platform::cInputSnapshot in = Snapshot(tab);
    input::SampleSnapshot(app.input, in, config);
  };
  std::vector<int> speeds;
  sm.Hooks().speedChanged = [&](int speed) { speeds.push_back(speed); };

  const std::uint32_t normal = TimeOfFrames(sm, clock, 60);
  tab = true;
  TimeOfFrames(sm, clock, 1);  // the frame that sees the key paces the next ones
  const std::uint32_t fastTime = TimeOfFrames(sm, clock, 60);
  EXPECT_NEAR(normal, 1000u, 20u);
  EXPECT_NEAR(fastTime, 250u, 20u);
  EXPECT_EQ(speeds, std::vector<int>{4});

  // Released while a frozen sub-loop runs: its own copy of the pad reports it.
  input::cInputState frozenPad = app.input;
  sm.RunSubFrame([&] {
    platform::cInputSnapshot in = Snapshot(false);
    input::SampleSnapshot(frozenPad, in, config);
    return true;
  });
  EXPECT_EQ(fast.Speed(), 1) << "released in the freeze";
  tab = false;
  EXPECT_NEAR(TimeOfFrames(sm, clock, 60), 1000u, 20u);
  EXPECT_EQ(speeds, (std::vector<int>{4, 1}));

  // Released behind a box: the threads are suspended while it is shown.
  fast.Sample(true);
  SuspendAllThreads(app);
  ResumeAllThreads(app);
  EXPECT_EQ(fast.Speed(), 1) << "released behind a box";

  // Released in another window: the focus went away first.
  fast.Sample(true);
  WindowProc(app, Message{WM_ACTIVATEAPP, 0, 0});
  EXPECT_EQ(fast.Speed(), 1) << "released in another window";

  // Recording a replay keeps real time, held or not.
  fast.Sample(true);
  fast.SetRecording(true);
  EXPECT_EQ(fast.Speed(), 1);
  fast.SetRecording(false);
  EXPECT_EQ(fast.Speed(), 4);
  fast.SetFactor(20);
  EXPECT_EQ(fast.Speed(), core::kFastForwardMax);
}

TEST(FastForward, MarkIsDrawnInTheTopRightCornerOnly) {
  const int w = 640, h = 480;
  std::vector<std::uint32_t> frame(w * h, 0x00336699u);
  DrawFastForwardMark(frame.data(), w, h, 1);
  EXPECT_EQ(std::count(frame.begin(), frame.end(), 0x00336699u), w * h) << "no mark at normal speed";
  DrawFastForwardMark(frame.data(), w, h, 4);
  int changed = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (frame[y * w + x] != 0x00336699u) {
        ++changed;
        EXPECT_TRUE(x >= w - 64 && y < 32) << x << "," << y;
      }
  EXPECT_GT(changed, 50);
}

}  // namespace
}  // namespace m4::app

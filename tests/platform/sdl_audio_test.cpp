// The SDL sound device, opened on SDL's dummy driver (no sound card needed):
// the callback pulls mixed frames only between Start and Stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/sdl/sdl_audio.h"

namespace m4::platform {
namespace {

TEST(SdlAudio, PullsFramesBetweenStartAndStopOnly) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  std::unique_ptr<cAudioDevice> device = MakeSdlAudio(error);
  ASSERT_NE(device, nullptr) << error;
  EXPECT_STREQ(device->Name(), "sdl");
  EXPECT_TRUE(device->Renders());
  EXPECT_GT(device->Rate(), 0);

  std::atomic<long> frames{0};
  std::atomic<bool> silentInput{true};
  device->Start([&](float* out, int n) {
    // The device hands over a cleared buffer to mix into.
    for (int i = 0; i < n * kAudioChannels; ++i)
      if (out[i] != 0.0f) silentInput = false;
    frames += n;
  });
  // The dummy driver plays in real time: a tenth of a second is thousands of frames.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (frames < device->Rate() / 10 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(frames.load(), device->Rate() / 10);
  EXPECT_TRUE(silentInput);

  device->Stop();
  const long stopped = frames;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(frames.load(), stopped) << "the callback ran after Stop";
}

}  // namespace
}  // namespace m4::platform

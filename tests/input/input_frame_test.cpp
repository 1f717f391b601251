// The pad in the frame loop: a scripted headless back-end drives the scene
// manager's input hooks, and scenes see the words the script gave.
#include "input/input_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/scene_manager.h"
#include "platform/clock.h"
#include "platform/headless/input_script.h"

namespace m4::input {
namespace {

// One frame as the stage sees it: the whole pad word, the bits that are new this frame, and
// whether Space is held.
struct cSeen {
  std::uint32_t pressed, pressedNow;
  bool space;
};

// Reads the first player's pad each frame as the stage does (no menu filter).
class cStageLikeScene final : public core::cScene {
 public:
  cStageLikeScene(core::cSceneManager& m, const input::cInputState& pad, std::vector<cSeen>& seen)
      : core::cScene(m), m_pad(pad), m_seen(seen) {}
  // Called once per frame the manager runs, so seen[f] belongs to frame f.
  void Frame() override {
    const input::cInputState& in = m_pad;
    m_seen.push_back({in.Pressed(), in.PressedNow(), in.FunctionKeyHeld(input::FKEY_SPACE)});
  }

 private:
  const input::cInputState& m_pad;
  std::vector<cSeen>& m_seen;
};

// A menu: the phased frame filters the pad before its phase runs.
class cMenuScene final : public core::cPhasedScene {
 public:
  cMenuScene(core::cSceneManager& m, const input::cInputState& pad, std::vector<std::uint32_t>& seen)
      : core::cPhasedScene(m, core::SCENE_TITLE), m_pad(pad), m_seen(seen) {}
  // The base Frame filters the pad first, so what gets recorded is the word after the menu's
  // repeat and latch.
  void Frame() override {
    core::cPhasedScene::Frame();
    m_seen.push_back(input::PadWord(m_pad.m_nDirections, m_pad.m_nButtons));
  }

 private:
  const input::cInputState& m_pad;
  std::vector<std::uint32_t>& m_seen;
};

// The clock is attached in the constructor. UseScript then parses the script, builds a headless
// back-end that answers Yes, and installs the input hooks that fill pad from it through config on
// every frame.
struct InputFrameTest : ::testing::Test {
  InputFrameTest() {
    manager.SetClock(&clock);
  }

  void UseScript(const std::string& text) {
    std::string error;
    auto script = platform::cInputScript::Parse(text, "script", error);
    ASSERT_TRUE(script) << error;
    backend = platform::MakeHeadlessBackend(platform::AnswerPolicy::Yes, std::move(*script));
    input::InstallInputHooks(manager, *backend, pad, config);
  }
  void Run(int frames) {
    // Stops at the first frame that RunFrame reports as failed.
    for (int f = 0; f < frames; ++f) ASSERT_TRUE(manager.RunFrame());
  }

  platform::cVirtualClock clock;
  core::cSceneManager manager;
  std::unique_ptr<platform::cBackend> backend;
  input::cInputState pad;
  data::cKeyConfig config = data::cKeyConfig::Defaults();
};

TEST_F(InputFrameTest, StageReadsEachFramesWordAndItsNewBits) {
  std::vector<cSeen> seen;
  manager.SetFactory([&](core::cSceneManager& m, int) { return std::make_unique<cStageLikeScene>(m, pad, seen); });
  // "2:" holds 0x11 for two frames, and a bare line lasts one frame. 0x1000 is Space, which sets
  // no pad bit. After the script ends the pad reads 0.
  UseScript("2:0x11\n0x13\n0x1000  # Space\n");
  Run(5);
  ASSERT_EQ(seen.size(), 5u);
  // Frame 2 goes from 0x11 to 0x13, so only 0x2 is new. Frame 1 repeats 0x11, so nothing is new.
  const cSeen expected[] = {{0x11, 0x11, false}, {0x11, 0, false}, {0x13, 0x2, false}, {0, 0, true}, {0, 0, false}};
  for (std::size_t f = 0; f < 5; ++f) {
    EXPECT_EQ(seen[f].pressed, expected[f].pressed) << f;
    EXPECT_EQ(seen[f].pressedNow, expected[f].pressedNow) << f;
    EXPECT_EQ(seen[f].space, expected[f].space) << f;
  }
}

TEST_F(InputFrameTest, MenusSeeTheRepeatAndTheLatch) {
  std::vector<std::uint32_t> seen;
  manager.SetFactory([&](core::cSceneManager& m, int) { return std::make_unique<cMenuScene>(m, pad, seen); });
  // 0x14 is up plus button 1, which sits at 0x10 above the four direction bits. 0x24 swaps in
  // button 2 for frame 25.
  UseScript("25:0x14  # up and button 1 held\n0x24  # button 2 instead\n");
  Run(26);
  std::vector<int> upFrames, confirmFrames;
  for (int f = 0; f < 25; ++f) {
    if (seen[static_cast<std::size_t>(f)] & input::DIR_UP) upFrames.push_back(f);
    if (seen[static_cast<std::size_t>(f)] & 0x10) confirmFrames.push_back(f);
  }
  // Up acts at once, then after 18 frames, then every 6 frames. Frame 30 would be next, which is
  // past frame 25.
  EXPECT_EQ(upFrames, (std::vector<int>{0, 18, 24}));
  // Button 1 stays latched while held, so it confirms once.
  EXPECT_EQ(confirmFrames, (std::vector<int>{0}));
  EXPECT_EQ(seen[25], 0u) << "button 2 pressed while button 1 was latched does not act";
}

TEST_F(InputFrameTest, WithTheConfigurationOnTheScriptPressesTheConfiguredKeys) {
  // With m_nUse set, the hooks press the configured keys for the script's bits instead of the
  // fixed ones.
  config.m_nUse = 1;
  config.m_Keys[0] = {8, 'J', 0};      // left on J
  config.m_Keys[2] = {0, 1024, 0};     // up on joystick 0, which a script cannot move
  config.m_Keys[4] = {8, 0x20, 0};     // button 1 on Space
  std::vector<cSeen> seen;
  manager.SetFactory([&](core::cSceneManager& m, int) { return std::make_unique<cStageLikeScene>(m, pad, seen); });
  // 0x15 asks for left, up and button 1. Up lives on a joystick, so only left and button 1 arrive.
  UseScript("0x15\n");
  Run(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].pressed, input::PadWord(input::DIR_LEFT, 0x1));
  EXPECT_TRUE(seen[0].space) << "the key under button 1 is down";
}

}  // namespace
}  // namespace m4::input

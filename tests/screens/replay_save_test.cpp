// F1 and F2 in the stage: an empty recorder buzzes once per 60 frames while the
// key is held, a recorded attempt is saved under the default name, and a save
// that fails shows a box and lets the game go on.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/project_files.h"
#include "data/replay.h"
#include "data/system_data.h"
#include "input/input_state.h"
#include "input/input_keys.h"
#include "screens/menu.h"
#include "screens/run_flow.h"
#include "stage/game_scene_fixture.h"
#include "support/temp_dir.h"

namespace m4::test {
namespace {

using stage::cGameScene;

class ReplaySaveTest : public GameSceneTest {
 protected:
  ReplaySaveTest() { data::InitPaths(dir.path()); }
  ~ReplaySaveTest() override { data::InitPaths(); }

  cGameScene& Playing() {
    system.SetField(data::SYS_REPLAYS, 1);
    cGameScene& s = Scene();
    stage::cGameSceneSource src = s.Source();
    src.replays = &deck;
    src.recordReplays = true;
    s.SetSource(src);
    progress.Reset(0);
    progress.m_nMode = screens::MODE_FREE;
    progress.m_strStageFile = "data\\stg4\\c01-1.stg4_000";
    screens::cRunContext ctx;
    ctx.progress = &progress;
    ctx.system = &system;
    ctx.pad = &pad;
    run = ctx;
    screens::InstallRunFlow(s, run);
    manager.m_nFadeLength = 1;
    for (int i = 0; i < 200 && s.Phase() != stage::GS_PLAY; ++i) s.Frame();
    return s;
  }
  // One frame with these keys held and this text typed; true when it buzzed.
  bool Step(cGameScene& s, std::initializer_list<uint16_t> keys, const std::string& typed = "") {
    platform::cInputSnapshot in;
    for (uint16_t k : keys) in.Press(k);
    in.typed = typed;
    pad.SampleFixed(in, 0, input::kSourceKeyboard, 60);
    s.Frame();
    const auto& sounds = s.World().m_frameSounds;
    return std::find(sounds.begin(), sounds.end(), screens::SE_BUZZER) != sounds.end();
  }

  cTempDir dir;
  data::cSystemData system;
  input::cInputState pad;
  screens::cGameProgress progress;
  screens::cRunContext run;
  stage::cReplayDeck deck;
};

const uint16_t kF1 = input::kFunctionKeys[input::FKEY_F1];
const uint16_t kF2 = input::kFunctionKeys[input::FKEY_F2];

TEST_F(ReplaySaveTest, EmptyRecorderBuzzesOncePerSixtyFrames) {
  cGameScene& s = Playing();
  std::vector<int> buzzes;
  for (int i = 0; i < 130; ++i)
    if (Step(s, {kF2})) buzzes.push_back(i);  // the first attempt has none before it
  EXPECT_EQ(buzzes, (std::vector<int>{0, 60, 120}));
  EXPECT_EQ(s.Phase(), stage::GS_PLAY) << "no dialog opens";
}

TEST_F(ReplaySaveTest, F1SavesTheAttemptUnderTheDefaultName) {
  cGameScene& s = Playing();
  for (int i = 0; i < 30; ++i) Step(s, {});
  EXPECT_FALSE(Step(s, {kF1}));
  const int frames = s.FrameCounter();
  Step(s, {kF1});  // held: the dialog holds the stage
  EXPECT_EQ(s.FrameCounter(), frames);
  Step(s, {}, "\n");
  std::vector<std::filesystem::path> saved;
  for (const auto& e : std::filesystem::directory_iterator(dir / "user_data" / "rpl4")) saved.push_back(e.path());
  ASSERT_EQ(saved.size(), 1u);
  const std::string name = saved[0].filename().string();
  EXPECT_EQ(name.rfind("c01-1__", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 9), ".rpl4_904") << name;
  data::cStage working, pristine;
  data::cPlayStatus status;
  data::cReplay replay;
  ASSERT_TRUE(data::LoadReplay(saved[0], working, pristine, status, replay));
  EXPECT_EQ(replay.m_nSeed, 7);
  Step(s, {});
  EXPECT_GT(s.FrameCounter(), frames) << "play goes on";
}

TEST_F(ReplaySaveTest, FailedSaveShowsABoxAndPlayGoesOn) {
  dir.Write("user_data/rpl4", "a file where the folder should be");
  cGameScene& s = Playing();
  for (int i = 0; i < 10; ++i) Step(s, {});
  Step(s, {kF1});
  Step(s, {}, "\n");
  const int frames = s.FrameCounter();
  Step(s, {});
  EXPECT_EQ(s.FrameCounter(), frames) << "the box holds the stage";
  Step(s, {input::kFixedButtonKeys[0]});  // confirm closes the box
  for (int i = 0; i < 3; ++i) Step(s, {});
  EXPECT_EQ(s.Phase(), stage::GS_PLAY);
  EXPECT_GT(s.FrameCounter(), frames);
}

// While a message holds the game, F1 still saves: the freeze's own pad copy is
// read, the dialog holds the frozen stage, and the press that closes the
// dialog does not close the message.
TEST_F(ReplaySaveTest, F1SavesWhileAMessageHoldsTheGame) {
  cGameScene& s = Playing();
  for (int i = 0; i < 30; ++i) Step(s, {});
  struct cFrozenStep {
    std::vector<uint16_t> keys;
    std::string typed;
  };
  const uint16_t kConfirm = input::kFixedButtonKeys[0];
  std::vector<cFrozenStep> script(12);            // the key delay passes
  script.push_back({{kF1}, ""});                  // the dialog opens
  script.push_back({{kConfirm}, "\n"});          // and closes on the name
  script.push_back({{}, ""});
  script.push_back({{kConfirm}, ""});             // this press closes the message
  int passes = 0;
  std::vector<int> sounds;
  s.m_runFreeze = [&](cGameScene& scene) {
    input::cInputState frozen = pad;
    frozen.ClearHistory();
    scene.m_pFrozenPad = &frozen;
    for (const cFrozenStep& step : script) {
      platform::cInputSnapshot in;
      for (uint16_t k : step.keys) in.Press(k);
      in.typed = step.typed;
      frozen.SampleFixed(in, 0, input::kSourceKeyboard, 60);
      const bool confirm = (frozen.PressedNow() & input::PadWord(0, 1)) != 0;
      ++passes;
      if (!scene.FrozenFrame(confirm)) break;
    }
    scene.m_pFrozenPad = nullptr;
  };
  stage::cMessageArgs args{};
  args[stage::MSG_FREEZE] = 1;
  args[stage::MSG_CLOSE] = stage::POPUP_CLOSE_BY_KEY;
  s.World().m_frameSounds.clear();
  s.RunMessageCommand(*s.World().Hero(), args, "Hold", false);
  EXPECT_EQ(passes, static_cast<int>(script.size())) << "only the last press closed the message";
  EXPECT_EQ(s.World().m_frameSounds, (std::vector<int>{11, screens::SE_CONFIRM, 12}));
  size_t saved = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir / "user_data" / "rpl4")) saved += e.is_regular_file();
  EXPECT_EQ(saved, 1u);
}

}  // namespace
}  // namespace m4::test

// Ranking at the stage end: places computed from the run, registration by F3
// with a typed name (manual) or on confirm with the fixed name (automatic),
// the table file written, names that Shift-JIS cannot hold refused, and the
// table shown on frames of its own while the stage stands still.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "data/project_files.h"
#include "data/system_data.h"
#include "data/user_data.h"
#include "input/input_keys.h"
#include "input/input_state.h"
#include "screens/dialog.h"
#include "screens/menu.h"
#include "screens/ranking.h"
#include "screens/run_flow.h"
#include "stage/game_scene_fixture.h"
#include "support/temp_dir.h"

namespace m4::test {
namespace {

using stage::cGameScene;

class RankingFlowTest : public GameSceneTest {
 protected:
  RankingFlowTest() { data::InitPaths(dir.path()); }
  ~RankingFlowTest() override { data::InitPaths(); }

  // A free-play run of "c01-1" whose stage ends with 250 points on its third frame.
  cGameScene& EndingRun(int rankingMode) {
    stage.m_Ranking = {1, 0, 1, 0, 0};  // score and clear time take part
    system.m_Ranking.assign(4, data::cRankingMode());
    system.m_Ranking[screens::MODE_FREE].m_nKept = 1;
    system.m_Ranking[screens::MODE_FREE].m_Genres = {1, 1, 1, 1, 1};
    system.m_Texts.assign(data::kSystemTexts, "t");
    option.m_nRankingMode = rankingMode;
    option.m_strRankingName = "FIX";
    cGameScene& s = Scene();
    stage::cGameSceneSource src = s.Source();
    src.directPlay = src.editorTestPlay = src.fromEditor = false;
    s.SetSource(src);
    progress.Reset(2);
    progress.m_nMode = screens::MODE_FREE;
    progress.m_strStageFile = "data\\stg4\\c01-1.stg4_000";
    progress.SetStartLives(3, false);
    screens::cRunContext ctx;
    ctx.progress = &progress;
    ctx.system = &system;
    ctx.pad = &pad;
    ctx.option = &option;
    // The display's frames: the scripted pad words, one per frame, while the
    // stage's own frames stand still.
    ctx.runRankingLoop = [this, &s](const std::function<bool(uint32_t)>& frame) {
      ++loopRuns;
      for (uint32_t word : loopInput) {
        loopStageFrames.push_back(s.FrameCounter());
        if (!frame(word)) return;
      }
      ADD_FAILURE() << "the ranking display did not end";
    };
    ctx.movePointer = [this](int x, int y) { pointerMoves.emplace_back(x, y); };
    run = ctx;
    screens::InstallRunFlow(s, run);
    manager.m_nPreviousKind = core::SCENE_TITLE;
    manager.m_nFadeLength = 1;
    manager.m_nRankingMode = 1;
    s.World().hooks.runFlows = [&s](stage::cChara& c, bool) {
      if (c.IsHero() && s.FrameCounter() == 3) {
        s.World().m_nStageScore = 250;
        s.World().m_clearRequest.made = true;
        s.World().m_nStageEndRequest = 1;
      }
      return true;
    };
    for (int i = 0; i < 400 && (s.Phase() != stage::GS_STAGE_END || s.ResultCounter() < stage::kResultShown); ++i)
      s.Frame();
    s.Frame();
    return s;
  }
  // One frame with the pad: keys held (positions), text typed, buttons pressed.
  void Step(cGameScene& s, std::initializer_list<uint16_t> keys, const std::string& typed, uint32_t pressed) {
    platform::cInputSnapshot in;
    for (uint16_t k : keys) in.Press(k);
    in.typed = typed;
    pad.SampleFixed(in, 0, input::kSourceKeyboard, 60);
    s.m_nInputNow = pressed;
    s.m_bConfirmKey = (pressed & input::PadWord(0, 1)) != 0;
    s.Frame();
    s.m_nInputNow = 0;
    s.m_bConfirmKey = false;
  }
  std::filesystem::path TableFile() { return dir / "user_data" / "free" / "c01-1.rkg"; }

  cTempDir dir;
  data::cSystemData system;
  data::cOption option;
  input::cInputState pad;
  screens::cGameProgress progress;
  screens::cRunContext run;
  std::vector<uint32_t> loopInput;
  int loopRuns = 0;
  std::vector<int> loopStageFrames;
  std::vector<std::pair<int, int>> pointerMoves;
};

const uint16_t kF3 = input::kFunctionKeys[input::FKEY_F3];
const uint32_t kConfirm = input::PadWord(0, 1);
const uint32_t kGenreButton = input::PadWord(0, 1u << 3);  // button 4
constexpr int kSoundRegistered = 16, kSoundGenre = 6;

TEST_F(RankingFlowTest, ManualRegistrationByF3WithATypedName) {
  cGameScene& s = EndingRun(screens::RANKMODE_MANUAL_TYPED);
  loopInput = {0, kGenreButton, 0, kConfirm};
  Step(s, {kF3}, "", 0);
  int okX = 0, okY = 0;
  ASSERT_TRUE(screens::cTextField(screens::cDialogLook{}, "", "", 1).PointerHome(okX, okY));
  EXPECT_EQ(pointerMoves, (std::vector<std::pair<int, int>>{{okX, okY}})) << "the name dialog opens on its OK";
  Step(s, {}, "AB\xF0\x9F\x98\x80", 0);  // an emoji has no Shift-JIS form
  EXPECT_EQ(loopRuns, 0) << "nothing shown while the name is typed";
  const int stageFrame = s.FrameCounter();
  Step(s, {}, "C\xE3\x81\x82\n", 0);     // the fourth character does not fit
  EXPECT_EQ(loopRuns, 1);
  EXPECT_EQ(loopStageFrames, std::vector<int>(4, stageFrame)) << "the stage stands still under the table";
  // Registered, the next genre with an entry, then confirm ends the display.
  EXPECT_EQ(s.World().m_frameSounds, (std::vector<int>{kSoundRegistered, kSoundGenre, screens::SE_CONFIRM}));
  EXPECT_EQ(s.Phase(), stage::GS_STAGE_END);
  data::cRankingTable t;
  ASSERT_TRUE(data::LoadRanking(TableFile(), t)) << "registered and written";
  EXPECT_EQ(t.m_Genres[data::RANK_SCORE].m_Places[0].m_strName, "ABC");
  EXPECT_EQ(t.m_Genres[data::RANK_SCORE].m_Places[0].m_nValue, 250);
  EXPECT_EQ(t.Used(data::RANK_TIME_LEFT), 0) << "a genre the stage leaves out gets nothing";
  EXPECT_EQ(t.Used(data::RANK_CLEAR_TIME), 1);
  EXPECT_EQ(progress.m_strRankingName, "ABC") << "the last typed name is kept";
  // Back at the stage end, which F3 does not open again; confirm leaves.
  Step(s, {}, "", 0);
  Step(s, {kF3}, "", 0);
  EXPECT_EQ(loopRuns, 1) << "registered once";
  EXPECT_EQ(s.Phase(), stage::GS_STAGE_END);
  Step(s, {}, "", kConfirm);
  EXPECT_EQ(s.Phase(), stage::GS_FADE_OUT);
}

TEST_F(RankingFlowTest, ManualModeConfirmDoesNotRegister) {
  cGameScene& s = EndingRun(screens::RANKMODE_MANUAL_FIXED);
  Step(s, {}, "", kConfirm);
  EXPECT_EQ(s.Phase(), stage::GS_FADE_OUT);
  EXPECT_FALSE(std::filesystem::exists(TableFile()));
}

TEST_F(RankingFlowTest, AutomaticRegistrationOnConfirmWithTheFixedName) {
  // A damaged table reads as empty and is replaced by the new entry only.
  const std::string damaged("\x88\x03\x00\x00garbage", 11);
  dir.Write("user_data/free/c01-1.rkg", damaged);
  cGameScene& s = EndingRun(screens::RANKMODE_AUTO_FIXED);
  EXPECT_EQ(dir.Read("user_data/free/c01-1.rkg"), damaged)
      << "not written before an entry";
  loopInput = {0, 0, kConfirm};
  Step(s, {}, "", kConfirm);
  EXPECT_EQ(loopRuns, 1) << "the table shows first";
  EXPECT_EQ(loopStageFrames.size(), 3u);
  EXPECT_EQ(s.Phase(), stage::GS_FADE_OUT) << "then the confirm that registered goes on";
  data::cRankingTable t;
  ASSERT_TRUE(data::LoadRanking(TableFile(), t));
  EXPECT_EQ(t.m_Genres[data::RANK_SCORE].m_Places[0].m_strName, "FIX");
  EXPECT_EQ(t.Used(data::RANK_SCORE), 1);
}

}  // namespace
}  // namespace m4::test

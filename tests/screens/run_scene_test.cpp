// The run flow installed in a game scene: lives through deaths and the retry
// menu, and a story clear handing the score to the run and returning to the map.
#include <gtest/gtest.h>

#include "data/system_data.h"
#include "input/input_state.h"
#include "screens/run_flow.h"
#include "stage/game_scene_fixture.h"

namespace m4::test {
namespace {

using stage::cGameScene;

class RunSceneTest : public GameSceneTest {
 protected:
  cGameScene& RunScene(int mode) {
    cGameScene& s = Scene();
    stage::cGameSceneSource src = s.Source();
    src.directPlay = false;
    src.editorTestPlay = false;
    s.SetSource(src);
    progress.Reset(2);
    progress.m_nMode = mode;
    progress.m_nStage = 1;
    progress.SetStartLives(3, false);
    screens::cRunContext ctx;
    ctx.progress = &progress;
    ctx.system = &system;
    run = ctx;
    screens::InstallRunFlow(s, run);
    manager.m_nPreviousKind = core::SCENE_WORLDMAP;
    manager.m_nFadeLength = 1;
    return s;
  }
  // Runs until the scene reaches `phase` (at most `limit` frames).
  void Until(cGameScene& s, int phase, int limit = 400) {
    for (int i = 0; i < limit && s.Phase() != phase; ++i) s.Frame();
    ASSERT_EQ(s.Phase(), phase);
  }
  void Press(cGameScene& s, uint32_t word) {
    s.m_nInputNow = word;
    s.m_bConfirmKey = (word & input::PadWord(0, 1)) != 0;
    s.Frame();
    s.m_nInputNow = 0;
    s.m_bConfirmKey = false;
  }

  data::cSystemData system;
  screens::cGameProgress progress;
  screens::cRunContext run;
};

// Three lives: the entry takes one, the retry menu brings the stage back twice,
// the third death is the game over.
TEST_F(RunSceneTest, DeathsCountLivesThroughTheRetryMenu) {
  stage.Field(14) = 1;  // one second to live
  stage.Field(15) = 1;
  system.SetField(data::SYS_STORY_RETRY_MENU, 1);
  cGameScene& s = RunScene(screens::MODE_STORY);
  s.Frame();
  EXPECT_EQ(progress.m_nLives, 2);
  for (int lives : {1, 0}) {
    Until(s, stage::GS_RETRY_MENU);
    EXPECT_EQ(progress.m_nLives, lives);
    EXPECT_EQ(s.Lives(), lives) << "the stage shows the run's lives";
    Press(s, input::PadWord(0, 1));  // "リトライ"
    EXPECT_EQ(s.Phase(), stage::GS_READY);
  }
  Until(s, stage::GS_GAME_OVER);
  EXPECT_EQ(progress.m_nLives, 0);
}

TEST_F(RunSceneTest, RetryMenuGivesUpToTheMap) {
  stage.Field(14) = 1;
  stage.Field(15) = 1;
  system.SetField(data::SYS_STORY_RETRY_MENU, 1);
  cGameScene& s = RunScene(screens::MODE_STORY);
  Until(s, stage::GS_RETRY_MENU);
  Press(s, input::PadWord(input::DIR_DOWN, 0));
  Press(s, input::PadWord(0, 1));  // "マップへ戻る"
  EXPECT_EQ(s.Phase(), stage::GS_FADE_OUT);
  EXPECT_EQ(s.ReturnKind(), core::SCENE_WORLDMAP);
  EXPECT_EQ(progress.m_nReturnedToMap, 1);
}

TEST_F(RunSceneTest, StoryClearScoresAndReturnsToTheMap) {
  cGameScene& s = RunScene(screens::MODE_STORY);
  progress.m_strStageName = "Hills";
  s.World().hooks.runFlows = [&](stage::cChara& c, bool) {
    if (c.IsHero() && s.FrameCounter() == 3) {
      s.World().m_nStageScore = 250;
      s.World().m_clearRequest.made = true;
      s.World().m_nStageEndRequest = 1;
    }
    return true;
  };
  Until(s, stage::GS_STAGE_END);
  EXPECT_EQ(progress.m_nRunScore, 250);
  for (int i = 0; i < 60; ++i) s.Frame();
  EXPECT_EQ(s.Phase(), stage::GS_STAGE_END) << "the result waits for confirm";
  Press(s, input::PadWord(0, 1));
  EXPECT_EQ(s.Phase(), stage::GS_FADE_OUT);
  EXPECT_EQ(s.ReturnKind(), core::SCENE_WORLDMAP);
  EXPECT_EQ(progress.m_Cleared[1], 1);
  ASSERT_EQ(progress.m_MapClears.size(), 1u);
  EXPECT_EQ(progress.m_nTotalScore, 250);
}

// Cancel closes the pause menu and the button does not act in the stage.
TEST_F(RunSceneTest, PauseCancelResumesWithTheButtonConsumed) {
  switches.push_back({data::SYS_SPACE_PAUSES, 1});
  cGameScene& s = RunScene(screens::MODE_FREE);
  Until(s, stage::GS_PLAY);
  s.m_bPauseKey = true;
  s.Frame();
  s.m_bPauseKey = false;
  ASSERT_EQ(s.Phase(), stage::GS_PAUSE);
  s.m_nInputWord = input::PadWord(0, 2);
  Press(s, input::PadWord(0, 2));
  EXPECT_EQ(s.Phase(), stage::GS_PLAY);
  s.m_nInputWord = input::PadWord(0, 2);  // still held
  s.Frame();
  EXPECT_EQ(s.World().m_input.m_nButtons & 2, 0) << "the held cancel button does not reach the stage";
}

}  // namespace
}  // namespace m4::test

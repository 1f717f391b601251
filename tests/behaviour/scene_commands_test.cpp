// Commands that reach the game scene: the game wait holds the whole game,
// a stage clear from any character's flow ends the stage, and "ステージ開始前"
// flows run while the stage is set up.
#include "behaviour/commands.h"
#include "engine_fixture.h"
#include "stage/game_scene_fixture.h"

namespace m4::test {
namespace {

class SceneCommandTest : public GameSceneTest {
 protected:
  stage::cGameScene& Playing() {
    stage::cGameScene& s = Scene();
    s.Frame();
    while (s.Phase() != stage::GS_PLAY) s.Frame();
    return s;
  }
};

// A key step: button `button` (1-based) pressed for exactly one frame.
data::cKeyStep OneFramePress(int button) {
  data::cKeyStep k;
  k.m_Keys.assign(data::kKeyStepKeys, 0);
  k.m_Keys[static_cast<size_t>(10 + button)] = 1;
  k.m_nMinFrames = k.m_nMaxFrames = 1;
  return k;
}

TEST_F(SceneCommandTest, GameWaitFreezesInsideItsFrameAndLeavesTheInputAlone) {
  // Button 1 holds the game for 0.1 s (6 frames); button 2 plays a sound.
  data::cFlow wait = Flow(stage::TRG_ALWAYS, {Cmd(behaviour::CMD_GAME_WAIT, 0, {1})});
  wait.m_Keys = {OneFramePress(1)};
  data::cFlow probe = Flow(stage::TRG_ALWAYS, {Sound(5)});
  probe.m_Keys = {OneFramePress(2)};
  stage.m_PlacedCharas.front().m_Flows = {wait, probe};  // the hero, placed above the floor
  stage::cGameScene& s = Playing();
  const stage::cHero& hero = *s.World().Hero();
  const long long draws = s.Draws();
  const double y = hero.m_dY;
  s.m_nInputWord = 1u << input::kButtonShift;
  s.Frame();
  // Six frozen pictures inside the command, then the rest of the frame, in
  // which the hero still falls, and its own picture.
  EXPECT_EQ(s.Draws() - draws, 7);
  EXPECT_GT(hero.m_dY, y);
  // The very next frame plays and sees button 2 go down after button 1.
  s.m_nInputWord = 2u << input::kButtonShift;
  s.Frame();
  EXPECT_EQ(s.Draws() - draws, 8);
  EXPECT_EQ(Count(s.World().m_frameSounds, 5 + 16), 1);
}

TEST_F(SceneCommandTest, StageClearFromACharactersFlowEndsTheStage) {
  data::cCharaDef& c = Place(8, 14);
  c.m_nActivation = 3;
  data::cFlow clear = Flow(stage::TRG_ALWAYS, {Wait(1), Cmd(behaviour::CMD_STAGE_CLEAR, 0, {})});
  c.m_Flows = {clear};
  stage::cGameScene& s = Playing();
  for (int i = 0; i < 7; ++i) {
    s.Frame();
    EXPECT_EQ(s.Phase(), stage::GS_PLAY) << i;
  }
  // The clear runs in the 7th frame, after the 6 of the wait and after the
  // hero had its turn; the hero's next sub-step ends the stage.
  s.Frame();
  EXPECT_EQ(s.Phase(), stage::GS_STAGE_END);
}

TEST_F(SceneCommandTest, StageStartFlowsRunDuringSetUp) {
  data::cFlowCmd sound = Sound(3);
  sound.m_nNoWait = 1;
  stage.m_PlacedCharas.front().m_Flows = {Flow(stage::TRG_STAGE_START, {sound})};
  stage::cGameScene& s = Scene();
  s.Frame();  // Begin sets the stage up
  EXPECT_EQ(Count(s.World().m_frameSounds, 3 + 16), 1);
}

TEST_F(SceneCommandTest, StageMusicIsRequestedWithItsOption) {
  // Stage fields 24 music, 25 its option, 26 carry on with the music playing.
  struct cCase {
    const char* name;
    bool entering;  // entering the stage, or restarting it
    int number, option, carryOn, playing;
    bool requested;
  };
  const std::vector<cCase> cases = {
      {"entering starts the music with its option", true, 3, 1, 0, 0, true},
      {"entering restarts the music already playing", true, 3, 2, 0, 3, true},
      {"carrying on leaves the same music playing", true, 3, 1, 1, 3, false},
      {"carrying on from other music starts the stage's", true, 3, 1, 1, 5, true},
      {"music 0 is requested even when carrying on", true, 0, 0, 1, 0, true},
      {"a restart leaves the same music playing", false, 3, 1, 0, 3, false},
      {"a restart after other music starts it again", false, 3, 1, 0, 5, true},
  };
  for (const cCase& k : cases) {
    SCOPED_TRACE(k.name);
    stage.Field(24) = k.number;
    stage.Field(25) = k.option;
    stage.Field(26) = k.carryOn;
    stage::cGameScene& s = Scene();
    std::vector<std::pair<int, int>> requests;
    s.World().hooks.playMusic = [&](int number, int option) { requests.emplace_back(number, option); };
    manager.m_nLastMusic = k.playing;
    if (k.entering) {
      s.Frame();  // Begin sets the stage up
    } else {
      s.SetStage(true, false);
    }
    const std::vector<std::pair<int, int>> want =
        k.requested ? std::vector<std::pair<int, int>>{{k.number, k.option}} : std::vector<std::pair<int, int>>{};
    EXPECT_EQ(requests, want);
  }
}

TEST_F(SceneCommandTest, HiddenBackgroundLayerShowsAgainWhenTheStageRestarts) {
  stage.m_Layers.resize(2);
  stage.m_PlacedCharas.front().m_Flows = {
      Flow(stage::TRG_ALWAYS, {Cmd(behaviour::CMD_BACKGROUND, 0, {2, 1}), Wait(100)})};
  stage::cGameScene& s = Playing();
  s.Frame();
  EXPECT_EQ(s.World().m_abLayerHidden[1], 1);
  s.SetStage(true, false);
  EXPECT_EQ(s.World().m_abLayerHidden[1], 0);
}

}  // namespace
}  // namespace m4::test

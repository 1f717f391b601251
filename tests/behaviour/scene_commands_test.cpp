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

}  // namespace
}  // namespace m4::test

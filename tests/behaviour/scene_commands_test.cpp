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

TEST_F(SceneCommandTest, GameWaitHoldsEverythingForItsTenthsOfASecond) {
  // The hero, placed above the floor, waits 0.1 s once as soon as play starts.
  data::cFlow wait = Flow(stage::TRG_ALWAYS, {Cmd(behaviour::CMD_GAME_WAIT, 0, {1}), Wait(100)});
  stage.m_PlacedCharas.front().m_Flows = {wait};
  stage::cGameScene& s = Playing();
  const double y0 = s.World().Hero()->m_dY;
  s.Frame();  // the command runs in this frame; the hero still falls in it
  const double y1 = s.World().Hero()->m_dY;
  EXPECT_GT(y1, y0);
  for (int i = 0; i < 6; ++i) {
    s.Frame();
    EXPECT_EQ(s.World().Hero()->m_dY, y1) << i;
  }
  s.Frame();
  EXPECT_GT(s.World().Hero()->m_dY, y1);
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

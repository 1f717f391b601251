// The effect commands reach the stage: a screen or character effect played to
// its end holds the game for exactly its frames; one that does not wait runs
// beside the play; numbers past the tables do nothing; the tint is kept.
#include "behaviour/commands.h"
#include "engine_fixture.h"
#include "gfx/effect_timer.h"
#include "stage/game_scene_fixture.h"

namespace m4::test {
namespace {

class EffectCommandTest : public GameSceneTest {
 protected:
  EffectCommandTest() {
    data::cScrEffect none, shake;
    shake.m_nType = 2;  // 振動（横）
    shake.m_aParam[0] = 1;  // one tenth: 6 frames, the end drawn once more
    shake.m_aParam[1] = 4;
    shake.m_aParam[2] = 2;
    database.m_ScrEffects = {none, shake};
    data::cCharaEffect cnone, grow;
    grow.m_nType = 11;  // 拡大
    grow.m_aParam[0] = 2;
    grow.m_aParam[1] = 0;
    grow.m_aParam[2] = 32;
    database.m_CharaEffects = {cnone, grow};
  }
  // The hero runs `cmds` when button 1 goes down.
  stage::cGameScene& WithCommands(std::vector<data::cFlowCmd> cmds) {
    data::cFlow f = Flow(stage::TRG_ALWAYS, std::move(cmds));
    data::cKeyStep k;
    k.m_Keys.assign(data::kKeyStepKeys, 0);
    k.m_Keys[11] = 1;
    k.m_nMinFrames = k.m_nMaxFrames = 1;
    f.m_Keys = {k};
    stage.m_PlacedCharas.front().m_Flows = {f};
    stage::cGameScene& s = Scene();
    s.Frame();
    while (s.Phase() != stage::GS_PLAY) s.Frame();
    return s;
  }
  long long Press(stage::cGameScene& s) {
    const long long draws = s.Draws();
    s.m_nInputWord = 1u << input::kButtonShift;
    s.Frame();
    s.m_nInputWord = 0;
    return s.Draws() - draws;
  }
};

TEST_F(EffectCommandTest, EffectsPlayedToTheirEndHoldTheGameForTheirFrames) {
  struct cCase {
    const char* name;
    data::cFlowCmd cmd;
    long long draws;  // pictures in the frame of the command
  } cases[] = {
      {"screen, waits", Cmd(behaviour::CMD_SCREEN_EFFECT, 0, {1, gfx::PLAY_ONCE, 1}), 7 + 1},
      {"screen, there and back", Cmd(behaviour::CMD_SCREEN_EFFECT, 0, {1, gfx::PLAY_THERE_AND_BACK, 1}), 14 + 1},
      {"screen, repeated never holds", Cmd(behaviour::CMD_SCREEN_EFFECT, 0, {1, gfx::PLAY_REPEAT, 1}), 1},
      {"character, waits", Cmd(behaviour::CMD_CHARA_EFFECT, 0, {1, gfx::PLAY_ONCE, 1}), 13 + 1},
      {"screen, past the table", Cmd(behaviour::CMD_SCREEN_EFFECT, 0, {2, 0, 1}), 1},
      {"character, past the table", Cmd(behaviour::CMD_CHARA_EFFECT, 0, {5, 0, 1}), 1},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    stage::cGameScene& s = WithCommands({c.cmd});
    EXPECT_EQ(Press(s), c.draws);
    EXPECT_EQ(s.World().Hero()->m_effect.number, 0);
    // A held effect has ended; a repeated one still runs.
    EXPECT_EQ(s.Effects().Screen().number != 0, std::string(c.name).find("repeated") != std::string::npos);
  }
}

TEST_F(EffectCommandTest, WithoutWaitingTheEffectRunsBesideThePlay) {
  stage::cGameScene& s = WithCommands({Cmd(behaviour::CMD_CHARA_EFFECT, 0, {1, gfx::PLAY_ONCE, 0}),
                                       Cmd(behaviour::CMD_SCREEN_TINT, 0, {255, 0, 0, 40})});
  EXPECT_EQ(Press(s), 1);
  const gfx::cCharaEffectRun& e = s.World().Hero()->m_effect;
  EXPECT_EQ(e.number, 1);
  EXPECT_EQ(e.timer.Frame(), 1);  // drawn once, in that frame
  for (int i = 0; i < 12; ++i) s.Frame();
  EXPECT_EQ(e.number, 0);
  EXPECT_EQ(s.Effects().Tint().rgb, 0xFF0000u);
  EXPECT_EQ(s.Effects().Tint().percent, 40);
}

}  // namespace
}  // namespace m4::test

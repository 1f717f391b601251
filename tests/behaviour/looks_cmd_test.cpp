// Commands that change how a character or the stage looks: "アニメの実行"
// plays an animation through the command animations and waits for a locked
// frame; "グラフィックの変更" takes the picture of a palette character;
// "背景の変更" shows, hides and toggles background layers.
#include "data/common_palette.h"
#include "engine_fixture.h"

namespace m4::test {
namespace {

using behaviour::Flows;

class LooksTest : public EngineTest {};

// The pictures an author sees, draw by draw, from the frame that runs
// "アニメの実行" on. A draw advances the player before it shows, so the first
// frame of an animation that was just set shows one draw less than its time.
struct cAnimCase {
  const char* name;
  stage::cAnimation standing;  // animation 0, showing when the command runs
  int passes;
  std::vector<int> pictures;
};

TEST_F(LooksTest, AnimationPlaysItsPassesThenTheCharacterStandsAgain) {
  // Animation 4: picture 5 then 6, two draws each, looped.
  const stage::cAnimation played = {{5, 2, 0}, {6, 2, 0}, {-2, 0, 0}};
  const std::vector<cAnimCase> cases = {
      {"once through", {{0, 1, 0}, {-2, 0, 0}}, 1, {5, 6, 6, 5, 0, 0}},
      {"twice through", {{0, 1, 0}, {-2, 0, 0}}, 2, {5, 6, 6, 5, 5, 6, 6, 5, 0}},
      {"a count below 1 plays it once", {{0, 1, 0}, {-2, 0, 0}}, 0, {5, 6, 6, 5, 0}},
      // Picture 1 of the standing animation is locked: the command waits for
      // it to pass and then plays in full.
      {"after a locked frame", {{1, 2, 1}, {2, 2, 0}, {-2, 0, 0}}, 1, {1, 2, 5, 6, 6, 5, 1}},
  };
  for (const cAnimCase& k : cases) {
    SCOPED_TRACE(k.name);
    fx.world.m_charas.clear();
    stage::cNpc& c = Npc({Flow(stage::TRG_ALWAYS, {Cmd(behaviour::CMD_ANIME, 0, {4, k.passes}), Wait(100)})});
    std::vector<stage::cAnimation> table(5, stage::cAnimation{{9, 1, 0}, {-2, 0, 0}});
    table[0] = k.standing;
    table[4] = played;
    c.m_anim.SetTable(table);
    std::vector<int> shown;
    for (size_t i = 0; i < k.pictures.size(); ++i) {
      PhysicsFrame(c);
      shown.push_back(c.m_anim.Advance());
    }
    EXPECT_EQ(shown, k.pictures);
    EXPECT_TRUE(Flows(c).anims.empty());
  }
}

TEST_F(LooksTest, AnimationOutsideTheTableIsNotPlayed) {
  stage::cNpc& c = Npc({Flow(stage::TRG_ALWAYS, {Cmd(behaviour::CMD_ANIME, 0, {7, 1}), Wait(100)})});
  c.m_anim.SetTable({{{0, 1, 0}, {-2, 0, 0}}});
  PhysicsFrame(c);
  EXPECT_EQ(c.m_anim.Animation(), 0);
  EXPECT_TRUE(Flows(c).anims.empty());
}

TEST_F(LooksTest, GraphicIsTakenFromAPaletteCharacter) {
  data::cCommonPalette common;
  common.m_Charas.resize(3);
  common.m_Charas[2].m_nPicture = 4, common.m_Charas[2].m_nPictureKind = 4, common.m_Charas[2].m_nPictureOffset = 2;
  fx.world.m_pCommonPalette = &common;
  fx.stage.m_Charas.resize(3);
  fx.stage.m_Charas[2].m_nPicture = 3, fx.stage.m_Charas[2].m_nPictureKind = 1, fx.stage.m_Charas[2].m_nPictureOffset = 6;
  struct cCase {
    const char* name;
    int palette, number, shift;
    int picture, kind, offset;  // what the character shows afterwards
  };
  // The character starts with sheet 1, family 1, first cell 0.
  const std::vector<cCase> cases = {
      {"stage palette, shifted", 1, 2, 3, 3, 1, 9},
      {"common palette", 0, 2, 0, 4, 4, 2},
      {"a shift below the sheet's first cell stops there", 1, 2, -10, 3, 1, 0},
      {"the none entry changes nothing", 1, 0, 0, 1, 1, 0},
      {"a number beyond the palette changes nothing", 0, 3, 0, 1, 1, 0},
  };
  for (const cCase& k : cases) {
    SCOPED_TRACE(k.name);
    fx.world.m_charas.clear();
    stage::cNpc& c = Npc({Flow(stage::TRG_ALWAYS, {Cmd(behaviour::CMD_GRAPHIC, 0, {k.palette, k.number, k.shift})})},
                         [](data::cCharaDef& d) { d.m_nPictureKind = 1; });
    Frame();
    EXPECT_EQ(c.m_def.m_nPicture, k.picture);
    EXPECT_EQ(c.m_def.m_nPictureKind, k.kind);
    EXPECT_EQ(c.m_def.m_nPictureOffset, k.offset);
  }
}

TEST_F(LooksTest, BackgroundLayersAreShownHiddenAndToggled) {
  fx.stage.m_Layers.resize(3);
  struct cStep {
    int layer, how;
    std::array<uint8_t, 3> hidden;  // layers 1-3 afterwards
  };
  // 0 "表示", 1 "非表示", 2 "反転"; layer numbers count from 1.
  const std::vector<cStep> steps = {
      {2, 1, {0, 1, 0}}, {2, 2, {0, 0, 0}}, {3, 2, {0, 0, 1}}, {3, 0, {0, 0, 0}},
      {1, 1, {1, 0, 0}}, {1, 1, {1, 0, 0}},  // hiding twice stays hidden
      {4, 1, {1, 0, 0}}, {0, 1, {1, 0, 0}},  // no such layer
  };
  stage::cNpc& c = Npc({});
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    behaviour::InstallFlows(c, {Flow(stage::TRG_ALWAYS, {Cmd(behaviour::CMD_BACKGROUND, 0, {steps[i].layer, steps[i].how})})},
                            false, 0);
    Frame();
    for (size_t l = 0; l < 3; ++l) EXPECT_EQ(fx.world.m_abLayerHidden[l], steps[i].hidden[l]) << "layer " << l + 1;
  }
}

}  // namespace
}  // namespace m4::test

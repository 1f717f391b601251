// The option screen driven frame by frame: values wrap inside their ranges,
// the effect volume applies at once and cancel puts back the value from before
// the edit, the listed items follow the project, and leaving saves and applies
// the music switch.
#include <gtest/gtest.h>

#include <vector>

#include "audio/sound_effects.h"
#include "core/scene_manager.h"
#include "platform/clock.h"
#include "screens/option_scene.h"
#include "screens/scene_factory.h"

namespace m4::screens {
namespace {

using input::DIR_DOWN;
using input::DIR_UP;

struct OptionSceneTest : ::testing::Test {
  OptionSceneTest() {
    for (auto& e : system.m_OptionMenu) e.m_nShown = 1;
    ctx.system = &system;
    ctx.pad = &pad;
    ctx.menus = &menus;
    ctx.option = &option;
    ctx.setEffectVolume = [this](int level) { volumes.push_back(audio::EffectVolumeAttenuation(level)); };
    ctx.applyScreenLevel = [this](int level) { levels.push_back(level); };
    ctx.switchMusic = [this](bool on) { music.push_back(on); };
    ctx.saveOption = [this] {
      ++saves;
      return true;
    };
    manager.SetClock(&clock);
    manager.m_nFadeLength = 1;
    manager.SetFactory(SceneFactory({}, nullptr, [this] { return ctx; }));
  }
  void Press(std::uint16_t directions, std::uint16_t buttons = 0) {
    pad.m_nDirections = directions;
    pad.m_nButtons = buttons;
    ASSERT_TRUE(manager.RunFrame());
    pad.m_nDirections = pad.m_nButtons = 0;
  }
  cOptionScene& Enter() {
    manager.m_nCurrentKind = core::SCENE_OPTION;
    Press(0);
    Press(0);
    return *dynamic_cast<cOptionScene*>(manager.CurrentScene());
  }
  // Moves the list cursor down to row `row` from the top.
  void ToRow(int row) {
    for (int i = 0; i < row; ++i) Press(DIR_DOWN);
  }

  data::cSystemData system;
  data::cOption option;
  input::cInputState pad;
  cMenuStack menus;
  cScreenContext ctx;
  platform::cVirtualClock clock;
  core::cSceneManager manager;
  std::vector<int> volumes, levels;
  std::vector<bool> music;
  int saves = 0;
};

TEST_F(OptionSceneTest, VolumeWrapsAppliesAtOnceAndCancelRestores) {
  cOptionScene& s = Enter();
  ASSERT_EQ(option.m_nSeVolume, data::kMaxSeVolume);
  ToRow(OPT_EFFECT_VOLUME);
  Press(0, BTN_CONFIRM);
  ASSERT_TRUE(s.Editing());
  Press(DIR_UP);  // 10 wraps to 0: silence
  EXPECT_EQ(option.m_nSeVolume, 0);
  Press(DIR_DOWN);
  Press(DIR_DOWN);
  EXPECT_EQ(option.m_nSeVolume, 9);
  // The table of levels as the effects hear them.
  EXPECT_EQ(volumes, (std::vector<int>{audio::kSilentAttenuation, 0, -30}));
  Press(0, BTN_CANCEL);
  EXPECT_FALSE(s.Editing());
  EXPECT_EQ(option.m_nSeVolume, data::kMaxSeVolume) << "the value from before the edit";
  EXPECT_EQ(volumes.back(), 0) << "and its volume applied again";
  // The screen level wraps the other way and is applied at every change.
  Press(DIR_UP);
  Press(DIR_UP);
  Press(0, BTN_CONFIRM);
  Press(DIR_DOWN);
  EXPECT_EQ(option.m_nScreenLevel, kScreenLevels - 1);
  Press(0, BTN_CONFIRM);
  EXPECT_EQ(levels, std::vector<int>{kScreenLevels - 1});
  EXPECT_EQ(s.ValueText(OPT_MUSIC), "ON");
}

TEST_F(OptionSceneTest, LeavingAppliesTheMusicSwitchAndSaves) {
  Enter();
  ToRow(OPT_MUSIC);
  Press(0, BTN_CONFIRM);
  Press(DIR_UP);  // on -> off
  Press(0, BTN_CONFIRM);
  EXPECT_EQ(option.m_nBgm, 0);
  EXPECT_TRUE(music.empty()) << "music changes only as the screen is left";
  // The switch applies once the fade-out has ended, not while the music fades with the picture.
  manager.m_nFadeLength = 4;
  Press(0, BTN_CANCEL);
  int fadeFrames = 0;
  for (; fadeFrames < 10 && manager.m_nCurrentKind == core::SCENE_OPTION; ++fadeFrames) {
    EXPECT_TRUE(music.empty()) << "fade frame " << fadeFrames;
    EXPECT_EQ(saves, 0);
    Press(0);
  }
  EXPECT_GT(fadeFrames, 1) << "the fade took frames";
  EXPECT_EQ(manager.m_nCurrentKind, core::SCENE_TITLE);
  EXPECT_EQ(music, std::vector<bool>{false});
  EXPECT_EQ(manager.m_nLastMusic, -1) << "the title's request plays again";
  EXPECT_EQ(saves, 1);
}

TEST_F(OptionSceneTest, ListedItemsFollowTheProjectAndTheNameIsTyped) {
  for (auto& e : system.m_OptionMenu) e.m_nShown = 0;
  EXPECT_EQ(Enter().Listed(), std::vector<int>{OPT_SCREEN_LEVEL}) << "none enabled: the first";
  system.m_OptionMenu[OPT_RANKING_NAME].m_nShown = 1;
  system.m_OptionMenu[OPT_LEAVE].m_nShown = 1;
  manager.m_nCurrentKind = core::SCENE_TITLE;
  Press(0);
  cOptionScene& s = Enter();
  EXPECT_EQ(s.Listed(), (std::vector<int>{OPT_RANKING_NAME, OPT_LEAVE}));
  Press(0, BTN_CONFIRM);
  pad.m_szTyped = "\b\b\bXYZW\n";  // three characters at most
  Press(0);
  pad.m_szTyped.clear();
  EXPECT_EQ(option.m_strRankingName, "XYZ");
}

}  // namespace
}  // namespace m4::screens

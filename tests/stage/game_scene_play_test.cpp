// Frames of play: the time limit, the removal areas, the phases' transitions.
#include <functional>
#include <string>

#include "data/system_data.h"
#include "game_scene_fixture.h"
#include "gfx/surface.h"
#include "input/input_state.h"

namespace m4::test {
namespace {

using stage::cGameScene;

// Runs whole scene frames (phases included) and gathers the frames' sounds.
std::vector<int> RunFrames(cGameScene& s, int n, std::vector<int>* deathsAt = nullptr) {
  std::vector<int> sounds;
  for (int i = 1; i <= n; ++i) {
    const int before = s.HeroDeaths();
    s.Frame();
    sounds.insert(sounds.end(), s.World().m_frameSounds.begin(), s.World().m_frameSounds.end());
    if (deathsAt && s.HeroDeaths() != before) deathsAt->push_back(i);
  }
  return sounds;
}

TEST_F(GameSceneTest, TimeRunningOutKillsTheHeroOnce) {
  stage.Field(14) = 1;
  stage.Field(15) = 2;
  stage.Field(16) = 1;  // the warning from one second left
  cGameScene& s = Scene();
  s.Frame();  // Begin, then the first fade frame
  while (s.Phase() != stage::GS_PLAY) s.Frame();
  std::vector<int> deaths;
  const std::vector<int> sounds = RunFrames(s, 121, &deaths);
  // Two seconds are 120 frames of play; the death is settled by the next
  // frame's draw, which sets the stage up again.
  EXPECT_EQ(deaths, std::vector<int>{120});
  EXPECT_EQ(Count(sounds, 8), 1);
  EXPECT_EQ(Count(sounds, 13), 1) << "the warning sounds once a second while one second is left";
  EXPECT_EQ(s.TimeLeft(), 2) << "set up again";
  EXPECT_EQ(s.Phase(), stage::GS_READY);
}

TEST_F(GameSceneTest, CameraCentredAtSetUpHoldsStillWhileTheHeroOnlyFalls) {
  stage.Field(36) = 25;  // an odd width: its half is not a whole dot
  stage.m_PlacedCharas.front().m_nX = 15;
  cGameScene& s = Scene();
  s.Frame();  // Begin sets the stage up
  const stage::cHero& hero = *s.World().Hero();
  const double x = s.World().m_scroll[0].m_dPos;
  EXPECT_EQ(x, hero.m_dX - 320 + 12.5);
  while (s.Phase() != stage::GS_PLAY) s.Frame();
  const double y = hero.m_dY;
  RunFrames(s, 5);
  ASSERT_GT(hero.m_dY, y);
  EXPECT_EQ(s.World().m_scroll[0].m_dPos, x);
}

TEST_F(GameSceneTest, WithoutTimeLimitTheTimeStaysAt999) {
  stage.Field(15) = 1;  // ignored: the limit is switched off
  cGameScene& s = Scene();
  s.SetStage(false, true);
  s.SetPhase(stage::GS_PLAY);
  for (int i = 0; i < 200; ++i) s.PlayFrame();
  EXPECT_TRUE(s.NoTimeLimit());
  EXPECT_EQ(s.TimeLeft(), 999);
  EXPECT_EQ(s.HeroDeaths(), 0);
  EXPECT_EQ(s.FrameCounter(), 200);
  EXPECT_EQ(s.PlayTime(), 333);
}

// A character on screen is moved past the right edge in sub-step 2 of the
// first frame; the right-hand removal area takes it only in the next frame's
// first sub-step.
TEST_F(GameSceneTest, RemovalAreasAreTestedInTheFirstSubStepOnly) {
  Place(8, 14);
  SubSteps(4);
  stage.m_Rects[0].m_aSwitch[1] = 1;
  cGameScene& s = Scene();
  std::vector<std::pair<int, int>> seen;  // (frame, sub-step) of the character's flows
  s.World().hooks.runFlows = [&](stage::cChara& c, bool) {
    if (c.IsHero()) return true;
    seen.emplace_back(s.FrameCounter(), s.World().m_nCurrentSubStep);
    if (s.FrameCounter() == 1 && s.World().m_nCurrentSubStep == 2) {
      c.m_dX = s.World().m_scroll[0].m_dPos + 700;
      c.UpdateEdges();
    }
    return true;
  };
  s.SetStage(false, true);
  s.SetPhase(stage::GS_PLAY);
  ASSERT_EQ(s.World().m_charas.size(), 1u);
  s.PlayFrame();
  EXPECT_EQ(s.World().m_charas.size(), 1u) << "still there after the frame that moved it out";
  s.PlayFrame();
  EXPECT_TRUE(s.World().m_charas.empty());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), std::make_pair(1, 1));
}

TEST_F(GameSceneTest, StageEndWaitsFiftyFramesThenFadesOut) {
  cGameScene& s = Scene();
  s.World().hooks.runFlows = [&](stage::cChara& c, bool) {
    if (c.IsHero() && s.FrameCounter() == 3) s.World().m_nStageEndRequest = 1;
    return true;
  };
  s.SetStage(false, true);
  s.SetPhase(stage::GS_PLAY);
  manager.m_nFadeLength = 4;
  manager.m_nCurrentKind = core::SCENE_GAME;
  const std::vector<int> sounds = RunFrames(s, 3);
  EXPECT_EQ(Count(sounds, 14), 1);
  EXPECT_EQ(s.Phase(), stage::GS_STAGE_END);
  RunFrames(s, stage::kStageEndFrames - 1);
  EXPECT_EQ(s.Phase(), stage::GS_STAGE_END);
  RunFrames(s, 1);
  EXPECT_EQ(s.Phase(), stage::GS_FADE_OUT);
  RunFrames(s, 4);
  EXPECT_EQ(s.Phase(), -1) << "the next activation enters through Begin";
  EXPECT_EQ(manager.m_nPreviousKind, core::SCENE_GAME);
  EXPECT_EQ(manager.m_nFrameRate, 60);
}

// The stage end draws the stage frozen, but the effects still run: a death
// effect that started just before the stage ended plays on to its end.
TEST_F(GameSceneTest, DeathEffectsRunOnThroughTheStageEnd) {
  data::cCharaEffect none, burst;
  burst.m_nType = 1;  // 破裂
  burst.m_aParam[0] = 5;  // half a second: 30 frames
  burst.m_aParam[2] = 32;
  database.m_CharaEffects = {none, burst};
  data::cCharaDef& npc = Place(8, 14);
  npc.m_nDeathEffect = 1;
  npc.m_nDeathEffectSource = 1;
  npc.m_nActivation = 3;
  switches.push_back({data::SYS_DEAD_KEEP_ANIMATION, 1});
  cGameScene& s = Scene();
  s.World().hooks.runFlows = [&](stage::cChara& c, bool) {
    if (!c.IsHero() && s.FrameCounter() == 2) c.m_nHp = 0;
    if (c.IsHero() && s.FrameCounter() == 4) s.World().m_nStageEndRequest = 1;
    return true;
  };
  s.SetStage(false, true);
  s.SetPhase(stage::GS_PLAY);
  RunFrames(s, 4);
  ASSERT_EQ(s.Phase(), stage::GS_STAGE_END);
  ASSERT_EQ(s.World().m_charas.size(), 1u);
  const stage::cNpc& dead = *s.World().m_charas.front();
  ASSERT_TRUE(dead.m_bVanished);
  ASSERT_EQ(dead.m_effect.number, 1);
  const double before = dead.m_effect.timer.Value();
  RunFrames(s, 10);
  EXPECT_DOUBLE_EQ(dead.m_effect.timer.Value(), before + 10 * 32.0 / 30);
  RunFrames(s, 30);
  EXPECT_TRUE(s.World().m_charas.empty()) << "removed once its death effect has ended";
}

// Palette entry 0 is the transparent colour: the last picture of a fade-out
// must never be cleared with it.
TEST_F(GameSceneTest, TheFadeOutEndsOnColourSixteen) {
  gfx::DDRelease();
  ASSERT_TRUE(gfx::DDInit(false, nullptr, 640, 480, 8, false, 0, 1, 60, true, nullptr, nullptr, 0));
  cGameScene& s = Scene();
  s.SetStage(false, true);
  manager.m_nFadeLength = 2;
  s.SetPhase(stage::GS_FADE_OUT);
  RunFrames(s, 2);
  ASSERT_EQ(s.Phase(), -1);
  const gfx::cPixels* back = gfx::DDBackBuffer()->lpPixels;
  ASSERT_TRUE(back && back->Indexed());
  EXPECT_EQ(back->Row8(0)[0], core::kFadeClearColour);
  EXPECT_EQ(back->Row8(479)[639], core::kFadeClearColour);
  gfx::DDRelease();
}

TEST_F(GameSceneTest, GameOverWaitsForTheConfirmKey) {
  stage.Field(14) = 1;
  stage.Field(15) = 1;
  cGameScene& s = Scene();
  stage::cGameSceneSource src = s.Source();
  src.directPlay = false;
  src.lives = 1;
  s.SetSource(src);
  manager.m_nPreviousKind = core::SCENE_TITLE;
  manager.m_nFadeLength = 1;
  s.Frame();  // Begin takes the one life
  EXPECT_EQ(s.Lives(), 0);
  while (s.Phase() != stage::GS_GAME_OVER && s.FrameCounter() < 100) s.Frame();
  ASSERT_EQ(s.Phase(), stage::GS_GAME_OVER);
  RunFrames(s, 30);
  EXPECT_EQ(s.Phase(), stage::GS_GAME_OVER);
  s.m_bConfirmKey = true;
  RunFrames(s, 1);
  EXPECT_EQ(s.Phase(), stage::GS_FADE_OUT);
  EXPECT_EQ(s.ReturnKind(), core::SCENE_TITLE);
}

}  // namespace
}  // namespace m4::test

namespace m4::test {
namespace {

// The hero's death checks name themselves in the debug log, and the death
// runs once: the sound, then the settling at the next frame's draw.
TEST_F(GameSceneTest, HeroDeathsAreLoggedByTheirCheck) {
  struct {
    const char* name;
    std::function<void(data::cStage&)> change;
    const char* line;
  } const cases[] = {
      {"no floor: falls out of the field", [](data::cStage& s) { s.m_PlacedBlocks.clear(); }, "Dead 2"},
      {"a lethal floor", [](data::cStage& s) { s.m_Blocks[1].m_nSolidity = 2; for (auto& b : s.m_PlacedBlocks) b.m_nSolidity = 2; },
       "Dead 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stage = PlayableStage();
    c.change(stage);
    cGameScene& s = Scene();
    s.SetStage(false, true);
    s.SetPhase(stage::GS_PLAY);
    std::vector<std::string> log;
    std::vector<int> sounds;
    for (int i = 0; i < 200 && s.HeroDeaths() == 0; ++i) {
      s.Frame();
      log.insert(log.end(), s.World().m_frameLog.begin(), s.World().m_frameLog.end());
      sounds.insert(sounds.end(), s.World().m_frameSounds.begin(), s.World().m_frameSounds.end());
    }
    EXPECT_EQ(log, std::vector<std::string>{c.line});
    EXPECT_EQ(Count(sounds, 8), 1);
    ASSERT_TRUE(s.World().Hero()->m_bVanished);
    s.Frame();  // the draw settles it: direct play sets the stage up again
    EXPECT_FALSE(s.World().Hero()->m_bVanished);
    EXPECT_EQ(s.Phase(), stage::GS_READY);
  }
}

// A hero pushed into a lethal wall while its grace counter runs does not die;
// the rest of the frame's update is skipped, but the frame is still drawn.
TEST_F(GameSceneTest, GraceKeepsAPushedHeroAliveAndTheFrameIsDrawn) {
  data::cBlock lethal = stage.m_Blocks[1];
  lethal.m_nSolidity = 2;
  lethal.m_nX = 3, lethal.m_nY = 14;
  stage.m_PlacedBlocks.push_back(lethal);
  data::cCharaDef& pusher = Place(0, 14);
  pusher.m_nBlockChara = 1;
  pusher.m_nMoveType = 2;  // a flyer that blocks stop
  pusher.m_nStop = 0;      // its inertia never decays
  pusher.m_nActivation = 3;
  cGameScene& s = Scene();
  s.SetStage(false, true);
  s.SetPhase(stage::GS_PLAY);
  stage::cHero& hero = *s.World().Hero();
  for (int i = 0; i < 60; ++i) s.Frame();  // the hero lands on the floor
  ASSERT_EQ(hero.m_bAirborne, 0);
  ASSERT_LT(hero.m_dRight, 416.0);  // clear of the lethal block at column 13
  stage::cNpc& block = *s.World().m_charas.front();
  block.m_dInertiaX = 8;
  hero.m_nGrace = 1000;
  bool graceFrame = false;
  for (int i = 0; i < 10 && !graceFrame; ++i) {
    const long long draws = s.Draws();
    s.Frame();
    EXPECT_EQ(s.Draws(), draws + 1);
    graceFrame = hero.m_dRight >= 416.0;
  }
  ASSERT_TRUE(graceFrame) << "the block character never pushed the hero into the wall";
  EXPECT_FALSE(hero.m_bVanished);
  EXPECT_EQ(s.HeroDeaths(), 0);
  EXPECT_TRUE(s.World().m_frameLog.empty());

  hero.m_nGrace = 0;  // without grace the same push kills
  for (int i = 0; i < 3 && s.HeroDeaths() == 0; ++i) s.Frame();
  EXPECT_EQ(s.HeroDeaths(), 1);
}

// The hero's switches act on the frame's pad before the stage sees it: input
// off takes every key, press off the buttons only.
TEST_F(GameSceneTest, HeroSwitchesTakeKeysAwayBeforeTheStageSeesThem) {
  cGameScene& s = Scene();
  s.SetStage(false, true);
  s.SetPhase(stage::GS_PLAY);
  stage::cHero& hero = *s.World().Hero();
  struct cCase {
    const char* name;
    int inputOff, pressOff;
    std::uint16_t directions, buttons;
  };
  const cCase cases[] = {
      {"both off", 0, 0, input::DIR_LEFT, 1},
      {"input off", 1, 0, 0, 0},
      {"press off", 0, 1, input::DIR_LEFT, 0},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    hero.m_bInputOff = c.inputOff;
    hero.m_bPressOff = c.pressOff;
    s.m_nInputWord = input::PadWord(input::DIR_LEFT, 1);
    s.Frame();
    EXPECT_EQ(s.World().m_input.m_nDirections, c.directions);
    EXPECT_EQ(s.World().m_input.m_nButtons, c.buttons);
  }
}

// A rider counts the sub-steps of the frame in which it moved with its ride;
// the count starts again every frame.
TEST_F(GameSceneTest, RideCountsTheFramesSubStepsAndStartsAgainEachFrame) {
  SubSteps(4);
  data::cCharaDef& platform = Place(2, 12);
  platform.m_nBlockChara = 1;
  platform.m_nMoveType = 2;
  cGameScene& s = Scene();
  s.SetStage(false, true);
  s.SetPhase(stage::GS_PLAY);
  stage::cHero& hero = *s.World().Hero();
  for (int i = 0; i < 60 && !hero.m_bRiding; ++i) s.Frame();
  ASSERT_TRUE(hero.m_bRiding) << "the hero never landed on the platform";
  for (int i = 0; i < 3; ++i) {
    s.Frame();
    EXPECT_EQ(hero.m_nRideSteps, 4) << "frame " << i;
  }
}

}  // namespace
}  // namespace m4::test

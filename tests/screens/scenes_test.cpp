// The title, world map, map menu and challenge list driven frame by frame with
// pad states, as a headless run drives them, asserting what they chose and saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scene_manager.h"
#include "data/project_files.h"
#include "platform/clock.h"
#include "platform/text_encoding.h"
#include "screens/challenge_scene.h"
#include "screens/progress_ops.h"
#include "screens/save_slots.h"
#include "screens/scene_factory.h"
#include "screens/title_scene.h"
#include "screens/world_map_scene.h"
#include "support/temp_dir.h"

namespace m4::screens {
namespace {

using input::DIR_DOWN;
using input::DIR_LEFT;
using input::DIR_RIGHT;
using input::DIR_UP;

struct ScreensTest : ::testing::Test {
  ScreensTest() {
    data::InitPaths(dir.path(), dir.path());
    for (auto& e : system.m_TitleMenu) e.m_nShown = 1;
    for (auto& e : system.m_MapMenu) e.m_nShown = 1;
    system.SetField(data::SYS_STORY_SAVE_SLOTS, 1);
    system.m_StartLives = {3, 5, 2, 0};
    system.m_UnlimitedLives = {0, 0, 0, 0};
    // A 6 x 3 map: a wall chip at (3, 1); stage 1 at (2, 0) opens its box by
    // itself, stage 2 at (0, 2) needs the confirm key and stage 1 cleared.
    map.SetSize(6, 3);
    map.m_Chips.resize(2);
    map.m_Chips[1].m_nBlocked = 1;
    map.m_Grid[(1 << map.m_nPitchShift) + 3] = 1;
    map.m_Points.resize(2);
    map.m_Points[0].m_nX = 2;
    map.m_Points[0].m_Links.resize(1);
    map.m_Points[0].m_Links[0].m_nStage = 1;
    map.m_Points[0].m_Links[0].m_strStageFile = "s1";
    map.m_Points[1].m_nY = 2;
    map.m_Points[1].m_Links.resize(1);
    map.m_Points[1].m_Links[0].m_nStage = 2;
    map.m_Points[1].m_Links[0].m_nConfirm = 1;
    map.m_Points[1].m_Links[0].m_nRequiredStage = 1;
    map.m_Points[1].m_Links[0].m_strStageFile = "s2";

    ctx.system = &system;
    ctx.worldMap = &map;
    ctx.pad = &pad;
    ctx.menus = &menus;
    ctx.progress = &progress;
    ctx.loadStage = [this](const std::string& path, bool) {
      loads.push_back(path);
      return path.find("missing") == std::string::npos;
    };
    ctx.localTime = [] {
      std::tm t{};
      t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 14, t.tm_hour = 9, t.tm_min = 30;
      return t;
    };
    manager.SetClock(&clock);
    manager.m_nFadeLength = 1;
    manager.SetFactory(SceneFactory({}, nullptr, [this] { return ctx; }));
  }

  // One frame with these keys held; the pad is clear again afterwards.
  void Press(std::uint16_t directions, std::uint16_t buttons = 0) {
    pad.m_nDirections = directions;
    pad.m_nButtons = buttons;
    ASSERT_TRUE(manager.RunFrame());
    pad.m_nDirections = pad.m_nButtons = 0;
  }
  // Frames until the current kind changes (at most `frames`).
  int RunUntilLeft(int frames = 10) {
    const int kind = manager.m_nCurrentKind;
    for (int i = 0; i < frames && manager.m_nCurrentKind == kind; ++i) Press(0);
    return manager.m_nCurrentKind;
  }
  template <class T>
  T& Scene() {
    return *dynamic_cast<T*>(manager.CurrentScene());
  }
  // A fresh scene of `kind` through its Begin and fade-in (a frame of the
  // option stand-in first, so that a scene of the same kind is made anew).
  void Enter(int kind, int previous = -1) {
    manager.m_nCurrentKind = core::SCENE_OPTION;
    Press(0);
    if (previous >= 0) manager.m_nPreviousKind = previous;
    manager.m_nCurrentKind = kind;
    Press(0);
    Press(0);
  }

  test::cTempDir dir;
  data::cSystemData system;
  data::cWorldMap map;
  input::cInputState pad;
  cMenuStack menus;
  cGameProgress progress;
  std::vector<std::string> loads;
  cScreenContext ctx;
  platform::cVirtualClock clock;
  core::cSceneManager manager;
};

TEST_F(ScreensTest, TitleWithOneEntryCannotMoveAndStartsWithoutSlots) {
  for (auto& e : system.m_TitleMenu) e.m_nShown = 0;
  system.SetField(data::SYS_STORY_SAVE_SLOTS, 0);
  Enter(core::SCENE_TITLE);
  auto& title = Scene<cTitleScene>();
  EXPECT_EQ(title.Shown(), std::vector<int>{TITLE_NEW_GAME});  // none enabled: the first shows
  Press(DIR_DOWN);
  EXPECT_EQ(title.CursorRow(), 0);
  Press(0, BTN_CONFIRM);
  EXPECT_EQ(RunUntilLeft(), core::SCENE_WORLDMAP);
  EXPECT_EQ(manager.m_nPreviousKind, core::SCENE_TITLE);
  EXPECT_EQ(progress.m_nSaveSlot, kNoSlot);
  EXPECT_EQ(progress.m_nLives, 2);  // story start lives 3, one is in play
  EXPECT_EQ(progress.m_nStartLives, 3);
}

TEST_F(ScreensTest, TitleRemembersTheChosenEntryAndOpensTheChallengeList) {
  manager.m_nTitleChoice = TITLE_CHALLENGE;
  Enter(core::SCENE_TITLE);
  EXPECT_EQ(Scene<cTitleScene>().CursorRow(), TITLE_CHALLENGE);
  Press(DIR_UP);
  Press(DIR_DOWN);
  Press(0, BTN_CONFIRM);
  EXPECT_EQ(RunUntilLeft(), core::SCENE_CHALLENGE);
  EXPECT_EQ(manager.m_nGameMode, MODE_CHALLENGE);
  EXPECT_EQ(manager.m_nTitleChoice, TITLE_CHALLENGE);
}

TEST_F(ScreensTest, FreePlayChoosesAStageFileInTheGamesOwnList) {
  dir.Write("data/stg4/b.stg4_000", "x");
  dir.Write("data/stg4/a.stg4_001", "x");
  dir.Write("data/stg4/notes.txt", "x");
  std::vector<std::string> started;
  ctx.startFreeStage = [&started](const std::string& path) {
    started.push_back(path);
    return path.find("a.") == std::string::npos;  // the first file fails to start
  };
  manager.m_nTitleChoice = TITLE_FREE;
  Enter(core::SCENE_TITLE);
  Press(0, BTN_CONFIRM);  // the list: a, b (the text file is not a stage)
  Press(0, BTN_CONFIRM);  // a cannot start: the title stays as it was
  EXPECT_EQ(started, std::vector<std::string>{"data\\stg4\\a.stg4_001"});
  EXPECT_EQ(RunUntilLeft(3), core::SCENE_TITLE);
  Press(0, BTN_CONFIRM);
  Press(0, BTN_CANCEL);  // a cancelled list starts nothing
  EXPECT_EQ(started.size(), 1u);
  Press(0, BTN_CONFIRM);
  Press(DIR_DOWN);
  Press(0, BTN_CONFIRM);
  EXPECT_EQ(started.back(), "data\\stg4\\b.stg4_000");
  EXPECT_EQ(RunUntilLeft(), core::SCENE_GAME);
  EXPECT_EQ(manager.m_nGameMode, MODE_FREE);
}

TEST_F(ScreensTest, SlotsSaveContinueAndKeepADamagedFile) {
  // Slot 1 holds a save on map cell (4, 2); slot 2 a damaged file.
  cGameProgress saved;
  StartNewStory(saved, system, map);
  saved.m_nMapX = 4, saved.m_nMapY = 2, saved.m_nLives = 7;
  ASSERT_TRUE(WriteStorySave(ctx, 0, saved));
  const std::string damaged = "\x88\x03\x00\x00garbage";
  dir.Write("user_data/story/Story02.dat", damaged);

  manager.m_nTitleChoice = TITLE_CONTINUE;
  Enter(core::SCENE_TITLE);
  Press(0, BTN_CONFIRM);
  const auto& title = Scene<cTitleScene>();
  ASSERT_EQ(title.Slots().size(), static_cast<size_t>(kStorySaveSlots));  // the switch is on: the fixed count
  EXPECT_EQ(title.Slots()[0].state, SLOT_USED);
  EXPECT_EQ(title.Slots()[0].saved.tm_min, 30);
  EXPECT_EQ(title.Slots()[1].state, SLOT_UNREADABLE);
  EXPECT_EQ(title.Slots()[2].state, SLOT_EMPTY);
  Press(DIR_DOWN);
  Press(0, BTN_CONFIRM);  // the damaged slot cannot be continued
  Press(DIR_DOWN);
  Press(0, BTN_CONFIRM);  // nor an empty one
  EXPECT_EQ(manager.m_nCurrentKind, core::SCENE_TITLE);
  Press(0, BTN_CANCEL);  // back to the menu, then a new game on the damaged slot: the player's choice
  EXPECT_EQ(menus.Depth(), 1u);
  EXPECT_EQ(dir.Read("user_data/story/Story02.dat"), damaged);
  Press(DIR_UP);
  Press(0, BTN_CONFIRM);
  Press(0, BTN_CONFIRM);  // slot 1 is used: a new game may not take it
  EXPECT_EQ(manager.m_nCurrentKind, core::SCENE_TITLE);
  Press(DIR_DOWN);
  Press(0, BTN_CONFIRM);
  EXPECT_EQ(RunUntilLeft(), core::SCENE_WORLDMAP);
  EXPECT_EQ(progress.m_nSaveSlot, 1);
  EXPECT_EQ(progress.m_nAutoSave, 1);

  // Continue slot 1: the saved run comes back.
  manager.m_nTitleChoice = TITLE_CONTINUE;
  Enter(core::SCENE_TITLE);
  Press(0, BTN_CONFIRM);
  Press(0, BTN_CONFIRM);
  EXPECT_EQ(RunUntilLeft(), core::SCENE_WORLDMAP);
  EXPECT_EQ(progress.m_nMapX, 4);
  EXPECT_EQ(progress.m_nLives, 7);
  EXPECT_EQ(progress.m_nSaveSlot, 0);
}

TEST_F(ScreensTest, WorldMapWalksStopsAtWallsAndStepsBackFromARefusedStage) {
  StartNewStory(progress, system, map);
  Enter(core::SCENE_WORLDMAP);
  auto& scene = Scene<cWorldMapScene>();
  Press(DIR_LEFT);  // the map's edge
  EXPECT_EQ(scene.CursorX(), 0);
  EXPECT_EQ(scene.Facing(), FACE_LEFT);
  Press(DIR_RIGHT | DIR_DOWN);  // one step a frame: right before down
  EXPECT_EQ(std::make_pair(scene.CursorX(), scene.CursorY()), std::make_pair(1, 0));
  Press(DIR_DOWN);
  Press(DIR_RIGHT);
  Press(DIR_RIGHT);  // (3, 1) is a wall chip
  EXPECT_EQ(std::make_pair(scene.CursorX(), scene.CursorY()), std::make_pair(2, 1));
  EXPECT_EQ(scene.Facing(), FACE_RIGHT);
  Press(DIR_UP);  // onto stage 1: its box opens by itself, the file loaded first
  EXPECT_TRUE(scene.BoxOpen());
  EXPECT_EQ(loads, std::vector<std::string>{"data\\stg4\\s1"});
  Press(0, BTN_CANCEL);  // refused: the hero is back where he came from
  EXPECT_FALSE(scene.BoxOpen());
  EXPECT_EQ(std::make_pair(scene.CursorX(), scene.CursorY()), std::make_pair(2, 1));

  // Stage 2 is not there until stage 1 is cleared: its cell is plain ground.
  Press(DIR_LEFT), Press(DIR_LEFT), Press(DIR_DOWN);
  Press(0, BTN_CONFIRM);
  EXPECT_FALSE(scene.BoxOpen());

  // Accepting stage 1 enters the stage with the run's records.
  Press(DIR_UP), Press(DIR_RIGHT), Press(DIR_RIGHT);
  Press(DIR_UP);
  ASSERT_TRUE(scene.BoxOpen());
  Press(DIR_UP);
  Press(0, BTN_CONFIRM);
  EXPECT_EQ(RunUntilLeft(), core::SCENE_GAME);
  EXPECT_EQ(progress.m_nStage, 1);
  EXPECT_EQ(progress.m_nPart, 1);
  EXPECT_EQ(progress.m_strStageFile, "data\\stg4\\s1");
  EXPECT_EQ(std::make_pair(progress.m_nBeforeX, progress.m_nBeforeY), std::make_pair(2, 1));
  EXPECT_EQ(std::make_pair(progress.m_nMapX, progress.m_nMapY), std::make_pair(2, 0));
  EXPECT_EQ(progress.m_nStartLives, 3);
}

TEST(MapRules, EntryConditionsInOneTable) {
  struct Case {
    const char* name;
    int required, var, compare, operand, minTotal;
    bool holds;
  };
  // Stage 3 cleared, common variable 5 = -6, total score 100.
  const Case cases[] = {
      {"no conditions", 0, 0, 0, 0, 0, true},
      {"required stage cleared", 3, 0, 0, 0, 0, true},
      {"required stage not cleared", 4, 0, 0, 0, 0, false},
      {"equal", 0, 5, 0, -6, 0, true},
      {"greater or equal fails", 0, 5, 2, 0, 0, false},
      {"less", 0, 5, 5, 0, 0, true},
      {"multiple of 3 (of |value|)", 0, 5, 6, 3, 0, true},
      {"multiple of 0 always holds", 0, 5, 6, 0, 0, true},
      {"not a multiple of 0 never holds", 0, 5, 7, 0, 0, false},
      {"not a multiple of 4", 0, 5, 7, 4, 0, true},
      {"unknown comparison", 0, 5, 8, 0, 0, false},
      {"variable past the list", 0, 5000, 0, 0, 0, false},
      {"total score reached", 0, 0, 0, 0, 100, true},
      {"total score not reached", 0, 0, 0, 0, 101, false},
  };
  cGameProgress p;
  p.m_Cleared[3] = 1;
  p.m_CommonVars[5] = -6;
  p.m_nTotalScore = 100;
  for (const Case& c : cases) {
    data::cMapLink link;
    link.m_nRequiredStage = c.required;
    link.m_nVarNumber = c.var;
    link.m_nVarCompare = c.compare;
    link.m_nVarOperand = c.operand;
    link.m_nMinTotalScore = c.minTotal;
    EXPECT_EQ(EntryHolds(link, p), c.holds) << c.name;
  }
  data::cMapLink outOfRange;
  outOfRange.m_nStage = kStoryStages;  // the cleared flags cannot hold it
  EXPECT_FALSE(EntryHolds(outOfRange, p));
}

TEST_F(ScreensTest, BestScoresAndTheTotalCountOnlyStagesOfThisMap) {
  cGameProgress p;
  data::cMapClear first, gone, laterPart;
  first.m_strPath = "data\\stg4\\s1", first.m_nBestScore = 300;
  gone.m_strPath = "data\\stg4\\old", gone.m_strName = "Old", gone.m_nBestScore = 1000;
  laterPart.m_strPath = "data\\stg4\\s2-2", laterPart.m_strName = "Caves", laterPart.m_nBestScore = 50;
  map.m_Points[1].m_Links[0].m_strName = "Caves";
  p.m_MapClears = {first, gone, laterPart};
  EXPECT_EQ(EntryBestScore(p, map.m_Points[0].m_Links[0]), 300);
  EXPECT_EQ(EntryBestScore(p, map.m_Points[1].m_Links[0]), 50);
  EXPECT_EQ(MapTotalScore(map, p), 350);
  map.m_Points[0].m_Links[0].m_nStartSwitch = 1;  // other start parameters: another stage
  EXPECT_EQ(MapTotalScore(map, p), 50);
}

TEST_F(ScreensTest, WorldMapStaysWhenAStageFileIsMissingAndAutoSavesAfterAStage) {
  StartNewStory(progress, system, map);
  map.m_Points[0].m_Links[0].m_strStageFile = "missing";
  progress.m_nMapX = 1;
  Enter(core::SCENE_WORLDMAP);
  Press(DIR_RIGHT);  // the load fails (the loader has said so): no box, back a step
  auto& scene = Scene<cWorldMapScene>();
  EXPECT_FALSE(scene.BoxOpen());
  EXPECT_EQ(scene.CursorX(), 1);
  EXPECT_EQ(manager.m_nCurrentKind, core::SCENE_WORLDMAP);

  // Back from a cleared stage with auto-save on: the slot is written.
  progress.m_nSaveSlot = 2;
  progress.m_nAutoSave = 1;
  progress.m_Cleared[1] = 1;
  Enter(core::SCENE_WORLDMAP, core::SCENE_GAME);
  cGameProgress onDisk;
  ASSERT_TRUE(LoadStorySave(ctx, 2, onDisk));
  EXPECT_EQ(onDisk.m_Cleared[1], 1);
}

TEST_F(ScreensTest, MapMenuSavesAsksForAFirstSaveAndGoesToTheTitle) {
  StartNewStory(progress, system, map);
  Enter(core::SCENE_MAPMENU);
  // Auto-save before any save: only the request for a first save, nothing changes.
  Press(DIR_DOWN);
  Press(0, BTN_CONFIRM);
  Press(0, BTN_CONFIRM);
  EXPECT_EQ(progress.m_nAutoSave, 0);
  EXPECT_EQ(menus.Depth(), 1u);
  // Save into slot 3.
  Press(DIR_UP);
  Press(0, BTN_CONFIRM);
  Press(DIR_DOWN), Press(DIR_DOWN);
  Press(0, BTN_CONFIRM);
  Press(0, BTN_CONFIRM);  // "セーブする"
  EXPECT_EQ(progress.m_nSaveSlot, 2);
  data::cPlayStatus onDisk;
  ASSERT_TRUE(ReadStoryFile(2, onDisk));
  EXPECT_EQ(SaveTime(onDisk).tm_hour, 9);
  EXPECT_EQ(onDisk.Field(PF_SLOT), 2);
  // A save that cannot be written says so and keeps what was there.
  std::filesystem::create_directories(dir / "user_data/story/Story01.dat");
  Press(DIR_UP), Press(DIR_UP);
  Press(0, BTN_CONFIRM);
  Press(0, BTN_CONFIRM);
  EXPECT_EQ(progress.m_nSaveSlot, 2);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "user_data/story/Story01.dat"));
  Press(0, BTN_CANCEL);
  // Auto-save on, now that a slot is known; then to the title.
  Press(DIR_DOWN);
  Press(0, BTN_CONFIRM);
  Press(DIR_UP);  // the box opens on the state in force: off
  Press(0, BTN_CONFIRM);
  EXPECT_EQ(progress.m_nAutoSave, 1);
  Press(DIR_DOWN), Press(DIR_DOWN);
  Press(0, BTN_CONFIRM);
  Press(0, BTN_CONFIRM);
  EXPECT_EQ(RunUntilLeft(), core::SCENE_TITLE);
}

TEST_F(ScreensTest, ChallengeListOpensScrollsAndRemembersTheRow) {
  system.SetField(data::SYS_CHALLENGE_STAGES, 12);
  progress.Reset(12);
  Enter(core::SCENE_CHALLENGE);
  auto* list = &Scene<cChallengeScene>();
  EXPECT_EQ(list->Rows(), 1);  // one stage opened
  Press(DIR_DOWN);
  EXPECT_EQ(list->Scroll().index, 0);

  system.SetField(data::SYS_CHALLENGE_ALL_OPEN, 1);
  Enter(core::SCENE_CHALLENGE);
  list = &Scene<cChallengeScene>();
  EXPECT_EQ(list->Rows(), 12);
  for (int i = 0; i < 11; ++i) Press(DIR_DOWN);
  EXPECT_EQ(list->Scroll(), (cListScroll{11, 2}));
  Press(0, BTN_CONFIRM);
  EXPECT_EQ(loads.back(), "data\\stg4\\c12-1.stg4");
  EXPECT_EQ(RunUntilLeft(), core::SCENE_GAME);
  EXPECT_EQ(progress.m_nStage, 12);
  EXPECT_EQ(progress.m_nChained, 1);
  EXPECT_EQ(progress.m_nLives, 4);

  Enter(core::SCENE_CHALLENGE);  // back: the played row under the cursor
  EXPECT_EQ(Scene<cChallengeScene>().Scroll(), (cListScroll{11, 2}));
  ctx.loadStage = [](const std::string&, bool) { return false; };
  Enter(core::SCENE_CHALLENGE);
  Press(0, BTN_CONFIRM);  // a file that cannot be loaded keeps the list
  EXPECT_EQ(RunUntilLeft(3), core::SCENE_CHALLENGE);
  Press(0, BTN_CANCEL);
  EXPECT_EQ(RunUntilLeft(), core::SCENE_TITLE);
}

}  // namespace
}  // namespace m4::screens

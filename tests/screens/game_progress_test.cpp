// The run's progress: lives, extra lives, carried hero values across the parts
// of a stage, and the scene that follows a clear in each mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scene.h"
#include "data/stage.h"
#include "screens/game_progress.h"
#include "stage/chara.h"
#include "stage/world.h"
#include "support/minimal_project.h"
#include "support/temp_dir.h"

namespace m4::screens {
namespace {

// Lives as a run counts them: the entry into the stage takes one, each death one more.
struct cLivesCase {
  const char* name;
  // Passed with `unlimited` to SetStartLives; ResetRunCounters then turns it into the run's lives
  // before the entry takes one.
  int setting;
  bool unlimited;
  bool direct;
  int deathsSurvived;  // deaths after which TakeLife still answers true; -1: never game over
  // Lives left once the entry has taken its life; e.g. setting 3 leaves 2, so TakeLife answers
  // true twice before the run is over.
  int livesAtEntry;
};

TEST(GameProgressTest, LivesCountedPerDeath) {
  const cLivesCase cases[] = {
      {"one life: entered with none, first death ends it", 1, false, false, 0, 0},
      {"three lives", 3, false, false, 2, 2},
      {"unlimited stays 999999", 3, true, false, -1, kUnlimited},
      {"direct play never counts", 0, false, true, -1, 0},
      {"no lives at all", 0, false, false, 0, 0},
  };
  for (const cLivesCase& c : cases) {
    SCOPED_TRACE(c.name);
    cGameProgress p;
    p.m_bDirectPlay = c.direct;
    p.SetStartLives(c.setting, c.unlimited);
    p.ResetRunCounters();
    // The stage entry is taken by hand as the run takes it: direct play and unlimited lives are
    // never counted down, and zero lives stay at zero instead of going negative.
    if (!c.direct && p.m_nLives != kUnlimited && p.m_nLives > 0) --p.m_nLives;  // the entry into the stage
    EXPECT_EQ(p.m_nLives, c.livesAtEntry);
    int survived = 0;
    // At most ten deaths are tried, so that the unlimited and direct cases, which never end the
    // run, still stop; their expected count is then 10.
    for (; survived < 10 && p.TakeLife(); ++survived) {}
    EXPECT_EQ(survived, c.deathsSurvived < 0 ? 10 : c.deathsSurvived);
    // TakeLife does not count unlimited lives down: they are still kUnlimited after ten deaths.
    if (c.unlimited) {
      EXPECT_EQ(p.m_nLives, kUnlimited);
    }
  }
}

// lives, runScore and stageScore are set before AddStageScore(step); gained is its return value,
// and livesAfter and runAfter are the fields afterwards.
struct cExtraCase {
  const char* name;
  int lives, runScore, stageScore, step;
  int gained, livesAfter, runAfter;
};

// Extra lives come from the step boundaries crossed when the stage score is added to the run
// score: 900 + 200 = 1100 crosses 1000 once; 0 + 3500 crosses 1000, 2000 and 3000; 500 + 500 lands
// exactly on 1000 and still counts. The run score always grows by the stage score, even when no
// life is gained.
TEST(GameProgressTest, ExtraLivesForEveryStepPassed) {
  const cExtraCase cases[] = {
      {"one step passed", 2, 900, 200, 1000, 1, 3, 1100},
      {"three steps in one stage", 2, 0, 3500, 1000, 3, 5, 3500},
      {"no step reached", 2, 100, 200, 1000, 0, 2, 300},
      {"landing exactly on a step counts", 2, 500, 500, 1000, 1, 3, 1000},
      {"step 0: none", 2, 0, 5000, 0, 0, 2, 5000},
      {"capped at 99", 98, 0, 5000, 1000, 1, 99, 5000},
      {"unlimited lives stay unlimited", kUnlimited, 0, 5000, 1000, 0, kUnlimited, 5000},
  };
  for (const cExtraCase& c : cases) {
    SCOPED_TRACE(c.name);
    cGameProgress p;
    p.m_nLives = c.lives;
    p.m_nRunScore = c.runScore;
    p.m_nStageScore = c.stageScore;
    // The return value is the lives actually added, so the cap at 99 reports 1 of the five steps
    // crossed and unlimited lives report 0.
    EXPECT_EQ(p.AddStageScore(c.step), c.gained);
    EXPECT_EQ(p.m_nLives, c.livesAfter);
    EXPECT_EQ(p.m_nRunScore, c.runAfter);
  }
}

// Snapshot records lives, run score and common variables; the first flag of RestoreRun decides
// whether lives and variables come back along with the score.
TEST(GameProgressTest, RetryReturnsToTheStageStartSnapshot) {
  cGameProgress p;
  p.m_nLives = 3;
  p.m_nRunScore = 100;
  p.m_CommonVars[5] = 7;
  p.Snapshot();
  p.m_nLives = 1;
  p.m_nRunScore = 450;
  p.m_CommonVars[5] = 9;
  p.RestoreRun(false, false);  // a death: score only
  EXPECT_EQ(p.m_nRunScore, 100);
  // After a death's restore, variables and lives keep the values they had after the snapshot.
  EXPECT_EQ(p.m_CommonVars[5], 9);
  EXPECT_EQ(p.m_nLives, 1);
  p.RestoreRun(true, false);  // the pause menu's retry: lives and variables too
  EXPECT_EQ(p.m_CommonVars[5], 7);
  EXPECT_EQ(p.m_nLives, 3);
}

// Part 1 hands on HP, power, the flow list and the time left; part 2 gets them
// back; a death in part 2 drops HP (its death-reset flag) but keeps the rest.
TEST(GameProgressTest, CarriedValuesThroughATwoPartStage) {
  // One flag per carry group: `carry` picks the groups HandOn records and GiveBack returns, and
  // `reset` picks the groups a death drops (here HP alone).
  std::vector<uint8_t> carry(kCarryGroupCount, 0), reset(kCarryGroupCount, 0);
  for (int g : {CARRY_HP, CARRY_POWER, CARRY_FLOWS, CARRY_TIME, CARRY_PICTURE}) carry[static_cast<size_t>(g)] = 1;
  reset[CARRY_HP] = 1;

  cGameProgress p;
  stage::cStageWorld world;
  stage::cHero hero(world);
  hero.m_def = test::MakeMinimalStage().m_PlacedCharas[0];
  hero.m_def.m_nPower = 42;
  hero.m_def.m_nPicture = 0;  // a picture 0 would make no hero: it goes back as 1
  hero.m_def.m_Flows.resize(3);
  hero.m_nHp = 4;
  // 77 is handed on as the time left and comes back as the next part's time-limit field;
  // m_nValuesCarried becomes 1 once values are held.
  p.HandOn(hero, 77, 0, carry);
  EXPECT_EQ(p.m_nValuesCarried, 1);

  data::cStage part2 = test::MakeMinimalStage();
  const size_t h = static_cast<size_t>(part2.FindHero());
  const int16_t z = part2.m_PlacedCharas[h].m_nZ;
  part2.m_PlacedCharas[h].m_nZ = static_cast<uint8_t>(z + 1);  // a group not carried stays the stage's
  p.GiveBack(part2);
  EXPECT_EQ(part2.m_PlacedCharas[h].m_nPower, 42);
  EXPECT_EQ(part2.m_PlacedCharas[h].m_Flows.size(), 3u);
  EXPECT_EQ(part2.m_PlacedCharas[h].m_nPicture, 1);
  EXPECT_EQ(part2.m_PlacedCharas[h].m_nZ, z + 1);
  EXPECT_EQ(part2.Field(data::STG_TIME_LIMIT), 77);

  stage::cHero next(world);
  next.m_nHp = 10;
  // HP is in the carry set, so GiveBackHpSp overwrites the new hero's 10 with the carried 4.
  p.GiveBackHpSp(next, carry);
  EXPECT_EQ(next.m_nHp, 4);

  // DeathResets drops the flagged groups from what is carried, so HP is no longer given back but
  // power still is.
  p.DeathResets(reset);
  stage::cHero retried(world);
  retried.m_nHp = 10;
  p.GiveBackHpSp(retried, carry);
  EXPECT_EQ(retried.m_nHp, 10);  // HP from the stage again
  data::cStage again = test::MakeMinimalStage();
  p.GiveBack(again);
  EXPECT_EQ(again.m_PlacedCharas[h].m_nPower, 42);  // power still carried
}

// The scene after a clear, by mode and outcome.
struct cAfterCase {
  // mode, chained and clearKind go into the progress and mapEnd into m_nMapEnd; loadWorks is what
  // loadPart answers; kind and partLoaded are the expected scene and whether a part file came
  // back.
  const char* name;
  int mode;
  int chained;
  int clearKind;
  int mapEnd;
  bool loadWorks;
  int kind;
  bool partLoaded;
};

TEST(GameProgressTest, FollowUpSceneByModeAndOutcome) {
  const cAfterCase cases[] = {
      {"story: back to the map", MODE_STORY, 0, CLEAR_NEXT, MAP_END_NONE, true, core::SCENE_WORLDMAP, false},
      {"story: the last stage completes the game", MODE_STORY, 0, CLEAR_NEXT, MAP_END_COMPLETED, true,
       core::SCENE_WORLDMAP, false},
      {"story: a stage that ends at the title", MODE_STORY, 0, CLEAR_NEXT, MAP_END_TITLE, true, core::SCENE_TITLE, false},
      {"story: part 2 asked", MODE_STORY, 0, CLEAR_BY_NUMBER, MAP_END_NONE, true, core::SCENE_GAME, true},
      {"story: part 2 missing", MODE_STORY, 0, CLEAR_BY_NUMBER, MAP_END_NONE, false, core::SCENE_WORLDMAP, false},
      {"challenge: back to the list", MODE_CHALLENGE, 1, CLEAR_NEXT, MAP_END_NONE, true, core::SCENE_CHALLENGE, false},
      {"challenge: next part of a chained run", MODE_CHALLENGE, 1, CLEAR_BY_NUMBER, MAP_END_NONE, true,
       core::SCENE_GAME, true},
      {"free play: the same stage again", MODE_FREE, 0, CLEAR_BY_NUMBER, MAP_END_NONE, true, core::SCENE_GAME, false},
      {"free play chained: next part", MODE_FREE, 1, CLEAR_BY_NUMBER, MAP_END_NONE, true, core::SCENE_GAME, true},
      {"replay: plays again", MODE_REPLAY, 0, CLEAR_NEXT, MAP_END_NONE, true, core::SCENE_GAME, false},
  };
  for (const cAfterCase& c : cases) {
    SCOPED_TRACE(c.name);
    cGameProgress p;
    p.Reset(3);
    p.m_nMode = c.mode;
    p.m_nChained = c.chained;
    p.m_nStage = 2;
    p.m_nMapEnd = c.mapEnd;
    p.m_strStageName = "Caves";
    // With stage file c02-1 and clear number 2, the next part file is c02-2.stg4: the part number
    // is replaced and the trailing _000 dropped.
    p.SetStageFile("data\\stg4\\c02-1.stg4_000");
    p.m_clear.kind = c.clearKind;
    p.m_clear.number = 2;
    p.m_nRunScore = 300;
    std::vector<std::string> loads;
    int saves = 0;
    cClearContext ctx;
    ctx.challengeStages = 3;
    // loadPart records each file asked for and answers loadWorks; in story mode a failed load
    // sends the run to the map with no part file.
    ctx.loadPart = [&](const std::string& f) {
      loads.push_back(f);
      return c.loadWorks;
    };
    ctx.saveChallenge = [&] { ++saves; };
    const cAfterClear out = NextSceneAfterClear(p, ctx);
    EXPECT_EQ(out.kind, c.kind);
    EXPECT_EQ(!out.partFile.empty(), c.partLoaded);
    if (c.partLoaded) {
      EXPECT_EQ(out.partFile, "data\\stg4\\c02-2.stg4");
      EXPECT_EQ(p.m_nPart, 2);
      EXPECT_FALSE(p.m_bFirstPart);
    }
    // A story clear that ends on the map records the stage, with best score and total both taken
    // from the run score of 300; when the game is completed, the cleared flag reads 0 and the
    // completion count rises to 1.
    if (c.mode == MODE_STORY && !c.partLoaded && c.loadWorks) {
      ASSERT_EQ(p.m_MapClears.size(), 1u);
      EXPECT_EQ(p.m_MapClears[0].m_nBestScore, 300);
      EXPECT_EQ(p.m_nTotalScore, 300);
      EXPECT_EQ(p.m_Cleared[2], c.mapEnd == MAP_END_COMPLETED ? 0 : 1);
      EXPECT_EQ(p.m_nCompletions, c.mapEnd == MAP_END_COMPLETED ? 1 : 0);
      EXPECT_EQ(out.completed, c.mapEnd == MAP_END_COMPLETED);
    }
    // A challenge clear marks challenge 1 cleared with the run score as its best, opens
    // challengeStages (3) and saves once through the callback.
    if (c.mode == MODE_CHALLENGE && !c.partLoaded) {
      EXPECT_EQ(p.m_Challenges[1].m_nCleared, 1);
      EXPECT_EQ(p.m_Challenges[1].m_nBestScore, 300);
      EXPECT_EQ(p.m_nOpenedChallenges, 3);
      EXPECT_EQ(saves, 1);
    }
  }
}

// RecordMapClear keeps one entry per stage name and replaces its best score only with a higher run
// score: 500, then 200, leaves 500, and 800 raises it; the total follows the best score, not the
// sum of the clears.
TEST(GameProgressTest, BestScoresOnlyRise) {
  cGameProgress p;
  p.Reset(2);
  p.m_strStageName = "Hills";
  p.m_nRunScore = 500;
  p.RecordMapClear();
  p.m_nRunScore = 200;
  p.RecordMapClear();
  EXPECT_EQ(p.m_MapClears.size(), 1u);
  EXPECT_EQ(p.m_MapClears[0].m_nBestScore, 500);
  EXPECT_EQ(p.m_nTotalScore, 500);
  p.m_nRunScore = 800;
  p.RecordMapClear();
  EXPECT_EQ(p.m_MapClears[0].m_nBestScore, 800);
  EXPECT_EQ(p.m_nTotalScore, 800);
}

// SetStageNumber accepts 1 up to one less than its limit and SetPart accepts 1 to kMaxParts; a
// refused value leaves the field as it was, so the part stays 1.
TEST(GameProgressTest, NumbersFromFilesAreRangeChecked) {
  cGameProgress p;
  EXPECT_FALSE(p.SetStageNumber(0, kStoryStages));
  EXPECT_FALSE(p.SetStageNumber(kStoryStages, kStoryStages));
  EXPECT_TRUE(p.SetStageNumber(12, kStoryStages));
  EXPECT_EQ(p.m_nStage, 12);
  EXPECT_FALSE(p.SetPart(0));
  EXPECT_FALSE(p.SetPart(kMaxParts + 1));
  EXPECT_EQ(p.m_nPart, 1);
  p.SetStageFile("data\\stg4\\c01-1.stg4_000");
  p.m_clear.kind = CLEAR_BY_NUMBER;
  // Clear number 100 is out of the parts' range, so NextPartFile gives no file; a clear by path
  // uses that path with its _002 suffix dropped.
  p.m_clear.number = 100;
  std::string file;
  EXPECT_FALSE(p.NextPartFile(file));
  p.m_clear.kind = CLEAR_BY_PATH;
  p.m_clear.path = "data\\stg4\\secret.stg4_002";
  ASSERT_TRUE(p.NextPartFile(file));
  EXPECT_EQ(file, "data\\stg4\\secret.stg4");
}

// A run saved to a story slot file and continued from it.
TEST(GameProgressTest, ASaveWrittenAndContinued) {
  // Every field set here is checked after a round trip through ToPlayStatus, a file on disk and
  // FromPlayStatus into a fresh progress.
  cGameProgress p;
  p.Reset(2);
  p.m_nStage = 3;
  p.m_nLives = 4;
  p.m_nStartLives = 5;
  p.m_nTotalScore = 1200;
  p.m_nMapX = 9;
  p.m_nMapY = 7;
  p.m_nSaveSlot = 1;
  p.m_nAutoSave = 1;
  p.m_Cleared[1] = p.m_Cleared[2] = 1;
  p.m_CommonVars[10] = 33;
  p.m_aGroupCarried[CARRY_POWER] = 1;
  p.m_nValuesCarried = 1;
  p.m_carried.hero.m_nPower = 42;
  p.m_strStageName = "Caves";
  p.RecordMapClear();
  p.m_Challenges[1].m_nCleared = 1;
  p.m_nOpenedChallenges = 2;
  data::cPlayStatus saved;
  p.ToPlayStatus(saved);
  test::cTempDir dir;
  ASSERT_TRUE(saved.SaveToFile(dir / "Story01.dat"));

  data::cPlayStatus read;
  ASSERT_TRUE(read.LoadFromFile(dir / "Story01.dat"));
  cGameProgress q;
  q.Reset(2);
  // The second argument is the project's challenge count; the next test shows it sizing the
  // challenge list and capping the opened count.
  q.FromPlayStatus(read, 2);
  EXPECT_EQ(q.m_nStage, 3);
  EXPECT_EQ(q.m_nLives, 4);
  EXPECT_EQ(q.m_nStartLives, 5);
  EXPECT_EQ(q.m_nTotalScore, 1200);
  EXPECT_EQ(q.m_nMapX, 9);
  EXPECT_EQ(q.m_nMapY, 7);
  EXPECT_EQ(q.m_nSaveSlot, 1);
  EXPECT_EQ(q.m_nAutoSave, 1);
  EXPECT_EQ(q.m_Cleared, p.m_Cleared);
  EXPECT_EQ(q.m_CommonVars[10], 33);
  EXPECT_EQ(q.m_aGroupCarried, p.m_aGroupCarried);
  EXPECT_EQ(q.m_carried.hero.m_nPower, 42);
  ASSERT_EQ(q.m_MapClears.size(), 1u);
  EXPECT_EQ(q.m_MapClears[0].m_strName, "Caves");
  EXPECT_EQ(q.m_Challenges[1].m_nCleared, 1);
  EXPECT_EQ(q.m_nOpenedChallenges, 2);
}

// Numbers out of range in a save keep sound values; the challenge list follows
// the project's count.
TEST(GameProgressTest, ASavedStatusIsCheckedWhenContinued) {
  data::cPlayStatus s;
  s.Field(9) = 5000;   // stage number
  s.Field(10) = 0;     // part
  s.Field(12) = -3;    // lives
  s.Field(27) = 40;    // opened challenge stages
  s.m_Challenges.resize(7);
  s.m_Cleared.assign(3000, 1);
  cGameProgress q;
  q.Reset(2);
  q.m_nStage = 1;
  q.m_nLives = 2;
  // Stage 5000, part 0 and lives -3 are refused, so the progress keeps its own 1, 1 and 2; opened
  // challenges are capped at the count of 2, the challenge list is cut to 2 and the cleared flags
  // to kStoryStages.
  q.FromPlayStatus(s, 2);
  EXPECT_EQ(q.m_nStage, 1);
  EXPECT_EQ(q.m_nPart, 1);
  EXPECT_EQ(q.m_nLives, 2);
  EXPECT_EQ(q.m_nOpenedChallenges, 2);
  EXPECT_EQ(q.m_Challenges.size(), 2u);
  EXPECT_EQ(q.m_Cleared.size(), static_cast<size_t>(kStoryStages));
}

}  // namespace
}  // namespace m4::screens

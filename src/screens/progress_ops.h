#pragma once
// What the screens do to the run's progress: a new story, a continued one, the
// challenge file, and the progress as the save files hold it.
#include "data/play_status.h"
#include "data/system_data.h"
#include "data/world_map.h"
#include "screens/game_progress.h"

namespace m4::screens {

struct cScreenContext;

// Fields of the saved progress record by number.
enum eProgressField : int {
  PF_CARRIED = 1,
  PF_MAP_X = 2,
  PF_MAP_Y = 3,
  PF_COMPLETIONS = 5,
  PF_HAS_PARAMS = 6,
  PF_PARAM1 = 7,
  PF_PARAM2 = 8,
  PF_STAGE = 9,
  PF_PART = 10,
  PF_START_LIVES = 11,
  PF_LIVES = 12,
  PF_STAGE_SCORE = 13,
  PF_RUN_SCORE = 14,
  PF_TOTAL_SCORE = 15,
  PF_CHAINED = 20,
  PF_STAGE_MUSIC = 21,
  PF_FACING = 23,
  PF_RETURNED = 24,
  PF_BEFORE_X = 25,
  PF_BEFORE_Y = 26,
  PF_OPENED = 27,
  PF_SLOT = 28,
  PF_AUTO_SAVE = 29,
  PF_RANKING_SHOWN = 30,
  PF_RANKING_GENRE = 31,
  PF_ENTRY_OVERRIDE = 32,
  PF_ENTRY_X = 33,
  PF_ENTRY_Y = 34,
  PF_ENTRY_FACING = 35,
};

inline constexpr int kNoSlot = -1;

// Whether mode `mode` has unlimited lives, and its start lives.
bool UnlimitedLives(const data::cSystemData& system, int mode);
int StartLives(const data::cSystemData& system, int mode);
void SetModeLives(cGameProgress& p, const data::cSystemData& system, int mode);

// A new story: a fresh run on the map's start position with the story lives.
void StartNewStory(cGameProgress& p, const data::cSystemData& system, const data::cWorldMap& map);
// A loaded story save made fit for this project: lives fixed when the project
// changed its unlimited-lives setting.
void FitContinuedStory(cGameProgress& p, const data::cSystemData& system);
// The challenge progress from user_data\challenge\Challenge.dat, or a fresh one
// when the file is missing or cannot be read (a damaged file is left alone).
void LoadChallengeProgress(const cScreenContext& ctx, cGameProgress& p);

bool StoryCleared(const cGameProgress& p, int n);
const data::cChallengeRecord* ChallengeRecord(const cGameProgress& p, int n);

// The progress as a save file holds it, and back: the run's values (bounded
// when read, cGameProgress::FromPlayStatus) and the map screen's.
void ToPlayStatus(const cGameProgress& g, data::cPlayStatus& p);
void FromPlayStatus(const data::cPlayStatus& p, cGameProgress& g, int challengeStages);

}  // namespace m4::screens

#pragma once
// What the screens do to the run's progress (the record a story save and the
// challenge file hold): a new story, a continued one, the challenge file.
#include "data/play_status.h"
#include "data/system_data.h"
#include "data/world_map.h"

namespace m4::screens {

struct cScreenContext;

// Fields of the progress record by number, as the screens use them.
enum eProgressField : int {
  PF_MAP_X = 2,
  PF_MAP_Y = 3,
  PF_MAP_ENTRY = 4,
  PF_ROUNDS = 5,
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
  PF_FACING = 23,
  PF_RETURNED = 24,
  PF_BEFORE_X = 25,
  PF_BEFORE_Y = 26,
  PF_OPENED = 27,
  PF_SLOT = 28,
  PF_AUTO_SAVE = 29,
  PF_RANKING_SHOWN = 30,
  PF_RANKING_GENRE = 31,
};

// Game modes of the scene manager, with the lives-table index of each.
enum eGameMode : int { MODE_STORY = 0, MODE_CHALLENGE = 1, MODE_FREE = 2, MODE_REPLAY = 3 };

inline constexpr int kUnlimited = 999999;
inline constexpr int kStageNumbers = 1000;  // story cleared flags, one per stage number
inline constexpr int kNoSlot = -1;

// Whether mode `mode` has unlimited lives, and its start lives.
bool UnlimitedLives(const data::cSystemData& system, int mode);
int StartLives(const data::cSystemData& system, int mode);
// Start lives and lives left of a fresh entry into mode `mode`.
void SetModeLives(data::cPlayStatus& p, const data::cSystemData& system, int mode);

// A run that has not begun: no stage, no score, every flag clear, one challenge
// record per challenge stage, the first challenge stage open.
void ResetRun(data::cPlayStatus& p, const data::cSystemData& system);
// A new story: a fresh run on the map's start position with the story lives.
void StartNewStory(data::cPlayStatus& p, const data::cSystemData& system, const data::cWorldMap& map);
// A loaded story save made fit for this project: lists brought to their sizes,
// lives fixed when the project changed its unlimited-lives setting.
void FitContinuedStory(data::cPlayStatus& p, const data::cSystemData& system);
// The challenge progress from user_data\challenge\Challenge.dat, or a fresh one
// when the file is missing or cannot be read (a damaged file is left alone).
void LoadChallengeProgress(const cScreenContext& ctx, data::cPlayStatus& p);

// The stage `n` (1-based) cleared flag of the story, false outside the list.
bool StoryCleared(const data::cPlayStatus& p, int n);
// Challenge record `n` (0-based) or null.
const data::cChallengeRecord* ChallengeRecord(const data::cPlayStatus& p, int n);

}  // namespace m4::screens

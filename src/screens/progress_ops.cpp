#include "screens/progress_ops.h"

#include <algorithm>
#include <system_error>

#include "data/behaviour_records.h"
#include "data/project_files.h"
#include "screens/screen_context.h"

namespace m4::screens {

namespace {

int At(const std::vector<int32_t>& v, int i, int fallback) {
  return i >= 0 && static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : fallback;
}

int ChallengeCount(const data::cSystemData& system) {
  return std::clamp(system.Field(data::SYS_CHALLENGE_STAGES), 0, kStoryStages - 1);
}

int Lives(int value) { return value == kUnlimited ? kUnlimited : std::clamp(value, 0, kUnlimited - 1); }

}  // namespace

bool UnlimitedLives(const data::cSystemData& system, int mode) { return At(system.m_UnlimitedLives, mode, 0) != 0; }

int StartLives(const data::cSystemData& system, int mode) { return std::max(0, At(system.m_StartLives, mode, 0)); }

void SetModeLives(cGameProgress& p, const data::cSystemData& system, int mode) {
  p.SetStartLives(StartLives(system, mode), UnlimitedLives(system, mode));
}

void StartNewStory(cGameProgress& p, const data::cSystemData& system, const data::cWorldMap& map) {
  p.Reset(ChallengeCount(system));
  p.m_nMode = MODE_STORY;
  p.m_bDirectPlay = false;
  p.m_nMapX = map.m_nStartX;
  p.m_nMapY = map.m_nStartY;
  p.m_nMapFacing = 0;
  p.m_nBeforeX = map.m_nStartX;
  p.m_nBeforeY = map.m_nStartY;
  SetModeLives(p, system, MODE_STORY);
}

void FitContinuedStory(cGameProgress& p, const data::cSystemData& system) {
  p.m_nMode = MODE_STORY;
  p.m_bDirectPlay = false;
  if (UnlimitedLives(system, MODE_STORY)) {
    p.m_nStartLives = p.m_nLives = kUnlimited;
  } else if (p.m_nLives == kUnlimited) {
    // Saved while the project had unlimited lives.
    p.m_nStartLives = StartLives(system, MODE_STORY);
    p.m_nLives = std::max(0, p.m_nStartLives - 1);
  }
  p.m_SnapshotVars = p.m_CommonVars;
}

void LoadChallengeProgress(const cScreenContext& ctx, cGameProgress& p) {
  const int count = ctx.system ? ChallengeCount(*ctx.system) : 0;
  data::cPlayStatus loaded;
  const std::filesystem::path path = data::ProjectFile(data::Paths().challenge);
  std::error_code ec;
  if (std::filesystem::exists(path, ec) && loaded.LoadFromFile(path)) {
    FromPlayStatus(loaded, p, count);
  } else {
    p.Reset(count);
  }
  p.m_nMode = MODE_CHALLENGE;
  p.m_bDirectPlay = false;
}

bool StoryCleared(const cGameProgress& p, int n) {
  return n >= 0 && static_cast<std::size_t>(n) < p.m_Cleared.size() && p.m_Cleared[static_cast<std::size_t>(n)] != 0;
}

const data::cChallengeRecord* ChallengeRecord(const cGameProgress& p, int n) {
  return n >= 0 && static_cast<std::size_t>(n) < p.m_Challenges.size() ? &p.m_Challenges[static_cast<std::size_t>(n)]
                                                                          : nullptr;
}

void ToPlayStatus(const cGameProgress& g, data::cPlayStatus& p) {
  p.Field(PF_CARRIED) = g.m_nValuesCarried;
  p.Field(PF_MAP_X) = g.m_nMapX;
  p.Field(PF_MAP_Y) = g.m_nMapY;
  p.Field(PF_COMPLETIONS) = g.m_nCompletions;
  p.Field(PF_HAS_PARAMS) = g.m_nHasParams;
  p.Field(PF_PARAM1) = g.m_nParam1;
  p.Field(PF_PARAM2) = g.m_nParam2;
  p.Field(PF_STAGE) = g.m_nStage;
  p.Field(PF_PART) = g.m_nPart;
  p.Field(PF_START_LIVES) = g.m_nStartLives;
  p.Field(PF_LIVES) = g.m_nLives;
  p.Field(PF_STAGE_SCORE) = g.m_nStageScore;
  p.Field(PF_RUN_SCORE) = g.m_nRunScore;
  p.Field(PF_TOTAL_SCORE) = g.m_nTotalScore;
  p.Field(PF_CHAINED) = g.m_nChained;
  p.Field(PF_STAGE_MUSIC) = g.m_nStageMusic;
  p.Field(PF_FACING) = g.m_nMapFacing;
  p.Field(PF_RETURNED) = g.m_nReturnedToMap;
  p.Field(PF_BEFORE_X) = g.m_nBeforeX;
  p.Field(PF_BEFORE_Y) = g.m_nBeforeY;
  p.Field(PF_OPENED) = g.m_nOpenedChallenges;
  p.Field(PF_SLOT) = g.m_nSaveSlot;
  p.Field(PF_AUTO_SAVE) = g.m_nAutoSave;
  p.Field(PF_RANKING_SHOWN) = g.m_nRankingShown;
  p.Field(PF_RANKING_GENRE) = g.m_nRankingGenre;
  p.Field(PF_ENTRY_OVERRIDE) = g.m_clear.entryOverride ? 1 : 0;
  p.Field(PF_ENTRY_X) = g.m_clear.entryX;
  p.Field(PF_ENTRY_Y) = g.m_clear.entryY;
  p.Field(PF_ENTRY_FACING) = g.m_clear.entryFacing;
  p.m_strStagePath = g.m_strStageFile;
  p.m_strStageName = g.m_strStageName;
  p.m_strRankingName = g.m_strRankingName;
  p.m_CarriedGroups.assign(g.m_aGroupCarried.begin(), g.m_aGroupCarried.end());
  p.m_Carried.assign(1, g.m_carried.hero);
  p.m_MapClears = g.m_MapClears;
  p.m_Challenges = g.m_Challenges;
  p.m_Cleared = g.m_Cleared;
  p.m_CommonVars = g.m_CommonVars;
}

void FromPlayStatus(const data::cPlayStatus& p, cGameProgress& g, int challengeStages) {
  g.Reset(challengeStages);
  g.m_nValuesCarried = p.Field(PF_CARRIED) != 0;
  g.m_nMapX = p.Field(PF_MAP_X);
  g.m_nMapY = p.Field(PF_MAP_Y);
  g.m_nCompletions = std::max(0, p.Field(PF_COMPLETIONS));
  g.m_nHasParams = p.Field(PF_HAS_PARAMS);
  g.m_nParam1 = p.Field(PF_PARAM1);
  g.m_nParam2 = p.Field(PF_PARAM2);
  g.m_nStage = std::clamp(p.Field(PF_STAGE), 0, kStoryStages - 1);
  g.m_nPart = std::clamp(p.Field(PF_PART), 1, kMaxParts);
  g.m_nStartLives = Lives(p.Field(PF_START_LIVES));
  g.m_nLives = Lives(p.Field(PF_LIVES));
  g.m_nStageScore = std::clamp(p.Field(PF_STAGE_SCORE), 0, kMaxScore);
  g.m_nRunScore = std::clamp(p.Field(PF_RUN_SCORE), 0, kMaxScore);
  g.m_nTotalScore = std::clamp(p.Field(PF_TOTAL_SCORE), 0, kMaxScore);
  g.m_nChained = p.Field(PF_CHAINED) != 0;
  g.m_nStageMusic = p.Field(PF_STAGE_MUSIC);
  g.m_nMapFacing = std::clamp(p.Field(PF_FACING), 0, 3);
  g.m_nReturnedToMap = p.Field(PF_RETURNED) != 0;
  g.m_nBeforeX = p.Field(PF_BEFORE_X);
  g.m_nBeforeY = p.Field(PF_BEFORE_Y);
  g.m_nOpenedChallenges = std::clamp(p.Field(PF_OPENED), 1, std::max(1, challengeStages));
  g.m_nSaveSlot = p.Field(PF_SLOT);
  g.m_nAutoSave = p.Field(PF_AUTO_SAVE) != 0;
  g.m_nRankingShown = p.Field(PF_RANKING_SHOWN) != 0;
  g.m_nRankingGenre = std::max(0, p.Field(PF_RANKING_GENRE));
  g.m_clear.entryOverride = p.Field(PF_ENTRY_OVERRIDE) != 0;
  g.m_clear.entryX = p.Field(PF_ENTRY_X);
  g.m_clear.entryY = p.Field(PF_ENTRY_Y);
  g.m_clear.entryFacing = p.Field(PF_ENTRY_FACING);
  g.SetStageFile(p.m_strStagePath);
  g.m_strStageName = p.m_strStageName;
  if (!p.m_strRankingName.empty()) g.m_strRankingName = p.m_strRankingName;
  for (std::size_t i = 0; i < g.m_aGroupCarried.size() && i < p.m_CarriedGroups.size(); ++i)
    g.m_aGroupCarried[i] = p.m_CarriedGroups[i];
  if (!p.m_Carried.empty()) g.m_carried.hero = p.m_Carried.front();
  g.m_MapClears = p.m_MapClears;
  // Lists keep this project's sizes: a file's longer list is cut, a shorter one padded.
  for (std::size_t i = 0; i < g.m_Challenges.size() && i < p.m_Challenges.size(); ++i) g.m_Challenges[i] = p.m_Challenges[i];
  for (std::size_t i = 1; i < g.m_Cleared.size() && i < p.m_Cleared.size(); ++i) g.m_Cleared[i] = p.m_Cleared[i];
  for (std::size_t i = 0; i < g.m_CommonVars.size() && i < p.m_CommonVars.size(); ++i) g.m_CommonVars[i] = p.m_CommonVars[i];
  g.m_SnapshotVars = g.m_CommonVars;
}

}  // namespace m4::screens

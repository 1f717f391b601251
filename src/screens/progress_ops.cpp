/*
 * Prepares and repairs the play status record for a run. It resets the record for a new story or a
 * challenge, fits a loaded record to the project's current system data, and sets lives for a play
 * mode. It also answers bounds-checked queries on cleared stages and challenge records. FitLists
 * is the shared step that sizes the per-stage, per-challenge and common-variable lists. Each setup
 * path ends by copying the common variables into m_CommonVarsAtStart.
 */
#include "screens/progress_ops.h"

#include <algorithm>
#include <system_error>

#include "data/behaviour_records.h"
#include "data/project_files.h"
#include "screens/screen_context.h"

namespace m4::screens {

namespace {

// An index outside the list gives the fallback, so a mode with no entry reads 0.
int At(const std::vector<int32_t>& v, int i, int fallback) {
  return i >= 0 && static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : fallback;
}

int ChallengeCount(const data::cSystemData& system) {
  // The challenge count is clamped to 0 through kStageNumbers - 1.
  return std::clamp(system.Field(data::SYS_CHALLENGE_STAGES), 0, kStageNumbers - 1);
}

void FitLists(data::cPlayStatus& p, const data::cSystemData& system) {
  p.m_Challenges.resize(static_cast<std::size_t>(ChallengeCount(system)));
  // resize keeps existing entries and only adds zeros, while the challenge list is cut when the
  // project now has fewer challenges. Stage 0 is marked cleared on every fit.
  p.m_Cleared.resize(kStageNumbers, 0);
  p.m_Cleared[0] = 1;
  p.m_CommonVars.resize(data::kCommonVariables, 0);
}

}  // namespace

bool UnlimitedLives(const data::cSystemData& system, int mode) {
  return At(system.m_UnlimitedLives, mode, 0) != 0;
}

int StartLives(const data::cSystemData& system, int mode) { return std::max(0, At(system.m_StartLives, mode, 0)); }

void SetModeLives(data::cPlayStatus& p, const data::cSystemData& system, int mode) {
  if (UnlimitedLives(system, mode)) {
    p.Field(PF_START_LIVES) = p.Field(PF_LIVES) = kUnlimited;
    return;
  }
  p.Field(PF_START_LIVES) = StartLives(system, mode);
  // Lives start one below the start count and never go below 0: a start of 3 gives 2, and a start
  // of 0 gives 0.
  p.Field(PF_LIVES) = std::max(0, StartLives(system, mode) - 1);
}

void ResetRun(data::cPlayStatus& p, const data::cSystemData& system) {
  // The ranking name is the only field carried over from the old record.
  const std::string rankingName = p.m_strRankingName;
  p = data::cPlayStatus();
  p.m_strRankingName = rankingName;
  p.Field(PF_SLOT) = kNoSlot;
  p.Field(PF_OPENED) = 1;
  p.m_CarriedGroups.assign(data::kCarriedGroups, 0);
  // The lists are emptied so FitLists builds them from nothing, all zero.
  p.m_Challenges.clear();
  p.m_MapClears.clear();
  p.m_Cleared.clear();
  p.m_CommonVars.clear();
  FitLists(p, system);
  p.m_CommonVarsAtStart = p.m_CommonVars;
}

void StartNewStory(data::cPlayStatus& p, const data::cSystemData& system, const data::cWorldMap& map) {
  ResetRun(p, system);
  // A new story starts at the world map's start position.
  p.Field(PF_MAP_X) = map.m_nStartX;
  p.Field(PF_MAP_Y) = map.m_nStartY;
  SetModeLives(p, system, MODE_STORY);
}

void FitContinuedStory(data::cPlayStatus& p, const data::cSystemData& system) {
  FitLists(p, system);
  if (UnlimitedLives(system, MODE_STORY)) {
    p.Field(PF_START_LIVES) = p.Field(PF_LIVES) = kUnlimited;
  } else if (p.Field(PF_LIVES) == kUnlimited) {
    // Saved while the project had unlimited lives.
    p.Field(PF_START_LIVES) = p.Field(PF_LIVES) = StartLives(system, MODE_STORY);
  }
  p.m_CommonVarsAtStart = p.m_CommonVars;
}

void LoadChallengeProgress(const cScreenContext& ctx, data::cPlayStatus& p) {
  data::cPlayStatus loaded;
  const std::filesystem::path path = data::ProjectFile(data::Paths().challenge);
  std::error_code ec;
  // A missing file, an error from exists, or a failed load all fall back to ResetRun; without
  // system data the record is left untouched.
  if (ctx.system && std::filesystem::exists(path, ec) && loaded.LoadFromFile(path)) {
    p = loaded;
    FitLists(p, *ctx.system);
    // The opened count is clamped to 1 through the challenge count, and a project with no
    // challenges gives 1.
    p.Field(PF_OPENED) = std::clamp(p.Field(PF_OPENED), 1, std::max(1, ChallengeCount(*ctx.system)));
    p.m_CommonVarsAtStart = p.m_CommonVars;
    return;
  }
  if (ctx.system) ResetRun(p, *ctx.system);
}

bool StoryCleared(const data::cPlayStatus& p, int n) {
  // A stage number outside the list counts as not cleared.
  return n >= 0 && static_cast<std::size_t>(n) < p.m_Cleared.size() && p.m_Cleared[static_cast<std::size_t>(n)] != 0;
}

const data::cChallengeRecord* ChallengeRecord(const data::cPlayStatus& p, int n) {
  // A number with no record gives nullptr.
  return n >= 0 && static_cast<std::size_t>(n) < p.m_Challenges.size() ? &p.m_Challenges[static_cast<std::size_t>(n)]
                                                                          : nullptr;
}

}  // namespace m4::screens

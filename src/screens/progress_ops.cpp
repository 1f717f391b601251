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

// The run's own fields go through the progress; the map screen's follow.
void ToPlayStatus(const cGameProgress& g, data::cPlayStatus& p) {
  g.ToPlayStatus(p);
  p.Field(PF_FACING) = g.m_nMapFacing;
  p.Field(PF_BEFORE_X) = g.m_nBeforeX;
  p.Field(PF_BEFORE_Y) = g.m_nBeforeY;
  p.Field(PF_RANKING_SHOWN) = g.m_nRankingShown;
  p.Field(PF_RANKING_GENRE) = g.m_nRankingGenre;
  p.m_strRankingName = g.m_strRankingName;
}

void FromPlayStatus(const data::cPlayStatus& p, cGameProgress& g, int challengeStages) {
  g.Reset(challengeStages);
  g.FromPlayStatus(p, challengeStages);
  g.m_nMapFacing = std::clamp(p.Field(PF_FACING), 0, 3);
  g.m_nBeforeX = std::max(0, p.Field(PF_BEFORE_X));
  g.m_nBeforeY = std::max(0, p.Field(PF_BEFORE_Y));
  g.m_nRankingShown = p.Field(PF_RANKING_SHOWN) != 0;
  g.m_nRankingGenre = std::max(0, p.Field(PF_RANKING_GENRE));
  if (!p.m_strRankingName.empty()) g.m_strRankingName = p.m_strRankingName;
}

}  // namespace m4::screens

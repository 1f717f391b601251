/*
 * Keeps a run's progress and passes hero values from one stage to the next. HandOn copies the
 * flagged groups into m_carried, using the kEntryGroups table or a few scalar fields, and marks
 * each group in m_aGroupCarried. GiveBack and GiveBackHpSp later write the marked groups into the
 * next stage's hero entry and the new hero, and DeathResets clears marks. Snapshot and RestoreRun
 * bracket retries, and every score sum goes through AddClamped. After a clear, NextSceneAfterClear
 * reads the clear order, the mode and the map end flag, then either loads the next part or records
 * the clear and picks the scene. ToPlayStatus and FromPlayStatus map the state to numbered status
 * fields and back.
 */
#include "screens/game_progress.h"

#include <algorithm>

#include "core/scene.h"
#include "data/behaviour_records.h"
#include "data/stage.h"
#include "stage/chara.h"

namespace m4::screens {

namespace {

// A negative group, or one past the end of the flag vector, counts as unset, so a short flag list
// leaves its later groups off.
bool Flag(const std::vector<uint8_t>& flags, int group) {
  return group >= 0 && static_cast<size_t>(group) < flags.size() && flags[static_cast<size_t>(group)] != 0;
}

// The sum is taken in long long so that two scores near kMaxScore cannot overflow. For example,
// 999999000 + 5000 becomes 999999999, and a negative sum becomes 0.
int AddClamped(long long a, long long b) { return static_cast<int>(std::clamp(a + b, 0LL, static_cast<long long>(kMaxScore))); }

// The hero-entry groups, each copying its fields from one definition to another.
using CopyGroup = void (*)(data::cCharaDef& to, const data::cCharaDef& from);
// Indexed by eCarryGroup, so the entries must stay in enum order. A null entry is a group held
// outside the hero definition; HandOn and GiveBack handle those in their switches.
constexpr std::array<CopyGroup, kCarryGroupCount> kEntryGroups = {
    /* CARRY_PICTURE */ [](data::cCharaDef& t, const data::cCharaDef& f) {
      // A carried picture 0 would make the entry no hero at all.
      t.m_nPicture = f.m_nPicture != 0 ? f.m_nPicture : 1;
      t.m_nPictureKind = f.m_nPictureKind;
      t.m_nPictureOffset = f.m_nPictureOffset;
    },
    /* CARRY_ANIME_SET */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nAnimeSet = f.m_nAnimeSet; },
    /* CARRY_Z */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nZ = f.m_nZ; },
    /* CARRY_TRANSPARENT */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nTransparent = f.m_nTransparent; },
    /* CARRY_START_EFFECT */ [](data::cCharaDef& t, const data::cCharaDef& f) {
      t.m_nStartEffect = f.m_nStartEffect;
      t.m_nStartEffectSource = f.m_nStartEffectSource;
      t.m_nStartEffectValue = f.m_nStartEffectValue;
    },
    /* CARRY_FACING_FIXED */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nFacingFixed = f.m_nFacingFixed; },
    /* CARRY_MOVE_TYPE */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nMoveType = f.m_nMoveType; },
    /* CARRY_INVINCIBLE */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nInvincible = f.m_nInvincible; },
    /* CARRY_GIANT */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nGiant = f.m_nGiant; },
    /* CARRY_AUTO_SCROLL_SYNC */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nAutoScrollSync = f.m_nAutoScrollSync; },
    /* CARRY_LIGHT */ [](data::cCharaDef& t, const data::cCharaDef& f) {
      t.m_nLight = f.m_nLight;
      t.m_nSight = f.m_nSight;
    },
    /* CARRY_HP: given to the hero, not the entry */ nullptr,
    /* CARRY_SP: given to the hero, not the entry */ nullptr,
    /* CARRY_MAX_HP */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nMaxHp = f.m_nMaxHp; },
    /* CARRY_MAX_SP */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nMaxSp = f.m_nMaxSp; },
    /* CARRY_HIT_RANGE */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nHitRange = f.m_nHitRange; },
    /* CARRY_POWER */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nPower = f.m_nPower; },
    /* CARRY_IMP */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nImp = f.m_nImp; },
    /* CARRY_DEF */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nDef = f.m_nDef; },
    /* CARRY_IMPD */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nImpd = f.m_nImpd; },
    /* CARRY_STOP */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_nStop = f.m_nStop; },
    /* CARRY_FLOWS */ [](data::cCharaDef& t, const data::cCharaDef& f) { t.m_Flows = f.m_Flows; },
    /* CARRY_TIME: the stage's time limit */ nullptr,
    /* CARRY_LIVES: the run's lives */ nullptr,
    /* CARRY_MUSIC: the stage's music */ nullptr,
};

// A dot counts only after the last slash or backslash. "a\b.stg4_000" becomes "a\b", while
// "x.d\c01" is returned unchanged.
std::string WithoutExtension(std::string file) {
  const size_t slash = file.find_last_of("\\/");
  const size_t dot = file.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) file.resize(dot);
  return file;
}

// "data\stg4\c01-2.stg4_000" -> "data\stg4\c01": the extension and the part go.
std::string StageBaseName(const std::string& file) {
  std::string base = WithoutExtension(file);
  // Trailing digits are dropped only when a '-' comes before them. "c01-2" loses "-2", but "c01"
  // stays whole, because stripping "01" leaves a 'c' and not a dash.
  size_t end = base.size();
  while (end > 0 && base[end - 1] >= '0' && base[end - 1] <= '9') --end;
  if (end < base.size() && end > 0 && base[end - 1] == '-') base.resize(end - 1);
  return base;
}

constexpr const char* kStageFileExtension = "stg4";

}  // namespace

// Reset(0) leaves no challenge records until a later Reset or FromPlayStatus sizes them.
cGameProgress::cGameProgress() { Reset(0); }

// Resets the run. Mode, direct play, map position, stage file, stage name and map end flag keep
// their values.
void cGameProgress::Reset(int challengeStages) {
  m_nStage = 1;
  m_nPart = 1;
  m_nStartLives = m_nLives = 0;
  m_nStageScore = m_nRunScore = m_nTotalScore = 0;
  m_Cleared.assign(kStoryStages, 0);
  // Entry 0 is kept set here and again in FromPlayStatus.
  m_Cleared[0] = 1;
  m_Challenges.assign(static_cast<size_t>(std::max(0, challengeStages)), data::cChallengeRecord());
  m_nOpenedChallenges = 1;
  m_nSaveSlot = -1;
  m_nAutoSave = 0;
  m_nChained = 0;
  m_nCompletions = 0;
  m_MapClears.clear();
  m_nStageMusic = 0;
  m_nValuesCarried = 0;
  m_aGroupCarried.fill(0);
  m_carried = cCarriedValues();
  m_CommonVars.assign(data::kCommonVariables, 0);
  // The snapshot matches the cleared variables, so a retry before any Snapshot restores zeros.
  m_SnapshotVars = m_CommonVars;
  m_nSnapshotLives = m_nSnapshotScore = 0;
  m_nReturnedToMap = 0;
  m_clear = cClearOrder();
}

// Counted lives are kept below kUnlimited so they never equal the unlimited marker. A setting of 3
// gives 3 start lives and 2 lives in hand; a setting of 0 gives 0 and 0.
void cGameProgress::SetStartLives(int setting, bool unlimited) {
  if (unlimited) {
    m_nStartLives = m_nLives = kUnlimited;
    return;
  }
  m_nStartLives = std::clamp(setting, 0, kUnlimited - 1);
  m_nLives = std::max(0, m_nStartLives - 1);
}

bool cGameProgress::TakeLife() {
  // Direct play and unlimited lives never use up a life. With 0 lives left the death returns false
  // and nothing changes.
  if (m_bDirectPlay || m_nLives == kUnlimited) return true;
  if (m_nLives <= 0) return false;
  --m_nLives;
  return true;
}

// The run score returns to the snapshot in every case; the lives and variables return only when
// asked.
void cGameProgress::RestoreRun(bool full, bool restoreVars) {
  m_nRunScore = m_nSnapshotScore;
  if (full || restoreVars) m_CommonVars = m_SnapshotVars;
  if (full) m_nLives = m_nSnapshotLives;
}

void cGameProgress::ResetRunCounters() {
  // This uses the full start lives, unlike SetStartLives, which holds one back.
  m_nLives = m_nStartLives;
  m_nStageScore = m_nRunScore = 0;
  m_nReturnedToMap = 0;
  m_clear = cClearOrder();
  if (m_bDirectPlay) m_nPart = 1;
}

void cGameProgress::Snapshot() {
  m_SnapshotVars = m_CommonVars;
  m_nSnapshotLives = m_nLives;
  m_nSnapshotScore = m_nRunScore;
}

// The stage score is added even when no lives can be earned, and m_nStageScore itself is left
// unchanged. For example, with step 10000, a run score of 18000 and a stage score of 5000, the new
// run score is 23000 and passed = 2 - 1 = 1, so one life is gained. The loop stops at kMaxLives
// and counts only the lives it actually adds.
int cGameProgress::AddStageScore(int step) {
  const int before = m_nRunScore;
  m_nRunScore = AddClamped(m_nRunScore, m_nStageScore);
  if (step <= 0 || m_nLives == kUnlimited || m_bDirectPlay) return 0;
  const int passed = m_nRunScore / step - before / step;
  int gained = 0;
  for (int i = 0; i < passed && m_nLives < kMaxLives; ++i, ++gained) ++m_nLives;
  return gained;
}

bool cGameProgress::SetStageNumber(int stage, int stageCount) {
  // Valid stage numbers run from 1 to stageCount - 1.
  if (stage < 1 || stage >= stageCount) return false;
  m_nStage = stage;
  return true;
}

bool cGameProgress::SetPart(int part) {
  if (part < 1 || part > kMaxParts) return false;
  m_nPart = part;
  return true;
}

void cGameProgress::SetStageFile(const std::string& path) {
  m_strStageFile = path;
  const std::string base = WithoutExtension(path);
  // The file is a first part when the name, without its extension, ends in "-1". "c01-1.stg4"
  // qualifies; "c01-11" does not.
  m_bFirstPart = base.size() >= 2 && base.compare(base.size() - 2, 2, "-1") == 0;
}

// Groups whose flag is unset keep whatever was carried before. m_nValuesCarried is set even when
// no flag is on.
void cGameProgress::HandOn(const stage::cHero& hero, int timeLeft, int music, const std::vector<uint8_t>& carry) {
  for (int g = 0; g < kCarryGroupCount; ++g) {
    if (!Flag(carry, g)) continue;
    if (kEntryGroups[static_cast<size_t>(g)]) kEntryGroups[static_cast<size_t>(g)](m_carried.hero, hero.m_def);
    switch (g) {
      case CARRY_HP: m_carried.hp = hero.m_nHp; break;
      case CARRY_SP: m_carried.sp = hero.m_nSp; break;
      case CARRY_TIME: m_carried.timeLeft = timeLeft; break;
      case CARRY_LIVES: m_carried.lives = m_nLives; break;
      case CARRY_MUSIC: m_carried.music = music; break;
      default: break;
    }
    m_aGroupCarried[static_cast<size_t>(g)] = 1;
  }
  m_nValuesCarried = 1;
}

void cGameProgress::GiveBack(data::cStage& stage) {
  if (!m_nValuesCarried) return;
  // When the stage has no hero, FindHero returns a negative index. The entry groups are then
  // skipped, but time, lives and music are still given back.
  const int heroIndex = stage.FindHero();
  for (int g = 0; g < kCarryGroupCount; ++g) {
    if (!m_aGroupCarried[static_cast<size_t>(g)]) continue;
    if (kEntryGroups[static_cast<size_t>(g)]) {
      if (heroIndex < 0) continue;
      data::cCharaDef& entry = stage.m_PlacedCharas[static_cast<size_t>(heroIndex)];
      // The animation set is given back only when it differs: setting it again rebuilds nothing.
      if (g == CARRY_ANIME_SET && entry.m_nAnimeSet == m_carried.hero.m_nAnimeSet) continue;
      kEntryGroups[static_cast<size_t>(g)](entry, m_carried.hero);
      continue;
    }
    switch (g) {
      case CARRY_TIME: stage.Field(data::STG_TIME_LIMIT) = m_carried.timeLeft; break;
      case CARRY_LIVES: m_nLives = m_carried.lives; break;
      case CARRY_MUSIC: stage.Field(data::STG_MUSIC) = m_carried.music; break;
      // HP and SP fall here and are skipped; GiveBackHpSp sets them on the live hero.
      default: break;
    }
  }
}

void cGameProgress::GiveBackHpSp(stage::cHero& hero, const std::vector<uint8_t>& carry) const {
  if (!m_nValuesCarried) return;
  // Each value is given back only when the group is both marked as carried and flagged for
  // carrying in this stage.
  if (Flag(carry, CARRY_HP) && m_aGroupCarried[CARRY_HP]) hero.m_nHp = m_carried.hp;
  if (Flag(carry, CARRY_SP) && m_aGroupCarried[CARRY_SP]) hero.m_nSp = m_carried.sp;
}

// Only the marks are cleared; the carried values stay in m_carried but are no longer given back.
void cGameProgress::DeathResets(const std::vector<uint8_t>& reset) {
  for (int g = 0; g < kCarryGroupCount; ++g)
    if (Flag(reset, g)) m_aGroupCarried[static_cast<size_t>(g)] = 0;
}

bool cGameProgress::NextPartFile(std::string& file) const {
  file.clear();
  switch (m_clear.kind) {
    case CLEAR_BY_NUMBER:
      if (m_clear.number < 1 || m_clear.number > kMaxParts) return false;
      // Keeps the current file's base and swaps in the asked part. For example,
      // "data\stg4\c01-2.stg4_000" with number 3 gives "data\stg4\c01-3.stg4".
      file = StageBaseName(m_strStageFile) + "-" + std::to_string(m_clear.number) + "." + kStageFileExtension;
      return true;
    case CLEAR_BY_PATH:
      // The path order is refused once the part count is at kMaxParts. An empty path returns true
      // with an empty file, which the caller treats as a failure.
      if (m_nPart >= kMaxParts) return false;
      if (!m_clear.path.empty()) file = WithoutExtension(m_clear.path) + "." + kStageFileExtension;
      return true;
    default: return true;
  }
}

void cGameProgress::RecordMapClear() {
  // A clear is matched by stage name. On a repeat, only the improvement goes into the total: a
  // best of 500 and a run of 800 add 300, and a lower run changes nothing.
  for (data::cMapClear& r : m_MapClears) {
    if (r.m_strName != m_strStageName) continue;
    if (m_nRunScore > r.m_nBestScore) {
      m_nTotalScore = AddClamped(m_nTotalScore, m_nRunScore - r.m_nBestScore);
      r.m_nBestScore = m_nRunScore;
    }
    return;
  }
  data::cMapClear r;
  r.m_strPath = m_strStageFile;
  r.m_strName = m_strStageName;
  r.m_nHasParams = m_nHasParams;
  r.m_nParam1 = m_nParam1;
  r.m_nParam2 = m_nParam2;
  r.m_nBestScore = m_nRunScore;
  m_MapClears.push_back(r);
  // A first clear adds the whole run score to the total.
  m_nTotalScore = AddClamped(m_nTotalScore, m_nRunScore);
}

void cGameProgress::RecordChallengeClear(int challengeStages) {
  // Challenge stages are 1-based, so stage 1 is record 0. A stage outside the records changes
  // nothing.
  const int index = m_nStage - 1;
  if (index < 0 || index >= static_cast<int>(m_Challenges.size())) return;
  data::cChallengeRecord& r = m_Challenges[static_cast<size_t>(index)];
  r.m_nCleared = 1;
  if (m_nRunScore > r.m_nBestScore) {
    m_nTotalScore = AddClamped(m_nTotalScore, m_nRunScore - r.m_nBestScore);
    r.m_nBestScore = m_nRunScore;
  }
  // This opens the next stage, but never more than the project has. With stage 3, 5 challenge
  // stages and 2 opened, the result is min(max(2, 4), 5) = 4.
  m_nOpenedChallenges = std::min(std::max(m_nOpenedChallenges, m_nStage + 1), std::max(1, challengeStages));
}

namespace {
// The fields of the saved status by number.
enum ePlayStatusField : int {
  // The numbers are the fields' positions in the status. The unlisted numbers are neither written
  // nor read here.
  PS_VALUES_CARRIED = 1,
  PS_MAP_X = 2,
  PS_MAP_Y = 3,
  PS_COMPLETIONS = 5,
  PS_HAS_PARAMS = 6,
  PS_PARAM1 = 7,
  PS_PARAM2 = 8,
  PS_STAGE = 9,
  PS_PART = 10,
  PS_START_LIVES = 11,
  PS_LIVES = 12,
  PS_STAGE_SCORE = 13,
  PS_RUN_SCORE = 14,
  PS_TOTAL_SCORE = 15,
  PS_CHAINED = 20,
  PS_MUSIC = 21,
  PS_RETURNED_TO_MAP = 24,
  PS_OPENED_CHALLENGES = 27,
  PS_SAVE_SLOT = 28,
  PS_AUTO_SAVE = 29,
  PS_ENTRY_OVERRIDE = 32,
  PS_ENTRY_X = 33,
  PS_ENTRY_Y = 34,
  PS_ENTRY_FACING = 35,
};

// Both bounds are inclusive; anything outside them gives the fallback.
int InRange(int v, int lo, int hi, int fallback) { return v >= lo && v <= hi ? v : fallback; }
}  // namespace

// The map facing, the before-position, the ranking fields, the mode, the direct-play flag, the map
// end flag and the snapshot lives and score are not written.
void cGameProgress::ToPlayStatus(data::cPlayStatus& s) const {
  s.Field(PS_VALUES_CARRIED) = m_nValuesCarried;
  s.Field(PS_MAP_X) = m_nMapX;
  s.Field(PS_MAP_Y) = m_nMapY;
  s.Field(PS_COMPLETIONS) = m_nCompletions;
  s.Field(PS_HAS_PARAMS) = m_nHasParams;
  s.Field(PS_PARAM1) = m_nParam1;
  s.Field(PS_PARAM2) = m_nParam2;
  s.Field(PS_STAGE) = m_nStage;
  s.Field(PS_PART) = m_nPart;
  s.Field(PS_START_LIVES) = m_nStartLives;
  s.Field(PS_LIVES) = m_nLives;
  s.Field(PS_STAGE_SCORE) = m_nStageScore;
  s.Field(PS_RUN_SCORE) = m_nRunScore;
  s.Field(PS_TOTAL_SCORE) = m_nTotalScore;
  s.Field(PS_CHAINED) = m_nChained;
  s.Field(PS_MUSIC) = m_nStageMusic;
  s.Field(PS_RETURNED_TO_MAP) = m_nReturnedToMap;
  s.Field(PS_OPENED_CHALLENGES) = m_nOpenedChallenges;
  s.Field(PS_SAVE_SLOT) = m_nSaveSlot;
  s.Field(PS_AUTO_SAVE) = m_nAutoSave;
  s.Field(PS_ENTRY_OVERRIDE) = m_clear.entryOverride ? 1 : 0;
  s.Field(PS_ENTRY_X) = m_clear.entryX;
  s.Field(PS_ENTRY_Y) = m_clear.entryY;
  s.Field(PS_ENTRY_FACING) = m_clear.entryFacing;
  s.m_strStagePath = m_strStageFile;
  s.m_strStageName = m_strStageName;
  s.m_CarriedGroups.assign(m_aGroupCarried.begin(), m_aGroupCarried.end());
  // Only one definition is stored, the carried hero entry.
  s.m_Carried.assign(1, m_carried.hero);
  s.m_MapClears = m_MapClears;
  s.m_Challenges = m_Challenges;
  s.m_Cleared = m_Cleared;
  s.m_CommonVars = m_CommonVars;
}

// The fallbacks differ by field. An out-of-range stage, start lives or lives keeps the current
// value, while an out-of-range part falls back to 1 and scores fall back to 0.
void cGameProgress::FromPlayStatus(const data::cPlayStatus& s, int challengeStages) {
  m_nValuesCarried = s.Field(PS_VALUES_CARRIED) != 0 ? 1 : 0;
  m_nMapX = std::max(0, s.Field(PS_MAP_X));
  m_nMapY = std::max(0, s.Field(PS_MAP_Y));
  m_nCompletions = std::max(0, s.Field(PS_COMPLETIONS));
  m_nHasParams = s.Field(PS_HAS_PARAMS);
  m_nParam1 = s.Field(PS_PARAM1);
  m_nParam2 = s.Field(PS_PARAM2);
  // The stage must be between 1 and kStoryStages - 1 = 999.
  m_nStage = InRange(s.Field(PS_STAGE), 1, kStoryStages - 1, m_nStage);
  m_nPart = InRange(s.Field(PS_PART), 1, kMaxParts, 1);
  m_nStartLives = InRange(s.Field(PS_START_LIVES), 0, kUnlimited, m_nStartLives);
  m_nLives = InRange(s.Field(PS_LIVES), 0, kUnlimited, m_nLives);
  m_nStageScore = InRange(s.Field(PS_STAGE_SCORE), 0, kMaxScore, 0);
  m_nRunScore = InRange(s.Field(PS_RUN_SCORE), 0, kMaxScore, 0);
  m_nTotalScore = InRange(s.Field(PS_TOTAL_SCORE), 0, kMaxScore, 0);
  m_nChained = s.Field(PS_CHAINED) != 0 ? 1 : 0;
  m_nStageMusic = std::max(0, s.Field(PS_MUSIC));
  m_nReturnedToMap = s.Field(PS_RETURNED_TO_MAP) != 0 ? 1 : 0;
  // Slot -1 means no slot; anything below it is read as -1.
  m_nSaveSlot = s.Field(PS_SAVE_SLOT) >= -1 ? s.Field(PS_SAVE_SLOT) : -1;
  m_nAutoSave = s.Field(PS_AUTO_SAVE) != 0 ? 1 : 0;
  m_clear.entryOverride = s.Field(PS_ENTRY_OVERRIDE) != 0;
  m_clear.entryX = s.Field(PS_ENTRY_X);
  m_clear.entryY = s.Field(PS_ENTRY_Y);
  // Any facing other than 1 is read as 0.
  m_clear.entryFacing = s.Field(PS_ENTRY_FACING) == 1 ? 1 : 0;
  m_strStageFile = s.m_strStagePath;
  m_strStageName = s.m_strStageName;
  m_aGroupCarried.fill(0);
  // Groups past the end of the saved list stay unmarked, and extra saved entries are ignored.
  for (size_t g = 0; g < m_aGroupCarried.size() && g < s.m_CarriedGroups.size(); ++g)
    m_aGroupCarried[g] = s.m_CarriedGroups[g] != 0 ? 1 : 0;
  m_carried.hero = s.m_Carried.empty() ? data::cCharaDef() : s.m_Carried.front();
  m_MapClears = s.m_MapClears;
  // The challenge records follow the project's count of challenge stages.
  m_Challenges = s.m_Challenges;
  // Surplus records are dropped, and missing ones are appended as default records.
  m_Challenges.resize(static_cast<size_t>(std::max(0, challengeStages)));
  m_nOpenedChallenges = std::clamp(s.Field(PS_OPENED_CHALLENGES), 1, std::max(1, challengeStages));
  m_Cleared.assign(kStoryStages, 0);
  // Copies at most kStoryStages flags; the rest stay 0 and entry 0 is then forced on.
  std::copy_n(s.m_Cleared.begin(), std::min(s.m_Cleared.size(), m_Cleared.size()), m_Cleared.begin());
  m_Cleared[0] = 1;
  m_CommonVars.assign(data::kCommonVariables, 0);
  std::copy_n(s.m_CommonVars.begin(), std::min(s.m_CommonVars.size(), m_CommonVars.size()), m_CommonVars.begin());
  // Only the variables are re-snapshotted; the snapshot lives and score keep their old values.
  m_SnapshotVars = m_CommonVars;
}

cAfterClear NextSceneAfterClear(cGameProgress& p, const cClearContext& ctx) {
  cAfterClear out;
  // Only a by-number or by-path order asks for a next part; the next-stage and world orders do
  // not.
  const bool partAsked = p.m_clear.kind == CLEAR_BY_NUMBER || p.m_clear.kind == CLEAR_BY_PATH;
  // The next part, when the stage asks for one and the mode plays parts.
  auto loadPart = [&](int fallbackKind) {
    std::string file;
    // Any failure falls back: an out-of-range part, an empty file name, no loader, or a loader
    // that returns false.
    if (!p.NextPartFile(file) || file.empty() || !ctx.loadPart || !ctx.loadPart(file)) {
      out.kind = fallbackKind;  // the failure has been shown; the run goes back where it came from
      return;
    }
    // A by-number order jumps to the asked part, and a by-path order counts up one. The part is
    // set before SetStageFile, which then recomputes the first-part flag.
    p.SetPart(p.m_clear.kind == CLEAR_BY_NUMBER ? p.m_clear.number : p.m_nPart + 1);
    p.SetStageFile(file);
    out.partFile = file;
    out.kind = core::SCENE_GAME;
  };
  switch (p.m_nMode) {
    case MODE_CHALLENGE:
      // A chained challenge goes on to its next part when one is asked, and returns to the
      // challenge scene if the load fails. Otherwise the clear is recorded and the challenge file
      // written.
      if (partAsked && p.m_nChained) {
        loadPart(core::SCENE_CHALLENGE);
        return out;
      }
      p.RecordChallengeClear(ctx.challengeStages);
      if (ctx.saveChallenge) ctx.saveChallenge();
      out.kind = core::SCENE_CHALLENGE;
      return out;
    case MODE_FREE:
      if (partAsked && p.m_nChained) {
        loadPart(core::SCENE_GAME);
        return out;
      }
      out.kind = core::SCENE_GAME;
      return out;
    case MODE_REPLAY:
      // A replay returns the score, the lives and the variables to the snapshot, then plays the
      // stage again.
      p.RestoreRun(true, true);
      out.kind = core::SCENE_GAME;
      return out;
    default:
      break;
  }
  // Story, and any other mode value, reaches this point. A part order loads the part and falls
  // back to the world map.
  if (partAsked) {
    loadPart(core::SCENE_WORLDMAP);
    return out;
  }
  // The cleared flag is set only for a stage number inside the flag list.
  if (p.m_nStage >= 0 && p.m_nStage < static_cast<int>(p.m_Cleared.size())) p.m_Cleared[static_cast<size_t>(p.m_nStage)] = 1;
  p.RecordMapClear();
  // The world map keeps the position below its own size when it begins.
  if (p.m_clear.mapMove) {
    p.m_nMapX = p.m_clear.mapX;
    p.m_nMapY = p.m_clear.mapY;
  }
  switch (p.m_nMapEnd) {
    case MAP_END_COMPLETED:
      ++p.m_nCompletions;
      // Completing the game clears every stage flag except entry 0 and counts one more completion.
      std::fill(p.m_Cleared.begin() + 1, p.m_Cleared.end(), 0);
      out.completed = true;
      out.kind = core::SCENE_WORLDMAP;
      break;
    case MAP_END_TITLE: out.kind = core::SCENE_TITLE; break;
    default: out.kind = core::SCENE_WORLDMAP; break;
  }
  return out;
}

}  // namespace m4::screens

#pragma once
// The progress of a play run: stage and part, lives, the three scores, cleared
// flags and challenge records, the map-clear list, the hero values carried from
// one stage to the next, and the stage-start snapshot that a retry returns to.
// One object lives for the whole program and is handed to the screens.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/definitions.h"
#include "data/play_status.h"

namespace m4::data {
class cStage;
class cSystemData;
}  // namespace m4::data

namespace m4::stage {
class cHero;
}

namespace m4::screens {

enum eGameMode : int { MODE_STORY = 0, MODE_CHALLENGE = 1, MODE_FREE = 2, MODE_REPLAY = 3, kGameModes = 4 };

inline constexpr int kUnlimited = 999999;  // lives that are never counted
inline constexpr int kStoryStages = 1000;  // cleared flags, one per story stage number
inline constexpr int kMaxParts = 99;       // parts of a multi-part stage (the clear command's range)
inline constexpr int kMaxLives = 99;       // extra lives stop here
inline constexpr int kMaxScore = 999999999;

// What the "ステージクリア" command asks for.
enum eClearKind : int {
  CLEAR_NEXT = 0,       // "次のステージへ": the stage is over
  CLEAR_BY_NUMBER = 1,  // "番号で指定": go on with part `number`
  CLEAR_BY_PATH = 2,    // "パスで指定": go on with the file the command names
  CLEAR_WORLD = 3,      // "ワールドクリア"
};

// The groups of hero values a cleared stage can hand on, in the order of the
// project's carry-over and death-reset flags.
enum eCarryGroup : int {
  CARRY_PICTURE = 0,
  CARRY_ANIME_SET,
  CARRY_Z,
  CARRY_TRANSPARENT,
  CARRY_START_EFFECT,
  CARRY_FACING_FIXED,
  CARRY_MOVE_TYPE,
  CARRY_INVINCIBLE,
  CARRY_GIANT,
  CARRY_AUTO_SCROLL_SYNC,
  CARRY_LIGHT,
  CARRY_HP,
  CARRY_SP,
  CARRY_MAX_HP,
  CARRY_MAX_SP,
  CARRY_HIT_RANGE,
  CARRY_POWER,
  CARRY_IMP,
  CARRY_DEF,
  CARRY_IMPD,
  CARRY_STOP,
  CARRY_FLOWS,
  CARRY_TIME,
  CARRY_LIVES,
  CARRY_MUSIC,
  kCarryGroupCount
};
static_assert(kCarryGroupCount == data::kCarriedGroups);

// The last "ステージクリア" of the running stage, with its parameters.
struct cClearOrder {
  int kind = CLEAR_NEXT;
  int number = 0;    // the part asked for (by number)
  std::string path;  // the file asked for (by path), as the command names it
  bool mapMove = false;
  int mapX = 0, mapY = 0;       // the hero's world-map position after the clear
  bool entryOverride = false;   // the next stage's hero entry
  int entryX = 0, entryY = 0, entryFacing = 0;
};

// Hero values as last handed on; the hero entry holds groups 0-10 and 13-21.
struct cCarriedValues {
  data::cCharaDef hero;
  int hp = 0, sp = 0, timeLeft = 0, lives = 0, music = 0;
};

// Where the stage scene goes after a clear.
struct cAfterClear {
  int kind = 0;             // scene kind
  std::string partFile;     // not empty: this part was loaded and the run stays in the stage
  bool completed = false;   // story: the game was completed (the map puts the hero on its start)
};

class cGameProgress {
 public:
  cGameProgress();

  // The start-up reset: run counters, cleared flags (entry 0 set), common
  // variables, challenge records for `challengeStages` with one opened, no slot.
  void Reset(int challengeStages);
  // Lives of a new run from a mode's settings: unlimited, or `setting` with one
  // already taken by the entry into the stage.
  void SetStartLives(int setting, bool unlimited);
  // A death: false when no life is left (game over).
  bool TakeLife();
  // A retry: run score (and with `full` the lives, and the common variables when
  // `full` or `restoreVars`) return to the stage-start snapshot.
  void RestoreRun(bool full, bool restoreVars);
  // A new run enters the stage: lives = start lives, scores 0, per-run flags cleared.
  void ResetRunCounters();
  // SetStage copies the common variables, lives and run score.
  void Snapshot();
  // A stage ended: its score goes into the run score. Returns the extra lives
  // this earned (each multiple of `step` passed, lives capped at kMaxLives);
  // none when `step` is 0 or lives are unlimited.
  int AddStageScore(int step);

  // Stage and part from files or commands: false (and nothing changed) when out of range.
  bool SetStageNumber(int stage, int stageCount);
  bool SetPart(int part);
  // The file now played; remembers whether it is a first part ("-1").
  void SetStageFile(const std::string& path);

  // Carried hero values (`carry` and `reset` are the project's 25 flags each).
  void HandOn(const stage::cHero& hero, int timeLeft, int music, const std::vector<uint8_t>& carry);
  // Into the working stage's hero entry, time limit and music; the lives too.
  void GiveBack(data::cStage& stage);
  // HP and SP of the new hero, for groups both carried and set to carry.
  void GiveBackHpSp(stage::cHero& hero, const std::vector<uint8_t>& carry) const;
  void DeathResets(const std::vector<uint8_t>& reset);

  // The next part's file, "" when the clear order asks for none; false when
  // the part number is out of range.
  bool NextPartFile(std::string& file) const;
  // A story clear into the map-clear list (best score by stage name).
  void RecordMapClear();
  // A challenge clear: record, best score, total, opened stages.
  void RecordChallengeClear(int challengeStages);

  // The saved form (story slots, the challenge file, replays) and back. A
  // status read from a file has its lists bounded and its numbers checked:
  // what is out of range keeps this progress's value.
  void ToPlayStatus(data::cPlayStatus& s) const;
  void FromPlayStatus(const data::cPlayStatus& s, int challengeStages);

  int m_nMode = MODE_STORY;
  bool m_bDirectPlay = false;
  int m_nStage = 1;  // story: map stage number; challenge: 1-based; free and direct play: 1
  int m_nPart = 1;
  int m_nStartLives = 0, m_nLives = 0;
  int m_nStageScore = 0, m_nRunScore = 0, m_nTotalScore = 0;
  std::vector<int32_t> m_Cleared;
  std::vector<data::cChallengeRecord> m_Challenges;
  int m_nOpenedChallenges = 1;
  int m_nSaveSlot = -1, m_nAutoSave = 0;
  int m_nChained = 0;
  int m_nCompletions = 0;
  std::vector<data::cMapClear> m_MapClears;
  int m_nStageMusic = 0;
  int m_nValuesCarried = 0;
  std::array<int32_t, kCarryGroupCount> m_aGroupCarried{};
  cCarriedValues m_carried;
  std::string m_strStageFile;
  bool m_bFirstPart = false;
  std::vector<int32_t> m_CommonVars;
  // The stage-start snapshot.
  std::vector<int32_t> m_SnapshotVars;
  int m_nSnapshotLives = 0, m_nSnapshotScore = 0;
  // The map stage being played (story): name, start parameters, end flag.
  std::string m_strStageName;
  int m_nHasParams = 0, m_nParam1 = 0, m_nParam2 = 0;
  int m_nMapEnd = 0;
  int m_nMapX = 0, m_nMapY = 0;
  int m_nReturnedToMap = 0;
  cClearOrder m_clear;
  // The world map's own: the hero's facing, the cell he stood on before the
  // stage (giving up puts him back), the ranking box and its genre.
  int m_nMapFacing = 0;
  int m_nBeforeX = 0, m_nBeforeY = 0;
  int m_nRankingShown = 0, m_nRankingGenre = 0;
  std::string m_strRankingName = "aaa";
};

// The map stage's end flag.
enum eMapEnd : int { MAP_END_NONE = 0, MAP_END_COMPLETED = 1, MAP_END_TITLE = 2 };

// Everything the choice after a clear needs from outside the progress.
struct cClearContext {
  int challengeStages = 0;
  // Loads a part's file; false after the load failure has been shown.
  std::function<bool(const std::string& file)> loadPart;
  // Writes the challenge file after a challenge clear.
  std::function<void()> saveChallenge;
};

// The choice after a clear, by the run's mode (hand-on of hero values is the
// caller's first step). Stays in the stage when a part was loaded.
cAfterClear NextSceneAfterClear(cGameProgress& p, const cClearContext& ctx);

}  // namespace m4::screens

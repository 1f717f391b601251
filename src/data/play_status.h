#pragma once
// The saved progress of a run: story saves (user_data\story\StoryNN.dat), the
// challenge-mode save (user_data\challenge\Challenge.dat) and the status
// inside every replay.
#include <cstdint>
#include <string>
#include <vector>

#include "data/definitions.h"
#include "data/record.h"

namespace m4::data {

inline constexpr int kPlayStatusFields = 35;
inline constexpr int kCarriedGroups = 25;

// One challenge stage: cleared flag and best score.
class cChallengeRecord : public tRecord<cChallengeRecord> {
 public:
  cChallengeRecord() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nCleared = 0;
  int32_t m_nBestScore = 0;
};

// A cleared map stage: its file and name, the start parameters it was
// entered with, and the best score.
class cMapClear : public tRecord<cMapClear> {
 public:
  cMapClear() { InitRecord(); }
  static const cRecordType& StaticType();
  std::string m_strPath;
  std::string m_strName;
  int32_t m_nHasParams = 0;
  int32_t m_nParam1 = 0;
  int32_t m_nParam2 = 0;
  int32_t m_nBestScore = 0;
};

class cPlayStatus : public tRecord<cPlayStatus> {
 public:
  cPlayStatus() { InitRecord(); }
  static const cRecordType& StaticType();

  // Field n (1..35).
  int32_t& Field(int n) { return m_aField[n]; }
  int32_t Field(int n) const { return m_aField[n]; }

  int32_t m_aField[kPlayStatusFields + 1]{};  // by field number
  std::string m_strStagePath;
  std::string m_strStageName;  // from 724
  std::string m_strRankingName;
  uint8_t m_aRaw[16]{};
  std::vector<int32_t> m_CarriedGroups;  // from 501
  std::vector<cCharaDef> m_Carried;
  std::vector<cMapClear> m_MapClears;
  std::vector<cChallengeRecord> m_Challenges;
  std::vector<int32_t> m_Cleared;     // per stage number; entry 0 is 1
  std::vector<int32_t> m_CommonVars;  // the run's common variables
  // The common variables at the start of the stage (not stored).
  std::vector<int32_t> m_CommonVarsAtStart;
};

}  // namespace m4::data

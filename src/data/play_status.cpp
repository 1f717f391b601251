/*
 * Describes the three saved record types field by field and upgrades a loaded play status to the
 * current layout. Each StaticType builds its cRecordType once, on first use, from field
 * descriptors that pair a text key with a member location. cPlayStatus also registers
 * UpgradeStatus, which patches values according to the version of the file being read.
 */
#include "data/play_status.h"

namespace m4::data {

const cRecordType& cChallengeRecord::StaticType() {
  static const cRecordType t = MakeType<cChallengeRecord>("ChallengeRecord",
      {Num("cleared", M4_AT(cChallengeRecord, m_nCleared)), Num("bestScore", M4_AT(cChallengeRecord, m_nBestScore))});
  return t;
}

const cRecordType& cMapClear::StaticType() {
  static const cRecordType t = MakeType<cMapClear>("MapClear",
      {Str("path", M4_AT(cMapClear, m_strPath)), Str("name", M4_AT(cMapClear, m_strName)),
       Num("hasParams", M4_AT(cMapClear, m_nHasParams)), Num("param1", M4_AT(cMapClear, m_nParam1)),
       Num("param2", M4_AT(cMapClear, m_nParam2)), Num("bestScore", M4_AT(cMapClear, m_nBestScore))});
  return t;
}

namespace {

// These are the same numbers that UpgradeStatus compares the file version against for each field:
// field 22 gives 166, and UpgradeStatus sets f[22] to 1 below 166. Every other field gives 0.
int32_t StatusFieldFrom(int n) {
  switch (n) {
    case 6: case 7: case 8: return 758;
    case 18: case 19: return 182;
    case 22: return 166;
    case 23: return 194;
    case 24: return 190;
    case 25: case 26: return 191;
    case 29: return 169;
    case 32: case 33: case 34: return 678;
    case 35: return 679;
    default: return 0;
  }
}

std::vector<cFieldDesc> StatusFields() {
  std::vector<cFieldDesc> f;
  // Field n sits at index n of m_aField, 4 bytes per int32, so index 0 is never described; field
  // 28 passes -1 where every other field passes 0.
  for (int n = 1; n <= kPlayStatusFields; ++n)
    f.push_back(Num(NumberedFieldName(n),
                    cMemberAt<int32_t>{M4_OFFSETOF(cPlayStatus, m_aField) + static_cast<size_t>(n) * 4}, n == 28 ? -1 : 0,
                    StatusFieldFrom(n)));
  f.push_back(Str("stagePath", M4_AT(cPlayStatus, m_strStagePath)));
  f.push_back(Str("stageName", M4_AT(cPlayStatus, m_strStageName), "", 724));
  f.push_back(Str("rankingName", M4_AT(cPlayStatus, m_strRankingName), "aaa"));
  f.push_back(After("raw", M4_AT(cPlayStatus, m_aRaw)));
  f.push_back(Section("carriedGroups", M4_AT(cPlayStatus, m_CarriedGroups), 501));
  f.push_back(Section("carried", M4_AT(cPlayStatus, m_Carried), 0, eResize::Refill));
  f.push_back(Section("mapClears", M4_AT(cPlayStatus, m_MapClears), 0, eResize::Refill));
  f.push_back(Section("challenges", M4_AT(cPlayStatus, m_Challenges), 0, eResize::Refill));
  f.push_back(Section("cleared", M4_AT(cPlayStatus, m_Cleared)));
  f.push_back(Section("commonVars", M4_AT(cPlayStatus, m_CommonVars)));
  return f;
}

void UpgradeStatus(cDataRecord& r, cDataFile& file) {
  auto& s = static_cast<cPlayStatus&>(r);
  const int32_t v = file.Version();
  int32_t* f = s.m_aField;
  // Each threshold matches StatusFieldFrom for that field; fields 25 and 26 test v <= 190, the
  // same cut as 191 there.
  if (v < 166) f[22] = 1;
  if (v < 169) f[29] = 0;
  if (v < 182) f[18] = f[19] = 0;
  if (v < 190) f[24] = 0;
  if (v <= 190) f[25] = f[26] = 0;
  if (v < 194) f[23] = 0;
  // Files up to version 500 get all 25 carried groups set to 1.
  if (v <= 500) s.m_CarriedGroups.assign(kCarriedGroups, 1);
  if (v < 754) {
    // Keeps any common variables already loaded and pads them to 1000 zeros; the start copy is
    // always reset to 1000 zeros.
    if (s.m_CommonVars.size() < 1000) s.m_CommonVars.resize(1000, 0);
    s.m_CommonVarsAtStart.assign(1000, 0);
  }
  if (v < 804) {
    // Makes sure entry 0 exists before setting it to 1.
    if (s.m_Cleared.empty()) s.m_Cleared.resize(1, 0);
    s.m_Cleared[0] = 1;
  }
}

}  // namespace

const cRecordType& cPlayStatus::StaticType() {
  static const cRecordType t = MakeType<cPlayStatus>("PlayStatus", StatusFields(), nullptr, &UpgradeStatus);
  return t;
}

}  // namespace m4::data

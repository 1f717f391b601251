#pragma once
// data\System.dat: the project's global settings. Other code cites its numeric
// fields by number ("field N", counted from 1); Field(n) gives them.
#include <cstdint>
#include <string>
#include <vector>

#include "data/record.h"

namespace m4::data {

// One item of the status window.
class cStatusItem : public tRecord<cStatusItem> {
 public:
  cStatusItem() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nShown = 0;
  int32_t m_nIcon = 0;
  int32_t m_nDigits = 0;
  int32_t m_nShowNumber = 0;
  int32_t m_nLowThreshold = 0;
  int32_t m_nThresholdPercent = 0;
  std::string m_strLabel;
};

class cMenuEntry : public tRecord<cMenuEntry> {
 public:
  cMenuEntry() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nShown = 0;
  std::string m_strText;
};

// Ranking settings of one game mode: kept or not, and one flag per genre.
class cRankingMode : public tRecord<cRankingMode> {
 public:
  cRankingMode() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nKept = 0;
  std::vector<uint8_t> m_Genres;
};

// One key of System.ini with its default.
class cIniKey : public tRecord<cIniKey> {
 public:
  cIniKey() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nKind = 0;  // 0 = integer key, 1 = string key
  int32_t m_nIntDefault = 0;
  std::string m_strName;
  std::string m_strDefault;
};

inline constexpr int kSystemFields = 86;
inline constexpr int kSystemTexts = 29;
inline constexpr int kSystemSounds = 17;
inline constexpr int kHeroGroups = 25;

class cSystemData : public tRecord<cSystemData> {
 public:
  cSystemData() { InitRecord(); }
  static const cRecordType& StaticType();

  // Numeric field n (1..86); 0 outside.
  int32_t Field(int n) const;
  void SetField(int n, int32_t value);
  // Sets every music number that is not an index into a list of `bgmCount`
  // entries to 0.
  void ClampMusic(size_t bgmCount);

  std::string m_strTitle;
  // Fields 1-28 and 32-86; fields 29-31 are bytes and live in m_aTransColour.
  int32_t m_aField[kSystemFields]{};
  uint8_t m_aTransColour[3]{};

  std::vector<uint8_t> m_CarryOver;    // per hero-value group
  std::vector<uint8_t> m_DeathReset;   // per hero-value group, from 501
  std::vector<cStatusItem> m_StatusItems;
  std::vector<int32_t> m_StartLives;      // story, challenge, free, unused
  std::vector<int32_t> m_UnlimitedLives;  // from 191
  std::vector<cRankingMode> m_Ranking;    // from 186
  std::vector<std::string> m_Texts;
  std::vector<std::string> m_SystemSounds;
  std::vector<int32_t> m_Music;      // title, world map, challenge list, options
  std::vector<uint8_t> m_MusicKeep;  // from 202
  std::vector<cMenuEntry> m_TitleMenu;
  std::vector<cMenuEntry> m_MapMenu;
  std::vector<cMenuEntry> m_OptionMenu;
  std::vector<std::string> m_RankModeTexts;  // from 674
  std::vector<cIniKey> m_IniKeys;
};

// Face names of the screen fonts (field 6); UTF-8. Empty for an index
// without an entry.
inline constexpr int kFaceNames = 122;
const char* FaceName(int32_t index);

}  // namespace m4::data

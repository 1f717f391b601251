#pragma once
// Ranking tables (user_data\<mode>\<stage>.rkg): per stage and game mode, up to
// five genres of 20 places, each genre ranking larger or smaller values higher.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/record.h"

namespace m4::data {

inline constexpr int kRankGenres = 5;
inline constexpr int kRankPlaces = 20;
inline constexpr int kNoPlace = -1;

enum eRankGenre : int {
  RANK_SCORE = 0,
  RANK_TIME_LEFT = 1,
  RANK_CLEAR_TIME = 2,  // hundredths of a second; smaller is better
  RANK_HP_LEFT = 3,
  RANK_SP_LEFT = 4,
};
// Direction flag of a genre.
enum eRankDirection : int32_t { RANK_SMALLER_FIRST = 0, RANK_LARGER_FIRST = 1 };

class cRankEntry : public tRecord<cRankEntry> {
 public:
  cRankEntry() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nUsed = 0;
  int32_t m_nValue = 0;
  std::string m_strName;  // CP932
};

class cRankGenre : public tRecord<cRankGenre> {
 public:
  cRankGenre() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nDirection = RANK_LARGER_FIRST;
  std::vector<cRankEntry> m_Places;
};

class cRankingTable : public tRecord<cRankingTable> {
 public:
  cRankingTable() { InitRecord(); }
  static const cRecordType& StaticType();

  // Five genres of 20 empty places, directions 1, 1, 0, 1, 1.
  void Reset();
  // The place `value` reaches in `genre`: the first empty place, or the first
  // whose value it beats by the genre's direction; kNoPlace when none (or no
  // such genre). A value equal to an entry's places after it.
  int FindPlace(int genre, int32_t value) const;
  // A used entry at `place`; the last place drops out.
  void InsertEntry(int genre, int place, const std::string& name, int32_t value);
  // Places used in `genre`.
  int Used(int genre) const;

  std::vector<cRankGenre> m_Genres;
};

// The folders of the modes' tables: story, challenge, free play.
const char* RankingFolder(int mode);
// "<folder><stage file stem>[_cNNN_N].rkg": the story carries the map entry's
// start parameters. Empty for a mode without tables.
std::string RankingFileName(int mode, const std::string& stagePath, bool hasParams, int param1, int param2);

// The table of a file; a file that is missing or does not read gives the
// empty table (and false, so that it is not written back until a new entry).
bool LoadRanking(const std::filesystem::path& path, cRankingTable& table);
// Written atomically: false leaves the old file as it was.
bool SaveRanking(const std::filesystem::path& path, cRankingTable& table);

// Clear time in hundredths as "MM:SS.hh" (minutes at least two digits).
std::string ClearTimeText(int32_t hundredths);

}  // namespace m4::data

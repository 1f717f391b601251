/*
 * Keeps each ranking table at five genres of twenty places and ranks new values into them. The
 * record types describe entry, genre and table for the generic record loader, which calls Reset
 * for defaults and UpgradeTable after a load it upgrades; UpgradeTable then forces the shape
 * through FitShape. FindPlace and InsertEntry work as a pair: the first picks a place, the second
 * shifts later entries down and drops the last. LoadRanking reads into a temporary, so a failed
 * read never leaves a half-loaded table.
 */
#include "data/ranking.h"

#include <algorithm>
#include <cstdio>

namespace m4::data {

namespace {

// Default direction per genre index, in eRankGenre order: only the clear time ranks smaller values
// first.
constexpr int32_t kDirections[kRankGenres] = {RANK_LARGER_FIRST, RANK_LARGER_FIRST, RANK_SMALLER_FIRST,
                                              RANK_LARGER_FIRST, RANK_LARGER_FIRST};
// Tables of this version or older had no HP and SP genres.
constexpr int32_t kLastThreeGenreVersion = 180;

// A table as every reader may take it: five genres or more, 20 places each.
void FitShape(cRankingTable& t) {
  // Missing genres are added with their index's default direction; the resize below trims any
  // beyond five.
  for (size_t g = t.m_Genres.size(); g < static_cast<size_t>(kRankGenres); ++g) {
    t.m_Genres.emplace_back();
    t.m_Genres.back().m_nDirection = kDirections[g];
  }
  t.m_Genres.resize(kRankGenres);
  for (cRankGenre& g : t.m_Genres) {
    // Any direction value other than 0 is read as larger-first.
    g.m_nDirection = g.m_nDirection == RANK_SMALLER_FIRST ? RANK_SMALLER_FIRST : RANK_LARGER_FIRST;
    g.m_Places.resize(kRankPlaces);
  }
}

void UpgradeTable(cDataRecord& r, cDataFile& file) {
  auto& t = static_cast<cRankingTable&>(r);
  // A three-genre table of version 180 gets genres 3 and 4, larger-first with twenty places,
  // before FitShape checks the rest.
  if (file.Version() <= kLastThreeGenreVersion) {
    // The genres added later rank larger values higher.
    while (t.m_Genres.size() < static_cast<size_t>(kRankGenres)) {
      t.m_Genres.emplace_back();
      t.m_Genres.back().m_nDirection = RANK_LARGER_FIRST;
      t.m_Genres.back().m_Places.resize(kRankPlaces);
    }
  }
  FitShape(t);
}

}  // namespace

const cRecordType& cRankEntry::StaticType() {
  static const cRecordType t = MakeType<cRankEntry>(
      "RankEntry", {Num("used", M4_AT(cRankEntry, m_nUsed)), Num("value", M4_AT(cRankEntry, m_nValue)),
                    Str("name", M4_AT(cRankEntry, m_strName))});
  return t;
}

const cRecordType& cRankGenre::StaticType() {
  static const cRecordType t = MakeType<cRankGenre>(
      "RankGenre", {Num("direction", M4_AT(cRankGenre, m_nDirection), RANK_LARGER_FIRST),
                    Section("places", M4_AT(cRankGenre, m_Places), 0, eResize::Refill)});
  return t;
}

const cRecordType& cRankingTable::StaticType() {
  static const cRecordType t = MakeType<cRankingTable>(
      "Ranking", {Section("genres", M4_AT(cRankingTable, m_Genres), 0, eResize::Refill)},
      [](cDataRecord& r) { static_cast<cRankingTable&>(r).Reset(); }, &UpgradeTable);
  return t;
}

void cRankingTable::Reset() {
  m_Genres.assign(kRankGenres, cRankGenre());
  for (int g = 0; g < kRankGenres; ++g) {
    m_Genres[static_cast<size_t>(g)].m_nDirection = kDirections[g];
    m_Genres[static_cast<size_t>(g)].m_Places.assign(kRankPlaces, cRankEntry());
  }
}

int cRankingTable::FindPlace(int genre, int32_t value) const {
  if (genre < 0 || genre >= static_cast<int>(m_Genres.size())) return kNoPlace;
  const cRankGenre& g = m_Genres[static_cast<size_t>(genre)];
  // A larger-first genre holding 900, 500 and then empty places puts 600 at place 1 and 500 at
  // place 2, the first empty one.
  const int places = std::min(static_cast<int>(g.m_Places.size()), kRankPlaces);
  for (int i = 0; i < places; ++i) {
    const cRankEntry& e = g.m_Places[static_cast<size_t>(i)];
    if (!e.m_nUsed) return i;
    if (g.m_nDirection == RANK_SMALLER_FIRST ? value < e.m_nValue : value > e.m_nValue) return i;
  }
  return kNoPlace;
}

void cRankingTable::InsertEntry(int genre, int place, const std::string& name, int32_t value) {
  if (genre < 0 || genre >= static_cast<int>(m_Genres.size())) return;
  std::vector<cRankEntry>& places = m_Genres[static_cast<size_t>(genre)].m_Places;
  if (place < 0 || place >= static_cast<int>(places.size())) return;
  cRankEntry e;
  e.m_nUsed = 1;
  e.m_nValue = value;
  e.m_strName = name;
  // Inserting then dropping the tail keeps the genre's length, so a full genre loses its last
  // entry.
  places.insert(places.begin() + place, e);
  places.pop_back();
}

int cRankingTable::Used(int genre) const {
  if (genre < 0 || genre >= static_cast<int>(m_Genres.size())) return 0;
  const auto& places = m_Genres[static_cast<size_t>(genre)].m_Places;
  // Counts every used entry, wherever it sits, not only a leading run.
  return static_cast<int>(std::count_if(places.begin(), places.end(), [](const cRankEntry& e) { return e.m_nUsed != 0; }));
}

const char* RankingFolder(int mode) {
  switch (mode) {
    case 0: return "user_data\\story\\";
    case 1: return "user_data\\challenge\\";
    case 2: return "user_data\\free\\";
    default: return nullptr;
  }
}

std::string RankingFileName(int mode, const std::string& stagePath, bool hasParams, int param1, int param2) {
  const char* folder = RankingFolder(mode);
  if (!folder) return {};
  // The stage's own name: after the last folder separator, up to its extension.
  std::string stem = stagePath;
  if (const size_t cut = stem.find_last_of("\\/"); cut != std::string::npos) stem = stem.substr(cut + 1);
  // The dot is searched only after the folder is cut away, so dots in folder names do not shorten
  // the stem.
  if (const size_t dot = stem.find_last_of('.'); dot != std::string::npos) stem = stem.substr(0, dot);
  if (mode == 0 && hasParams) {
    char params[48];
    // Story stage "data\stg4\c012.dat" with parameters 5 and 2 gives
    // "user_data\story\c012_c005_2.rkg".
    std::snprintf(params, sizeof params, "_c%03d_%d", param1, param2);
    stem += params;
  }
  return std::string(folder) + stem + ".rkg";
}

bool LoadRanking(const std::filesystem::path& path, cRankingTable& table) {
  cRankingTable loaded;
  if (!loaded.LoadFromFile(path)) {
    table.Reset();
    return false;
  }
  table = std::move(loaded);
  return true;
}

bool SaveRanking(const std::filesystem::path& path, cRankingTable& table) {
  std::error_code ec;
  // Errors creating the folder are ignored; only SaveToFile's result is returned.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  return table.SaveToFile(path);
}

std::string ClearTimeText(int32_t hundredths) {
  const int32_t v = std::max<int32_t>(0, hundredths);
  char text[32];
  // 12345 hundredths gives "02:03.45"; negatives show as "00:00.00", and 100 minutes or more widen
  // the minutes field.
  std::snprintf(text, sizeof text, "%02d:%02d.%02d", v / 6000, v / 100 % 60, v % 100);
  return text;
}

}  // namespace m4::data

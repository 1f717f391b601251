// Ranking tables: places by each genre's direction, the file image and its
// names, old three-genre tables, and damaged files that read as empty.
#include <gtest/gtest.h>

#include "data/ranking.h"
#include "support/data_test_util.h"

namespace m4::data {
namespace {

using test::LoadImage;
using test::SaveImage;

// A score genre (larger first) holding 500, 300, 300 and a clear-time genre
// (smaller first) holding 2000, 4000; the rest empty.
cRankingTable Filled() {
  cRankingTable t;
  t.InsertEntry(RANK_SCORE, 0, "aaa", 300);
  t.InsertEntry(RANK_SCORE, 0, "bbb", 500);
  t.InsertEntry(RANK_SCORE, 2, "ccc", 300);
  t.InsertEntry(RANK_CLEAR_TIME, 0, "aaa", 4000);
  t.InsertEntry(RANK_CLEAR_TIME, 0, "bbb", 2000);
  return t;
}

TEST(Ranking, PlacesFollowEachGenresDirection) {
  const cRankingTable t = Filled();
  struct Case {
    int genre;
    int32_t value;
    int place;
  } cases[] = {
      {RANK_SCORE, 600, 0},       {RANK_SCORE, 500, 1},        // equal places after the entry
      {RANK_SCORE, 301, 1},       {RANK_SCORE, 300, 3},        // after both 300s
      {RANK_SCORE, 0, 3},         {RANK_SCORE, -5, 3},         // the first empty place takes anything
      {RANK_CLEAR_TIME, 1999, 0}, {RANK_CLEAR_TIME, 2000, 1},  // smaller first
      {RANK_CLEAR_TIME, 3000, 1}, {RANK_CLEAR_TIME, 9999, 2},
      {RANK_HP_LEFT, 0, 0},       {7, 100, kNoPlace},         // no such genre
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "genre " << c.genre << " value " << c.value);
    EXPECT_EQ(t.FindPlace(c.genre, c.value), c.place);
  }
  // A full genre: a value beating nothing gets no place; the last entry drops out.
  cRankingTable full;
  for (int i = 0; i < kRankPlaces; ++i) full.InsertEntry(RANK_SCORE, i, "x", 1000 - i);
  EXPECT_EQ(full.FindPlace(RANK_SCORE, 981), kNoPlace);
  EXPECT_EQ(full.FindPlace(RANK_SCORE, 990), 11);
  full.InsertEntry(RANK_SCORE, 11, "new", 990);
  const auto& places = full.m_Genres[RANK_SCORE].m_Places;
  ASSERT_EQ(places.size(), static_cast<size_t>(kRankPlaces));
  EXPECT_EQ(places[10].m_strName, "x");
  EXPECT_EQ(places[11].m_strName, "new");
  EXPECT_EQ(places[12].m_nValue, 989);
  EXPECT_EQ(places.back().m_nValue, 982);
}

TEST(Ranking, FileImageAndOldTables) {
  cRankingTable t = Filled();
  // The layout, each record image with its field counts: no fields of the
  // table, the genre count, per genre its direction and place count, per place
  // used and value, then the name.
  const std::string bytes = SaveImage(t);
  test::cBytes head;
  head.I32(DATA_VERSION).I32(0).I32(0).I32(kRankGenres);
  head.I32(1).I32(RANK_LARGER_FIRST).I32(0).I32(kRankPlaces);
  head.I32(2).I32(1).I32(500).I32(1).Str("bbb");
  EXPECT_EQ(bytes.substr(0, head.str().size()), head.str());
  cRankingTable back;
  ASSERT_TRUE(LoadImage(back, bytes));
  EXPECT_EQ(back.FindPlace(RANK_SCORE, 300), 3);
  EXPECT_EQ(back.m_Genres[RANK_CLEAR_TIME].m_nDirection, RANK_SMALLER_FIRST);

  // A table of version 180 with three genres gains HP and SP, both larger first.
  test::cBytes old;
  old.I32(180).I32(0).I32(0).I32(3);
  for (int g = 0; g < 3; ++g) {
    old.I32(1).I32(g == RANK_CLEAR_TIME ? 0 : 1).I32(0).I32(1);
    old.I32(2).I32(1).I32(10 + g).I32(1).Str("old");
  }
  cRankingTable upgraded;
  ASSERT_TRUE(LoadImage(upgraded, old));
  ASSERT_EQ(upgraded.m_Genres.size(), static_cast<size_t>(kRankGenres));
  EXPECT_EQ(upgraded.m_Genres[RANK_HP_LEFT].m_nDirection, RANK_LARGER_FIRST);
  EXPECT_EQ(upgraded.m_Genres[RANK_SP_LEFT].m_nDirection, RANK_LARGER_FIRST);
  EXPECT_EQ(upgraded.m_Genres[RANK_TIME_LEFT].m_Places.size(), static_cast<size_t>(kRankPlaces));
  EXPECT_EQ(upgraded.m_Genres[RANK_TIME_LEFT].m_Places[0].m_nValue, 11);
}

TEST(Ranking, DamagedFileReadsEmptyAndIsLeftAlone) {
  test::cCapture quiet;
  test::cTempDir dir;
  cRankingTable t = Filled();
  ASSERT_TRUE(SaveRanking(dir / "free" / "c01-1.rkg", t));
  const std::string good = dir.Read("free/c01-1.rkg");
  const std::string cases[] = {
      good.substr(0, good.size() - 3),                      // cut short
      test::cBytes().I32(DATA_VERSION).I32(0x7fffffff),     // a genre count the bytes cannot hold
      test::cBytes().I32(DATA_VERSION + 1).I32(0),          // newer than the player
  };
  for (const std::string& bytes : cases) {
    dir.Write("bad.rkg", bytes);
    cRankingTable read = Filled();
    EXPECT_FALSE(LoadRanking(dir / "bad.rkg", read));
    ASSERT_EQ(read.m_Genres.size(), static_cast<size_t>(kRankGenres));
    for (int g = 0; g < kRankGenres; ++g) EXPECT_EQ(read.Used(g), 0);
    EXPECT_EQ(read.m_Genres[RANK_CLEAR_TIME].m_nDirection, RANK_SMALLER_FIRST);
    EXPECT_EQ(dir.Read("bad.rkg"), bytes) << "loading never writes";
  }
  cRankingTable missing = Filled();
  EXPECT_FALSE(LoadRanking(dir / "none.rkg", missing));
  EXPECT_EQ(missing.Used(RANK_SCORE), 0);
}

TEST(Ranking, FileNamesAndClearTime) {
  EXPECT_EQ(RankingFileName(2, "data\\stg4\\c01-1.stg4_000", false, 0, 0), "user_data\\free\\c01-1.rkg");
  EXPECT_EQ(RankingFileName(1, "data\\stg4\\c02-1.stg4_003", true, 4, 5), "user_data\\challenge\\c02-1.rkg");
  EXPECT_EQ(RankingFileName(0, "data\\stg4\\c03-1.stg4_000", true, 7, 12), "user_data\\story\\c03-1_c007_12.rkg");
  EXPECT_EQ(RankingFileName(3, "x.stg4_000", false, 0, 0), "");
  // 20 minutes 34.56 seconds.
  EXPECT_EQ(ClearTimeText(20 * 6000 + 34 * 100 + 56), "20:34.56");
  EXPECT_EQ(ClearTimeText(5), "00:00.05");
  EXPECT_EQ(ClearTimeText(150 * 6000), "150:00.00");
}

}  // namespace
}  // namespace m4::data

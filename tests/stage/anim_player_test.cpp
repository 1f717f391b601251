// Animation playback: control frames, locks, and tables built from the database.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/database.h"
#include "stage/anim_player.h"

namespace m4::stage {
namespace {

std::vector<int> Play(cAnimPlayer& p, int draws) {
  std::vector<int> out;
  for (int i = 0; i < draws; ++i) out.push_back(p.Advance());
  return out;
}

TEST(AnimPlayer, ControlFramesStayLoopAndChain) {
  cAnimPlayer p;
  p.SetTable({
      {{10, 2}, {11, 1}, {-1, 0}},   // 0: stays on 11
      {{20, 1}, {21, 2}, {-2, 0}},   // 1: loops
      {{30, 1}, {-3, 1}},            // 2: chains to 1
  });
  EXPECT_EQ(p.Current(), 10);
  EXPECT_EQ(Play(p, 6), (std::vector<int>{10, 11, 11, 11, 11, 11}));
  p.Set(1, false);
  EXPECT_EQ(Play(p, 6), (std::vector<int>{21, 21, 20, 21, 21, 20}));
  p.Set(2, false);
  EXPECT_EQ(p.Current(), 30);
  EXPECT_EQ(Play(p, 3), (std::vector<int>{20, 21, 21}));
  EXPECT_EQ(p.Animation(), 1);
}

TEST(AnimPlayer, LockedFrameRefusesAnUnforcedChangeUntilItHasPassed) {
  cAnimPlayer p;
  p.SetTable({{{1, 2, 1}, {2, 5, 0}, {-2, 0}}, {{9, 1}, {-1, 0}}});
  EXPECT_EQ(p.Change(1, false), 0);
  EXPECT_EQ(p.Current(), 1);
  p.Advance();
  p.Advance();  // the locked frame has passed
  EXPECT_EQ(p.Current(), 2);
  EXPECT_EQ(p.Change(1, false), 1);
  EXPECT_EQ(p.Current(), 9);
  // Forced through a lock; changing to the animation playing does not restart it.
  p.Set(0, true);
  EXPECT_EQ(p.Set(1, true), 1);
  p.Set(0, true);
  p.Advance();
  EXPECT_EQ(p.Change(0, true), 1);
  EXPECT_EQ(p.Ticks(), 1);
}

TEST(AnimPlayer, BrokenTablesNeverHang) {
  const std::vector<std::vector<cAnimation>> tables = {
      {{{-3, 0}}},                   // chains to itself
      {{{-2, 0}}},                   // loops on a control frame
      {{{-1, 0}}},                   // stays, with no real frame
      {{{-3, 1}}, {{-3, 0}}},        // two animations chaining into each other
      {{}},                          // empty animation
      {{{5, 0}, {-2, 0}}},           // zero duration
      {{{5, 1}, {-3, 99}}},          // chain past the table
      {{{5, 1}, {6, 1}}},            // no closing control frame
      {{{5, 1}, {-7, 0}}},           // unknown control code
  };
  for (size_t i = 0; i < tables.size(); ++i) {
    cAnimPlayer p;
    p.SetTable(tables[i]);
    for (int k = 0; k < 50; ++k) {
      const int pic = p.Advance();
      EXPECT_GE(pic, 0) << "table " << i;
    }
    p.Set(3, true);  // beyond the table
    p.Advance();
    EXPECT_GE(p.Current(), 0);
  }
  cAnimPlayer p;
  p.SetTable({{{5, 1}, {6, 1}}});
  EXPECT_EQ(Play(p, 3), (std::vector<int>{6, 6, 6}));
}

TEST(AnimPlayer, ItemTableShowsTwoLockedPicturesForFifteenDrawsEach) {
  cAnimPlayer p;
  p.SetTable(ItemAnimationTable());
  std::vector<int> seen = Play(p, 60);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 30);
  EXPECT_EQ(seen[13], 0);
  EXPECT_EQ(seen[14], 1);
  EXPECT_EQ(p.Change(1, false), 0);
}

TEST(AnimPlayer, CharacterTableComesFromTheBasicAnimationSet) {
  data::cDatabase db;
  db.m_AnimeSets.resize(2);
  data::cAnimeSet& set = db.m_AnimeSets[1];
  set.m_Animes.resize(3);
  auto frame = [](int v, int d, int lock) {
    data::cAnimeFrame f;
    f.m_nValue = v, f.m_nDuration = d, f.m_nFlag = lock;
    return f;
  };
  set.m_Animes[2].m_Frames = {frame(4, 3, 1), frame(5, 3, 0), frame(-2, 0, 0)};
  const std::vector<cAnimation> table = CharaAnimationTable(db, 1);
  ASSERT_EQ(table.size(), 3u);
  ASSERT_EQ(table[2].size(), 3u);
  EXPECT_EQ(table[2][0].picture, 4);
  EXPECT_EQ(table[2][0].duration, 3);
  EXPECT_EQ(table[2][0].lock, 1);
  EXPECT_EQ(table[2][2].picture, -2);
  EXPECT_TRUE(CharaAnimationTable(db, 2).empty());
  EXPECT_TRUE(CharaAnimationTable(db, -1).empty());
}

}  // namespace
}  // namespace m4::stage

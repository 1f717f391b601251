// Replays and play status: the input streams, the file name rule, the
// replay file and the status fix-ups of old saves.
#include <gtest/gtest.h>

#include "data/replay.h"
#include "support/data_test_util.h"
#include "support/stage_fixture.h"

namespace m4::data {
namespace {

using test::LoadImage;
using test::SaveImage;

// Calls Next until it returns true, which marks the end of the streams, and collects each frame's
// pair of values. The cap of 100000 frames makes a replay whose end never comes fail the test
// instead of hanging it.
std::vector<std::pair<uint16_t, uint16_t>> PlayAll(cReplay& r) {
  std::vector<std::pair<uint16_t, uint16_t>> frames;
  uint16_t a = 0, b = 0;
  while (!r.Next(a, b) && frames.size() < 100000) frames.push_back({a, b});
  return frames;
}

// Record keeps two run-length streams: A holds the first value of each frame and B the second,
// each with its own vector of runs. So 600 equal frames make a single value with a run of 600 in
// both streams.
TEST(Replay, StreamsAreRunLengthCodedAndPlayBack) {
  cReplay r;
  for (int i = 0; i < 600; ++i) r.Record(5, 0x10);
  EXPECT_EQ(r.m_ValuesA, std::vector<int16_t>{5});
  EXPECT_EQ(r.m_RunsA, std::vector<int32_t>{600});
  EXPECT_EQ(r.m_RunsB, std::vector<int32_t>{600});
  // Both of these frames carry 6, so stream A starts a new value with a run of 2. Stream B's run
  // of 0x10 grows from 600 to 601 and then a run of 1 for 0x20 starts. The two streams change
  // value at different frames, so their run vectors need not line up.
  r.Record(6, 0x10);
  r.Record(6, 0x20);
  EXPECT_EQ(r.m_ValuesA, (std::vector<int16_t>{5, 6}));
  EXPECT_EQ(r.m_RunsA, (std::vector<int32_t>{600, 2}));
  EXPECT_EQ(r.m_RunsB, (std::vector<int32_t>{601, 1}));

  cReplay back;
  // Playback runs on the copy loaded from the saved image, so the frames checked below come from
  // the file and not from the recorder's memory.
  ASSERT_TRUE(LoadImage(back, SaveImage(r)));
  const auto frames = PlayAll(back);
  // 600 + 1 + 1 = 602 frames in all. Indices 599, 600 and 601 sit on each side of the two places
  // where a value changes.
  ASSERT_EQ(frames.size(), 602u);
  EXPECT_EQ(frames[599], std::make_pair(uint16_t{5}, uint16_t{0x10}));
  EXPECT_EQ(frames[600], std::make_pair(uint16_t{6}, uint16_t{0x10}));
  EXPECT_EQ(frames[601], std::make_pair(uint16_t{6}, uint16_t{0x20}));

  // Stream B shorter: playback ends when it is used up.
  cReplay shortB;
  // Stream A covers 3 + 3 = 6 frames but stream B only 2, so the count is 2.
  shortB.m_ValuesA = {1, 2};
  shortB.m_RunsA = {3, 3};
  shortB.m_ValuesB = {7};
  shortB.m_RunsB = {2};
  EXPECT_EQ(PlayAll(shortB).size(), 2u);
  // Damaged run lengths (missing, zero, negative) last one frame each.
  cReplay damaged;
  // There are three A values but only two runs. The run of 0 and the run of -4 give one frame
  // each, and the third value has no run at all and also gives one frame. B's run of 10 outlasts
  // them, so A sets the count at 3.
  damaged.m_ValuesA = {1, 2, 3};
  damaged.m_RunsA = {0, -4};
  damaged.m_ValuesB = {9};
  damaged.m_RunsB = {10};
  EXPECT_EQ(PlayAll(damaged).size(), 3u);
  // After ResetToDefaults both the value lists and the run lists are empty.
  damaged.ResetToDefaults();
  EXPECT_TRUE(damaged.m_ValuesA.empty() && damaged.m_RunsB.empty());
}

// The name keeps only the stem of what it is given, so the folder part and the extension are
// dropped. Then come a double underscore, the four-digit year, the month_day and the hour_minute,
// all zero padded, and the replay extension. The file sits in the given folder as an absolute
// path.
TEST(Replay, FileNamesFollowTheRule) {
  test::cTempDir dir;
  cPlayStatus status;
  // std::tm counts years from 1900 and months from 0, so tm_mon 0 is printed as 01.
  std::tm now{};
  now.tm_year = 2026 - 1900, now.tm_mon = 0, now.tm_mday = 2, now.tm_hour = 3, now.tm_min = 4;
  cReplayPath p = MakeReplayPath("folder\\my run.rpl4_904", status, now, dir.path());
  EXPECT_TRUE(p.path.is_absolute());
  EXPECT_EQ(p.path.filename(), "my run__2026__01_02__03_04.rpl4_904");
  EXPECT_FALSE(p.bExists);
  // Once the plain name is taken, the next call adds " (2)" before the extension. It does not
  // report the taken file as existing.
  dir.Write(p.path.filename().string(), "x");
  p = MakeReplayPath("my run", status, now, dir.path());
  EXPECT_EQ(p.path.filename(), "my run__2026__01_02__03_04 (2).rpl4_904");
  EXPECT_FALSE(p.bExists);
  // With status fields 6, 7 and 8 at 1, 7 and 12, "_c007_12" is inserted after the stem. Field 7
  // is padded to three digits and field 8 is written unpadded.
  status.Field(6) = 1, status.Field(7) = 7, status.Field(8) = 12;
  EXPECT_EQ(MakeReplayPath("x", status, now, dir.path()).path.filename(), "x_c007_12__2026__01_02__03_04.rpl4_904");
  // An empty name gives an empty path, not a name made of the time alone.
  EXPECT_TRUE(MakeReplayPath("", status, now, dir.path()).path.empty());
}

// With every number taken the last name tried is still offered, marked as an
// existing file so that the save asks before replacing it.
TEST(Replay, AllNumbersTakenOffersTheLastNameAsExisting) {
  test::cTempDir dir;
  cPlayStatus status;
  std::tm now{};
  now.tm_year = 2026 - 1900, now.tm_mon = 0, now.tm_mday = 2, now.tm_hour = 3, now.tm_min = 4;
  const std::string stem = "run__2026__01_02__03_04";
  dir.Write(stem + ".rpl4_904", "x");
  // This leaves only the number 999 free.
  for (int n = 2; n <= 998; ++n) dir.Write(stem + " (" + std::to_string(n) + ").rpl4_904", "x");
  cReplayPath p = MakeReplayPath("run", status, now, dir.path());
  // The free number 999 is offered, and bExists is false.
  EXPECT_EQ(p.path.filename(), stem + " (999).rpl4_904");
  EXPECT_FALSE(p.bExists);
  dir.Write(stem + " (999).rpl4_904", "the older replay");
  // With 999 taken as well, no higher number is tried. The same name comes back, now with bExists
  // true.
  p = MakeReplayPath("run", status, now, dir.path());
  EXPECT_EQ(p.path.filename(), stem + " (999).rpl4_904");
  EXPECT_TRUE(p.bExists);
}

// SaveReplay stores the pristine stage's settings with the working stage's lists. LoadReplay gives
// both stages the stored settings and only the working stage the lists, and it also fills the
// status and the replay.
TEST(Replay, FileHoldsPristineSettingsWorkingListsAndStatus) {
  test::cTempDir dir;
  cStage working = test::MakeRichStage();
  cStage pristine = test::MakeStage();
  pristine.CopySettingsFrom(working);
  working.Field(15) = 999;  // changed in play; the replay keeps the start value
  pristine.Field(15) = 120;
  cPlayStatus status;
  status.Field(12) = 3;
  status.m_strStagePath = "data\\stg4\\c01-1.stg4_000";
  // A raw byte outside the named fields is set, to check that the raw block is saved and loaded
  // too.
  status.m_aRaw[15] = 0xAB;
  cReplay replay;
  replay.m_nSeed = 1234;
  for (int i = 0; i < 50; ++i) replay.Record(static_cast<uint16_t>(i / 10), 1);
  const auto path = dir / "r.rpl4_904";
  ASSERT_TRUE(SaveReplay(path, working, pristine, status, replay));

  cStage w2, p2;
  cPlayStatus s2;
  cReplay r2;
  ASSERT_TRUE(LoadReplay(path, w2, p2, s2, r2));
  // Both loaded stages read 120, the pristine value. Only w2 receives the placed characters, so p2
  // has none.
  EXPECT_EQ(w2.Field(15), 120);
  EXPECT_EQ(p2.Field(15), 120);
  EXPECT_EQ(w2.m_PlacedCharas.size(), working.m_PlacedCharas.size());
  EXPECT_TRUE(p2.m_PlacedCharas.empty());
  EXPECT_EQ(r2.m_nSeed, 1234);
  EXPECT_EQ(r2.m_RunsA, replay.m_RunsA);
  EXPECT_EQ(s2.Field(12), 3);
  EXPECT_EQ(s2.m_strStagePath, status.m_strStagePath);
  EXPECT_EQ(s2.m_aRaw[15], 0xAB);

  // A version 172 replay has no status record: the caller's stays as it was.
  auto f = OpenDataBytesForWrite(172);
  working.Save(*f);
  replay.Save(*f);
  dir.Write("old.rpl4_172", f->Bytes());
  cPlayStatus untouched;
  untouched.Field(12) = 42;
  ASSERT_TRUE(LoadReplay(dir / "old.rpl4_172", w2, p2, untouched, r2));
  EXPECT_EQ(untouched.Field(12), 42);

  // A damaged replay leaves everything as it was.
  std::string bytes = dir.Read("r.rpl4_904");
  // Cutting off the last 10 bytes makes the load fail. The caller's stage keeps the 77 that was
  // set just before the call.
  dir.Write("cut.rpl4_904", bytes.substr(0, bytes.size() - 10));
  w2.Field(1) = 77;
  EXPECT_FALSE(LoadReplay(dir / "cut.rpl4_904", w2, p2, s2, r2));
  EXPECT_EQ(w2.Field(1), 77);
  EXPECT_FALSE(LoadReplay(dir / "missing.rpl4_904", w2, p2, s2, r2));
}

// Every field holds 50 + n before the save, so field 22 is stored as 72, field 25 as 75 and field
// 29 as 79. Any other value after loading shows a fix-up for that version.
TEST(PlayStatus, OldSavesGetTheirFixUps) {
  cPlayStatus s;
  for (int n = 1; n <= kPlayStatusFields; ++n) s.Field(n) = 50 + n;
  s.m_Cleared = {0, 1, 1};
  s.m_CommonVars = {4, 5};
  s.m_CarriedGroups.assign(25, 0);
  s.m_Challenges.resize(2);
  s.m_Challenges[1].m_nBestScore = 300;
  s.m_MapClears.resize(1);
  s.m_MapClears[0].m_strName = "map";
  s.m_Carried.resize(1);
  s.m_Carried[0].m_nMaxHp = 33;
  // Each case gives the version saved and the expected fields 22, 25 and 29, the size of the
  // common variables, the first cleared flag and the first carried group. For example, version 165
  // resets field 22 to 1, while version 190 keeps 72 and 79 but still zeroes field 25.
  struct Case {
    int32_t version;
    int f22, f25, f29;
    size_t vars;
    int cleared0, carried0;
  } cases[] = {
      {165, 1, 0, 0, 1000, 1, 1},
      {190, 72, 0, 79, 1000, 1, 1},
      {500, 72, 75, 79, 1000, 1, 1},
      {753, 72, 75, 79, 1000, 1, 0},
      {803, 72, 75, 79, 2, 1, 0},
      {DATA_VERSION, 72, 75, 79, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    cPlayStatus loaded;
    // SaveImage with a version writes only what that version stored. The load must then supply the
    // rest, for example 1000 common variables up to 753 in place of the two that were saved.
    ASSERT_TRUE(LoadImage(loaded, SaveImage(s, c.version)));
    EXPECT_EQ(loaded.Field(22), c.f22);
    EXPECT_EQ(loaded.Field(25), c.f25);
    EXPECT_EQ(loaded.Field(29), c.f29);
    EXPECT_EQ(loaded.m_CommonVars.size(), c.vars);
    EXPECT_EQ(loaded.m_Cleared[0], c.cleared0);
    ASSERT_EQ(loaded.m_CarriedGroups.size(), 25u);
    EXPECT_EQ(loaded.m_CarriedGroups[0], c.carried0);
    // The challenge score and the carried HP come back unchanged at every version in the table.
    EXPECT_EQ(loaded.m_Challenges[1].m_nBestScore, 300);
    EXPECT_EQ(loaded.m_Carried[0].m_nMaxHp, 33);
  }
  // A new status, with no load, already has these defaults.
  cPlayStatus fresh;
  EXPECT_EQ(fresh.m_strRankingName, "aaa");
  EXPECT_EQ(fresh.Field(28), -1);
}

}  // namespace
}  // namespace m4::data

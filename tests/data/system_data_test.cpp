// System.dat: defaults, the fix-ups of old numeric fields and the upgrades of
// its sections, one table of versions and expected values each.
#include <gtest/gtest.h>

#include "data/database.h"
#include "data/system_data.h"
#include "support/data_test_util.h"

namespace m4::data {
namespace {

using test::Sj;

// A System.dat of `version` whose every numeric field holds 5.
cSystemData LoadedFromVersion(int32_t version, void (*prepare)(cSystemData&) = nullptr) {
  // Every field holds 5, so any other value after loading is a fix-up made for that version.
  cSystemData stored;
  for (int n = 1; n <= kSystemFields; ++n) stored.SetField(n, 5);
  // Prepare changes the record before the save. The section tests use it to mark entries so their
  // positions can be followed.
  if (prepare) prepare(stored);
  std::string file = test::SaveImage(stored, version);
  cSystemData loaded;
  // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT.
  EXPECT_TRUE(test::LoadImage(loaded, file)) << version;
  return loaded;
}

TEST(SystemData, NewRecordHasTheProjectDefaults) {
  cSystemData s;
  EXPECT_EQ(s.Field(2), 100);
  EXPECT_EQ(s.Field(6), 60);
  EXPECT_EQ(s.Field(36), 16);
  EXPECT_EQ(s.Field(85), 2);
  EXPECT_EQ(s.Field(87), 0);
  EXPECT_EQ(s.m_CarryOver, (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 0, 0}));
  // Entries 11 and 12 of the death reset flags together make 2.
  EXPECT_EQ(s.m_DeathReset[11] + s.m_DeathReset[12], 2);
  EXPECT_EQ(s.m_StartLives, (std::vector<int32_t>{5, 5, 5, 99}));
  ASSERT_EQ(s.m_Texts.size(), 29u);
  EXPECT_EQ(s.m_Texts[16], Sj("保存先が不明です！一度は「セーブ」して下さい！"));
  EXPECT_EQ(s.m_Texts[22], Sj("マップへ戻る")) << "the pause menu's return-to-map row is not blank";
  EXPECT_EQ(s.m_TitleMenu[6].m_strText, Sj("しゅうりょう"));
  EXPECT_EQ(s.m_OptionMenu.size(), 6u);
  EXPECT_EQ(s.m_StatusItems[4].m_strLabel, Sj("人"));
  EXPECT_EQ(s.m_Ranking[2].m_Genres.size(), 5u);
  EXPECT_TRUE(s.m_Ranking[3].m_Genres.empty());
  ASSERT_EQ(s.m_IniKeys.size(), 11u);
  EXPECT_EQ(s.m_IniKeys[8].m_strName, "FreeStage");
  EXPECT_EQ(s.m_IniKeys[8].m_nKind, 1);
  EXPECT_EQ(s.m_IniKeys[10].m_nIntDefault, 1);
  // FaceName maps a font number to its face name. 122 lies past the table and gives an empty
  // string.
  EXPECT_STREQ(FaceName(60), "ＭＳ Ｐゴシック");
  EXPECT_STREQ(FaceName(121), "Sydnie");
  EXPECT_STREQ(FaceName(122), "");
  // The image: one string, 86 numbers of which three are bytes.
  std::string image = test::SaveImage(s);
  EXPECT_EQ(image.substr(4, 4), std::string("\x56\0\0\0", 4));
  // The offset skips the first 8 bytes, 83 four-byte numbers and 3 one-byte numbers, so it reads
  // the field that comes right after them.
  EXPECT_EQ(image.substr(8 + 83 * 4 + 3, 4), std::string("\x01\0\0\0", 4));
}

TEST(SystemData, OldFilesGetTheValuesThatKeepTheirBehaviour) {
  struct Case {
    int32_t version, field, expected;
  } cases[] = {
      {184, 1, 1},  {185, 1, 5},  {186, 30, 177}, {187, 30, 5},  {204, 6, 60},  {186, 37, 1},
      {288, 37, 0}, {289, 37, 5}, {616, 41, 1},   {617, 41, 0},  {637, 41, 5},  {816, 69, 0},
      {817, 69, 1}, {832, 69, 1}, {833, 69, 5},   {655, 76, 0},  {656, 76, 1},  {845, 76, 5},
      {821, 79, 0}, {822, 79, 1}, {893, 79, 1},   {894, 79, 5},  {889, 81, 0},  {890, 81, 1},
      {903, 83, 1}, {904, 83, 5}, {669, 84, 0},   {669, 85, 2},  {879, 86, 0},  {880, 86, 5},
      {156, 11, 0}, {100, 45, 0}, {100, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " field " << c.field);
    EXPECT_EQ(LoadedFromVersion(c.version).Field(c.field), c.expected);
  }
}

TEST(SystemData, SectionsOfOldFilesAreBroughtToTheirCurrentShape) {
  // The carry-over bytes become 10 + i and the texts "t" + i, so moved entries can be traced. The
  // key table is replaced by seven old names, with VSync's default set to 7.
  auto marked = [](cSystemData& s) {
    for (size_t i = 0; i < s.m_CarryOver.size(); ++i) s.m_CarryOver[i] = static_cast<uint8_t>(10 + i);
    for (size_t i = 0; i < s.m_Texts.size(); ++i) s.m_Texts[i] = "t" + std::to_string(i);
    // The key table as files before 286 held it.
    std::vector<cIniKey> keys(7);
    const char* old[] = {"WindowMode", "Bpp", "VSync", "ShowFps", "FreeStage", "Old9", "Old10"};
    for (size_t i = 0; i < 7; ++i) keys[i].m_strName = old[i];
    keys[2].m_nIntDefault = 7;
    s.m_IniKeys = keys;
  };
  // Carry-over flags: 1 inserted at 16 (below 168), 0 at 14 (below 201), 0 at 9 (below 210).
  EXPECT_EQ(LoadedFromVersion(167, marked).m_CarryOver,
            (std::vector<uint8_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 19, 20, 21, 22, 23, 0, 24, 25, 1, 26, 27,
                                  28, 29, 30, 31}));
  // At 209 an inserted 0 takes slot 9 and pushes 19 to slot 10. At 210 nothing is inserted.
  EXPECT_EQ(LoadedFromVersion(209, marked).m_CarryOver[9], 0);
  EXPECT_EQ(LoadedFromVersion(209, marked).m_CarryOver[10], 19);
  EXPECT_EQ(LoadedFromVersion(210, marked).m_CarryOver[9], 19);

  // The lives and music settings are made for a 190 file. The ranking is not in it, so the
  // defaults stay.
  cSystemData v190 = LoadedFromVersion(190, marked);
  EXPECT_EQ(v190.m_UnlimitedLives, (std::vector<int32_t>{0, 0, 0, 1}));
  EXPECT_EQ(v190.m_MusicKeep, (std::vector<uint8_t>{1, 1, 1, 1}));
  EXPECT_EQ(v190.m_Ranking.size(), 4u);  // not in the file: defaults

  // Texts: two inserted at 22 and 23 (below 193), "マップへ戻る" at 22 (below 756).
  cSystemData v192 = LoadedFromVersion(192, marked);
  ASSERT_EQ(v192.m_Texts.size(), 29u);
  EXPECT_EQ(v192.m_Texts[21], "t21");
  EXPECT_EQ(v192.m_Texts[22], Sj("マップへ戻る"));
  EXPECT_EQ(v192.m_Texts[23], Sj("リトライ"));
  EXPECT_EQ(v192.m_Texts[25], "t22");
  EXPECT_EQ(v192.m_Texts[28], "t25");
  cSystemData v755 = LoadedFromVersion(755, marked);
  EXPECT_EQ(v755.m_Texts[22], Sj("マップへ戻る"));
  EXPECT_EQ(v755.m_Texts[23], "t22");
  EXPECT_EQ(LoadedFromVersion(756, marked).m_Texts[22], "t22");

  // Key table: rebuilt to eleven entries by the insertions of 286, 567 and 568.
  cSystemData v285 = LoadedFromVersion(285, marked);
  ASSERT_EQ(v285.m_IniKeys.size(), 11u);
  const cSystemData fresh;
  for (size_t i = 0; i < 11; ++i) EXPECT_EQ(v285.m_IniKeys[i].m_strName, fresh.m_IniKeys[i].m_strName) << i;
  EXPECT_EQ(v285.m_IniKeys[0].m_nIntDefault, 1);
  EXPECT_EQ(v285.m_IniKeys[3].m_nIntDefault, 2);  // the old VSync 7, capped at 2
  // In a current file the seven entries keep their values, and the list is filled up to eleven
  // from the defaults.
  cSystemData v904 = LoadedFromVersion(904, marked);
  EXPECT_EQ(v904.m_IniKeys.size(), 11u);  // a short current list is filled up
  EXPECT_EQ(v904.m_IniKeys[2].m_nIntDefault, 7);
  EXPECT_EQ(v904.m_IniKeys[10].m_strName, "Midi_DirectMusic");

  cSystemData v500 = LoadedFromVersion(500);
  EXPECT_EQ(v500.m_DeathReset, std::vector<uint8_t>(25, 0));
  EXPECT_EQ(v500.m_StatusItems[2].m_nLowThreshold, 33);
  EXPECT_EQ(v500.m_StatusItems[3].m_nThresholdPercent, 1);
  EXPECT_EQ(v500.m_StatusItems[0].m_nLowThreshold, 0);
  EXPECT_EQ(LoadedFromVersion(203).m_StatusItems[1].m_nShowNumber, 1);
  // Show number is set to 1 for 203 and left at the stored 0 for 204.
  EXPECT_EQ(LoadedFromVersion(204).m_StatusItems[1].m_nShowNumber, 0);
  EXPECT_EQ(LoadedFromVersion(673).m_RankModeTexts[3], Sj("自動登録（登録名固定）"));
}

TEST(SystemData, MusicNumbersOutsideTheBgmTableBecomeZero) {
  cSystemData stored;
  stored.m_Music = {0, 3, 4, -1};
  std::string file = test::SaveImage(stored);
  cSystemData loaded;
  ASSERT_TRUE(test::LoadImage(loaded, file));
  // ClampMusic is a separate step after the load. With 4 entries, 4 and -1 become 0 while 0 and 3
  // stay.
  loaded.ClampMusic(4);
  EXPECT_EQ(loaded.m_Music, (std::vector<int32_t>{0, 3, 0, 0}));
}

}  // namespace
}  // namespace m4::data

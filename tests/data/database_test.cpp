// Database tables: version upgrades of the entries, table fix-ups, and the
// start-up load of the ten files.
#include <gtest/gtest.h>

#include "data/database.h"
#include "data/project_files.h"
#include "support/data_test_util.h"

namespace m4::data {
namespace {

using test::cBytes;

// Saves a list as a table file stamped with the given version, so tests can hand the loader files
// as old versions wrote them.
template <class T>
std::string TableFile(int32_t version, const std::vector<T>& list) {
  auto f = OpenDataBytesForWrite(version);
  SaveTableFile(*f, list);
  return f->Bytes();
}

template <class T>
bool LoadTableBytes(const std::string& bytes, std::vector<T>& list) {
  // Fails when the bytes cannot be opened or when the table load itself fails; "t" is the name
  // passed to the reader.
  auto f = OpenDataBytesForRead(bytes, "t");
  return f && LoadTableFile(*f, list);
}

TEST(SwordTypes, FilesBefore828AreCutTo128Entries) {
  // Files older than 828 are cut to 128 entries, so entry 129 is lost at 827 but kept at 828 and
  // 904. Entry 3's frames survive the cut in every case.
  for (auto [version, expected] : {std::pair{827, 128u}, {828, 130u}, {904, 130u}}) {
    SCOPED_TRACE(version);
    std::vector<cSwordType> in(130);
    in[129].m_strName = "last";
    in[3].m_Frames.resize(2);
    in[3].m_Frames[1].m_aValue[9] = 77;
    std::vector<cSwordType> out;
    ASSERT_TRUE(LoadTableBytes(TableFile(version, in), out));
    EXPECT_EQ(out.size(), expected);
    ASSERT_EQ(out[3].m_Frames.size(), 2u);
    EXPECT_EQ(out[3].m_Frames[1].m_aValue[9], 77);
  }
}

TEST(SwordFrames, FieldsThreeAndFourArriveIn138) {
  // The count 8 covers the eight values after it. In 137 the third and fourth fields are absent,
  // so 5 lands in field index 4 and 10 in index 9, while index 2 keeps its earlier -1.
  std::string v137 = cBytes().I32(137).I32(8).I32(1).I32(2).I32(5).I32(6).I32(7).I32(8).I32(9).I32(10).I32(0);
  cSwordFrame f;
  f.m_aValue[2] = -1;
  ASSERT_TRUE(test::LoadImage(f, v137));
  EXPECT_EQ(f.m_aValue[1], 2);
  EXPECT_EQ(f.m_aValue[2], -1);
  EXPECT_EQ(f.m_aValue[4], 5);
  EXPECT_EQ(f.m_aValue[9], 10);
}

TEST(Effects, WaveAndCircleEffectsOfFilesUpTo510GetTheirRoughness) {
  struct Case {
    // Each case is version, type, parameter index and expected value. At 510 screen types 6, 7 and
    // 10 and character types 4, 5 and 10 get a set value. Version 511 and the other types stay 0.
    int32_t version, type, param, expected;
  } scr[] = {{510, 6, 4, 8}, {511, 6, 4, 0}, {510, 7, 4, 10}, {510, 10, 3, 8}, {510, 5, 4, 0}},
    chara[] = {{510, 4, 4, 2}, {510, 5, 4, 2}, {510, 10, 3, 2}, {511, 10, 3, 0}, {510, 6, 4, 0}};
  for (const Case& c : scr) {
    SCOPED_TRACE(testing::Message() << "scr " << c.version << " type " << c.type);
    std::vector<cScrEffect> in(1), out;
    in[0].m_nType = c.type;
    ASSERT_TRUE(LoadTableBytes(TableFile(c.version, in), out));
    EXPECT_EQ(out[0].m_aParam[c.param], c.expected);
  }
  for (const Case& c : chara) {
    SCOPED_TRACE(testing::Message() << "chara " << c.version << " type " << c.type);
    std::vector<cCharaEffect> in(1), out;
    in[0].m_nType = c.type;
    ASSERT_TRUE(LoadTableBytes(TableFile(c.version, in), out));
    EXPECT_EQ(out[0].m_aParam[c.param], c.expected);
  }
}

// The editor counts the bitmap effect's three values as three numeric entries.
TEST(Effects, BitmapEffectTableWrittenByTheEditorIsRead) {
  // The bytes are: version, entry count, a count of 4 covering the tag and three values, a count
  // of 2 for the name and file path, then one frame whose count of 2 precedes the values 3 and 4.
  const std::string file = cBytes()
                               .I32(904)
                               .I32(1)                               // entries
                               .I32(4).I32(7).I32(11).I32(12).I32(13)  // tag, three values
                               .I32(2).Str("spark").Str("bmp\\effect\\spark.bmp")
                               .I32(1).I32(2).I32(3).I32(4).I32(0);  // one frame: two values
  std::vector<cEffect> out;
  ASSERT_TRUE(LoadTableBytes(file, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].m_nTag, 7);
  EXPECT_EQ(out[0].m_nValue1, 11);
  EXPECT_EQ(out[0].m_nValue2, 12);
  EXPECT_EQ(out[0].m_nValue3, 13);
  EXPECT_EQ(out[0].m_strFile, "bmp\\effect\\spark.bmp");
  ASSERT_EQ(out[0].m_Frames.size(), 1u);
  EXPECT_EQ(out[0].m_Frames[0].m_nValue1, 3);
  EXPECT_EQ(out[0].m_Frames[0].m_nValue2, 4);
  // Saving at 904 reproduces the input, so the writer uses the same counts that the editor does.
  EXPECT_EQ(TableFile(904, out), file) << "written back the same way";
}

// The five parameters of character and screen effects may be counted as one
// entry or as five; a partial count reads the first parameters only.
TEST(Effects, ParametersAreReadWithEitherEntryCount) {
  // The count covers the type plus the parameters. A count of 2 holds all five as one entry, 6
  // holds them as five entries, 4 holds only three of them, 1 holds the type alone, and 7 is one
  // too many, so the load fails.
  struct Case {
    int32_t entries;
    std::vector<int32_t> numbers;  // after the count
    bool ok;
    int32_t type, params[5];
  } cases[] = {
      {2, {6, 1, 2, 3, 4, 5}, true, 6, {1, 2, 3, 4, 5}},
      {6, {6, 1, 2, 3, 4, 5}, true, 6, {1, 2, 3, 4, 5}},
      {4, {6, 1, 2, 3}, true, 6, {1, 2, 3, 0, 0}},
      {1, {6}, true, 6, {0, 0, 0, 0, 0}},
      {7, {6, 1, 2, 3, 4, 5, 9}, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    cBytes file;
    // Version 904 and one entry, followed by the count under test.
    file.I32(904).I32(1).I32(c.entries);
    for (int32_t n : c.numbers) file.I32(n);
    // A count of 1 and the name, which must still be found after the parameters.
    file.I32(1).Str("wave");
    std::vector<cScrEffect> scr;
    std::vector<cCharaEffect> chara;
    EXPECT_EQ(LoadTableBytes(file, scr), c.ok);
    EXPECT_EQ(LoadTableBytes(file, chara), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(scr[0].m_nType, c.type);
    EXPECT_EQ(scr[0].m_strName, "wave");
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(scr[0].m_aParam[i], c.params[i]) << i;
      EXPECT_EQ(chara[0].m_aParam[i], c.params[i]) << i;
    }
  }
}

TEST(Effects, ParameterTablesHoldTheirRows) {
  // Indices past the last row, or negative ones, give nullptr: 16 is the last character row and 13
  // the last screen row.
  ASSERT_NE(CharaEffectType(16), nullptr);
  EXPECT_EQ(CharaEffectType(17), nullptr);
  EXPECT_EQ(CharaEffectType(-1), nullptr);
  EXPECT_STREQ(CharaEffectType(13)->name, "色変化");
  EXPECT_EQ(CharaEffectType(13)->params[3].max, 207);
  EXPECT_EQ(CharaEffectType(12)->params[3].min, -16);
  EXPECT_EQ(ScrEffectType(13)->params[2].def, 60);
  EXPECT_EQ(ScrEffectType(14), nullptr);
  EXPECT_EQ(ScrEffectType(1)->params[3].def, 640);
  EXPECT_STREQ(ScrEffectType(6)->params[4].label, "波の粗さ(dot)");
}

TEST(Entries, NumbersAfterTheNameAreClearedBefore153AndAnimeSetsGetFourAnimations) {
  std::vector<cPicture> pics(1), outPics;
  pics[0].m_nTag = 5;
  ASSERT_TRUE(LoadTableBytes(TableFile(152, pics), outPics));
  // Before 153 the loader zeroes the numbers that follow the name, so tag 5 reads back as 0 at 152
  // and as 5 at 153.
  EXPECT_EQ(outPics[0].m_nTag, 0);
  ASSERT_TRUE(LoadTableBytes(TableFile(153, pics), outPics));
  EXPECT_EQ(outPics[0].m_nTag, 5);

  // For 118 and 127 an anime set is cut to four animations, and entries 2 and 3 get fixed names in
  // place of the stored ones. From 128 all six animations are kept.
  for (int32_t version : {118, 127}) {
    SCOPED_TRACE(version);
    std::vector<cAnimeSet> sets(1), out;
    sets[0].m_Animes.resize(6);
    sets[0].m_Animes[2].m_strName = "old";
    ASSERT_TRUE(LoadTableBytes(TableFile(version, sets), out));
    ASSERT_EQ(out[0].m_Animes.size(), 4u);
    EXPECT_EQ(out[0].m_Animes[2].m_strName, test::Sj("飛行"));
    EXPECT_EQ(out[0].m_Animes[3].m_strName, test::Sj("飛行移動"));
  }
  std::vector<cAnimeSet> sets(1), out;
  sets[0].m_Animes.resize(6);
  ASSERT_TRUE(LoadTableBytes(TableFile(128, sets), out));
  EXPECT_EQ(out[0].m_Animes.size(), 6u);
  EXPECT_EQ(cAnime().m_Frames.size(), 1u);
  EXPECT_EQ(cAnime().m_nParam2, 1);
}

// Points the data paths at a temp folder for the fixture's lifetime and resets them to "."
// afterwards; Table writes a table under data/database.
struct cProject {
  test::cTempDir dir;
  cProject() { InitPaths(dir.path()); }
  ~cProject() { InitPaths("."); }
  template <class T>
  void Table(const std::string& name, const std::vector<T>& list, int32_t version = DATA_VERSION) {
    dir.Write("data/database/" + name, TableFile(version, list));
  }
  // Writes all ten tables. The effect entries at index 0 get nonzero types so that the loader's
  // clearing of entry zero can be seen.
  void AllTables() {
    Table("AnimeSet.dat", std::vector<cAnimeSet>(2));
    Table("Anime.dat", std::vector<cAnime>(3));
    Table("Bmp_CharaExc.dat", std::vector<cBmpCharaExc>(1));
    Table("SwordType.dat", std::vector<cSwordType>(1));
    Table("Effect.dat", std::vector<cEffect>(1));
    std::vector<cCharaEffect> ce(2);
    ce[0].m_nType = 5;
    ce[1].m_nType = 5;
    Table("CharaEffect.dat", ce);
    std::vector<cScrEffect> se(1);
    se[0].m_nType = 3;
    Table("ScrEffect.dat", se);
    Table("Picture.dat", std::vector<cPicture>(1));
    Table("Sound.dat", std::vector<cSound>(1));
    Table("Bgm.dat", std::vector<cBgm>(4));
  }
};

// LoadDatabase zeroes the type of entry 0 in both effect lists and keeps entry 1's type; cCapture
// records any message box, and none appears here.
TEST(LoadDatabase, LoadsTheTenTablesAndClearsEntryZeroOfTheEffectLists) {
  cProject p;
  p.AllTables();
  cDatabase db;
  test::cCapture seen;
  ASSERT_TRUE(LoadDatabase(db));
  EXPECT_TRUE(seen.boxes.empty());
  EXPECT_EQ(db.m_AnimeSets.size(), 2u);
  EXPECT_EQ(db.m_Bgms.size(), 4u);
  EXPECT_EQ(db.m_CharaEffects[0].m_nType, 0);
  EXPECT_EQ(db.m_CharaEffects[1].m_nType, 5);
  EXPECT_EQ(db.m_ScrEffects[0].m_nType, 0);
  EXPECT_TRUE(db.m_bLoaded);
}

TEST(LoadDatabase, CountZeroKeepsTheListAndTheFirstBadFileStopsWithItsName) {
  cProject p;
  p.AllTables();
  // A table with a count of zero leaves the list that was already there, so the two pictures set
  // up before the load remain.
  p.dir.Write("data/database/Picture.dat", cBytes().I32(904).I32(0));
  // Upper-case on disk: found all the same.
  std::filesystem::rename(p.dir / "data/database/Sound.dat", p.dir / "data/database/SOUND.DAT");
  cDatabase db;
  db.m_Pictures.resize(2);
  test::cCapture seen;
  ASSERT_TRUE(LoadDatabase(db));
  EXPECT_EQ(db.m_Pictures.size(), 2u);

  // Effect.dat claims 905, newer than the program. The load stops at this file with a single
  // message box that names it with backslashes, so the huge Bgm count is never read.
  p.dir.Write("data/database/Effect.dat", cBytes().I32(905).I32(0));
  p.dir.Write("data/database/Bgm.dat", cBytes().I32(904).I32(2000000000));
  cDatabase db2;
  ASSERT_FALSE(LoadDatabase(db2));
  ASSERT_EQ(seen.boxes.size(), 1u);
  EXPECT_EQ(seen.boxes[0],
            "data\\database\\Effect.dat の読み込みに失敗しました！\n実行ファイル(.exe)より上位のバージョンのファイルは使用できません。");
  EXPECT_TRUE(db2.m_Bgms.empty());  // never reached

  // Once Effect.dat is valid, the load reaches Bgm.dat, whose oversized count fails without the
  // newer-version line. The old list size of 1 stays and m_bLoaded remains false.
  p.dir.Write("data/database/Effect.dat", TableFile(904, std::vector<cEffect>(1)));
  db2.m_Bgms.resize(1);
  ASSERT_FALSE(LoadDatabase(db2));
  EXPECT_NE(seen.boxes.back().find("Bgm.dat の読み込みに失敗しました！"), std::string::npos);
  EXPECT_EQ(seen.boxes.back().find("上位"), std::string::npos);
  EXPECT_EQ(db2.m_Bgms.size(), 1u);  // the damaged table leaves the list as it was
  EXPECT_FALSE(db2.m_bLoaded);
}

}  // namespace
}  // namespace m4::data

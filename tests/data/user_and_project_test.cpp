// User files, the project folder layout and the first-start copy of the factory data.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "data/project_files.h"
#include "data/user_data.h"
#include "support/data_test_util.h"

namespace m4::data {
namespace {

namespace fs = std::filesystem;

TEST(KeyConfig, MissingOrMisshapenFileGivesTheDefaults) {
  test::cTempDir dir;
  // A missing file gives twelve keys on device 8: the four codes 37 to 40, then eight letters.
  cKeyConfig c = LoadKeyConfig(dir / "KeyConfig.dat");
  const uint16_t codes[12] = {37, 39, 38, 40, 'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'};
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(c.m_Keys[i].m_nDevice, 8);
    EXPECT_EQ(c.m_Keys[i].m_nCode, codes[i]);
  }
  EXPECT_EQ(c.m_nCount, 12);
  EXPECT_EQ(c.m_nJoysticks, 1);
  EXPECT_EQ(c.m_nUse, 0);

  c.m_Keys[4] = {0, 1024, 0xBEEF};
  c.m_nUse = 1;
  ASSERT_TRUE(SaveKeyConfig(c, dir / "KeyConfig.dat"));
  std::string bytes = dir.Read("KeyConfig.dat");
  // Twelve 8-byte keys fill 96 bytes and twelve bytes follow them. Key 4 therefore starts at
  // offset 32.
  ASSERT_EQ(bytes.size(), 108u);
  EXPECT_EQ(test::Hex(bytes.substr(32, 8)), "00 00 00 00 00 04 ef be");
  cKeyConfig back = LoadKeyConfig(dir / "KeyConfig.dat");
  EXPECT_EQ(back.m_Keys[4].m_nCode, 1024);
  EXPECT_EQ(back.m_nUse, 1);

  // A file one byte short is rejected, and m_nUse goes back to its default of 0.
  dir.Write("KeyConfig.dat", bytes.substr(0, 107));
  EXPECT_EQ(LoadKeyConfig(dir / "KeyConfig.dat").m_nUse, 0);
}

TEST(UserFiles, RecordsHaveTheirLayoutAndDefaults) {
  EXPECT_EQ(cBootChoice().m_nBackEnd, 1);
  cWindowPlace w;
  w.m_nMaximised = 1;
  // A window place image takes 4 + 4 + 20 + 4 = 32 bytes.
  EXPECT_EQ(test::SaveImage(w).size(), 4u + 4 + 20 + 4);
  EXPECT_EQ(StorySavePath(3), "user_data\\story\\Story03.dat");
  EXPECT_EQ(FactoryCopy(Paths().worldMap), "default\\WorldMap.dat");
}

// Without Option.dat the player starts with sound; a saved file is taken as it
// is, silence and an empty name included.
TEST(UserFiles, MissingOptionFileStartsWithMusicFullVolumeAndTheDefaultName) {
  test::cTempDir dir;
  cOption o;
  // A missing file makes LoadFromFile return false and leaves the defaults in place.
  EXPECT_FALSE(o.LoadFromFile(dir / "Option.dat"));
  EXPECT_EQ(o.m_nScreenLevel, 0);
  EXPECT_EQ(o.m_nBgm, 1);
  EXPECT_EQ(o.m_nSeVolume, 10);
  EXPECT_EQ(o.m_nRankingMode, 0);
  EXPECT_EQ(o.m_strRankingName, "aaa");

  cOption silent;
  silent.m_nBgm = 0, silent.m_nSeVolume = 0, silent.m_nRankingMode = 3, silent.m_strRankingName.clear();
  ASSERT_TRUE(silent.SaveToFile(dir / "Option.dat"));
  ASSERT_TRUE(o.LoadFromFile(dir / "Option.dat"));
  EXPECT_EQ(o.m_nBgm, 0);
  EXPECT_EQ(o.m_nSeVolume, 0);
  EXPECT_EQ(o.m_nRankingMode, 3);
  EXPECT_EQ(o.m_strRankingName, "");
}

struct cProjectDir {
  test::cTempDir dir;
  // The project root is global. It points at the temporary folder for the object's lifetime and is
  // set back to "." when the object is destroyed.
  cProjectDir() { InitPaths(dir.path()); }
  ~cProjectDir() { InitPaths("."); }
};

TEST(ProjectFolder, FoldersAreCreatedOnceWhateverTheirCase) {
  cProjectDir p;
  fs::create_directories(p.dir / "Data" / "DataBase");
  // CreateFolders reuses the existing "Data/DataBase" folders whatever their case and makes no
  // lowercase "data" next to them.
  CreateFolders();
  EXPECT_TRUE(fs::is_directory(p.dir / "user_data" / "rpl4"));
  EXPECT_TRUE(fs::is_directory(p.dir / "bmp" / "hbt"));
  EXPECT_TRUE(fs::is_directory(p.dir / "Data" / "stg4" / "old_ver"));
  EXPECT_FALSE(fs::exists(p.dir / "data"));
  EXPECT_EQ(ProjectFile("data\\database\\Bgm.dat"), p.dir / "Data" / "DataBase" / "Bgm.dat");
  // A path that climbs out of the project with ".." resolves to "err".
  EXPECT_EQ(ProjectFile("..\\outside.dat"), fs::path("err"));
}

TEST(ProjectFolder, UserDataCanLiveOutsideAReadOnlyProject) {
  test::cTempDir project, user;
  // With a separate user root, user_data is created under it only, and project files stay under
  // the project root.
  InitPaths(project.path(), user.path());
  CreateFolders();
  EXPECT_TRUE(fs::is_directory(user / "user_data" / "story"));
  EXPECT_FALSE(fs::exists(project / "user_data"));
  EXPECT_TRUE(fs::is_directory(project / "data" / "database"));
  EXPECT_EQ(ProjectFile("User_Data\\Option.dat"), user / "user_data" / "Option.dat");
  EXPECT_EQ(ProjectFile("data\\System.dat"), project / "data" / "System.dat");
  InitPaths(".");
}

TEST(ProjectFolder, FactoryDataIsCopiedOnlyAfterYes) {
  struct Case {
    // The columns are: whether data exists, whether defaults exist, the answer given, the result,
    // whether a question was shown and whether the file was copied. A question is asked only when
    // data is missing and defaults exist, and the copy happens only after a yes.
    bool data, defaults, answer, result, asked, copied;
  } cases[] = {
      {true, true, false, true, false, false},    // data present, even empty: no question
      {false, false, true, false, false, false},  // nothing to copy from
      {false, true, false, false, true, false},   // "No"
      {false, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.data << c.defaults << c.answer);
    cProjectDir p;
    if (c.data) fs::create_directory(p.dir / "data");
    if (c.defaults) p.dir.Write("default/database/Bgm.dat", "x");
    test::cCapture seen;
    seen.answer = c.answer;
    EXPECT_EQ(EnsureProjectData(), c.result);
    EXPECT_EQ(seen.questions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(seen.questions[0], "デフォルトデータ作成の確認|データが存在しません！デフォルトデータを作成しますか？\n");
    }
    EXPECT_EQ(fs::exists(p.dir / "data/database/Bgm.dat"), c.copied);
  }
}

TEST(ProjectFolder, AFailedCopyLeavesNoPartialDataFolder) {
  cProjectDir p;
  p.dir.Write("default/a.dat", "a");
  p.dir.Write("default/sub/b.dat", "b");
  // A pipe cannot be copied, whoever runs the test.
  ASSERT_EQ(mkfifo((p.dir / "default/sub/pipe").c_str(), 0600), 0);
  test::cCapture seen;
  seen.answer = true;
  // The failed copy returns false and removes the partial data folder, while the default folder is
  // kept.
  EXPECT_FALSE(EnsureProjectData());
  EXPECT_FALSE(fs::exists(p.dir / "data"));
  EXPECT_TRUE(fs::exists(p.dir / "default/a.dat"));
}

}  // namespace
}  // namespace m4::data

// Loading a stage for play: the loader thread, the window served meanwhile,
// the end marker, the hero check and the messages that name the file.
#include "app/stage_loading.h"

#include <gtest/gtest.h>

#include "data/file_kinds.h"
#include "data/project_files.h"
#include "support/data_test_util.h"
#include "support/stage_fixture.h"
#include "support/temp_dir.h"

namespace m4::app {
namespace {

using data::cCharaDef;
using data::cStage;
using test::MakeRichStage;
using test::MakeStage;

// Serialises a stage into file bytes of the given data version, so cases can store older, cut or
// damaged images.
std::string Image(cStage s, int32_t version = data::DATA_VERSION) { return test::SaveImage(s, version); }

// A load whose hooks count pumps, close requests and trace lines.
struct StageLoading : ::testing::Test {
  // Wires the load's hooks to counters. Pump counts each call and returns false once quit is set,
  // requestClose counts close requests, and trace collects each line.
  StageLoading() {
    load.pump = [this] {
      ++pumps;
      return !quit;
    };
    load.requestClose = [this] { ++closes; };
    load.trace = [this](const std::string& t) { traces.push_back(t); };
  }
  cStageLoad load;
  int pumps = 0, closes = 0;
  bool quit = false;
  std::vector<std::string> traces;
};

TEST_F(StageLoading, TheNewestRevisionIsLoadedAndAMissingStageIsLeftToTheCaller) {
  test::cTempDir dir;
  // Two revisions of one stage, the second named in upper case with the larger suffix. A width of
  // 44 after loading shows that the newest revision was picked regardless of case.
  test::SaveStage(dir, "c01-1.stg4_002", MakeStage());
  cStage ten = MakeStage();
  ten.Field(1) = 44;
  test::SaveStage(dir, "C01-1.STG4_010", ten);
  test::cCapture seen;
  // With the third argument true, a missing stage returns false without any message box, leaving
  // the report to the caller. With false, as in the cases below, each failure shows its box.
  ASSERT_TRUE(LoadStageFile(load, dir / "c01-1.stg4", true, nullptr, nullptr));
  EXPECT_EQ(load.working.Width(), 44);
  EXPECT_FALSE(LoadStageFile(load, dir / "c09-1.stg4", true, nullptr, nullptr));
  EXPECT_TRUE(seen.boxes.empty());

  // A story stage named by its project path, folders in another case on disk.
  std::filesystem::create_directories(dir / "Data" / "STG4");
  test::SaveStage(dir, "Data/STG4/c03-1.stg4_001", ten);
  // Points project paths at the temp folder, so a backslash path with lower-case folders finds
  // Data/STG4 on disk. The path is reset to the current folder afterwards so later tests start
  // from it.
  data::InitPaths(dir.path());
  EXPECT_TRUE(LoadStageFile(load, "data\\stg4\\" + data::StageFileName(3), true, nullptr, nullptr));
  data::InitPaths(".");
}

// The player and the data tool's check give one verdict on the end marker.
TEST_F(StageLoading, EndMarkerIsCheckedFromVersion174ByThePlayerAndTheTool) {
  test::cTempDir dir;
  struct Case {
    int32_t version;
    bool damageMarker, accepted;
  } cases[] = {{173, true, true}, {174, true, false}, {data::DATA_VERSION, true, false}, {data::DATA_VERSION, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << (c.damageMarker ? " damaged" : " whole"));
    closes = 0;
    std::string bytes = Image(MakeStage(), c.version);
    // Zeroing the last byte damages the end marker.
    if (c.damageMarker) bytes.back() = 0;
    dir.Write("s.stg4_000", bytes);
    test::cCapture seen;
    EXPECT_EQ(LoadStageFile(load, dir / "s.stg4_000", false, nullptr, nullptr), c.accepted);
    std::vector<std::string> notes;
    std::string error;
    // The data tool's check and upgrade must reach the same verdict as the player's load in every
    // case.
    EXPECT_EQ(data::KindByName("Stage")->check(bytes, notes, error), c.accepted) << error;
    std::string out;
    EXPECT_EQ(data::KindByName("Stage")->upgrade(bytes, out, error), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(seen.boxes.empty());
      continue;
    }
    EXPECT_NE(error.find("end marker"), std::string::npos) << error;
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0], "ステージファイル " + (dir / "s.stg4_000").string() + " が破損しています！");
    // A damaged marker also requests one window close.
    EXPECT_EQ(closes, 1);
  }
}

TEST_F(StageLoading, FailuresShowTheirMessages) {
  test::cTempDir dir;
  cStage noHero = test::MakeStage();
  // Giving the first placed character another kind leaves the stage without a hero.
  noHero.m_PlacedCharas[0].m_nKind = 1;
  test::SaveStage(dir, "nohero.stg4_000", noHero);
  // A version-172 image cut in half fails as a read error.
  std::string cut = Image(MakeStage(), 172);
  dir.Write("short.stg4_000", cut.substr(0, cut.size() / 2));
  std::string newer = Image(MakeStage());
  newer[0] = static_cast<char>(0x89), newer[1] = 0x03;  // 905
  dir.Write("newer.stg4_000", newer);

  struct Case {
    const char* file;
    std::string box;
    int closes;
  } cases[] = {
      {"nohero.stg4_000", "主人公が配置されていないのでプレイできません！", 1},
      {"short.stg4_000", "ステージファイル " + (dir / "short.stg4_000").string() + " の読み込みに失敗しました！", 0},
      {"newer.stg4_000", "ステージファイル " + (dir / "newer.stg4_000").string() + " の読み込みに失敗しました！", 0},
      {"missing.stg4_000", "ステージファイル " + (dir / "missing.stg4_000").string() + " の読み込みに失敗しました！", 0},
  };
  // Only the missing hero requests a close. The cut file, the newer version and the missing file
  // each show the read-failure box and close nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    closes = 0;
    test::cCapture seen;
    EXPECT_FALSE(LoadStageFile(load, dir / c.file, false, nullptr, nullptr));
    EXPECT_EQ(seen.boxes, std::vector<std::string>{c.box});
    EXPECT_EQ(closes, c.closes);
  }
}

TEST_F(StageLoading, LoadPumpsMessagesAndFillsPristineAndHeroCopies) {
  test::cTempDir dir;
  const auto path = test::SaveStage(dir, "c01-1.stg4_000", test::MakeRichStage());
  test::cCapture seen;
  cStage pristine = test::MakeStage();
  cCharaDef hero;
  // Given an absolute path, the load still stores currentPath as a relative path that resolves to
  // the same file.
  ASSERT_TRUE(LoadStageFile(load, std::filesystem::absolute(path), false, &pristine, &hero));
  EXPECT_TRUE(load.loaded);
  EXPECT_GE(pumps, 1);
  EXPECT_FALSE(load.currentPath.is_absolute());
  EXPECT_EQ(std::filesystem::weakly_canonical(load.currentPath), std::filesystem::weakly_canonical(path));
  // The pristine copy takes the stage's header and layout data but ends with no blocks, placed
  // characters or items, whatever it held before. The hero copy receives the placed hero.
  EXPECT_EQ(pristine.Width(), 30);
  EXPECT_EQ(pristine.m_strName, load.working.m_strName);
  EXPECT_EQ(pristine.m_Layers.size(), 2u);
  EXPECT_EQ(pristine.m_Ranking, load.working.m_Ranking);
  EXPECT_EQ(pristine.m_Rects[2].m_aMargin[1], 3);
  EXPECT_TRUE(pristine.m_Blocks.empty() && pristine.m_PlacedCharas.empty() && pristine.m_PlacedItems.empty());
  EXPECT_EQ(hero.m_nX, 2);
  EXPECT_EQ(hero.m_Flows.size(), 1u);
}

TEST_F(StageLoading, QuitWhileLoadingEndsTheLoad) {
  test::cTempDir dir;
  const auto path = test::SaveStage(dir, "c01-1.stg4_000", test::MakeRichStage());
  test::cCapture seen;
  // With quit set, the first pump returns false. That ends the load with one trace line and no
  // message box.
  quit = true;
  EXPECT_FALSE(LoadStageFile(load, path, false, nullptr, nullptr));
  EXPECT_EQ(traces, std::vector<std::string>{"msg.message == WM_QUIT"});
  EXPECT_TRUE(seen.boxes.empty());
}

}  // namespace
}  // namespace m4::app

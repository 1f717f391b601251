// Stage files: image round trips, upgrades, validation and LoadStageFile.
#include <gtest/gtest.h>

#include "data/database.h"
#include "data/file_kinds.h"
#include "data/project_files.h"
#include "data/record_json.h"
#include "data/stage.h"
#include "data_test_util.h"
#include "stage_fixture.h"

namespace m4::data {
namespace {

using test::LoadImage;
using test::SaveImage;

// The stage is taken by value, so the save works on a copy. The version defaults to the current
// one.
std::string Image(cStage s, int32_t version = DATA_VERSION) { return SaveImage(s, version); }

// Hooks that count pumps and close requests, installed for one test.
struct cHooks {
  // These counters are read by the tests once a load is over.
  int pumps = 0, closes = 0;
  bool quit = false;
  std::vector<std::string> traces;
  // The pump hook counts its calls and returns false once quit is set, which makes the load stop.
  // The close hook counts close requests, and the trace hook keeps each text it receives.
  cHooks() {
    SetStageLoadHooks({[this] {
                         ++pumps;
                         return !quit;
                       },
                       [this] { ++closes; }, [this](const std::string& t) { traces.push_back(t); }});
  }
  // The hooks are set through a free function, so empty hooks are put back to keep them from
  // reaching later tests.
  ~cHooks() { SetStageLoadHooks({}); }
};

// Saving, loading and saving again must give exactly the same bytes.
TEST(Stage, RichStageSurvivesSaveAndLoadWithEqualContents) {
  cStage rich = test::MakeRichStage();
  const std::string first = SaveImage(rich);
  cStage loaded;
  ASSERT_TRUE(LoadImage(loaded, first));
  EXPECT_EQ(SaveImage(loaded), first);
  // Spot checks that the lists really came back, not just the same bytes.
  ASSERT_EQ(loaded.m_PlacedCharas.size(), 1u);
  // The first flow of the only placed character. Commands 19 to 22 each carry a different optional
  // part: parameters, a condition, a move and a shot.
  const cFlow& flow = loaded.m_PlacedCharas[0].m_Flows.at(0);
  ASSERT_EQ(flow.m_Cmds.size(), 40u);
  EXPECT_EQ(flow.m_Cmds[21].m_Move.has_value(), true);
  EXPECT_EQ(flow.m_Cmds[22].m_Shot->m_nCount, 22);
  EXPECT_EQ(flow.m_Cmds[20].m_Cond->m_Conds.size(), 1u);
  EXPECT_EQ(flow.m_Cmds[19].m_Params.size(), 19u);
  EXPECT_EQ(loaded.m_Items[1].m_Cmds[1].m_Flows.at(0).m_Cmds.size(), 1u);
  EXPECT_EQ(loaded.m_Layers[1].m_strFile, "bmp\\back.bmp");
  EXPECT_EQ(loaded.m_Rects[2].m_aMargin[1], 3);
  EXPECT_EQ(loaded.m_PlacedCharas[0].m_nHeldItem, 0);
  EXPECT_EQ(loaded.m_nEndMarker, kStageEndMarker);
  // The file ends with the marker.
  EXPECT_EQ(first.substr(first.size() - 4), std::string("\x15\xCD\x5B\x07", 4));
}

// KindForFile chooses the kind from the file name. Dump turns the bytes into JSON, and pack must
// rebuild exactly the same bytes from it.
TEST(Stage, DumpAndPackKeepEveryByteOfACurrentFile) {
  const cFileKind* kind = KindForFile("c01-1.stg4_004");
  ASSERT_NE(kind, nullptr);
  EXPECT_STREQ(kind->name, "Stage");
  cStage rich = test::MakeRichStage();
  // A value the load would correct must survive the tool unchanged.
  rich.m_PlacedCharas[0].m_nGroup = 9;
  // Turning off the save check lets group 9 be written as it is, so the packed bytes must keep it
  // too.
  rich.m_bCheckOnSave = false;
  const std::string bytes = SaveImage(rich);
  cJson json;
  std::string error, packed;
  ASSERT_TRUE(kind->dump(bytes, json, error)) << error;
  ASSERT_TRUE(kind->pack(json, packed, error)) << error;
  EXPECT_EQ(packed, bytes);
}

TEST(Stage, ToolKnowsTheNewKindsByFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"c12-1.STG4_999", "Stage"},          {"CommonPalette.cplt4", "CommonPalette"}, {"Story03.dat", "Story"},
      {"Challenge.dat", "Challenge"},        {"run__2026__01_02__03_04.rpl4_904", "Replay"}};
  // Extensions match whatever their case, as "STG4_999" shows.
  for (const auto& [file, kind] : cases) {
    const cFileKind* k = KindForFile(file);
    ASSERT_NE(k, nullptr) << file;
    EXPECT_STREQ(k->name, kind);
  }
  // A stage name without the _NNN revision suffix matches no kind.
  EXPECT_EQ(KindForFile("c01-1.stg4"), nullptr);

  // upgrade: an old stage comes back at the current version, upgraded.
  std::string out, error;
  // Upgrade loads a version 154 image and writes it back at DATA_VERSION. Loading the output sets
  // g_nFileVersion to DATA_VERSION and shows the value 16 that older files receive in field 36.
  ASSERT_TRUE(KindByName("Stage")->upgrade(Image(test::MakeStage(), 154), out, error)) << error;
  cStage back;
  ASSERT_TRUE(LoadImage(back, out));
  EXPECT_EQ(g_nFileVersion, DATA_VERSION);
  EXPECT_EQ(back.Field(36), 16);
  EXPECT_EQ(back.m_nEndMarker, kStageEndMarker);
}

// The hero's collision boxes that files before 200 get.
void ExpectHeroBoxesOf200(const cStage& s) {
  // Fields 36 to 39 receive 16, 24, 16 and 16.
  EXPECT_EQ(s.Field(36), 16);
  EXPECT_EQ(s.Field(37), 24);
  EXPECT_EQ(s.Field(38), 16);
  EXPECT_EQ(s.Field(39), 16);
}

TEST(Stage, OldFilesGetTheUpgradeValues) {
  cStage s = test::MakeStage();
  s.Field(26) = 1;  // not in a 199 file: the load must set it
  // After loading a 154 file, field 42 holds what was saved in field 40, and field 67 what was
  // saved in field 65.
  s.Field(40) = 20, s.Field(41) = 21, s.Field(64) = 22, s.Field(65) = 23;
  s.m_Layers.resize(1);
  s.m_Layers[0].m_nAutoX = 1;
  s.m_Layers[0].m_dRatioX = 2.5;
  // A ranking of three entries is padded with zeros to five.
  s.m_Ranking = {7, 8, 9};
  cStage loaded;
  // Field 26 starts at 5, so the 0 after loading shows that the load writes the field instead of
  // leaving it as it was.
  loaded.Field(26) = 5;
  ASSERT_TRUE(LoadImage(loaded, SaveImage(s, 154)));
  EXPECT_EQ(loaded.Field(26), 0);
  ExpectHeroBoxesOf200(loaded);
  EXPECT_EQ(loaded.Field(42), 20);
  EXPECT_EQ(loaded.Field(67), 23);
  EXPECT_EQ(loaded.Field(25), 1);
  EXPECT_EQ(loaded.Field(30), 1);
  EXPECT_EQ(loaded.m_Ranking, (std::vector<int32_t>{7, 8, 9, 0, 0}));
  EXPECT_EQ(loaded.m_Names.size(), 1000u);
  // In a 154 file the stored ratio value becomes the auto speed, and the ratio is reset to 1.0.
  EXPECT_EQ(loaded.m_Layers[0].m_dAutoSpeedX, 2.5);
  EXPECT_EQ(loaded.m_Layers[0].m_dRatioX, 1.0);

  // Version 199 already stores field 26; the boxes of 200 are still set.
  cStage v199;
  ASSERT_TRUE(LoadImage(v199, SaveImage(s, 199)));
  EXPECT_EQ(v199.Field(26), 1);
  ExpectHeroBoxesOf200(v199);
}

TEST(Stage, ValidationPadsClampsAndRecomputes) {
  cStage s = test::MakeStage();
  s.m_Blocks.resize(1);
  s.m_Blocks[0].m_nPicture = 7;  // entry 0 is the none entry whatever the file holds
  // The load clamps these four fields of 100 to 10, 29, 5 and 19.
  s.Field(9) = 100, s.Field(10) = 100, s.Field(11) = 100, s.Field(12) = 100;
  s.Real(21) = 0.5;
  s.Field(22) = 13;
  s.m_bCheckOnSave = false;
  cStage loaded;
  ASSERT_TRUE(LoadImage(loaded, SaveImage(s)));
  // The single block is padded to two. Entry 0 ends with picture 0 and pass group 255.
  ASSERT_EQ(loaded.m_Blocks.size(), 2u);
  EXPECT_EQ(loaded.m_Blocks[0].m_nPicture, 0);
  EXPECT_EQ(loaded.m_Blocks[0].m_nPassGroup, 255);
  EXPECT_EQ(loaded.Field(9), 10);
  EXPECT_EQ(loaded.Field(10), 29);
  EXPECT_EQ(loaded.Field(11), 5);
  EXPECT_EQ(loaded.Field(12), 19);

  // Sizes at the ends of the range neither overflow nor let positions out.
  cStage extreme = test::MakeStage();
  // Field 1 is what Width returns, as the revision test shows. With it at INT32_MIN and field 4 at
  // INT32_MAX, the character ends at x 0 and y 0, and field 9 takes INT32_MIN.
  extreme.Field(1) = INT32_MIN;
  extreme.Field(4) = INT32_MAX;
  extreme.m_PlacedCharas[0].m_nY = -7;
  cStage back;
  ASSERT_TRUE(LoadImage(back, Image(extreme)));
  EXPECT_EQ(back.m_PlacedCharas[0].m_nX, 0);
  EXPECT_EQ(back.m_PlacedCharas[0].m_nY, 0);
  EXPECT_EQ(back.Field(9), INT32_MIN);

  // Level is field 22. Levels 2 and 10 give themselves as sub steps, 13 gives 3, and 0 or below
  // gives 1.
  struct Case {
    int32_t level, subSteps;
    double f90;
  } cases[] = {{13, 3, 60.0}, {2, 2, 12.0}, {10, 10, 60.0}, {0, 1, 6.0}, {-5, 1, 6.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Only field 22 changes on the stage loaded above. RecomputeDerived must then rebuild every
    // derived value from it.
    loaded.Field(22) = c.level;
    loaded.RecomputeDerived();
    // The other values follow from b. For level 2, b = 2, so Real(89) is 4, Real(91) is 0.125,
    // Real(92) is 12 / 2 = 6 and Field(93) is 16.
    const double b = c.subSteps;
    EXPECT_EQ(loaded.SubSteps(), c.subSteps);
    EXPECT_EQ(loaded.Real(88), b);
    EXPECT_EQ(loaded.Real(89), b * b);
    EXPECT_EQ(loaded.Real(90), c.f90);
    EXPECT_EQ(loaded.Real(91), 0.5 / (b * b));
    EXPECT_EQ(loaded.Real(92), c.f90 / b);
    EXPECT_EQ(loaded.Field(93), 8 * c.subSteps);
  }
}

// The database has 3 music entries, 2 anime sets and 2 of each effect and sound. Any reference
// equal to its table's count or beyond it, or below zero, becomes 0.
TEST(Stage, ReferencesAndIndicesFromTheFileAreBroughtIntoRange) {
  cDatabase db;
  db.m_Bgms.resize(3);
  db.m_AnimeSets.resize(2);
  db.m_CharaEffects.resize(2);
  db.m_Effects.resize(2);
  db.m_Sounds.resize(2);
  cStage s = test::MakeStage();
  s.Field(24) = 3;  // equal to the number of music entries
  s.m_Items.resize(3);
  cCharaDef& c = s.m_PlacedCharas[0];
  // Group 12 is brought to 7 and wake number 60 to 59, with the other values shown below.
  c.m_nAnimeSet = 2, c.m_nStartEffect = 5, c.m_nHitEffect = -1, c.m_nGroup = 12, c.m_nWakeNumber = 60;
  // With three items, held item 4 becomes -1. Position x 40 is brought to 29 and y -3 to 0.
  c.m_nHeldItem = 4, c.m_nX = 40, c.m_nY = -3, c.m_nBlockChara = 1, c.m_nCopies = 3;
  c.m_nInheritFrom = PAL_STAGE, c.m_nInheritIndex = 9;
  s.m_Blocks[1].m_nItemSource = PAL_STAGE, s.m_Blocks[1].m_nItemNumber = 5;
  s.m_Items[1].m_nSound = 2;
  s.m_Items[1].m_nGiant = 0;
  s.m_bCheckOnSave = false;
  cDefinitionContext ctx;
  ctx.database = &db;
  // For the lifetime of this scope the load sees db as its database, so the load below is measured
  // against these table sizes.
  cScopedDefinitionContext scope(ctx);
  cStage loaded;
  ASSERT_TRUE(LoadImage(loaded, SaveImage(s)));
  EXPECT_EQ(loaded.Field(24), 0);
  const cCharaDef& h = loaded.m_PlacedCharas[0];
  EXPECT_EQ(h.m_nAnimeSet, 0);
  EXPECT_EQ(h.m_nStartEffect, 0);
  EXPECT_EQ(h.m_nHitEffect, 0);
  EXPECT_EQ(h.m_nGroup, 7);
  EXPECT_EQ(h.m_nWakeNumber, 59);
  EXPECT_EQ(h.m_nHeldItem, -1);
  EXPECT_EQ(h.m_nX, 29);
  EXPECT_EQ(h.m_nY, 0);
  EXPECT_EQ(h.m_nBlockChara, 0);
  EXPECT_EQ(h.m_nCopies, 0);
  EXPECT_EQ(h.m_nInheritFrom, 0);
  EXPECT_EQ(loaded.m_Blocks[1].m_nItemSource, 0);
  EXPECT_EQ(loaded.m_Blocks[1].m_nItemNumber, 0);
  EXPECT_EQ(loaded.m_Items[1].m_nSound, 0);
  // Giant 0 is read as 1.
  EXPECT_EQ(loaded.m_Items[1].m_nGiant, 1);
}

TEST(Stage, PlacedCharactersInheritFromThePalette) {
  cStage s = test::MakeStage();
  s.m_Charas[1].m_strName = "base";
  s.m_Charas[1].m_nMaxHp = 77;
  // The flags in m_Inherit choose which fields come from palette entry m_nInheritIndex. Unflagged
  // fields, such as max SP here, keep the placed value.
  cCharaDef c;
  c.m_nInheritFrom = PAL_STAGE;
  c.m_nInheritIndex = 1;
  c.m_Inherit[0] = 1;   // name
  c.m_Inherit[23] = 1;  // max HP
  c.m_nMaxSp = 5;
  s.m_PlacedCharas.push_back(c);
  cStage loaded;
  ASSERT_TRUE(LoadImage(loaded, SaveImage(s)));
  const cCharaDef& got = loaded.m_PlacedCharas[1];
  EXPECT_EQ(got.m_strName, "base");
  EXPECT_EQ(got.m_nMaxHp, 77);
  EXPECT_EQ(got.m_nMaxSp, 5);
}

TEST(Stage, TruncatedFilesFailToLoad) {
  const std::string bytes = Image(test::MakeRichStage());
  // Each prefix, from 4 bytes on in steps of 97, must fail to load.
  for (size_t cut = 4; cut < bytes.size(); cut += 97) {
    cStage s;
    EXPECT_FALSE(LoadImage(s, bytes.substr(0, cut))) << cut;
  }
}

// The search compares names ignoring case and takes the highest numeric suffix, so _010 wins over
// _002. A name with no file gives an empty path.
TEST(StageFile, RevisionSearchTakesTheHighestSuffix) {
  test::cTempDir dir;
  test::SaveStage(dir, "c01-1.stg4_002", test::MakeStage());
  cStage ten = test::MakeStage();
  ten.Field(1) = 44;
  test::SaveStage(dir, "C01-1.STG4_010", ten);
  EXPECT_EQ(FindStageRevision(dir / "c01-1.stg4").filename(), "C01-1.STG4_010");
  EXPECT_EQ(FindStageRevision(dir / "c02-1").filename(), "");
  EXPECT_EQ(StageFileName(1), "c01-1.stg4");

  test::cCapture seen;
  cHooks hooks;
  // Loading by the base name finds the highest revision, so the width is the 44 of the _010 file.
  ASSERT_TRUE(LoadStageFile(dir / "c01-1.stg4", true, nullptr, nullptr));
  EXPECT_EQ(WorkingStage().Width(), 44);
  EXPECT_FALSE(LoadStageFile(dir / "c09-1.stg4", true, nullptr, nullptr));
  EXPECT_TRUE(seen.boxes.empty());  // the caller reports a missing stage

  // A story stage named by its project path, folders in another case on disk.
  std::filesystem::create_directories(dir / "Data" / "STG4");
  test::SaveStage(dir, "Data/STG4/c03-1.stg4_001", ten);
  // The project root is global. It is pointed at the temporary folder so the backslash project
  // path resolves to the differently cased folders, and it is set back to "." afterwards.
  InitPaths(dir.path());
  EXPECT_TRUE(LoadStageFile("data\\stg4\\" + StageFileName(3), true, nullptr, nullptr));
  InitPaths(".");
}

// The player and the data tool's check give one verdict on the end marker.
TEST(StageFile, EndMarkerIsCheckedFromVersion174ByThePlayerAndTheTool) {
  test::cTempDir dir;
  struct Case {
    int32_t version;
    bool damageMarker, accepted;
  } cases[] = {{173, true, true}, {174, true, false}, {DATA_VERSION, true, false}, {DATA_VERSION, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << (c.damageMarker ? " damaged" : " whole"));
    std::string bytes = Image(test::MakeStage(), c.version);
    if (c.damageMarker) bytes.back() = 0;
    dir.Write("s.stg4_000", bytes);
    test::cCapture seen;
    cHooks hooks;
    // LoadStageFile, check and upgrade must all give the same verdict for each case.
    EXPECT_EQ(LoadStageFile(dir / "s.stg4_000", false, nullptr, nullptr), c.accepted);
    std::vector<std::string> notes;
    std::string error;
    EXPECT_EQ(KindByName("Stage")->check(bytes, notes, error), c.accepted) << error;
    std::string out;
    EXPECT_EQ(KindByName("Stage")->upgrade(bytes, out, error), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(seen.boxes.empty());
      continue;
    }
    // A refusal names the end marker in the error, shows one box with the path and makes one close
    // request.
    EXPECT_NE(error.find("end marker"), std::string::npos) << error;
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0], "ステージファイル " + (dir / "s.stg4_000").string() + " が破損しています！");
    EXPECT_EQ(hooks.closes, 1);
  }
}

TEST(StageFile, FailuresShowTheirMessages) {
  test::cTempDir dir;
  cStage noHero = test::MakeStage();
  // Kind 1 on the only placed character means there is no hero. This failure makes one close
  // request, while the three read failures below make none.
  noHero.m_PlacedCharas[0].m_nKind = 1;
  test::SaveStage(dir, "nohero.stg4_000", noHero);
  std::string cut = Image(test::MakeStage(), 172);
  dir.Write("short.stg4_000", cut.substr(0, cut.size() / 2));
  std::string newer = Image(test::MakeStage());
  // The leading version bytes are patched to a version newer than this build reads.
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::cCapture seen;
    cHooks hooks;
    EXPECT_FALSE(LoadStageFile(dir / c.file, false, nullptr, nullptr));
    EXPECT_EQ(seen.boxes, std::vector<std::string>{c.box});
    EXPECT_EQ(hooks.closes, c.closes);
  }
}

TEST(StageFile, LoadPumpsMessagesAndFillsPristineAndHeroCopies) {
  test::cTempDir dir;
  const auto path = test::SaveStage(dir, "c01-1.stg4_000", test::MakeRichStage());
  test::cCapture seen;
  cHooks hooks;
  // The pristine copy starts with MakeStage's lists, so finding them empty afterwards shows that
  // the load clears them.
  cStage pristine = test::MakeStage();
  cCharaDef hero;
  // With both pointers given, the pristine stage receives the settings, layers, ranking and rects
  // but no blocks or placed things. The hero copy receives the hero's placed definition.
  ASSERT_TRUE(LoadStageFile(std::filesystem::absolute(path), false, &pristine, &hero));
  EXPECT_TRUE(StageLoaded());
  EXPECT_GE(hooks.pumps, 1);
  // An absolute path is given, but the stored path is relative and still names the same file.
  EXPECT_FALSE(CurrentStagePath().is_absolute());
  EXPECT_EQ(std::filesystem::weakly_canonical(CurrentStagePath()), std::filesystem::weakly_canonical(path));
  EXPECT_EQ(pristine.Width(), 30);
  EXPECT_EQ(pristine.m_strName, WorkingStage().m_strName);
  EXPECT_EQ(pristine.m_Layers.size(), 2u);
  EXPECT_EQ(pristine.m_Ranking, WorkingStage().m_Ranking);
  EXPECT_EQ(pristine.m_Rects[2].m_aMargin[1], 3);
  EXPECT_TRUE(pristine.m_Blocks.empty() && pristine.m_PlacedCharas.empty() && pristine.m_PlacedItems.empty());
  EXPECT_EQ(hero.m_nX, 2);
  EXPECT_EQ(hero.m_Flows.size(), 1u);
}

TEST(StageFile, QuitWhileLoadingEndsTheLoad) {
  test::cTempDir dir;
  const auto path = test::SaveStage(dir, "c01-1.stg4_000", test::MakeRichStage());
  test::cCapture seen;
  cHooks hooks;
  hooks.quit = true;
  // The first pump returns false. The load then ends without a box and records a single trace.
  EXPECT_FALSE(LoadStageFile(path, false, nullptr, nullptr));
  EXPECT_EQ(hooks.traces, std::vector<std::string>{"msg.message == WM_QUIT"});
  EXPECT_TRUE(seen.boxes.empty());
}

}  // namespace
}  // namespace m4::data

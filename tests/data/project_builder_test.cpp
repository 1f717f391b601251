// Building a project folder from its text source: what lands where, and the
// source faults that stop the build with the file named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/file_kinds.h"
#include "data/project_builder.h"
#include "data/stage.h"
#include "platform/atomic_file.h"
#include "support/minimal_project.h"
#include "support/temp_dir.h"

namespace m4::data {
namespace {

namespace fs = std::filesystem;

// The text source of a project folder: the data files as the tool dumps them,
// every other file as it is.
void WriteSource(const fs::path& project, const fs::path& source) {
  // Mirrors every regular file under the project into the source tree at the same relative path.
  // Files with a kind are replaced by their JSON dump, and every other file is copied byte for
  // byte.
  for (const auto& entry : fs::recursive_directory_iterator(project)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), project);
    // copy_file does not create missing parent folders, so each file's folder is made first,
    // including nested ones such as data/database.
    fs::create_directories((source / rel).parent_path());
    const cFileKind* kind = KindForFile(entry.path());
    if (!kind) {
      fs::copy_file(entry.path(), source / rel);
      continue;
    }
    std::string bytes, error;
    ASSERT_TRUE(platform::ReadWholeFile(entry.path(), bytes));
    cJson json;
    // An ASSERT in this void helper returns only from the helper, but the fatal failure it records
    // still fails the test.
    ASSERT_TRUE(kind->dump(bytes, json, error)) << error;
    // The dump keeps the full file name and adds ".json", so data/System.dat becomes
    // src/data/System.dat.json, which is the path the fault cases edit.
    ASSERT_TRUE(platform::WriteFileAtomically(fs::path(source / rel).concat(".json"), json.Dump()));
  }
}

// A stage of 20 x 15 blocks with nothing placed, in its text form.
std::string StageWithoutHero() {
  test::cTempDir tmp;
  cStage empty;
  empty.Field(1) = 20;
  empty.Field(4) = 15;
  empty.m_bCheckOnSave = false;
  std::string bytes, error;
  cJson json;
  // The stage takes the same route WriteSource uses: saved to a temporary file, read back, then
  // dumped by the Stage kind. On any failure a non-fatal failure is added and whatever json holds
  // is still returned.
  if (!empty.SaveToFile(tmp / "c.stg4_000") || !platform::ReadWholeFile(tmp / "c.stg4_000", bytes) ||
      !KindByName("Stage")->dump(bytes, json, error))
    ADD_FAILURE() << "cannot make the stage: " << error;
  return json.Dump();
}

// Each test gets a fresh temporary folder. SetUp builds the minimal project in made, adds stage
// c01-1 and writes its text source to src. Build packs src into out and returns the builder's
// result and error text.
class ProjectBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    test::MakeMinimalProject(m_tmp / "made");
    test::WriteMinimalStage(m_tmp / "made/data/stg4/c01-1.stg4_000");
    WriteSource(m_tmp / "made", m_tmp / "src");
  }
  bool Build(std::string& error) { return BuildProject(m_tmp / "src", m_tmp / "out", error); }
  test::cTempDir m_tmp;
};

TEST_F(ProjectBuilder, PacksTextFormsCopiesTheRestAndMakesTheFactoryCopy) {
  // Seeded before the build: the stale data file must disappear, while the player's file under
  // user_data must come through unchanged.
  m_tmp.Write("out/data/Stale.dat", "left from an earlier build");
  m_tmp.Write("out/user_data/Option.dat", "the player's own");
  std::string error;
  ASSERT_TRUE(Build(error)) << error;
  for (const char* rel : {"data/System.dat", "data/WorldMap.dat", "data/database/Bgm.dat", "data/stg4/c01-1.stg4_000"}) {
    // Packing the dump gives the file back byte for byte.
    EXPECT_EQ(m_tmp.Read(std::string("out/") + rel), m_tmp.Read(std::string("made/") + rel)) << rel;
    // rel + 5 skips "data/", so data/database/Bgm.dat is checked at out/default/database/Bgm.dat.
    // The factory copy mirrors the packed data folder.
    EXPECT_EQ(m_tmp.Read(std::string("out/default/") + (rel + 5)), m_tmp.Read(std::string("made/") + rel)) << rel;
  }
  EXPECT_EQ(m_tmp.Read("out/bmp/plt/Palette.bmp"), m_tmp.Read("made/bmp/plt/Palette.bmp"));
  EXPECT_FALSE(fs::exists(m_tmp / "out/data/Stale.dat"));
  EXPECT_FALSE(fs::exists(m_tmp / "out/default/database/Bgm.dat.json"));
  EXPECT_EQ(m_tmp.Read("out/user_data/Option.dat"), "the player's own");
}

TEST_F(ProjectBuilder, SourceFaultsStopTheBuildNamingTheFile) {
  const std::string system = m_tmp.Read("src/data/System.dat.json");
  const size_t version = system.find("\"version\"");
  ASSERT_NE(version, std::string::npos);
  struct cCase {
    const char* what;
    const char* file;
    std::string text;
    const char* reason;
  } cases[] = {
      {"not JSON", "src/data/System.dat.json", "{\"kind\": ", ""},
      {"unknown kind", "src/data/System.dat.json", "{\"kind\": \"Nothing\"}", "kind"},
      {"a member the file cannot hold", "src/data/System.dat.json",
       system.substr(0, version) + "\"extra\": 1, " + system.substr(version), "extra"},
      {"a stage without a hero", "src/data/stg4/c02-1.stg4_000.json", StageWithoutHero(), "hero"},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Stage c02-1 is not in the source, so its before text is empty and the file is removed
    // afterwards instead of restored.
    const std::string before = m_tmp.Read(c.file + 0);
    m_tmp.Write(c.file, c.text);
    std::string error;
    EXPECT_FALSE(Build(error));
    // The error must name the edited file, for example System.dat.json or c02-1.stg4_000.json.
    EXPECT_NE(error.find(fs::path(m_tmp / c.file).filename().string()), std::string::npos) << error;
    // For "not JSON" the reason is empty, and find("") returns 0, so only the file name is
    // checked.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // Restoring the source keeps each case to its own single fault.
    if (before.empty()) fs::remove(m_tmp / c.file);
    else m_tmp.Write(c.file, before);
  }
}

}  // namespace
}  // namespace m4::data

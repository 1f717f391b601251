/*
 * Holds the run's path table and two lazily built folder objects, the project folder and the user
 * folder, which InitPaths roots before any lookup. FolderFor sends each project-relative path to
 * the user folder when its first component is user_data in any case, else to the project folder.
 * ProjectFile, CreateFolders and EnsureProjectData all go through that choice.
 */
#include "data/project_files.h"

#include <cstdio>
#include <system_error>
#include <vector>

#include "data/diagnostics.h"

namespace fs = std::filesystem;

namespace m4::data {

namespace {
// Process-wide: the project folder of the run, fixed at start-up; every loader
// resolves the data's names against it.
cPaths g_paths;

const char* const kFolders[] = {
    "user_data", "user_data\\story", "user_data\\challenge", "user_data\\free", "user_data\\rpl4",
    "data", "data\\database", "data\\stg4", "data\\stg4\\old_ver", "data\\work", "data\\plt4",
    "bmp", "bmp\\back", "bmp\\chara_sp", "bmp\\effect", "bmp\\picture", "bmp\\sword", "bmp\\convert",
    "bmp\\plt", "bmp\\hbt", "wave", "bgm",
};
}  // namespace

platform::cProjectFolder& ProjectFolder() {
  static platform::cProjectFolder folder;
  return folder;
}

namespace {
platform::cProjectFolder& UserFolder() {
  static platform::cProjectFolder folder;
  return folder;
}
}  // namespace

void InitPaths(const fs::path& projectRoot, const fs::path& userRoot) {
  g_paths = cPaths{};
  ProjectFolder().SetRoot(projectRoot);
  // An empty userRoot puts user_data inside the project folder, so both objects share one root.
  UserFolder().SetRoot(userRoot.empty() ? projectRoot : userRoot);
}

platform::cProjectFolder& FolderFor(std::string_view cp932Path) {
  std::vector<std::string> parts;
  // "User_Data\Option.dat" goes to the user folder; "data\System.dat" and any path
  // SplitProjectPath rejects go to the project folder.
  if (platform::SplitProjectPath(cp932Path, parts) && platform::FoldCase(parts.front()) == "user_data")
    return UserFolder();
  return ProjectFolder();
}

const cPaths& Paths() { return g_paths; }

std::string FactoryCopy(std::string_view workingPath) {
  constexpr std::string_view kData = "data\\";
  // The prefix compare is case-sensitive: "data\stg4\c01.dat" gives "default\stg4\c01.dat", while
  // "Data\x" comes back unchanged.
  if (workingPath.substr(0, kData.size()) != kData) return std::string(workingPath);
  return "default\\" + std::string(workingPath.substr(kData.size()));
}

fs::path ProjectFile(std::string_view cp932Path) {
  platform::cProjectFolder& folder = FolderFor(cp932Path);
  if (auto found = folder.Find(cp932Path)) return *found;
  if (auto placed = folder.Place(cp932Path)) return *placed;
  return "err";
}

std::string StorySavePath(int slot) {
  char digits[16];
  // Slot 3 gives "03"; slots of three digits or more are written whole.
  std::snprintf(digits, sizeof digits, "%02d", slot);
  return g_paths.storyPrefix + digits + ".dat";
}

void CreateFolders() {
  for (const char* name : kFolders) {
    platform::cProjectFolder& folder = FolderFor(name);
    if (folder.Find(name)) continue;
    if (auto p = folder.Place(name)) {
      std::error_code ec;
      fs::create_directory(*p, ec);  // a failure shows later, when a file is opened there
    }
  }
  // Both folders forget after the disk changes, as EnsureProjectData does after its copy.
  ProjectFolder().Forget();
  UserFolder().Forget();
}

bool EnsureProjectData() {
  std::error_code ec;
  auto data = ProjectFolder().Find("data");
  if (data && fs::is_directory(*data, ec)) return true;
  auto source = ProjectFolder().Find("default");
  if (!source || !fs::is_directory(*source, ec)) return false;
  if (!Diagnostics().AskYesNo("データが存在しません！デフォルトデータを作成しますか？\n", "デフォルトデータ作成の確認"))
    return false;
  // The target is built from the root with the exact name data, not from the case-insensitive Find
  // above.
  fs::path target = ProjectFolder().Root() / "data";
  // Something named data that is not a folder is the user's: never copy over it or remove it.
  if (fs::exists(fs::symlink_status(target, ec))) return false;
  fs::copy(*source, target, fs::copy_options::recursive, ec);
  ProjectFolder().Forget();
  if (!ec) return true;
  std::error_code ignored;
  // Errors from removing the partial copy are dropped, and the call still reports false.
  fs::remove_all(target, ignored);
  return false;
}

}  // namespace m4::data

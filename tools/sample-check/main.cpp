// sample-check PROJECT_DIR: every file that the game loads by name is in the
// project: the pictures of the bitmap list that are not optional, the blend
// tables of the 24 screen levels, and the files that the databases, the project
// settings, the world map and the stages' background layers name.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "data/database.h"
#include "data/project_files.h"
#include "data/stage.h"
#include "data/system_data.h"
#include "data/world_map.h"
#include "gfx/game_surfaces.h"
#include "platform/text_encoding.h"

using namespace m4;

namespace {

// Collects one message per missing file or unloadable data file; main prints them all at the end,
// and whether it is empty decides the exit code.
std::vector<std::string> g_missing;

// An empty path means the slot names no file and is skipped. The CP932 path is resolved through
// ProjectFile and converted to UTF-8 only for the message. The error_code keeps is_regular_file
// from throwing, so an error also counts as missing.
void Need(const std::string& cp932Path, const std::string& namedBy) {
  if (cp932Path.empty()) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(data::ProjectFile(cp932Path), ec))
    g_missing.push_back(platform::Cp932ToUtf8(cp932Path) + " (named by " + namedBy + ")");
}

// The requires checks pick whichever file fields T has, so one template serves every table. A type
// with m_strFile1 is expected to have m_strFile2 too.
template <class T>
void NeedTableFiles(const char* table) {
  const std::string path = std::string("data\\database\\") + table;
  auto file = data::OpenDataFileForRead(data::ProjectFile(path));
  std::vector<T> list;
  // A table that cannot be opened or parsed is reported once, and none of its entries are checked.
  if (!file || !data::LoadTableFile(*file, list)) {
    g_missing.push_back(path + " (cannot be loaded)");
    return;
  }
  // Entry 0 is the "none" entry and names no file.
  for (size_t i = 1; i < list.size(); ++i) {
    if constexpr (requires { list[i].m_strFile; }) Need(list[i].m_strFile, path + " entry " + std::to_string(i));
    if constexpr (requires { list[i].m_strFile1; }) {
      Need(list[i].m_strFile1, path + " entry " + std::to_string(i));
      Need(list[i].m_strFile2, path + " entry " + std::to_string(i));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Exit codes: 2 for wrong usage, 1 if anything is missing, 0 if everything is present.
  if (argc != 2) {
    std::fprintf(stderr, "usage: sample-check PROJECT_DIR\n");
    return 2;
  }
  // Must run before any ProjectFile call, which resolves paths against this directory.
  data::InitPaths(argv[1]);
  // Entries whose file is "E" and optional entries are not required.
  for (const gfx::DDSURFACEINFO& s : gfx::MakeGameSurfaceInfos())
    if (s.szFile != "E" && !s.bOptional) Need(s.szFile, "the bitmap list");
  for (int level = 0; level < 24; ++level) {
    char name[32];
    // For example, level 5 gives bmp\hbt\hbt05.dat.
    std::snprintf(name, sizeof name, "bmp\\hbt\\hbt%02d.dat", level);
    Need(name, "the screen levels");
  }
  NeedTableFiles<data::cPicture>("Picture.dat");
  NeedTableFiles<data::cSound>("Sound.dat");
  NeedTableFiles<data::cBgm>("Bgm.dat");
  NeedTableFiles<data::cBmpCharaExc>("Bmp_CharaExc.dat");
  NeedTableFiles<data::cEffect>("Effect.dat");
  NeedTableFiles<data::cSwordType>("SwordType.dat");
  data::cSystemData system;
  if (!system.LoadFromFile(data::ProjectFile("data\\System.dat"))) g_missing.push_back("data\\System.dat (cannot be loaded)");
  for (const std::string& sound : system.m_SystemSounds) Need(sound, "the system sounds");
  data::cWorldMap map;
  // The back picture is checked only when m_nBackPicture is nonzero.
  if (!map.LoadFromFile(data::ProjectFile("data\\WorldMap.dat")))
    g_missing.push_back("data\\WorldMap.dat (cannot be loaded)");
  else if (map.m_nBackPicture) Need(map.m_strBackPicture, "the world map");
  std::error_code ec;
  // If the stg4 directory is missing, ec is set and the loop ends without reporting anything.
  for (std::filesystem::directory_iterator it(std::filesystem::path(argv[1]) / "data" / "stg4", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find(".stg4_") == std::string::npos) continue;
    auto file = data::OpenDataFileForRead(it->path());
    data::cStage stage;
    if (file) stage.Load(*file);
    // Covers both a failed open and a stream error left by Load.
    if (!file || !file->Ok()) {
      g_missing.push_back("data\\stg4\\" + name + " (cannot be loaded)");
      continue;
    }
    for (const data::cBackLayer& layer : stage.m_Layers) Need(layer.m_strFile, "data\\stg4\\" + name);
  }
  for (const std::string& m : g_missing) std::fprintf(stderr, "sample-check: %s: missing\n", m.c_str());
  return g_missing.empty() ? 0 : 1;
}

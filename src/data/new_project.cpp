#include "data/new_project.h"

#include <system_error>
#include <vector>

#include "data/data_file.h"
#include "data/database.h"
#include "data/system_data.h"
#include "data/world_map.h"

namespace m4::data {

namespace fs = std::filesystem;

namespace {
// A database table of one default entry: entry 0 is the "none" entry the game
// refers to by number 0.
template <class T>
bool WriteTable(const fs::path& path) {
  std::vector<T> list(1);
  auto file = OpenDataFileForWrite(path);
  if (!file) return false;
  SaveTableFile(*file, list);
  return CloseDataFile(file);
}
}  // namespace

bool WriteNewProject(const fs::path& dir, const std::string& cp932Title, std::string& error) {
  const fs::path db = dir / "data" / "database";
  std::error_code ec;
  fs::create_directories(db, ec);
  if (ec) {
    error = db.string();
    return false;
  }
  cSystemData system;
  system.m_strTitle = cp932Title;
  cWorldMap map;
  struct cStep {
    fs::path path;
    bool ok;
  };
  const cStep steps[] = {
      {dir / "data" / "System.dat", system.SaveToFile(dir / "data" / "System.dat")},
      {dir / "data" / "WorldMap.dat", map.SaveToFile(dir / "data" / "WorldMap.dat")},
      {db / "AnimeSet.dat", WriteTable<cAnimeSet>(db / "AnimeSet.dat")},
      {db / "Anime.dat", WriteTable<cAnime>(db / "Anime.dat")},
      {db / "Bmp_CharaExc.dat", WriteTable<cBmpCharaExc>(db / "Bmp_CharaExc.dat")},
      {db / "SwordType.dat", WriteTable<cSwordType>(db / "SwordType.dat")},
      {db / "Effect.dat", WriteTable<cEffect>(db / "Effect.dat")},
      {db / "CharaEffect.dat", WriteTable<cCharaEffect>(db / "CharaEffect.dat")},
      {db / "ScrEffect.dat", WriteTable<cScrEffect>(db / "ScrEffect.dat")},
      {db / "Picture.dat", WriteTable<cPicture>(db / "Picture.dat")},
      {db / "Sound.dat", WriteTable<cSound>(db / "Sound.dat")},
      {db / "Bgm.dat", WriteTable<cBgm>(db / "Bgm.dat")},
  };
  for (const cStep& s : steps) {
    if (!s.ok) {
      error = s.path.string();
      return false;
    }
  }
  return true;
}

}  // namespace m4::data

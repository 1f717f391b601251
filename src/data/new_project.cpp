/*
 * Lays down a minimal project under a folder: the database subfolder, the System, WorldMap and
 * CommonPalette saves, ten one-entry database tables, and then 8-bit pictures under bmp.
 * WriteNewProject runs every data save first and reports the first one that failed, in list order.
 * The pictures are written only when all saves succeeded. They share the 256-colour palette from
 * NewPalette, and each takes its palette indices from its own function of x and y.
 */
#include "data/new_project.h"

#include <array>
#include <cstdint>
#include <system_error>
#include <vector>

#include "data/bmp_writer.h"
#include "data/common_palette.h"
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
  // One default-constructed entry, which becomes entry 0.
  std::vector<T> list(1);
  auto file = OpenDataFileForWrite(path);
  if (!file) return false;
  SaveTableFile(*file, list);
  return CloseDataFile(file);
}
// The screen palette of a new project: 16 base colours, a colour cube, the
// animated range 208-239 as eight ramps of four, and greys at the top.
std::array<std::uint32_t, 256> NewPalette() {
  static const std::uint32_t kBase[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                          0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                          0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  std::array<std::uint32_t, 256> pal{};
  for (int i = 0; i < 16; ++i) pal[static_cast<std::size_t>(i)] = kBase[i];
  // n counts red fastest, then green, then blue, with 8, 8 and 3 levels. i = 16 gives black; i =
  // 207 gives n = 191, so red 7, green 7 and blue 2 all scale to 255, which is white.
  for (int i = 16; i < 208; ++i) {  // 8 x 8 x 3 cube
    const int n = i - 16;
    const std::uint32_t r = static_cast<std::uint32_t>(n % 8) * 255 / 7;
    const std::uint32_t g = static_cast<std::uint32_t>((n / 8) % 8) * 255 / 7;
    const std::uint32_t b = static_cast<std::uint32_t>(n / 64) * 255 / 2;
    pal[static_cast<std::size_t>(i)] = (r << 16) | (g << 8) | b;
  }
  // i = 213 is step 1 of ramp 1, so v = 144. Ramp bit 0 turns on red, bit 1 turns on green, and
  // bit 2 halves blue, which is otherwise always on, so this entry is 0x900090.
  for (int i = 208; i < 240; ++i) {
    const std::uint32_t step = static_cast<std::uint32_t>((i - 208) % 4);
    const std::uint32_t hue = static_cast<std::uint32_t>((i - 208) / 4);
    const std::uint32_t v = 96 + step * 48;
    pal[static_cast<std::size_t>(i)] = ((v * (hue & 1)) << 16) | ((v * ((hue >> 1) & 1)) << 8) | (hue & 4 ? v / 2 : v);
  }
  for (int i = 240; i < 256; ++i) {
    // Steps of 17 run from 0 at index 240 to 255 at index 255; index 242 is 0x222222.
    const std::uint32_t v = static_cast<std::uint32_t>(i - 240) * 17;
    pal[static_cast<std::size_t>(i)] = (v << 16) | (v << 8) | v;
  }
  return pal;
}

struct cStartPicture {
  const char* path;
  int width, height;
  std::uint8_t (*pixel)(int x, int y);
};

// The palette block: palette entry y*16+x at (x, 8+y), readable at any depth.
std::uint8_t PaletteBlock(int x, int y) { return y < 8 ? 0 : static_cast<std::uint8_t>((y - 8) * 16 + x); }
std::uint8_t Blank(int, int) { return 0; }
// Gives indices 240 to 248 only. y * 8 / 480 climbs one grey every 60 rows and the 32-pixel checks
// add one, so (40, 300) gives 240 + 5 + 0 = 245.
std::uint8_t LoadingScreen(int x, int y) { return static_cast<std::uint8_t>(240 + (y * 8 / 480) + ((x / 32 + y / 32) & 1)); }
// The dark grey behind text windows.
std::uint8_t WindowGrey(int, int) { return 242; }

bool WritePictures(const fs::path& dir, std::string& error) {
  const cStartPicture pictures[] = {
      {"bmp/plt/Palette.bmp", 16, 24, &PaletteBlock},
      {"bmp/Debug.bmp", 256, 128, &Blank},
      {"bmp/Symbol.bmp", 256, 128, &Blank},
      {"bmp/Loading.bmp", 640, 480, &LoadingScreen},
      // What the title, the world map and the lists load, so that a new
      // project starts into its title.
      {"bmp/Title.bmp", 640, 480, &LoadingScreen},
      {"bmp/Window.bmp", 640, 480, &WindowGrey},
      {"bmp/Accessory.bmp", 128, 192, &Blank},
      {"bmp/WorldMapChip.bmp", 160, 64, &Blank},
      {"bmp/WorldEvent.bmp", 64, 64, &Blank},
  };
  const std::array<std::uint32_t, 256> pal = NewPalette();
  for (const cStartPicture& p : pictures) {
    const fs::path path = dir / p.path;
    std::error_code ec;
    // Folder errors are ignored here; a folder that cannot be made shows up as a WriteBmp8
    // failure, and that picture's path goes into error.
    fs::create_directories(path.parent_path(), ec);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) pixels[static_cast<std::size_t>(y) * p.width + x] = p.pixel(x, y);
    if (!WriteBmp8(path, p.width, p.height, pal, pixels)) {
      error = path.string();
      return false;
    }
  }
  return true;
}

}  // namespace

bool WriteNewProject(const fs::path& dir, const std::string& cp932Title, std::string& error) {
  const fs::path db = dir / "data" / "database";
  std::error_code ec;
  // Also makes dir and dir/data; only this call's error is checked.
  fs::create_directories(db, ec);
  if (ec) {
    error = db.string();
    return false;
  }
  cSystemData system;
  system.m_strTitle = cp932Title;
  cWorldMap map;
  cCommonPalette palette;
  struct cStep {
    fs::path path;
    bool ok;
  };
  // Each save runs while the array is built, in list order, so every file is attempted before any
  // failure is looked at.
  const cStep steps[] = {
      {dir / "data" / "System.dat", system.SaveToFile(dir / "data" / "System.dat")},
      {dir / "data" / "WorldMap.dat", map.SaveToFile(dir / "data" / "WorldMap.dat")},
      {dir / "data" / "CommonPalette.cplt4", palette.SaveToFile(dir / "data" / "CommonPalette.cplt4")},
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
  // The first failure in list order names the file; the saves after it have already run.
  for (const cStep& s : steps) {
    if (!s.ok) {
      error = s.path.string();
      return false;
    }
  }
  // Pictures come last and are written only after every data file was saved.
  return WritePictures(dir, error);
}

}  // namespace m4::data

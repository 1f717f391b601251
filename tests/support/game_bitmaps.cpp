/*
 * Writes an 8-bit BMP for each required picture in the game's surface table under a folder. Every
 * picture shares one palette and one diagonal pixel pattern.
 */
#include "support/game_bitmaps.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/bmp_writer.h"
#include "gfx/game_surfaces.h"

namespace m4::test {

bool WriteGameBitmaps(const std::filesystem::path& dir) {
  std::array<std::uint32_t, 256> pal{};
  // Palette entry i is i * 0x010307 masked to 24 bits, so entry 2 is 0x02060e.
  for (int i = 0; i < 256; ++i) pal[static_cast<size_t>(i)] = static_cast<std::uint32_t>(i * 0x010307) & 0xFFFFFF;
  const auto infos = gfx::MakeGameSurfaceInfos();
  // Every picture of the table: the stage's and the screens' around it.
  for (const auto& info : infos) {
    // Entries named "E", entries without a file and entries marked optional get no picture.
    if (info.szFile == "E" || info.szFile.empty() || info.bOptional) continue;
    std::string rel = info.szFile;
    // Backslashes in the table's paths become slashes, so the path forms subfolders here.
    for (char& c : rel)
      if (c == '\\') c = '/';
    const int w = 512, h = 512;
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h);
    // Index 16 + (7x + 3y) mod 190 stays within 16..205, so pixel (1, 1) gets 26.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = static_cast<std::uint8_t>(16 + (x * 7 + y * 3) % 190);
    std::filesystem::create_directories((dir / rel).parent_path());
    // The first failed write stops the loop, and pictures already written stay.
    if (!data::WriteBmp8(dir / rel, w, h, pal, px)) return false;
  }
  return true;
}

}  // namespace m4::test

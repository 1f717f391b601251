#pragma once
// Reader for the Windows bitmap files of a project: 1, 4, 8, 16, 24 and 32 bits
// per pixel, bottom-up or top-down, uncompressed, RLE8, RLE4 or bit fields.
// Every header field is checked against the file; a bad file fails with a reason.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace m4::gfx {

struct cBitmap {
  int width = 0;
  int height = 0;
  int bitCount = 0;                     // as stored in the file
  std::vector<std::uint32_t> colorTable;  // 0x00RRGGBB, the file's palette (any size)
  std::vector<std::uint8_t> indices;    // top-down palette indices when bitCount <= 8
  std::vector<std::uint32_t> pixels;    // top-down 0x00RRGGBB for every depth

  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Largest accepted bitmap: keeps a lying header from asking for gigabytes.
inline constexpr int kBmpMaxSide = 32768;
inline constexpr std::int64_t kBmpMaxPixels = std::int64_t{1} << 25;

// With `indexedOnly`, a bitmap of 8 bits or fewer leaves `pixels` empty: its
// colours are colorTable[indices] (black past the table's end), and a caller
// that converts them itself is spared a 32-bit copy of the picture.
bool ReadBmp(std::span<const std::uint8_t> file, cBitmap& out, std::string* why = nullptr, bool indexedOnly = false);
bool ReadBmpFile(const std::filesystem::path& path, cBitmap& out, std::string* why = nullptr, bool indexedOnly = false);

}  // namespace m4::gfx

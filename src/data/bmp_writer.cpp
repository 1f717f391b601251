/*
 * Builds a complete 8-bit palettized BMP in memory (file header, 40-byte info header, 256-entry
 * colour table and bottom-up rows), then hands it to an atomic file write.
 */
#include "data/bmp_writer.h"

#include <string>

#include "platform/atomic_file.h"

namespace m4::data {

namespace {
// Little-endian, as BMP stores its fields.
void Put16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

bool WriteBmp8(const std::filesystem::path& path, int width, int height, const std::array<std::uint32_t, 256>& palette,
               const std::vector<std::uint8_t>& indices) {
  if (width <= 0 || height <= 0 || indices.size() != static_cast<std::size_t>(width) * height) return false;
  // Rows are padded to a multiple of four bytes: width 5 gives stride 8.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) + 3) & ~3u;
  // 14-byte file header + 40-byte info header + 1024-byte colour table = 1078, where the pixels
  // start.
  const std::uint32_t offset = 14 + 40 + 256 * 4;
  std::string s;
  s += "BM";
  Put32(s, offset + stride * static_cast<std::uint32_t>(height));
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, 40);
  Put32(s, static_cast<std::uint32_t>(width));
  Put32(s, static_cast<std::uint32_t>(height));  // bottom-up
  Put16(s, 1);
  Put16(s, 8);
  Put32(s, 0);
  Put32(s, stride * static_cast<std::uint32_t>(height));
  // 2835 pixels per metre is about 72 dpi.
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, 256);
  Put32(s, 0);
  for (std::uint32_t c : palette) Put32(s, c & 0xFFFFFF);  // B, G, R, 0 in file order
  // The last top-first row is written first, since a positive height means bottom-up.
  for (int y = height - 1; y >= 0; --y) {
    s.append(reinterpret_cast<const char*>(indices.data()) + static_cast<std::size_t>(y) * width,
             static_cast<std::size_t>(width));
    s.append(stride - static_cast<std::uint32_t>(width), '\0');
  }
  return platform::WriteFileAtomically(path, s);
}

}  // namespace m4::data

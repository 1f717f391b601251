#pragma once
// Writes 8-bit bitmaps: the pictures a new project starts with.
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace m4::data {

// `palette` holds 0x00RRGGBB entries; `indices` is width*height, top row first.
bool WriteBmp8(const std::filesystem::path& path, int width, int height, const std::array<std::uint32_t, 256>& palette,
               const std::vector<std::uint8_t>& indices);

}  // namespace m4::data

#pragma once
// Screenshots: a 0x00RRGGBB picture written as an RGB PNG. The file appears
// whole or not at all (written beside it, then renamed over it).
#include <cstdint>
#include <filesystem>

namespace m4::gfx {

bool SavePng(const std::filesystem::path& path, const std::uint32_t* xrgb, int width, int height);

}  // namespace m4::gfx

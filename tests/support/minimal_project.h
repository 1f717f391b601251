#pragma once
// The smallest project folder the player starts on, made in a test's own folder:
// project settings, the ten database tables and the world map, all defaults.
#include <filesystem>

namespace m4::test {

void MakeMinimalProject(const std::filesystem::path& dir);
// A 30 x 20 stage with a floor and the hero standing on it, saved at `path`.
void WriteMinimalStage(const std::filesystem::path& path);

}  // namespace m4::test

#pragma once
// A new project of default data: the project settings, the ten database tables,
// the world map, and the screen palette and start-up pictures. The player starts
// on it; tests and tools build on it.
#include <filesystem>
#include <string>

namespace m4::data {

// Writes the files under `dir` (made if missing). False with the file that
// could not be written in `error`.
bool WriteNewProject(const std::filesystem::path& dir, const std::string& cp932Title, std::string& error);

}  // namespace m4::data

#pragma once
// Every picture the game loads by name (the stage's and the title's and
// other screens'), written into a project folder with a pattern so that
// movement shows in the frame hashes.
#include <filesystem>

namespace m4::test {

// False when a picture could not be written.
bool WriteGameBitmaps(const std::filesystem::path& dir);

}  // namespace m4::test

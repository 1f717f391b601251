#pragma once
// The effect gallery: every entry of the project's screen-effect and
// character-effect tables drawn at five points of its timer over the first
// stage, into one labelled PNG sheet (one row per entry).
#include <filesystem>
#include <string>

namespace m4::stage {
class cGameScene;
}
namespace m4::gfx {
class cFont;
}

namespace m4::app {

// The project's first stage file (by name under data\stg4), as the project
// writes it; empty when there is none.
std::string FirstStageFile(const std::filesystem::path& projectRoot);

// Draws the sheet from a game scene whose stage is set up; false when the
// sheet could not be written.
bool DrawGallery(stage::cGameScene& scene, gfx::cFont* font, const std::filesystem::path& out);

}  // namespace m4::app

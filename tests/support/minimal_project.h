#pragma once
// The smallest project folder the player starts on, made in a test's own folder:
// project settings, the ten database tables and the world map, all defaults.
#include <filesystem>

#include "data/stage.h"

namespace m4::test {

void MakeMinimalProject(const std::filesystem::path& dir);
// A 30 x 20 stage: palette block 1 (solid, picture 1) laid as a floor at row
// 15, palette character 1 (the hero) placed at block (2, 10).
data::cStage MakeMinimalStage();
// Collision and hit boxes of every character kind, so that characters stand
// and collide: walkers 24 x 30 on the cell's bottom, flyers 24 x 24.
void SetStandardBoxes(data::cStage& s);
// The same stage saved at `path`.
void WriteMinimalStage(const std::filesystem::path& path);

}  // namespace m4::test

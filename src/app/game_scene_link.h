#pragma once
// The player's side of the game scene: what a new game scene is given (the
// stage, pictures, run flags), its publication as the current game scene, and
// the stage runner's trace and input when the command line asks for them.
#include "app/app.h"
#include "data/database.h"
#include "stage/game_scene.h"

namespace m4::app {

// The source of a game scene made now.
stage::cGameSceneSource GameSceneSource(cApp& app);
// Start-up step: the scene-created hook, and the trace file and input words of
// the command line (a file that cannot be read or written fails the start).
bool LinkGameScenes(cApp& app);

}  // namespace m4::app

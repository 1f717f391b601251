#pragma once
// Builds the scene object of each scene kind.
#include <functional>
#include <memory>

#include "core/scene.h"
#include "core/scene_manager.h"
#include "stage/game_scene.h"

namespace m4::screens {

// The scene manager's factory. `gameSource` tells a new game scene where its
// stage, pictures and run settings come from.
core::cSceneManager::Factory SceneFactory(std::function<stage::cGameSceneSource()> gameSource);

}  // namespace m4::screens

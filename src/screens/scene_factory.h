#pragma once
// Builds the scene object of each scene kind.
#include <functional>
#include <memory>

#include "core/scene.h"
#include "core/scene_manager.h"
#include "screens/screen_context.h"
#include "stage/game_scene.h"

namespace m4::screens {

// The scene manager's factory. `gameSource` tells a new game scene where its
// stage, pictures and run settings come from; `screens` what the other scenes
// work with (unset: kinds without a built screen show a stand-in).
core::cSceneManager::Factory SceneFactory(std::function<stage::cGameSceneSource()> gameSource,
                                          std::function<cScreenContext()> screens = {});

}  // namespace m4::screens

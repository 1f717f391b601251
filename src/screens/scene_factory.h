#pragma once
// Builds the scene object of each scene kind.
#include <functional>
#include <memory>

#include "core/scene.h"
#include "core/scene_manager.h"
#include "screens/run_flow.h"
#include "screens/screen_context.h"
#include "stage/game_scene.h"

namespace m4::screens {

// The scene manager's factory. `gameSource` tells a new game scene where its
// stage, pictures and run settings come from; `run`, when given, is the run
// flow every new game scene plays in; `screens` what the other scenes work with
// (unset: kinds without a built screen show a stand-in).
core::cSceneManager::Factory SceneFactory(std::function<stage::cGameSceneSource()> gameSource,
                                          const cRunContext* run = nullptr,
                                          std::function<cScreenContext()> screens = {});

}  // namespace m4::screens

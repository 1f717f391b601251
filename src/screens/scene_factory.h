#pragma once
// Builds the scene object of each scene kind.
#include <memory>

#include "app/scene.h"

namespace m4::screens {

std::unique_ptr<app::cScene> MakeScene(app::cSceneManager& manager, int kind);

}  // namespace m4::screens

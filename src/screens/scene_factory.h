#pragma once
// Builds the scene object of each scene kind.
#include <memory>

#include "app/scene.h"
#include "platform/frame_handoff.h"

namespace m4::screens {

std::unique_ptr<app::cScene> MakeScene(app::cSceneManager& manager, int kind);

// The picture the stand-in scenes draw, until the drawing surfaces exist.
platform::cFrameView PlaceholderFrame();

}  // namespace m4::screens

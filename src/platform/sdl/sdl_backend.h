#pragma once
#include <memory>
#include <string>

#include "platform/backend.h"

namespace m4::platform {

// A real window through SDL2. Returns null (with the reason in `error`) when SDL
// cannot bring up its video subsystem, for example without a display.
std::unique_ptr<cBackend> MakeSdlBackend(std::string& error);

}  // namespace m4::platform

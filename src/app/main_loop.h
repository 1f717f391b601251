#pragma once
#include <cstdint>

#include "app/app.h"

namespace m4::app {

// The main thread's loop: system events, window messages, frames to show. Ends on
// WM_QUIT and returns its code.
int MainMessageLoop(cApp& app);

// SIGTERM and SIGINT make the main loop close without the quit question.
void InstallTerminationHandlers();

}  // namespace m4::app

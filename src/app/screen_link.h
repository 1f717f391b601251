#pragma once
// The player's side of the screens around the stage: what a new title, map or
// list scene works with.
#include "app/app.h"
#include "screens/screen_context.h"

namespace m4::app {

screens::cScreenContext ScreenContext(cApp& app);

}  // namespace m4::app

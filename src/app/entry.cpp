#include "app/entry.h"

namespace m4::app {
int RunPlayer(int, char**) { return 0; }
}  // namespace m4::app

#include "platform/platform.h"

#include <atomic>

namespace m4::platform {

namespace {
// Process-wide: the OS gives a process one main window and one event stream.
std::atomic<cPlatform*> g_platform{nullptr};
}

cPlatform* Current() { return g_platform.load(); }
void Install(cPlatform* platform) { g_platform.store(platform); }

void PostToMain(MsgId id, std::uintptr_t wParam, std::intptr_t lParam) {
  if (cPlatform* p = Current()) p->MainQueue().Post(id, wParam, lParam);
}

std::intptr_t SendToMain(MsgId id, std::uintptr_t wParam, std::intptr_t lParam) {
  cPlatform* p = Current();
  return p ? p->MainQueue().Send(id, wParam, lParam) : 0;
}

}  // namespace m4::platform

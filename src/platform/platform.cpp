#include "platform/platform.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace m4::platform {

namespace {
// Process-wide: the OS gives a process one main window and one event stream.
std::atomic<cPlatform*> g_platform{nullptr};
}

cPlatform* Current() { return g_platform.load(); }
void Install(cPlatform* platform) { g_platform.store(platform); }

void KeepFreedMemory() {
#if defined(__GLIBC__)
  // Blocks up to the allocator's largest setting come from the heap rather than
  // from mappings of their own, and the heap's top is not given back until far
  // more than a run's pictures lie free there.
  constexpr int kHeapBlocksUpTo = 32 << 20;
  constexpr int kTrimAbove = 256 << 20;
  mallopt(M_MMAP_THRESHOLD, kHeapBlocksUpTo);
  mallopt(M_TRIM_THRESHOLD, kTrimAbove);
#endif
}

void PostToMain(MsgId id, std::uintptr_t wParam, std::intptr_t lParam) {
  if (cPlatform* p = Current()) p->MainQueue().Post(id, wParam, lParam);
}

std::intptr_t SendToMain(MsgId id, std::uintptr_t wParam, std::intptr_t lParam) {
  cPlatform* p = Current();
  return p ? p->MainQueue().Send(id, wParam, lParam) : 0;
}

}  // namespace m4::platform

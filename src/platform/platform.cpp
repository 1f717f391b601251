#include "platform/platform.h"

#include <atomic>

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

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

void PrepareForWriting(void* data, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  // Below a few pages the faults cost less than the call.
  constexpr std::size_t kWorthFrom = 64 * 1024;
  if (bytes < kWorthFrom) return;
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);  // older kernels refuse: no harm
#else
  (void)data;
  (void)bytes;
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

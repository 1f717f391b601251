#pragma once
// The running program's platform: its back-end, the main thread's message queue
// (the main window's messages) and the hand-over of finished frames.
#include <cstddef>
#include <memory>

#include "platform/backend.h"
#include "platform/frame_handoff.h"
#include "platform/message_queue.h"

namespace m4::platform {

class cPlatform {
 public:
  explicit cPlatform(std::unique_ptr<cBackend> backend) : m_backend(std::move(backend)) {}

  cBackend& Backend() { return *m_backend; }
  cMessageQueue& MainQueue() { return m_mainQueue; }
  cFrameHandoff& Frames() { return m_frames; }

 private:
  std::unique_ptr<cBackend> m_backend;
  cMessageQueue m_mainQueue;
  cFrameHandoff m_frames;
};

// The platform installed by the entry point (or a test). Null before that.
cPlatform* Current();
void Install(cPlatform* platform);

// Keeps freed memory in the process for the next allocation: a scene's pictures
// are megabytes each, and pages handed back to the system and taken again cost a
// page fault apiece, which is most of what loading a scene's pictures costs.
// Called once at start; calling it again changes nothing.
void KeepFreedMemory();

// Maps in the pages of [data, data + bytes) at once, ahead of writing all of
// them: one call instead of a page fault per page. Only a hint; the memory
// works the same without it.
void PrepareForWriting(void* data, std::size_t bytes);

// Messages to the main window; without an installed platform they are dropped.
void PostToMain(MsgId id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
std::intptr_t SendToMain(MsgId id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

}  // namespace m4::platform

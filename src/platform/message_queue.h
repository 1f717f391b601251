#pragma once
// A thread's message queue: posted messages wait in order; sent messages block
// the sender until the owning thread has handled them, and are handled whenever
// the owner looks at its queue (as window messages are).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/messages.h"

namespace m4::platform {

class cMessageQueue {
 public:
  using Handler = std::function<std::intptr_t(const Message&)>;

  // The thread that reads this queue; Send from that thread calls the handler directly.
  void SetOwner(std::thread::id owner);
  // The handler of sent messages (the window procedure of the main window).
  void SetHandler(Handler handler);

  void Post(const Message& msg);
  void Post(MsgId id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) { Post(Message{id, wParam, lParam}); }

  // Blocks until the owner handled the message and returns the handler's result.
  // A closed queue answers 0 at once, so no sender waits on a thread that is gone.
  std::intptr_t Send(const Message& msg);
  std::intptr_t Send(MsgId id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
    return Send(Message{id, wParam, lParam});
  }

  // Owner side. Handles every waiting sent message, then removes one posted message.
  bool Peek(Message& out);
  // Handles waiting sent messages only; returns how many were handled.
  int DispatchSent();
  // Blocks until a message (posted or sent) arrives or the time-out passes.
  bool Wait(int timeoutMs);

  // Refuses further sends (they return 0) and releases waiting senders.
  void Close();
  void Reopen();
  bool Empty() const;
  // True on the thread that reads this queue.
  bool IsOwner() const;

 private:
  struct SentItem {
    Message msg;
    std::intptr_t result = 0;
    bool done = false;
  };

  mutable std::mutex m_mutex;
  std::condition_variable m_arrived;
  std::condition_variable m_handled;
  std::deque<Message> m_posted;
  std::deque<std::shared_ptr<SentItem>> m_sent;
  Handler m_handler;
  std::thread::id m_owner;
  bool m_closed = false;
};

}  // namespace m4::platform

#pragma once
// Worker thread with its own message queue. Stopping is cooperative: the thread
// is asked with WM_QUIT and given 200 ms; a thread that does not end by then is
// logged and abandoned (the process ends around it), never killed mid-work.
// Suspension is cooperative too: the thread parks at its next SuspendPoint().
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/message_queue.h"

namespace m4::platform {

class cThread {
 public:
  using Routine = std::uint32_t (*)(void* arg);

  explicit cThread(std::string name);
  ~cThread();
  cThread(const cThread&) = delete;
  cThread& operator=(const cThread&) = delete;

  bool Create(Routine routine, void* arg);
  bool Suspend();
  bool Resume();
  // Waits, in 1 ms polls, until the thread has ended.
  void Wait();
  // Posts WM_QUIT and waits up to 200 passes of 1 ms, reposting each pass.
  void Exit();

  bool IsRunning() const { return Snapshot() != nullptr; }
  bool HasEnded() const;
  void PostThreadMessage(const Message& msg);
  void PostThreadMessage(MsgId id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
    PostThreadMessage(Message{id, wParam, lParam});
  }
  // The queue of the running thread (valid only while IsRunning()).
  cMessageQueue& Queue();
  const std::string& Name() const { return m_name; }
  std::uint32_t ExitCode() const { return m_exitCode; }

  // Called by the thread's own loop each pass; parks there while suspended.
  void SuspendPoint();
  // The cThread whose routine runs on the calling thread, or null.
  static cThread* Current();

  // Hooks of the owning program: a line for the trace log, a note that a thread was
  // abandoned, and work to do while the main thread waits (handling sent messages,
  // so that a worker blocked in Send can reach its quit message).
  static void SetTraceHook(std::function<void(const std::string&)> hook);
  static void SetAbandonHook(std::function<void(const std::string& name)> hook);
  static void SetWaitPumpHook(std::function<void()> hook);
  // Threads abandoned so far by Exit(); the process must end without unwinding
  // what they might still use.
  static int AbandonedCount();

 private:
  struct State {
    cMessageQueue queue;
    std::atomic<bool> ended{false};
    std::atomic<bool> suspended{false};
    std::mutex suspendMutex;
    std::condition_variable resumed;
    std::mutex handleMutex;  // guards `thread` between its creation and its join or detach
    std::thread thread;
  };

  void Trace(const char* text) const;
  // The running thread's own state: the thread reaches it without touching
  // m_state, which its creator may reset once it has given up waiting.
  static thread_local State* s_ownState;
  State* StateForCaller() const;

  // The creator, the main thread (posting quit messages) and the thread itself all
  // look at the state; it is swapped only under this lock and used through copies.
  std::shared_ptr<State> Snapshot() const;
  void SetState(std::shared_ptr<State> state);

  std::string m_name;
  mutable std::mutex m_stateMutex;
  std::shared_ptr<State> m_state;
  std::uint32_t m_exitCode = 0;
};

}  // namespace m4::platform

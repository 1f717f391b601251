#include "platform/thread.h"

#include "platform/clock.h"

namespace m4::platform {

namespace {
thread_local cThread* t_current = nullptr;
// Process-wide: the owning program sets these hooks once, for every thread it makes.
std::mutex g_hookMutex;
std::function<void(const std::string&)> g_traceHook;
std::function<void(const std::string&)> g_abandonHook;
std::function<void()> g_waitPumpHook;
std::atomic<int> g_abandoned{0};
std::thread::id g_pumpThread;

constexpr int kExitPasses = 200;

void PumpWhileWaiting() {
  std::function<void()> hook;
  {
    std::lock_guard lock(g_hookMutex);
    if (std::this_thread::get_id() != g_pumpThread) return;
    hook = g_waitPumpHook;
  }
  if (hook) hook();
}
}  // namespace

cThread::cThread(std::string name) : m_name(std::move(name)) {}

cThread::~cThread() {
  // Static objects die at process end; a thread still running here was abandoned.
  if (auto state = Snapshot()) {
    std::lock_guard handle(state->handleMutex);
    if (state->thread.joinable()) state->thread.detach();
  }
}

std::shared_ptr<cThread::State> cThread::Snapshot() const {
  std::lock_guard lock(m_stateMutex);
  return m_state;
}

void cThread::SetState(std::shared_ptr<State> state) {
  std::lock_guard lock(m_stateMutex);
  m_state = std::move(state);
}

void cThread::SetTraceHook(std::function<void(const std::string&)> hook) {
  std::lock_guard lock(g_hookMutex);
  g_traceHook = std::move(hook);
}

void cThread::SetAbandonHook(std::function<void(const std::string&)> hook) {
  std::lock_guard lock(g_hookMutex);
  g_abandonHook = std::move(hook);
}

void cThread::SetWaitPumpHook(std::function<void()> hook) {
  std::lock_guard lock(g_hookMutex);
  g_waitPumpHook = std::move(hook);
  g_pumpThread = std::this_thread::get_id();
}

int cThread::AbandonedCount() { return g_abandoned.load(); }

void cThread::Trace(const char* text) const {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(g_hookMutex);
    hook = g_traceHook;
  }
  if (hook) hook(text);
}

cThread* cThread::Current() { return t_current; }

thread_local cThread::State* cThread::s_ownState = nullptr;

cThread::State* cThread::StateForCaller() const {
  if (t_current == this && s_ownState) return s_ownState;
  std::lock_guard lock(m_stateMutex);
  return m_state.get();
}

bool cThread::Create(Routine routine, void* arg) {
  if (Snapshot()) return false;  // one thread per object at a time
  auto state = std::make_shared<State>();
  // Published before the thread starts, so that a close arriving at once already
  // sees a running thread; the handle itself is guarded until it is stored.
  std::lock_guard handle(state->handleMutex);
  SetState(state);
  try {
    state->thread = std::thread([this, state, routine, arg] {
      t_current = this;
      s_ownState = state.get();
      state->queue.SetOwner(std::this_thread::get_id());
      m_exitCode = routine(arg);
      t_current = nullptr;
      s_ownState = nullptr;
      state->queue.Close();
      state->ended = true;
    });
  } catch (const std::system_error&) {
    SetState(nullptr);
    return false;
  }
  return true;
}

bool cThread::HasEnded() const {
  auto state = Snapshot();
  return !state || state->ended.load();
}

bool cThread::Suspend() {
  if (auto state = Snapshot()) state->suspended = true;
  return true;
}

bool cThread::Resume() {
  auto state = Snapshot();
  if (!state) return true;
  {
    std::lock_guard lock(state->suspendMutex);
    state->suspended = false;
  }
  state->resumed.notify_all();
  return true;
}

void cThread::SuspendPoint() {
  State* state = StateForCaller();
  if (!state || !state->suspended.load()) return;
  std::unique_lock lock(state->suspendMutex);
  // A posted quit message still gets through to a parked thread.
  while (state->suspended.load() && state->queue.Empty())
    state->resumed.wait_for(lock, std::chrono::milliseconds(5));
}

void cThread::PostThreadMessage(const Message& msg) {
  if (auto state = Snapshot()) state->queue.Post(msg);
}

cMessageQueue& cThread::Queue() { return StateForCaller()->queue; }

void cThread::Wait() {
  auto state = Snapshot();
  if (!state) return;
  while (!state->ended.load()) {
    PumpWhileWaiting();
    SleepReal(1);
  }
  {
    std::lock_guard handle(state->handleMutex);
    state->thread.join();
  }
  SetState(nullptr);
}

void cThread::Exit() {
  auto state = Snapshot();
  if (!state) return;
  Resume();
  Trace("Exit A");
  state->queue.Post(WM_QUIT);
  Trace("Exit B");
  Trace("Exit C");
  int passes = 0;
  while (!state->ended.load()) {
    PumpWhileWaiting();
    SleepReal(1);
    state->queue.Post(WM_QUIT);
    if (++passes >= kExitPasses) break;
  }
  Trace("Exit D");
  std::lock_guard handle(state->handleMutex);
  if (state->ended.load()) {
    state->thread.join();
  } else {
    // Killing a thread mid-work would leave locks held and files half written;
    // leave it to the end of the process instead.
    state->thread.detach();
    ++g_abandoned;
    std::function<void(const std::string&)> hook;
    {
      std::lock_guard lock(g_hookMutex);
      hook = g_abandonHook;
    }
    if (hook) hook(m_name);
  }
  SetState(nullptr);
  Trace("Exit E");
}

}  // namespace m4::platform

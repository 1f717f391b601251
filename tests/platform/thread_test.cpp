/*
 * Tests cThread with workers that check their queue for WM_QUIT. Create runs one thread per
 * object. Exit asks the thread to end and keeps its exit code, and a thread that still runs is
 * counted in AbandonedCount, reported to the abandon hook and left running. Suspend holds a thread
 * at its next SuspendPoint. While Exit waits, the wait-pump hook lets the main thread answer a
 * worker's Send.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/clock.h"

namespace m4::platform {
namespace {

// Runs until its quit message, counting passes.
std::atomic<int> g_passes{0};
// Returns 7 on WM_QUIT, which the test reads back through ExitCode.
std::uint32_t CooperativeLoop(void*) {
  cThread* self = cThread::Current();
  for (;;) {
    // Each pass starts at the suspend point, so a Suspend takes hold before the pass counter can
    // rise again.
    self->SuspendPoint();
    Message m;
    if (self->Queue().Peek(m) && m.id == WM_QUIT) return 7;
    ++g_passes;
    SleepReal(1);
  }
}

TEST(Thread, ExitStopsACooperativeThreadAndWaitCollectsAFinishedOne) {
  cThread t("worker");
  ASSERT_TRUE(t.Create(&CooperativeLoop, nullptr));
  EXPECT_FALSE(t.Create(&CooperativeLoop, nullptr)) << "one thread per object";
  const int abandonedBefore = cThread::AbandonedCount();
  // This thread heeds its quit message, so Exit collects it without abandoning it.
  t.Exit();
  EXPECT_FALSE(t.IsRunning());
  EXPECT_EQ(t.ExitCode(), 7u);
  EXPECT_EQ(cThread::AbandonedCount(), abandonedBefore);
  t.Exit();  // no thread: nothing happens

  ASSERT_TRUE(t.Create([](void*) -> std::uint32_t { return 3; }, nullptr));
  t.Wait();
  EXPECT_FALSE(t.IsRunning());
  EXPECT_EQ(t.ExitCode(), 3u);
}

TEST(Thread, SuspendParksTheThreadAtItsNextPassAndResumeLetsItGo) {
  cThread t("worker");
  ASSERT_TRUE(t.Create(&CooperativeLoop, nullptr));
  while (g_passes.load() < 3) SleepReal(1);
  t.Suspend();
  SleepReal(20);  // let it reach its suspend point
  const int parked = g_passes.load();
  SleepReal(50);
  EXPECT_EQ(g_passes.load(), parked);
  t.Resume();
  while (g_passes.load() == parked) SleepReal(1);
  // A suspended thread still ends when asked.
  t.Suspend();
  t.Exit();
  EXPECT_FALSE(t.IsRunning());
}

TEST(Thread, AThreadThatIgnoresItsQuitMessageIsAbandonedNotKilled) {
  // Static, so the lambda without captures can still reach them, and they outlive the test while
  // the thread runs on.
  static std::atomic<bool> release{false};
  static std::atomic<bool> finished{false};
  std::string abandonedName;
  cThread::SetAbandonHook([&](const std::string& name) { abandonedName = name; });
  static cThread t("stubborn");  // static: the abandoned thread outlives this test's frame
  ASSERT_TRUE(t.Create(
      [](void*) -> std::uint32_t {
        while (!release.load()) SleepReal(1);
        finished = true;
        return 0;
      },
      nullptr));
  const int before = cThread::AbandonedCount();
  // The thread never reads its queue, so Exit gives up waiting and abandons it.
  t.Exit();
  EXPECT_EQ(abandonedName, "stubborn");
  EXPECT_EQ(cThread::AbandonedCount(), before + 1);
  EXPECT_FALSE(t.IsRunning());
  EXPECT_FALSE(finished.load()) << "it was left running, not killed";
  // The thread is let go and awaited, so it ends before the hook is cleared and the next test
  // starts.
  release = true;
  while (!finished.load()) SleepReal(1);
  cThread::SetAbandonHook(nullptr);
}

TEST(Thread, ExitOnTheMainThreadServesAWorkerBlockedInSend) {
  cMessageQueue mainQueue;
  mainQueue.SetOwner(std::this_thread::get_id());
  mainQueue.SetHandler([](const Message& m) { return static_cast<std::intptr_t>(m.wParam + 1); });
  // While Exit waits, this hook handles sent messages on the main queue; without it, the worker's
  // Send and the main thread's Exit would wait on each other forever.
  cThread::SetWaitPumpHook([&] { mainQueue.DispatchSent(); });
  static std::atomic<std::intptr_t> answer{0};
  static cMessageQueue* target = nullptr;
  target = &mainQueue;
  cThread t("sender");
  ASSERT_TRUE(t.Create(
      [](void*) -> std::uint32_t {
        // The handler adds 1, so 41 comes back as 42.
        answer = target->Send(WM_GAME_BGM, 41);
        cThread* self = cThread::Current();
        for (;;) {
          Message m;
          if (self->Queue().Peek(m) && m.id == WM_QUIT) return 0;
          SleepReal(1);
        }
      },
      nullptr));
  const int before = cThread::AbandonedCount();
  t.Exit();
  EXPECT_EQ(answer.load(), 42);
  // The worker reaches its quit check after its Send is answered, so Exit finishes without
  // abandoning it.
  EXPECT_EQ(cThread::AbandonedCount(), before);
  cThread::SetWaitPumpHook(nullptr);
}

}  // namespace
}  // namespace m4::platform

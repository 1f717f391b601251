/*
 * Runs the game thread's frame loop and the helpers for sub-loops that take its place. Each one
 * polls its own thread's queue, sleeps 1 ms while the player is inactive, and reaches the main
 * thread only through posted messages.
 */
#include "app/game_loop.h"

#include "core/custom_messages.h"
#include "core/report_log.h"
#include "app/screenshots.h"
#include "platform/clock.h"

namespace m4::app {

std::uint32_t GameLoop(void* arg) {
  cApp& app = *static_cast<cApp*>(arg);
  platform::cThread* self = platform::cThread::Current();
  for (;;) {
    self->SuspendPoint();
    Message msg;
    // One message is taken per pass; any message other than the quit message is dropped before a
    // frame runs.
    if (self->Queue().Peek(msg)) {
      if (msg.id == WM_QUIT) {
        core::Trace("GameLoop WM_QUIT!");
        return 1;
      }
      continue;
    }
    if (!app.g_bActive.load() || app.frameLimitReached.load()) {
      platform::SleepReal(1);
      continue;
    }
    // With frames 600, the pass after frame 600 sets the flag and posts the close once; the flag
    // then makes later passes sleep.
    if (app.cmd.frames >= 0 && app.framesRun.load() >= app.cmd.frames) {
      // The frame limit of a headless run: stop cleanly, without the quit question.
      app.frameLimitReached = true;
      platform::PostToMain(core::WM_M4_CLOSE_NOW);
      continue;
    }
    if (!app.scenes.RunFrame()) {
      platform::PostToMain(WM_CLOSE);
      return 1;
    }
    AfterFrame(app, ++app.framesRun);
  }
}

void RunSubLoop(cApp& app, platform::cThread& thread, platform::cThread::Routine routine, void* arg) {
  if (!thread.Create(routine, arg)) return;
  thread.PostThreadMessage(WM_APP);
  thread.Wait();
  if (app.m_bClosing.load()) platform::PostToMain(WM_CLOSE);
}

namespace {
// Waits of 1 ms after a close arrived before a sub-loop ends by itself.
constexpr int kClosingWaitPasses = 2000;
}  // namespace

bool SubLoopWaits(cApp& app, int& closingPasses) {
  if (app.g_bActive.load() && !app.m_bClosing.load()) return false;
  // Only waits while closing are counted, and the test is equality, so the quit is posted once,
  // after about 2000 ms.
  if (app.m_bClosing.load() && ++closingPasses == kClosingWaitPasses)
    platform::cThread::Current()->PostThreadMessage(WM_QUIT);
  platform::SleepReal(1);
  return true;
}

bool SubLoopQuitRequested() {
  platform::cThread* self = platform::cThread::Current();
  if (!self) return false;
  self->SuspendPoint();
  Message msg;
  // Drains the queue up to the first quit message; any messages after it stay queued.
  while (self->Queue().Peek(msg))
    if (msg.id == WM_QUIT) return true;
  return false;
}

}  // namespace m4::app

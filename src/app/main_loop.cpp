#include "app/main_loop.h"

#include <csignal>
#include <vector>

#include "core/custom_messages.h"
#include "app/fast_forward_mark.h"
#include "app/window_proc.h"
#include "gfx/present_geometry.h"
#include "platform/clock.h"

namespace m4::app {

namespace {
// Process-wide: a signal handler can reach nothing else.
volatile std::sig_atomic_t g_terminationRequested = 0;

void OnTerminationSignal(int) { g_terminationRequested = 1; }
// Where the picture goes: filling a window the scale commands sized, letterboxed
// at 4:3 in a freely resized window or in full screen; whole multiples stay sharp.
platform::cPresentPlacement Placement(cApp& app) {
  platform::cBackend& backend = app.platform->Backend();
  int cw = 0, ch = 0;
  backend.GetClientSize(cw, ch);
  const bool letterbox = backend.IsFullscreen() || app.ini.nWindowMode == 2 || !app.ini.IsDirect3D();
  gfx::cPresentPlan plan = gfx::PlanPresentation(
      cw, ch, letterbox ? gfx::eFitMode::kAspect : gfx::eFitMode::kStretch,
      app.cmd.sharpBilinear ? gfx::eScaleFilter::kSharpBilinear : gfx::eScaleFilter::kNearest);
  return platform::cPresentPlacement{plan.dst.x, plan.dst.y, plan.dst.w, plan.dst.h, plan.prescale,
                                     plan.filter != gfx::eScaleFilter::kNearest};
}
}  // namespace

void InstallTerminationHandlers() {
  struct sigaction sa {};
  sa.sa_handler = &OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

int MainMessageLoop(cApp& app) {
  platform::cBackend& backend = app.platform->Backend();
  platform::cMessageQueue& queue = app.platform->MainQueue();
  std::vector<std::uint32_t> frame;
  int frameW = 0, frameH = 0;
  // A window active again shows its last picture at once, also while no new
  // frame comes (a paused or restoring game).
  bool repaint = false;
  for (;;) {
    if (g_terminationRequested) {
      // Another instance is taking over (or the user pressed Ctrl+C): close as
      // if the player had been asked and said yes.
      g_terminationRequested = 0;
      queue.Post(core::WM_M4_CLOSE_NOW);
    }
    backend.PumpEvents(queue);
    Message msg;
    const bool got = queue.Peek(msg);
    if (got) {
      if (msg.id == WM_QUIT) return static_cast<int>(msg.wParam);
      WindowProc(app, msg);
      if (msg.id == WM_ACTIVATEAPP && msg.wParam != 0) repaint = true;
    } else if (!app.g_bActive.load()) {
      backend.WaitForEvents(10);
    }
    if (!backend.IsHeadless()) {
      int w = 0, h = 0;
      if (app.platform->Frames().TakeNewest(frame, w, h)) {
        DrawFastForwardMark(frame.data(), w, h, app.scenes.FastForward().Speed());
        app.scaleMenu.Draw(frame.data(), w, h);
        backend.PresentFrame(frame.data(), w, h, Placement(app));
        frameW = w, frameH = h, repaint = false;
      } else if (repaint && !frame.empty()) {
        backend.PresentFrame(frame.data(), frameW, frameH, Placement(app));
        repaint = false;
      }
    }
    // The pass's pause; a message sent by the game thread cuts it short.
    if (!got) queue.Wait(1);
  }
}

}  // namespace m4::app

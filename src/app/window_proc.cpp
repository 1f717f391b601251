/*
 * Handles the main window's messages: WindowProc looks each id up in kRoutes by linear search and
 * returns 0 for ids not in the table. Close requests from the window, from Esc and from
 * WM_M4_CLOSE_NOW all go through CloseSequence. It may ask to quit and saves the window placement.
 * It then either hands the close to a running pause thread or stops the worker threads and
 * destroys the window. The other routes cover activation, the F12 screenshot, the scale menu and
 * commands, and the game's own messages, which go to optional hooks.
 */
#include "app/window_proc.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/custom_messages.h"
#include "app/editor_notice.h"
#include "core/report_log.h"
#include "app/screenshots.h"
#include "gfx/present_geometry.h"

namespace m4::app {

namespace {

// No question is asked for a direct start, an editor launch, full screen or the title scene, or
// once m_bClosing is set.
bool ShouldAskToQuit(const cApp& app) {
  // A second close after a sub-loop was stopped was already answered.
  return !app.bDirectStart && !app.g_bFromEditor.load() && app.ini.IsWindowed() &&
         app.scenes.m_nCurrentKind.load() != core::SCENE_TITLE && !app.m_bClosing.load();
}

void OnDestroy(cApp& app) {
  core::Trace("WM_DESTROY");
  app.platform->Backend().DestroyMainWindow();
  if (app.g_bFromEditor.load()) NotifyEditor(1);
  // WM_QUIT is posted only after the window is destroyed; an editor launch notifies the editor
  // before that.
  app.platform->MainQueue().Post(WM_QUIT, 0);
}

std::intptr_t Hook(const std::function<std::intptr_t(const Message&)>& hook, const Message& msg) {
  return hook ? hook(msg) : 0;
}

// The sizes the scale commands offer: a Direct3D window only, as far as the work area holds them.
bool ScalingOffered(cApp& app, std::vector<int>& factors) {
  platform::cBackend& backend = app.platform->Backend();
  if (!app.ini.IsDirect3D() || backend.IsFullscreen()) return false;
  int right = 0, bottom = 0;
  backend.GetWorkArea(right, bottom);
  factors = gfx::ScaleMenuFactors(right, bottom);
  return !factors.empty();
}

void CloseScaleMenu(cApp& app) {
  app.scaleMenu.Close();
  app.platform->Backend().SetPointerHeld(false);
}

// Scale factors 1..5 (a Direct3D window only) and the full-screen switch.
void OnSysCommand(cApp& app, std::uintptr_t command) {
  platform::cBackend& backend = app.platform->Backend();
  if (command == platform::kSysToggleFullscreen) {
    const bool full = !backend.IsFullscreen();
    backend.SetFullscreen(full);
    // Going full screen sets WindowMode 0; coming back keeps a nonzero mode such as 2 and turns 0
    // into 1.
    app.ini.nWindowMode = full ? 0 : (app.ini.nWindowMode == 0 ? 1 : app.ini.nWindowMode);
    // Direct3D resets its device to change between window and full screen.
    if (app.ini.IsDirect3D()) app.deviceResetWanted = true;
    return;
  }
  std::vector<int> offered;
  // Scale commands are 1 to 5 and run only when the factor is in the offered list. The new rect is
  // built from the current left, top and client width within the work area.
  if (command < 1 || command > 5 || !ScalingOffered(app, offered)) return;
  int right = 0, bottom = 0;
  backend.GetWorkArea(right, bottom);
  const int factor = static_cast<int>(command);
  if (std::find(offered.begin(), offered.end(), factor) == offered.end()) return;
  platform::cWindowPlacement now;
  if (!backend.GetPlacement(now)) return;
  gfx::cRect r = gfx::ScaleWindowRect(factor, now.left, now.top, now.clientWidth, right, bottom);
  backend.SetPlacement(platform::cWindowPlacement{r.x, r.y, r.w, r.h, false});
}

using Handler = std::intptr_t (*)(cApp& app, const Message& msg);

struct cRoute {
  MsgId id;
  Handler handler;
};

const cRoute kRoutes[] = {
    {WM_CLOSE, [](cApp& app, const Message&) -> std::intptr_t {
       CloseSequence(app, true);
       return 0;
     }},
    {WM_ACTIVATEAPP, [](cApp& app, const Message& m) -> std::intptr_t {
       app.g_bActive = m.wParam != 0 ? 1 : 0;
       // A key released in another window is never seen as released.
       if (m.wParam == 0) app.scenes.FastForward().Release();
       return 0;
     }},
    {WM_KEYDOWN, [](cApp& app, const Message& m) -> std::intptr_t {
       if (m.wParam == VK_ESCAPE) app.platform->MainQueue().Post(WM_CLOSE);
       if (m.wParam == VK_F12) SaveScreenshotNow(app);
       return 0;
     }},
    {WM_SYSCOMMAND, [](cApp& app, const Message& m) -> std::intptr_t {
       OnSysCommand(app, m.wParam);
       return 0;
     }},
    {WM_CONTEXTMENU, [](cApp& app, const Message& m) -> std::intptr_t {
       std::vector<int> offered;
       if (app.scaleMenu.IsOpen()) {
         CloseScaleMenu(app);
       } else if (DotsX(m.lParam) >= 0 && ScalingOffered(app, offered)) {
         app.scaleMenu.Open(DotsX(m.lParam), DotsY(m.lParam), offered);
         app.platform->Backend().SetPointerHeld(true);
       }
       return 0;
     }},
    {WM_LBUTTONDOWN, [](cApp& app, const Message& m) -> std::intptr_t {
       // Any left click closes the menu; a click on an entry (factor above 0) then applies that
       // factor as a scale command.
       const int factor = app.scaleMenu.FactorAt(DotsX(m.lParam), DotsY(m.lParam));
       CloseScaleMenu(app);
       if (factor > 0) OnSysCommand(app, static_cast<std::uintptr_t>(factor));
       return 0;
     }},
    {WM_GAME_NAMEENTRY, [](cApp& app, const Message& m) { return Hook(app.hooks.nameEntry, m); }},
    {WM_GAME_OPENSTAGE, [](cApp& app, const Message& m) { return Hook(app.hooks.openStage, m); }},
    {WM_GAME_OPENREPLAY, [](cApp& app, const Message& m) { return Hook(app.hooks.openReplay, m); }},
    {WM_GAME_SAVEREPLAY, [](cApp& app, const Message& m) { return Hook(app.hooks.saveReplay, m); }},
    {WM_GAME_PLAYSE, [](cApp& app, const Message& m) { return Hook(app.hooks.playSe, m); }},
    {WM_GAME_BGM, [](cApp& app, const Message& m) { return Hook(app.hooks.bgm, m); }},
    {WM_GAME_RESTORE, [](cApp& app, const Message& m) { return Hook(app.hooks.restore, m); }},
    {core::WM_M4_MESSAGEBOX, [](cApp&, const Message& m) -> std::intptr_t {
       // lParam carries a pointer to the request, and the box's button id becomes the message's
       // result; a null pointer gives 0.
       const auto* request = reinterpret_cast<const core::cMessageBoxRequest*>(m.lParam);
       return request ? core::ShowMessageHere(request->text, request->caption, request->buttons) : 0;
     }},
    {core::WM_M4_CLOSE_NOW, [](cApp& app, const Message&) -> std::intptr_t {
       CloseSequence(app, false);
       return 0;
     }},
};

}  // namespace

std::intptr_t WindowProc(cApp& app, const Message& msg) {
  auto it = std::find_if(std::begin(kRoutes), std::end(kRoutes), [&](const cRoute& r) { return r.id == msg.id; });
  return it != std::end(kRoutes) ? it->handler(app, msg) : 0;
}

void CloseSequence(cApp& app, bool ask) {
  platform::cBackend& backend = app.platform->Backend();
  if (!backend.HasWindow()) return;  // already closed; a late close request

  if (ask && ShouldAskToQuit(app)) {
    // The other threads stay suspended for as long as the question box is open.
    SuspendAllThreads(app);
    const bool english = app.ini.nEnglish == 1;
    int answer = core::ShowMessageHere(english ? "Would you like to quit?\n" : "終了しますか？\n",
                                 english ? "End confirmation" : "終了確認", platform::MsgBoxButtons::YesNo);
    ResumeAllThreads(app);
    // Any answer but Yes cancels the close before anything is saved or stopped.
    if (answer != platform::IDYES) return;
  }

  // The placement is saved only for a window that is not minimised, once the game thread has
  // started, and only when a hook is set to take it.
  if (app.ini.IsWindowed() && app.g_bGameThreadStarted.load() && !backend.IsMinimized() &&
      app.hooks.saveWindowPlacement) {
    platform::cWindowPlacement placement;
    if (backend.GetPlacement(placement)) app.hooks.saveWindowPlacement(placement);
  }

  // While the pause thread runs, the close is handed to it. m_bClosing is set so that the next
  // close asks nothing, the thread is told to quit, and the window stays up for now.
  if (app.thPause.IsRunning() && !app.thPause.HasEnded()) {
    core::Trace("WM_CLOSE thPause.m_hThread");
    app.m_bClosing = 1;
    app.thPause.PostThreadMessage(WM_QUIT);
    return;
  }

  core::Trace("WM_CLOSE 成功！");
  if (app.hooks.stopMusic) app.hooks.stopMusic();
  // Music stops before the threads exit, and the window is destroyed only after thGame has exited.
  app.thLoad.Exit();
  app.thPause.Exit();
  app.thRanking.Exit();
  core::Trace("thPause.Exit()");
  app.thGame.Exit();
  core::Trace("thGame.Exit()");
  OnDestroy(app);
}

}  // namespace m4::app

#include "app/entry.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/app.h"
#include "core/custom_messages.h"
#include "app/diagnostic_sinks.h"
#include "app/editor_notice.h"
#include "app/gallery.h"
#include "app/game_loop.h"
#include "app/init_game.h"
#include "app/main_loop.h"
#include "app/replay_link.h"
#include "app/system_report.h"
#include "core/report_log.h"
#include "app/window_proc.h"
#include "platform/clock.h"
#include "platform/headless/input_script.h"
#include "platform/sdl/sdl_backend.h"

#ifndef M4_TRACE_DEFAULT
#define M4_TRACE_DEFAULT 0
#endif
#ifndef M4_BUILD_ID
#define M4_BUILD_ID "dev"
#endif

namespace m4::app {

namespace {

constexpr int kExitStartFailure = 1;
constexpr int kExitBadCommandLine = 2;
// Frames a gallery run may take to reach the stage's play before it gives up.
constexpr long long kGalleryFrameLimit = 1200;

int FailBeforeStart(const std::string& reason, int code) {
  std::fprintf(stderr, "morvane4: %s\n", reason.c_str());
  return code;
}

// Start-up messages may span lines in their box; the exit reason is one line.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

std::unique_ptr<platform::cBackend> ChooseBackend(const cCommandLine& cmd, std::optional<platform::cInputScript> script) {
  if (script) return platform::MakeHeadlessBackend(cmd.answer, std::move(*script));
  if (!cmd.headless) {
    std::string error;
    if (auto sdl = platform::MakeSdlBackend(error)) return sdl;
    std::fprintf(stderr, "morvane4: no display (%s); running headless\n", error.c_str());
    core::Report("No display (%s): running headless", error.c_str());
  }
  return platform::MakeHeadlessBackend(cmd.answer);
}

// The single-instance rule. Returns -1 to go on, or the exit code.
int ClaimInstance(cApp& app) {
  std::string error;
  auto result = app.instanceLock.TryAcquire(app.folders.writable / kInstanceLockName, error);
  if (result == cInstanceLock::Result::Failed) {
    core::Report("Instance lock unavailable (%s); going on without it", error.c_str());
    return -1;
  }
  if (result == cInstanceLock::Result::Acquired) return -1;
  int answer = core::ShowMessageHere(
      "既に起動しています。\n実行中のプログラムを閉じて再起動しますか？\n\nWould you like to restart the game?",
      "二重起動", platform::MsgBoxButtons::YesNo);
  if (answer != platform::IDYES) return 0;  // the user chose to leave the running one alone
  bool acquired = false;
  if (!app.instanceLock.EndHolder(500, acquired)) {
    core::ShowMessageHere("プログラムの終了に失敗しました。", "二重起動", platform::MsgBoxButtons::Ok);
    app.startFailure = "the running instance could not be ended";
    return kExitStartFailure;
  }
  if (!acquired) core::Report("The running instance has not ended within 500 ms; starting anyway");
  return -1;
}

void FinishProcess(int code) {
  // A thread that would not stop may still run; end without unwinding what it uses.
  if (platform::cThread::AbandonedCount() > 0) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
}

}  // namespace

int RunPlayer(int argc, char** argv) {
  std::string error;
  auto parsed = ParseCommandLine(argc, argv, error);
  if (!parsed) return FailBeforeStart(error + "\nTry 'morvane4 --help'.", kExitBadCommandLine);
  const cCommandLine& cmd = *parsed;
  if (cmd.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (cmd.version) {
    std::printf("%s\nbuild %s\n", kDataVersionText, M4_BUILD_ID);
    return 0;
  }

  // A script that does not read is a bad command line, found before anything starts.
  std::optional<platform::cInputScript> script;
  if (!cmd.inputScript.empty()) {
    script = platform::cInputScript::Load(cmd.inputScript, error);
    if (!script) return FailBeforeStart(error, kExitBadCommandLine);
  }

  platform::KeepFreedMemory();
  auto app = std::make_unique<cApp>();
  app->cmd = cmd;
  if (!ResolveProjectFolders(cmd.projectDir, app->folders, error)) return FailBeforeStart(error, kExitStartFailure);
  InstallTerminationHandlers();
  if (!app->cmd.gallery.empty()) {
    // The gallery plays the first stage directly and stops once it has drawn the sheet.
    app->cmd.testPlay = true;
    app->cmd.testPlayStage = FirstStageFile(app->folders.root);
    if (app->cmd.testPlayStage.empty()) return FailBeforeStart("the project has no stage under data/stg4", kExitStartFailure);
    if (app->cmd.frames < 0) app->cmd.frames = kGalleryFrameLimit;
  }

  // The logs come first, so that every later failure has somewhere to go.
  core::TraceSetup(app->folders.writable / "EC_Game.txt", cmd.trace || M4_TRACE_DEFAULT);
  const auto reportPath = app->folders.writable / "Report_Game.txt";
  if (!core::ReportOpen(reportPath))
    return FailBeforeStart("cannot create the report log '" + reportPath.string() + "'", kExitStartFailure);
  core::Report("App : ver %s", kDataVersionText);
  if (app->folders.redirected)
    core::Report("Project folder is read-only: user data goes to %s", app->folders.writable.c_str());

  // The platform: window and events, the main queue, the clock.
  platform::cPlatform platform(ChooseBackend(cmd, std::move(script)));
  std::unique_ptr<platform::cVirtualClock> virtualClock;
  if (platform.Backend().IsHeadless() && !cmd.realtime) {
    virtualClock = std::make_unique<platform::cVirtualClock>();
    platform::InstallClock(virtualClock.get());
  }
  platform::Install(&platform);
  app->platform = &platform;
  platform.MainQueue().SetOwner(std::this_thread::get_id());
  platform.MainQueue().SetHandler([a = app.get()](const Message& m) { return WindowProc(*a, m); });
  platform::cThread::SetTraceHook([](const std::string& line) { core::Trace(line.c_str()); });
  platform::cThread::SetAbandonHook(
      [](const std::string& name) { core::Report("%s did not stop within 200 ms; left to process exit", name.c_str()); });
  platform::cThread::SetWaitPumpHook([&platform] { platform.MainQueue().DispatchSent(); });
  InstallDiagnosticSinks();
  WriteSystemReport(*app);

  auto finish = [&](int code) {
    platform.MainQueue().Close();
    RemoveDiagnosticSinks();
    platform::Install(nullptr);
    platform::InstallClock(nullptr);
    if (code != 0 && !app->startFailure.empty()) std::fprintf(stderr, "morvane4: %s\n", OneLine(app->startFailure).c_str());
    FinishProcess(code);
    return code;
  };

  // Before the window exists: who started us, and whether another player owns the project.
  // A verification plays as the editor's test play does (no start caption), so
  // a replay saved from a test play reproduces it frame for frame.
  app->g_bFromEditor = app->cmd.testPlay || !app->cmd.verifyReplay.empty() ? 1 : 0;
  SetEditorNoticeFd(cmd.notifyFd);
  if (int code = ClaimInstance(*app); code >= 0) return finish(code);

  // The window, which every box and the picture need.
  if (!platform.Backend().CreateMainWindow(640, 480, error)) {
    core::Report("Window creation failed: %s", error.c_str());
    FailStart(*app, "ウインドウが生成出来ません！");
    return finish(kExitStartFailure);
  }
  platform.Backend().CenterOnDesktop();

  // The editor hears that we started before the long loads begin; then every subsystem.
  if (app->g_bFromEditor) NotifyEditorStart();
  if (!InitGame(*app)) {
    ExitGame(*app);
    if (app->g_bFromEditor) NotifyEditor(0);
    platform.Backend().DestroyMainWindow();
    app->instanceLock.Release();
    if (app->bStartDeclined) return finish(0);
    return finish(kExitStartFailure);
  }

  // Frames run on the game thread; this thread serves the window until the end.
  app->g_bGameThreadStarted = 1;
  if (!app->thGame.Create(&GameLoop, app.get())) {
    FailStart(*app, "The game thread could not be started.");
    ExitGame(*app);
    platform.Backend().DestroyMainWindow();
    return finish(kExitStartFailure);
  }
  app->thGame.PostThreadMessage(WM_APP);
  int code = MainMessageLoop(*app);
  if (!FinishReplayCommands(*app) && code == 0) code = kExitStartFailure;
  ExitGame(*app);
  app->instanceLock.Release();
  core::Report("Frames run : %lld", app->framesRun.load());
  return finish(code);
}

}  // namespace m4::app

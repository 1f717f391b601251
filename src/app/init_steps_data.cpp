#include <system_error>

#include "app/init_steps.h"
#include "app/start_dialogs.h"
#include "data/diagnostics.h"
#include "core/report_log.h"
#include "app/window_proc.h"
#include "data/data_file.h"
#include "data/behaviour_records.h"
#include "data/common_palette.h"
#include "data/database.h"
#include "data/project_files.h"
#include "app/stage_loading.h"
#include "data/stage.h"
#include "platform/thread.h"
#include "platform/text_encoding.h"
#include "screens/run_flow.h"

namespace m4::app {

namespace {
// Project paths are CP932; messages are UTF-8.
std::string Shown(const std::string& cp932Path) { return platform::Cp932ToUtf8(cp932Path); }
}  // namespace

bool SetDataVersion(cApp&) {
  data::g_bStripCR = true;
  data::g_bNewerFile = 0;
  return true;
}

namespace {
// The factory-data question is asked in the game window; the rest of what the
// data library says goes where it always goes.
class cInGameQuestions final : public data::cDiagnostics {
 public:
  cInGameQuestions(cApp& app, data::cDiagnostics& usual) : m_app(app), m_usual(usual) {}
  void Report(const std::string& line) override { m_usual.Report(line); }
  void ErrorBox(const std::string& text) override { m_usual.ErrorBox(text); }
  bool AskYesNo(const std::string& text, const std::string& caption) override { return AskInGame(m_app, text, caption); }

 private:
  cApp& m_app;
  data::cDiagnostics& m_usual;
};
}  // namespace

bool PrepareProjectData(cApp& app) {
  data::InitPaths(app.folders.root, app.folders.writable);
  data::cDiagnostics& usual = data::Diagnostics();
  cInGameQuestions questions(app, usual);
  data::SetDiagnostics(&questions);
  const bool ready = data::EnsureProjectData();
  data::SetDiagnostics(&usual);
  if (ready) return true;
  FailStart(app, "「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。");
  return false;
}

bool MakeProjectFolders(cApp&) {
  data::CreateFolders();
  return true;
}

bool LoadDatabases(cApp& app) {
  if (data::LoadDatabase()) return true;
  FailStart(app, "データベースの読み込みに失敗…");
  return false;
}

bool LoadSystemData(cApp& app) {
  const std::string& path = data::Paths().system;
  if (app.system.LoadFromFile(data::ProjectFile(path))) {
    // Music numbers index the Bgm table, loaded by the step before.
    if (data::Database().m_bLoaded) app.system.ClampMusic(data::Database().m_Bgms.size());
    return true;
  }
  FailStart(app, core::Format("%s の読み込みに失敗…", Shown(path).c_str()));
  return false;
}

bool SetWindowTitle(cApp& app) {
  std::string title = Shown(app.system.m_strTitle);
  app.platform->Backend().SetTitle(title.empty() ? app.folders.name : title);
  return true;
}

// Window mode only: the saved position, and with a resizable Direct3D window
// the size; a window saved maximised comes back maximised.
bool RestoreWindowPlacement(cApp& app) {
  if (!app.ini.IsWindowed()) return true;
  data::cWindowPlace saved;
  if (!saved.LoadFromFile(data::ProjectFile(data::Paths().window))) return true;
  platform::cBackend& backend = app.platform->Backend();
  platform::cWindowPlacement now;
  backend.GetPlacement(now);
  now.left = saved.m_nLeft;
  now.top = saved.m_nTop;
  if (app.ini.IsDirect3D() && app.ini.nWindowMode == 2 && saved.m_nClientWidth > 0 && saved.m_nClientHeight > 0) {
    now.clientWidth = saved.m_nClientWidth;
    now.clientHeight = saved.m_nClientHeight;
  }
  now.maximized = saved.m_nMaximised != 0;
  backend.SetPlacement(now);
  return true;
}

void SaveWindowPlacement(const platform::cWindowPlacement& placement) {
  data::cWindowPlace place;
  place.m_nLeft = placement.left;
  place.m_nTop = placement.top;
  place.m_nClientWidth = placement.clientWidth;
  place.m_nClientHeight = placement.clientHeight;
  place.m_nMaximised = placement.maximized ? 1 : 0;
  if (!place.SaveToFile(data::ProjectFile(data::Paths().window)))
    core::Report("%s could not be saved", Shown(data::Paths().window).c_str());
}

// A missing or damaged option file leaves the defaults.
bool LoadOptions(cApp& app) {
  app.option.LoadFromFile(data::ProjectFile(data::Paths().option));
  return true;
}

bool LoadWorldMap(cApp& app) {
  const std::string& path = data::Paths().worldMap;
  if (app.worldMap.LoadFromFile(data::ProjectFile(path))) return true;
  FailStart(app, core::Format("%s のロードに失敗！", Shown(path).c_str()));
  return false;
}

bool LoadCommonPaletteStep(cApp&) {
  // The palette loader shows its own "%s のロードに失敗！".
  return data::LoadCommonPalette(data::ProjectFile(data::Paths().commonPalette));
}

namespace {
// While a stage loads, the caller keeps its messages moving: the main thread its
// window's, a worker thread its own (where only the quit message matters).
bool PumpWhileLoading(cApp* app) {
  if (!app->platform) return true;
  platform::cMessageQueue& mainQueue = app->platform->MainQueue();
  if (mainQueue.IsOwner()) {
    app->platform->Backend().PumpEvents(mainQueue);
    Message msg;
    while (mainQueue.Peek(msg)) {
      if (msg.id == WM_QUIT) {
        mainQueue.Post(msg);  // the main loop still has to see it
        return false;
      }
      WindowProc(*app, msg);
    }
    return true;
  }
  platform::cThread* self = platform::cThread::Current();
  if (!self) return true;
  self->SuspendPoint();
  Message msg;
  while (self->Queue().Peek(msg)) {
    if (msg.id == WM_QUIT) {
      self->PostThreadMessage(msg);  // its own loop ends on it
      return false;
    }
  }
  return true;
}
}  // namespace

bool SetUpStageLoading(cApp& app) {
  cStageLoad& load = app.stage;
  load.pump = [a = &app] { return PumpWhileLoading(a); };
  load.requestClose = [] { platform::PostToMain(WM_CLOSE); };
  load.trace = [](const std::string& line) { core::Trace(line.c_str()); };
  load.thread = &app.thLoad;
  data::SetKeepTestPlayFlows(app.g_bFromEditor.load() != 0 || app.system.Field(data::SYS_KEEP_TEST_FLOWS) != 0);
  return true;
}

// A stage named for direct play: its newest revision, loaded now; the game
// scene becomes the first scene. A stage that names no file is reported and
// the game starts normally; one that fails to load fails the start.
bool StartFreeStage(cApp& app) {
  std::string& stage = app.ini.strFreeStage;
  if (stage.empty()) return true;
  std::error_code ec;
  std::filesystem::path path = std::filesystem::path(stage).is_absolute() ? std::filesystem::path(stage)
                                                                          : data::ProjectFile(stage);
  if (std::filesystem::path newest = data::FindStageRevision(path); !newest.empty()) path = newest;
  if (!std::filesystem::is_regular_file(path, ec)) {
    std::string message = core::Format("「%s」の読み込みに失敗しました！", stage.c_str());
    core::ReportLine(message);
    core::ErrorBox(message);
    stage.clear();
    return true;
  }
  if (!screens::StartFreeStage(app.run, path.string(), true, true)) {
    app.startFailure = "the stage " + path.string() + " could not be loaded";
    return false;
  }
  app.bDirectStart = true;
  app.scenes.m_nGameMode = screens::MODE_FREE;
  app.scenes.m_nCurrentKind = core::SCENE_GAME;
  app.scenes.m_nPreviousKind = core::SCENE_TITLE;
  return true;
}

}  // namespace m4::app

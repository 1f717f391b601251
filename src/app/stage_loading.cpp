#include "app/stage_loading.h"

#include <chrono>
#include <memory>
#include <thread>

#include "data/data_file.h"
#include "data/diagnostics.h"

namespace m4::app {

namespace {

void Show(const std::string& utf8) {
  data::Diagnostics().Report(utf8);
  data::Diagnostics().ErrorBox(utf8);
}

std::string StageMessage(const char* fmtUtf8, const std::filesystem::path& path) {
  std::string text = fmtUtf8;
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, data::PathForMessage(path));
  return text;
}

// Shared by the loader thread and its caller: a caller that gives up on the
// load (the quit message) leaves the thread a stage of its own to finish.
struct cLoadJob {
  std::filesystem::path path;
  data::cStage stage;
  std::atomic<bool> loaded{false};
};

std::uint32_t LoadRoutine(void* arg) {
  std::shared_ptr<cLoadJob> job = *static_cast<std::shared_ptr<cLoadJob>*>(arg);
  delete static_cast<std::shared_ptr<cLoadJob>*>(arg);
  if (job->stage.LoadFromFile(job->path)) job->loaded = true;
  return 0;
}

}  // namespace

bool LoadStageFile(cStageLoad& load, const std::filesystem::path& given, bool bFindRevision,
                   data::cStage* pPristine, data::cCharaDef* pHero) {
  const std::filesystem::path path = data::ResolveStagePath(given, bFindRevision);
  if (path.empty()) return false;  // no revision: the caller reports the missing stage
  std::error_code ec;
  load.currentPath = path.is_absolute() ? std::filesystem::proximate(path, ec) : path;
  if (ec) load.currentPath = path;

  if (!data::HasStageEndMarker(path)) {
    Show(StageMessage("ステージファイル %s が破損しています！", path));
    if (load.requestClose) load.requestClose();
    return false;
  }

  load.loaded = false;
  auto job = std::make_shared<cLoadJob>();
  job->path = path;
  platform::cThread ownThread("thLoad");
  platform::cThread& thLoad = load.thread ? *load.thread : ownThread;
  auto* arg = new std::shared_ptr<cLoadJob>(job);
  if (!thLoad.Create(&LoadRoutine, arg)) {
    delete arg;
    Show(StageMessage("ステージファイル %s の読み込みに失敗しました！", path));
    return false;
  }
  // The window is served at least once per load, however quick the load.
  for (;;) {
    if (load.pump && !load.pump()) {
      if (load.trace) load.trace("msg.message == WM_QUIT");
      thLoad.Exit();
      return false;
    }
    if (thLoad.HasEnded()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  thLoad.Wait();
  if (!job->loaded) {
    Show(StageMessage("ステージファイル %s の読み込みに失敗しました！", path));
    return false;
  }
  load.working = std::move(job->stage);
  load.loaded = true;
  const int hero = load.working.FindHero();
  if (hero < 0) {
    Show("主人公が配置されていないのでプレイできません！");
    if (load.requestClose) load.requestClose();
    return false;
  }
  if (pPristine) pPristine->CopySettingsFrom(load.working);
  if (pHero) *pHero = load.working.m_PlacedCharas[static_cast<size_t>(hero)];
  return true;
}

}  // namespace m4::app

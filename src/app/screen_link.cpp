#include "app/screen_link.h"

#include <chrono>

#include "app/replay_link.h"
#include "app/display.h"
#include "app/init_steps.h"
#include "audio/audio_system.h"
#include "core/report_log.h"
#include "data/project_files.h"
#include "data/stage.h"
#include "platform/text_encoding.h"
#include "core/custom_messages.h"
#include "platform/platform.h"
#include "screens/own_texts.h"

namespace m4::app {

namespace {

// A stage chosen on a screen: loaded from the project into the run's working
// stage, with the copies every restart starts from.
// A file that is not there says so and leaves the screen as it was.
bool LoadChosenStage(cApp& app, const std::string& cp932Path, bool newest) {
  const std::filesystem::path path = data::ResolveStagePath(std::filesystem::path(cp932Path), newest);
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    const std::string message = core::Format(screens::OwnText(screens::TXT_STAGE_UNREADABLE, app.ini.IsEnglish()),
                                             platform::Cp932ToUtf8(cp932Path).c_str());
    core::ReportLine(message);
    core::ErrorBox(message);
    return false;
  }
  return LoadStageFile(app.stage, path, false, &app.stage.pristine, &app.stage.startHero);
}

std::tm LocalNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

}  // namespace

screens::cScreenContext ScreenContext(cApp& app) {
  screens::cScreenContext c;
  c.system = &app.system;
  c.worldMap = &app.worldMap;
  c.pad = &app.input;
  c.menus = &app.menus;
  c.progress = &app.progress;
  cDisplay& d = app.display;
  if (d.up) {
    c.surfaces = &d.surfaces;
    c.infos = &d.infos;
    c.font = &d.fonts[1];
  }
  c.loadStage = [a = &app](const std::string& path, bool newest) { return LoadChosenStage(*a, path, newest); };
  c.startFreeStage = [a = &app](const std::string& path) {
    screens::cRunContext run = a->run;
    run.loadStage = [a](const std::string& file, bool newest) { return LoadChosenStage(*a, file, newest); };
    return screens::StartFreeStage(run, path, false, false);
  };
  c.startReplay = [a = &app](const std::string& path) {
    std::string error;
    if (!LoadReplayForPlay(*a, data::ProjectFile(path), error)) {
      // A replay that does not load is named in a box; the title stays as it was.
      core::ReportLine(error);
      core::ErrorBox(error);
      return false;
    }
    a->progress.m_nMode = screens::MODE_REPLAY;
    a->progress.m_bDirectPlay = false;
    return true;
  };
  c.localTime = &LocalNow;
  c.option = &app.option;
  c.applyScreenLevel = [a = &app](int) {
    // A missing conversion table is named in the loader's own box; the level
    // stays chosen.
    if (!ApplyScreenLevel(*a)) core::ReportLine(a->startFailure);
  };
  c.setEffectVolume = [a = &app](int level) {
    if (a->audio) a->audio->Effects().SetEffectVolumeLevel(level);
  };
  c.switchMusic = [a = &app](bool on) { SwitchMusic(*a, on); };
  c.saveOption = [a = &app] { return a->option.SaveToFile(data::ProjectFile(data::Paths().option)); };
  c.english = app.ini.IsEnglish();
  c.movePointer = [](int x, int y) { platform::PostToMain(core::WM_M4_MOVE_POINTER, 0, PackDots(x, y)); };
  return c;
}

}  // namespace m4::app

#include "app/init_game.h"


#include "app/display.h"
#include "app/game_scene_link.h"
#include "app/init_steps.h"
#include "app/ranking_loop.h"
#include "app/replay_link.h"
#include "app/screen_link.h"
#include "app/system_report.h"
#include "audio/audio_system.h"
#include "core/report_log.h"
#include <algorithm>
#include <filesystem>

#include "data/play_status.h"
#include "data/project_files.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "core/custom_messages.h"
#include "platform/platform.h"
#include "screens/scene_factory.h"

namespace m4::app {

namespace {

bool SeedRandom(cApp& app) {
  app.random.Seed(platform::timeGetTime());
  return true;
}

bool ResetTimeBase(cApp& app) {
  app.scenes.Stats().ResetTimeBase();
  return true;
}

bool TakeEditorStage(cApp& app) {
  if (app.g_bFromEditor) app.ini.strFreeStage = app.cmd.testPlayStage;
  return true;
}

bool SetUpSceneManager(cApp& app) {
  core::cSceneManager& sm = app.scenes;
  sm.m_nFrameRate = 60;
  sm.m_nFadeLength = 10;
  sm.m_bDirect3D = app.ini.IsDirect3D();
  sm.m_nShowFps = app.ini.nShowFps;
  sm.SetFactory(screens::SceneFactory([a = &app] { return GameSceneSource(*a); }, &app.run,
                                      [a = &app] { return ScreenContext(*a); }));
  return true;
}

// The run's progress for a new program run, and what the run flow is given:
// stage loads into the stage the scene plays, the close request, the pictures.
bool ResetRunData(cApp& app) {
  app.progress.Reset(std::max(0, app.system.Field(data::SYS_CHALLENGE_STAGES)));
  screens::cRunContext& run = app.run;
  run.progress = &app.progress;
  run.system = &app.system;
  run.worldMap = &app.worldMap;
  // A project path ("data\stg4\...") or a file already found on disk.
  run.loadStage = [a = &app](const std::string& file, bool newest) {
    std::filesystem::path path(file);
    if (!path.is_absolute()) path = data::ProjectFile(file);
    return LoadStageFile(a->stage, path, newest, &a->stage.pristine, &a->stage.startHero);
  };
  run.closeProgram = [] { platform::PostToMain(WM_CLOSE); };
  run.pad = &app.input;
  run.option = &app.option;
  run.runRankingLoop = [a = &app](const std::function<bool(std::uint32_t)>& frame) { RunRankingLoop(*a, frame); };
  run.english = app.ini.IsEnglish();
  run.movePointer = [](int x, int y) { platform::PostToMain(core::WM_M4_MOVE_POINTER, 0, PackDots(x, y)); };
  // The challenge records after each challenge clear; a failed write keeps the old file.
  run.saveChallenge = [a = &app] {
    data::cPlayStatus status;
    a->progress.ToPlayStatus(status);
    const std::filesystem::path path = data::ProjectFile(data::Paths().challenge);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!status.SaveToFile(path)) core::Report("Challenge.dat could not be written: %s", path.c_str());
  };
  if (app.display.up) {
    run.font = &app.display.fonts[1];
    run.surfaces = &app.display.surfaces;
  }
  return true;
}

// Full screen is the desktop's own mode with the picture scaled into it.
bool ShowWindow(cApp& app) {
  platform::cBackend& backend = app.platform->Backend();
  if (!app.ini.IsWindowed()) backend.SetFullscreen(true);
  backend.Show(platform::ShowCommand::Normal);
  return true;
}

// Timer pacing in a window; flip pacing only in full screen with vertical sync.
bool ChoosePacing(cApp& app) {
  app.scenes.m_bTimerPacing = app.ini.IsWindowed() || app.ini.nVSync != 1;
  return true;
}

const cInitStep kInitSteps[] = {
    {"timer resolution and random seed", &SeedRandom},
    {"data version, CR stripping, newer-file flag", &SetDataVersion},
    {"command parameter tables", nullptr},
    {"project data folder from the factory copy", &PrepareProjectData},
    {"folder list", &MakeProjectFolders},
    {"time base", &ResetTimeBase},
    {"databases", &LoadDatabases},
    {"data\\System.dat", &LoadSystemData},
    {"System.ini", &ReadSettingsFile},
    {"drawing-mode choice", &ChooseDrawingModeStep},
    {"stage from the editor", &TakeEditorStage},
    {"scene manager rate, fade and speed", &SetUpSceneManager},
    {"key repeat parameters", &StartInput},
    {"display settings", &ResolveDisplaySettings},
    {"window title", &SetWindowTitle},
    {"time base again", &ResetTimeBase},
    {"display back-end, screen palette and transparent colour", &StartDisplay},
    {"texture failure message", &SetTextureFailureMessage},
    {"window placement from user_data\\Window.dat", &RestoreWindowPlacement},
    {"show the window", &ShowWindow},
    {"display report", &WriteDisplayReport},
    {"pacing mode", &ChoosePacing},
    {"loading screen", &ShowLoadingScreen},
    {"first bitmaps", &LoadFirstBitmaps},
    {"fonts", &CreateFonts},
    {"joystick masks and key configuration", &LoadKeyConfiguration},
    {"user_data\\Option.dat", &LoadOptions},
    {"8-bit colour conversion table", &ApplyScreenLevel},
    {"8-bit stretching and the MIDI path in full screen", &SettleBackEndSettings},
    {"sound device and music player", &StartMusicPlayer},
    {"sound-effect tables", nullptr},
    {"sound effects", &LoadSoundEffects},
    {"sound report", &WriteSoundReport},
    {"sound-effect volume", &SetEffectVolume},
    {"world map", &LoadWorldMap},
    {"common palette", &LoadCommonPaletteStep},
    {"run data", &ResetRunData},
    {"stage loading through the loader thread", &SetUpStageLoading},
    {"game scene link, stage trace and input", &LinkGameScenes},
    {"direct play of a stage", &StartFreeStage},
    {"replay given for verification", &StartReplayVerification},
};

}  // namespace

bool InitGame(cApp& app) {
  if (!app.hooks.saveWindowPlacement) app.hooks.saveWindowPlacement = &SaveWindowPlacement;
  for (const cInitStep& step : kInitSteps) {
    if (!step.run) continue;
    if (!step.run(app)) {
      core::TraceFormat("InitGame: %s failed", step.name);
      if (app.startFailure.empty()) app.startFailure = std::string("start-up step failed: ") + step.name;
      return false;
    }
  }
  return true;
}

void ExitGame(cApp& app) {
  if (platform::cThread::AbandonedCount() != 0) {
    // A thread that would not stop may still be inside a scene or drawing; leave
    // the scenes and the display to the end of the process.
    core::ReportLine("ExitGame: scenes and display left to process exit (a thread did not stop)");
    return;
  }
  // Sound and music first: the device stops pulling before the scenes go.
  app.audio.reset();
  app.scenes.ReleaseAll();
  StopDisplay(app.display);
}

}  // namespace m4::app

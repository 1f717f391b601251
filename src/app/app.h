#pragma once
// The running player: its command line, folders, settings, threads and the
// flags the main thread and the game thread share.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "app/command_line.h"
#include "app/display.h"
#include "app/ini_settings.h"
#include "app/project_folders.h"
#include "app/scale_menu.h"
#include "core/scene_manager.h"
#include "app/single_instance.h"
#include "app/stage_loading.h"
#include "core/crt_random.h"
#include "data/system_data.h"
#include "data/user_data.h"
#include "data/world_map.h"
#include "data/play_status.h"
#include "screens/menu.h"
#include "input/input_state.h"
#include "stage/replay_deck.h"
#include "stage/stage_runner.h"
#include "platform/platform.h"
#include "platform/thread.h"
#include "screens/game_progress.h"
#include "screens/run_flow.h"

namespace m4::audio {
class cAudioSystem;
}

namespace m4::app {

inline constexpr const char* kDataVersionText = "904";

// What --verify-replay found when the replay first came to its end.
struct cVerifyResult {
  bool ended = false;
  long long frames = 0;  // stage frames run before the end
  int outcome = 0;       // stage::eReplayEnd
  int score = 0;
  std::uint64_t hash = 0;  // the last frame's picture
  // The end came in the frame being run: its picture is taken as it ends.
  bool pending = false;
  // The frame that played the last recorded words, taken as it ended.
  long long lastFrames = 0;
  std::uint64_t lastHash = 0;
};

struct cApp {
  cApp();
  ~cApp();
  // Services of the main window that later subsystems provide. Each returns the
  // message result; an unset hook answers 0.
  struct cWindowHooks {
    std::function<std::intptr_t(const Message&)> playSe;      // WM_GAME_PLAYSE
    std::function<std::intptr_t(const Message&)> bgm;         // WM_GAME_BGM
    std::function<std::intptr_t(const Message&)> restore;     // WM_GAME_RESTORE
    std::function<std::intptr_t(const Message&)> nameEntry;   // WM_GAME_NAMEENTRY
    std::function<std::intptr_t(const Message&)> openStage;   // WM_GAME_OPENSTAGE
    std::function<std::intptr_t(const Message&)> openReplay;  // WM_GAME_OPENREPLAY
    std::function<std::intptr_t(const Message&)> saveReplay;  // WM_GAME_SAVEREPLAY
    std::function<void()> stopMusic;                          // close sequence
    std::function<void(const platform::cWindowPlacement&)> saveWindowPlacement;
  };

  cCommandLine cmd;
  cProjectFolders folders;
  cIniSettings ini;
  core::cSceneManager scenes;
  cWindowHooks hooks;
  platform::cPlatform* platform = nullptr;
  cInstanceLock instanceLock;

  // The project settings, the world map and the user's options and keys, read at start-up.
  data::cSystemData system;
  data::cWorldMap worldMap;
  data::cOption option;
  data::cKeyConfig keyConfig = data::cKeyConfig::Defaults();
  // The first player's pad, sampled by every frame.
  input::cInputState input;
  // The game's random numbers outside a stage.
  core::cCrtRandom random;
  // The menus' cursors, one stack for every screen.
  screens::cMenuStack menus;
  // The progress of the run being played (its common variables among it), and
  // what the run flow of the screens is given.
  screens::cGameProgress progress;
  screens::cRunContext run;
  // The stage being played and its loading.
  cStageLoad stage;
  // The run's replay recorders and the replay played back.
  stage::cReplayDeck replays;
  cVerifyResult verify;
  // The stage runner's trace, when the command line asks for one.
  std::unique_ptr<stage::cStageTrace> stageTrace;
  cDisplay display;
  // The window's right-click menu of sizes (main thread only).
  cScaleMenu scaleMenu;
  // Sound effects and music; the reason when there is no sound device.
  std::unique_ptr<audio::cAudioSystem> audio;
  std::string audioDeviceError;

  platform::cThread thGame{"thGame"};
  platform::cThread thPause{"thPause"};
  platform::cThread thRanking{"thRanking"};
  platform::cThread thLoad{"thLoad"};

  std::atomic<int> g_bFromEditor{0};
  std::atomic<int> g_bGameThreadStarted{0};
  std::atomic<int> g_bActive{0};
  // The game scene's closing flag: a close arrived while a sub-loop ran.
  std::atomic<int> m_bClosing{0};
  // A stage given for direct play is running (no quit question).
  bool bDirectStart = false;

  std::atomic<long long> framesRun{0};
  std::atomic<bool> frameLimitReached{false};
  // The display changed under Direct3D (a full-screen switch, or the window
  // system reset the renderer): the frame thread resets the device after its
  // next frame, so that no drawing runs while textures are made again.
  std::atomic<bool> deviceResetWanted{false};
  // The message of the step that failed the start, for the one-line reason.
  std::string startFailure;
  // The user declined to start (the drawing-mode question): no failure to report.
  bool bStartDeclined = false;
};

void SuspendAllThreads(cApp& app);
void ResumeAllThreads(cApp& app);

// Shows the start-up failure box and keeps its text for the exit reason.
void FailStart(cApp& app, const std::string& message);

}  // namespace m4::app

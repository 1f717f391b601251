#include "app/game_scene_link.h"

#include <cstdio>
#include <memory>

#include "app/gallery.h"
#include "app/game_loop.h"
#include "app/replay_link.h"
#include "app/screenshots.h"
#include "audio/audio_system.h"
#include "behaviour/engine_install.h"
#include "core/report_log.h"
#include "data/common_palette.h"
#include "input/input_frame.h"
#include "core/custom_messages.h"
#include "core/report_log.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "core/report_log.h"
#include "stage/stage_runner.h"

namespace m4::app {

namespace {
constexpr std::uint16_t kConfirmButton = 1;  // button 1


struct cFreezeJob {
  cApp* app;
  stage::cGameScene* scene;
};

// thPause while a command holds the game: frames of the frozen stage until the
// scene says the freeze is over. The pad is sampled into a private copy, so the
// game's own input state is as it was when the freeze began.
std::uint32_t FreezeLoop(void* arg) {
  cApp& app = *static_cast<cFreezeJob*>(arg)->app;
  stage::cGameScene& scene = *static_cast<cFreezeJob*>(arg)->scene;
  if (scene.QuitRequested()) return 1;
  // A headless run without an input script, or past its end, has nobody to
  // press the confirm button: a message that waits for it closes once its key
  // delay allows (otherwise the run would wait for ever).
  platform::cBackend& backend = app.platform->Backend();
  const bool headless = backend.IsHeadless(), unscripted = app.cmd.inputScript.empty();
  input::cInputState pad = app.input;
  pad.ClearHistory();
  pad.ClearDirections();
  pad.ClearButtons();
  // The replay-save keys read this copy while the game is held.
  scene.m_pFrozenPad = &pad;
  struct cRelease {
    stage::cGameScene& scene;
    ~cRelease() { scene.m_pFrozenPad = nullptr; }
  } release{scene};
  int closingPasses = 0;
  int frozenShown = 0;
  while (!SubLoopQuitRequested()) {
    if (SubLoopWaits(app, closingPasses)) continue;
    const int shown = app.scenes.RunSubFrame([&] {
      input::SampleInput(pad, app.platform->Backend(), app.keyConfig);
      pad.UpdateHistory();
      pad.LatchButtons(0);
      const bool nobodyToPress = headless && (unscripted || backend.InputScriptEnded());
      return scene.FrozenFrame(nobodyToPress || (pad.PressedNow() & input::PadWord(0, kConfirmButton)) != 0);
    });
    if (shown < 0) platform::PostToMain(WM_CLOSE);
    if (shown <= 0) break;
    // Frozen frames belong to the stage frame that holds the game (the next one to finish).
    if (!app.cmd.dumpFramesDir.empty())
      SaveNewestFrame(app, std::filesystem::path(app.cmd.dumpFramesDir) /
                               core::Format("frame-%06lld-frozen-%04d.png", app.framesRun.load() + 1, ++frozenShown));
  }
  return 1;
}

stage::cGameScene* LiveGameScene(cApp& app) {
  return dynamic_cast<stage::cGameScene*>(app.scenes.Scene(core::SCENE_GAME));
}

// The trace's "run" object: none on the title and option screens.
std::string RunJson(cApp& app) {
  const int kind = app.scenes.m_nCurrentKind.load();
  if (kind == core::SCENE_TITLE || kind == core::SCENE_OPTION) return {};
  const screens::cGameProgress& p = app.progress;
  stage::cGameScene* game = LiveGameScene(app);
  const int stageScore = game ? game->World().m_nStageScore : p.m_nStageScore;
  return core::Format("{\"mode\":%d,\"stage\":%d,\"part\":%d,\"lives\":%d,\"score\":%d,\"stage_score\":%d}",
                      app.scenes.m_nGameMode, p.m_nStage, p.m_nPart, p.m_nLives, p.m_nRunScore, stageScore);
}

// Every frame of every scene gets a line; sounds of the other scenes are
// caught where they reach the main window.
void TraceWholeRun(cApp& app) {
  stage::cStageTrace& trace = *app.stageTrace;
  trace.TraceWholeRun([a = &app]() -> stage::cStageWorld* {
    stage::cGameScene* game = LiveGameScene(*a);
    return game ? &game->World() : nullptr;
  });
  app.scenes.Hooks().sceneFramed = [&trace](int kind) { trace.SceneFramed(kind); };
  app.hooks.playSe = [a = &app, play = app.hooks.playSe](const Message& m) -> std::intptr_t {
    // The stage logs its own requests.
    if (a->stageTrace && !LiveGameScene(*a)) a->stageTrace->NoteSound(static_cast<int>(m.wParam));
    return play ? play(m) : 0;
  };
}

}  // namespace

stage::cGameSceneSource GameSceneSource(cApp& app) {
  stage::cGameSceneSource s;
  s.working = &app.stage.working;
  s.pristine = &app.stage.pristine;
  s.startHero = &app.stage.startHero;
  s.database = &data::Database();
  s.system = &app.system;
  s.commonPalette = &data::CommonPalette();
  s.commonVariables = &app.progress.m_CommonVars;
  s.seedFixed = app.cmd.seedFixed;
  s.seed = app.cmd.seed;
  s.fromEditor = app.g_bFromEditor.load() != 0;
  s.directPlay = app.bDirectStart;
  s.editorTestPlay = s.fromEditor && s.directPlay;
  // Every attempt is recorded when the project keeps replays or the command line saves one.
  s.replays = &app.replays;
  s.replayPlayback = app.scenes.m_nGameMode == screens::MODE_REPLAY;
  s.recordReplays = !s.replayPlayback && (app.system.Field(data::SYS_REPLAYS) != 0 || !app.cmd.saveReplay.empty());
  cDisplay& d = app.display;
  if (d.up) {
    s.surfaces = &d.surfaces;
    s.infos = &d.infos;
    s.font = &d.fonts[1];
    s.smallFont = &d.fonts[0];
  }
  return s;
}

bool LinkGameScenes(cApp& app) {
  if (!app.cmd.traceOut.empty()) {
    app.stageTrace = std::make_unique<stage::cStageTrace>();
    std::string error;
    if (!app.stageTrace->Open(app.cmd.traceOut, error)) {
      app.startFailure = error;
      return false;
    }
    app.stageTrace->SetMusicSource([a = &app]() -> std::optional<std::string> {
      return a->audio ? a->audio->Music().NowPlaying() : std::nullopt;
    });
    app.stageTrace->SetRunSource([a = &app] { return RunJson(*a); });
    if (!app.cmd.testPlay) TraceWholeRun(app);
  }
  app.scenes.Hooks().sceneCreated = [a = &app](core::cScene* scene) {
    auto* game = dynamic_cast<stage::cGameScene*>(scene);
    if (!game) return;
    behaviour::InstallEngine(game->World());
    if (a->stageTrace) a->stageTrace->Attach(*game);
    LinkReplayVerification(*a, *game);
    game->m_runFreeze = [a](stage::cGameScene& s) {
      cFreezeJob job{a, &s};
      RunSubLoop(*a, a->thPause, FreezeLoop, &job);
    };
    // The stage reads the first player's pad, sampled by the frame before the
    // scene runs, and the keys read outside the pad.
    game->m_beforeFrame = [a](stage::cGameScene& s) {
      s.m_nInputWord = a->input.Pressed();
      s.m_bPauseKey = a->input.FunctionKeyPressed(input::FKEY_SPACE);
      s.m_bConfirmKey = (a->input.PressedNow() & input::PadWord(0, kConfirmButton)) != 0;
      s.m_nInputNow = a->input.PressedNow();
    };
    if (!a->cmd.gallery.empty()) {
      // The gallery is drawn once the stage is in play, and the run stops.
      game->m_afterFrame = [a, after = game->m_afterFrame](stage::cGameScene& s) {
        if (after) after(s);
        if (s.Phase() != stage::GS_PLAY || a->frameLimitReached.load()) return;
        gfx::cFont* font = a->display.up ? &a->display.fonts[1] : nullptr;
        if (DrawGallery(s, font, a->cmd.gallery))
          core::Report("Gallery written to %s", a->cmd.gallery.c_str());
        else
          std::fprintf(stderr, "morvane4: the gallery could not be written to %s\n", a->cmd.gallery.c_str());
        a->frameLimitReached = true;
        platform::PostToMain(core::WM_M4_CLOSE_NOW);
      };
    }
  };
  return true;
}

}  // namespace m4::app

#include "app/game_scene_link.h"

#include <memory>

#include "app/display.h"
#include "app/input_frame.h"
#include "data/stage.h"
#include "stage/stage_runner.h"

namespace m4::app {

namespace {
std::unique_ptr<stage::cStageTrace> g_trace;

}  // namespace

stage::cGameSceneSource GameSceneSource(cApp& app) {
  stage::cGameSceneSource s;
  s.working = &data::WorkingStage();
  s.pristine = &data::PristineStage();
  s.startHero = &data::StartHero();
  s.seedFixed = app.cmd.seedFixed;
  s.seed = app.cmd.seed;
  s.fromEditor = app.g_bFromEditor.load() != 0;
  s.directPlay = app.bDirectStart;
  s.editorTestPlay = s.fromEditor && s.directPlay;
  cDisplay& d = Display();
  if (d.up) {
    s.surfaces = &d.surfaces;
    s.infos = &d.infos;
    s.font = &d.fonts[1];
  }
  return s;
}

bool LinkGameScenes(cApp& app) {
  if (!app.cmd.traceOut.empty()) {
    g_trace = std::make_unique<stage::cStageTrace>();
    std::string error;
    if (!g_trace->Open(app.cmd.traceOut, error)) {
      app.startFailure = error;
      return false;
    }
  }
  app.scenes.Hooks().sceneCreated = [](cScene* scene) {
    auto* game = dynamic_cast<stage::cGameScene*>(scene);
    if (!game) return;
    stage::SetCurrentGameScene(game);
    if (g_trace) g_trace->Attach(*game);
    // The stage reads the first player's pad, sampled by the frame before the scene runs.
    game->m_beforeFrame = [](stage::cGameScene& s) { s.m_nInputWord = FirstInput().Pressed(); };
  };
  return true;
}

}  // namespace m4::app

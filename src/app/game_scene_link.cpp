#include "app/game_scene_link.h"

#include <memory>

#include "behaviour/engine_install.h"
#include "data/common_palette.h"
#include "stage/stage_runner.h"

namespace m4::app {

stage::cGameSceneSource GameSceneSource(cApp& app) {
  stage::cGameSceneSource s;
  s.working = &app.stage.working;
  s.pristine = &app.stage.pristine;
  s.startHero = &app.stage.startHero;
  s.database = &data::Database();
  s.system = &app.system;
  s.commonPalette = &data::CommonPalette();
  s.commonVariables = &app.commonVariables;
  s.seedFixed = app.cmd.seedFixed;
  s.seed = app.cmd.seed;
  s.fromEditor = app.g_bFromEditor.load() != 0;
  s.directPlay = app.bDirectStart;
  s.editorTestPlay = s.fromEditor && s.directPlay;
  cDisplay& d = app.display;
  if (d.up) {
    s.surfaces = &d.surfaces;
    s.infos = &d.infos;
    s.font = &d.fonts[1];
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
  }
  app.scenes.Hooks().sceneCreated = [a = &app](core::cScene* scene) {
    auto* game = dynamic_cast<stage::cGameScene*>(scene);
    if (!game) return;
    behaviour::InstallEngine(game->World());
    if (a->stageTrace) a->stageTrace->Attach(*game);
    // The stage reads the first player's pad, sampled by the frame before the scene runs.
    game->m_beforeFrame = [a](stage::cGameScene& s) { s.m_nInputWord = a->input.Pressed(); };
  };
  return true;
}

}  // namespace m4::app

#include "app/game_scene_link.h"

#include <memory>

#include "behaviour/engine_install.h"
#include "stage/stage_runner.h"

namespace m4::app {

namespace {
constexpr std::uint16_t kConfirmButton = 1;  // button 1
}  // namespace

stage::cGameSceneSource GameSceneSource(cApp& app) {
  stage::cGameSceneSource s;
  s.working = &app.stage.working;
  s.pristine = &app.stage.pristine;
  s.startHero = &app.stage.startHero;
  s.database = &data::Database();
  s.system = &app.system;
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
    // The stage reads the first player's pad, sampled by the frame before the
    // scene runs, and the keys read outside the pad.
    game->m_beforeFrame = [a](stage::cGameScene& s) {
      s.m_nInputWord = a->input.Pressed();
      s.m_bPauseKey = a->input.FunctionKeyPressed(input::FKEY_SPACE);
      s.m_bConfirmKey = (a->input.PressedNow() & input::PadWord(0, kConfirmButton)) != 0;
    };
  };
  return true;
}

}  // namespace m4::app

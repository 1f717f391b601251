#include "app/game_scene_link.h"

#include <memory>

#include "app/display.h"
#include "data/stage.h"
#include "stage/stage_runner.h"

namespace m4::app {

namespace {
std::unique_ptr<stage::cStageTrace> g_trace;

bool ReadWhole(const std::string& path, std::string& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}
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
  if (!app.cmd.traceOut.empty() || !app.cmd.inputFile.empty()) {
    g_trace = std::make_unique<stage::cStageTrace>();
    std::string error;
    if (!app.cmd.traceOut.empty() && !g_trace->Open(app.cmd.traceOut, error)) {
      app.startFailure = error;
      return false;
    }
    if (!app.cmd.inputFile.empty()) {
      std::string text;
      std::vector<std::uint32_t> words;
      if (!ReadWhole(app.cmd.inputFile, text)) {
        app.startFailure = "cannot read the input file '" + app.cmd.inputFile + "'";
        return false;
      }
      if (!stage::ParseInputWords(text, words, error)) {
        app.startFailure = app.cmd.inputFile + ": " + error;
        return false;
      }
      g_trace->SetInput(std::move(words));
    }
  }
  app.scenes.Hooks().sceneCreated = [](cScene* scene) {
    auto* game = dynamic_cast<stage::cGameScene*>(scene);
    if (!game) return;
    stage::SetCurrentGameScene(game);
    if (g_trace) g_trace->Attach(*game);
  };
  return true;
}

}  // namespace m4::app

// One frame of play on a stress stage, headless: 300 x 40 blocks, 500 walking
// characters in 8 Z layers, a parallax background, 32-bit DirectDraw drawing.
// Every iteration runs one frame of play (update and draw) and then draws the
// same frame once more alone; the update is the difference. Both are reported
// in microseconds beside the real-time budget of a frame (1/60 s), with the
// share of the budget that update and draw take together (target: <= 0.05).
#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "behaviour/engine_install.h"
#include "core/scene_manager.h"
#include "data/database.h"
#include "gfx/blit.h"
#include "gfx/game_surfaces.h"
#include "gfx/gfx_sink.h"
#include "gfx/surface.h"
#include "stage/chara.h"
#include "stage/game_scene.h"
#include "stress_stage.h"

namespace {
using namespace m4;

using namespace m4::bench;

void BM_StageFrame(benchmark::State& state) {
  static cQuiet quiet;
  gfx::SetGfxSink(&quiet);
  gfx::DDRelease();
  gfx::DDInit(false, nullptr, 640, 480, 32, false, 1, 1, 60, true, nullptr, nullptr, 0);
  for (int i = 0; i < 256; ++i)
    gfx::DDPalette()[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), 0};
  gfx::DDSetTransmit(0, 0, 0);
  std::vector<gfx::DDSURFACEDATA> surfaces(gfx::kGameSurfaceCount);
  auto sheet = [&](int entry, int w, int h) {
    gfx::DDCreateSurface(&surfaces[static_cast<size_t>(entry)], w, h, true, 0, 0);
    for (int y = 0; y < h; y += 32)
      for (int x = 0; x < w; x += 32) {
        gfx::DDFillRect(&surfaces[static_cast<size_t>(entry)], x, y, 32, 32, 0);
        gfx::DDFillRect(&surfaces[static_cast<size_t>(entry)], x + 4, y + 2, 24, 30, static_cast<uint32_t>(16 + (x + y) / 32 % 200));
      }
  };
  sheet(2, 512, 480);
  for (int e = 4; e < 20; ++e) sheet(e, 512, 512);
  sheet(56, 640, 480);

  data::cStage stage = StressStage(false);
  data::cStage pristine;
  pristine.CopySettingsFrom(stage);
  data::cCharaDef hero = stage.m_PlacedCharas.front();
  data::cDatabase database;
  core::cSceneManager manager;
  stage::cGameScene scene(manager);
  behaviour::InstallEngine(scene.World());
  stage::cGameSceneSource src;
  src.working = &stage;
  src.pristine = &pristine;
  src.startHero = &hero;
  src.seedFixed = true;
  src.projectSwitches = false;
  src.directPlay = true;
  src.surfaces = &surfaces;
  src.database = &database;
  scene.SetSource(src);
  // Every character walks its way each sub-step and turns at walls.
  scene.World().hooks.runFlows = [](stage::cChara& c, bool) {
    if (c.IsHero()) return true;
    if (c.m_bPushedL) c.m_nDirection = 1;
    if (c.m_bPushedR) c.m_nDirection = 0;
    c.m_dSpeedX = c.m_nDirection ? 1.0 : -1.0;
    return true;
  };
  scene.SetStage(false, true);
  scene.SetPhase(stage::GS_PLAY);

  double frameUs = 0, drawUs = 0;
  long long n = 0;
  for (auto _ : state) {
    const double t0 = ThreadCpuUs();
    scene.PlayFrame();
    const double t1 = ThreadCpuUs();
    scene.DrawStage(true, false, true, true);
    const double t2 = ThreadCpuUs();
    frameUs += t1 - t0;
    drawUs += t2 - t1;
    ++n;
  }
  const double update = (frameUs - drawUs) / static_cast<double>(n), draw = drawUs / static_cast<double>(n);
  state.counters["update_us"] = update;
  state.counters["draw_us"] = draw;
  state.counters["budget_us"] = kBudgetUs;
  state.counters["of_budget"] = (update + draw) / kBudgetUs;
  state.counters["charas_left"] = static_cast<double>(scene.World().m_charas.size());
  state.counters["hero_deaths"] = scene.HeroDeaths();
  int awake = 0;
  for (auto& c : scene.World().m_charas) awake += c->m_bAwake && !c->m_bVanished;
  state.counters["awake"] = awake;
  gfx::DDReleaseSurfaces(surfaces.data(), static_cast<int>(surfaces.size()));
  gfx::DDRelease();
}
BENCHMARK(BM_StageFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

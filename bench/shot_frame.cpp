// One frame of play with 500 awake characters and 2,000 live shots of mixed
// flight kinds (straight, aimed, homing, wave, falling), headless, 32-bit
// drawing. The stage is the stage-frame stress stage; before every frame the
// shot list is topped up to 2,000 outside the timing, so every frame advances,
// tests and draws that many. Shots are piercing and harmless, so that they do
// not thin out by hitting. Reported: update and draw in microseconds beside the
// frame budget (1/60 s) and their share of it (target: <= 0.1).
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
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
#include "stage/shot.h"

namespace {
using namespace m4;

constexpr int kShots = 2000;
using namespace m4::bench;


// Shots from the hero and from the characters, all over the screen's
// surroundings, in the ten flight kinds.
void TopUp(stage::cStageWorld& w) {
  static unsigned r = 777;
  auto next = [] { return (r = r * 1103515245u + 12345u) >> 16; };
  std::vector<stage::cChara*> owners;
  owners.push_back(w.Hero());
  for (auto& c : w.m_charas) owners.push_back(c.get());
  const double sx = w.m_scroll[0].m_dPos, sy = w.m_scroll[1].m_dPos;
  while (w.m_shots.size() < static_cast<size_t>(kShots)) {
    stage::cShotDef d;
    d.flight = static_cast<int>(next() % stage::FLIGHT_KINDS);
    d.speedBase = 20 + static_cast<int>(next() % 40);
    d.distance[0] = static_cast<int>(next() % 4);
    d.distance[1] = 8;
    d.distance[2] = 1;
    d.waveSpeed = 10;
    d.aimGroup = 1;
    d.lifeOn = true;
    d.passBlocks = next() % 2 == 0;
    d.pierceCharas = d.pierceBlockCharas = true;
    d.picture = 1 + static_cast<int>(next() % 2);
    d.z = static_cast<int>(next() % 8);
    stage::cShotLaunch l;
    l.x = sx + static_cast<double>(next() % 800) - 80;
    l.y = sy + static_cast<double>(next() % 600) - 60;
    l.vx = static_cast<double>(next() % 9) - 4;
    l.vy = static_cast<double>(next() % 9) - 4;
    l.lifetime = 5 + static_cast<int>(next() % 30);
    auto s = std::make_unique<stage::cShot>(w);
    s->m_nSerial = w.NextShotSerial();
    s->Launch(owners[next() % owners.size()], d, l);
    w.AddShot(std::move(s));
  }
}

void BM_ShotFrame(benchmark::State& state) {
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
  sheet(20, 256, 256);
  sheet(21, 256, 256);

  data::cStage stage = StressStage(true);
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
  scene.World().hooks.playSound = [](int) {};  // no main window to take them
  scene.SetStage(false, true);
  scene.SetPhase(stage::GS_PLAY);

  double frameUs = 0, drawUs = 0;
  long long n = 0;
  for (auto _ : state) {
    TopUp(scene.World());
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
  state.counters["shots"] = static_cast<double>(scene.World().m_shots.size());
  state.counters["charas_left"] = static_cast<double>(scene.World().m_charas.size());
  state.counters["hero_deaths"] = scene.HeroDeaths();
  int awake = 0;
  for (auto& c : scene.World().m_charas) awake += c->m_bAwake && !c->m_bVanished;
  state.counters["awake"] = awake;
  gfx::DDReleaseSurfaces(surfaces.data(), static_cast<int>(surfaces.size()));
  gfx::DDRelease();
}
BENCHMARK(BM_ShotFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

// One frame of play with 300 awake characters, each patrolling the ground and
// jumping every second by its flows: the stage update (flows and physics) in
// microseconds per frame, beside the frame budget of 1/60 s. The goal: at
// most 1/20 of the budget.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "behaviour/engine_install.h"
#include "core/scene_manager.h"
#include "behaviour/commands.h"
#include "behaviour/flows.h"
#include "data/stage.h"
#include "stage/chara.h"
#include "stage/game_scene.h"
#include "support/minimal_project.h"

using namespace m4;

namespace {

constexpr int kCharacters = 300;
constexpr int kWidth = 200;
constexpr double kBudgetUs = 1e6 / 60;

double ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

data::cFlowCmd Command(int type, int time, std::vector<int32_t> params) {
  data::cFlowCmd c;
  c.m_nType = static_cast<uint8_t>(type);
  c.m_nTime = static_cast<int16_t>(time);
  c.m_Params = std::move(params);
  return c;
}

data::cStage Stage() {
  data::cStage s;
  s.Field(1) = kWidth;
  s.Field(4) = 20;
  s.Field(13) = 60;
  s.Real(21) = 1.0;
  s.Field(22) = 2;  // two sub-steps a frame
  test::SetStandardBoxes(s);
  s.m_Blocks.resize(2);
  s.m_Blocks[1].m_nPicture = 1;
  s.m_Blocks[1].m_nSolidity = 1;
  for (int16_t x = 0; x < kWidth; ++x) {
    data::cBlock b = s.m_Blocks[1];
    b.m_nX = x;
    b.m_nY = 15;
    s.m_PlacedBlocks.push_back(b);
    // Posts every 10 blocks turn the patrols round.
    if (x % 10 == 0) {
      b.m_nY = 14;
      s.m_PlacedBlocks.push_back(b);
    }
  }
  data::cCharaDef hero;
  hero.m_nKind = 0;
  hero.m_nPicture = 1;
  hero.m_nMaxHp = 10;
  hero.m_nX = 2;
  hero.m_nY = 10;
  s.m_PlacedCharas.push_back(hero);

  data::cFlowCmd patrol = Command(behaviour::CMD_PATROL, 10, {});
  patrol.m_Move.emplace();
  patrol.m_Move->m_nSpeed = 10;
  data::cFlow walk;
  walk.m_Cmds = {patrol};
  data::cFlow hop;
  hop.m_Cmds = {Command(behaviour::CMD_WAIT, 10, {}), Command(behaviour::CMD_JUMP, 0, {0, 0, 2, 0, 0})};
  for (int i = 0; i < kCharacters; ++i) {
    data::cCharaDef c = hero;
    c.m_nKind = 1;
    c.m_nPicture = 2;
    c.m_nActivation = 3;  // awake wherever it is
    c.m_nFacingFixed = 0;
    c.m_nGroup = 1;
    c.m_nX = static_cast<int16_t>(1 + (i * 7) % (kWidth - 2));
    c.m_nY = static_cast<int16_t>(4 + i % 9);
    c.m_Flows = {walk, hop};
    s.m_PlacedCharas.push_back(c);
  }
  s.RecomputeDerived();
  return s;
}

// A scene in play on the stage, after everyone has landed and started walking.
struct cPlaying {
  data::cStage working = Stage(), pristine = working;
  data::cCharaDef startHero = working.m_PlacedCharas.front();
  core::cSceneManager manager;
  std::unique_ptr<stage::cGameScene> scene = std::make_unique<stage::cGameScene>(manager);
  cPlaying() {
    behaviour::InstallEngine(scene->World());
    stage::cGameSceneSource src;
    src.working = &working;
    src.pristine = &pristine;
    src.startHero = &startHero;
    src.seedFixed = true;
    src.projectSwitches = false;
    src.directPlay = src.editorTestPlay = true;
    scene->SetSource(src);
    scene->SetStage(false, true);
    scene->SetPhase(stage::GS_PLAY);
    for (int i = 0; i < 120; ++i) scene->PlayFrame();
  }
};

void BM_FlowsAndPhysics300(benchmark::State& state) {
  cPlaying p;
  stage::cGameScene* scene = p.scene.get();

  const double t0 = ThreadCpuNs();
  for (auto _ : state) scene->PlayFrame();
  const double us = (ThreadCpuNs() - t0) / 1e3 / static_cast<double>(state.iterations());
  int alive = 0;
  for (auto& c : scene->World().m_charas) alive += c->m_bVanished ? 0 : 1;
  state.counters["us_per_frame"] = us;
  state.counters["budget_share"] = us / kBudgetUs;
  state.counters["target_share"] = 1.0 / 20;
  state.counters["characters"] = alive;
}
BENCHMARK(BM_FlowsAndPhysics300)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The behaviour engine's part alone: the frame reset, then trigger 0 and the
// flows of every character in each sub-step, without moving anyone.
void BM_FlowsOnly300(benchmark::State& state) {
  cPlaying p;
  stage::cStageWorld& w = p.scene->World();
  const double t0 = ThreadCpuNs();
  for (auto _ : state) {
    for (auto& c : w.m_charas) behaviour::ResetFlowFrame(*c);
    for (int u = 0; u < w.m_phys.subSteps; ++u) {
      ++w.m_nSubStepCounter;
      for (auto& c : w.m_charas) {
        behaviour::RaiseTrigger(*c, stage::TRG_ALWAYS, nullptr, 0);
        c->RunFlows(false);
      }
    }
  }
  const double us = (ThreadCpuNs() - t0) / 1e3 / static_cast<double>(state.iterations());
  state.counters["us_per_frame"] = us;
  state.counters["budget_share"] = us / kBudgetUs;
}
BENCHMARK(BM_FlowsOnly300)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

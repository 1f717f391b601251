// The expression language: RunCode on a typical statement in nanoseconds per
// call, and 300 characters each running one "コードの実行" a frame as a share
// of the frame budget of 1/60 s. The goal: at most 1/50 of the budget.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>

#include "behaviour/code.h"
#include "behaviour/commands.h"
#include "behaviour/flows.h"
#include "behaviour/handlers.h"
#include "data/stage.h"
#include "stage/chara.h"

namespace {

using namespace m4;

// Characters that each run the statement once per simulated frame.
constexpr int kCharacters = 300;
// Frame budget in microseconds, about 16667.
constexpr double kBudgetUs = 1e6 / 60;
const std::string kStatement = "my.v1 = ( my.hp * 3 + rand(1, 6) ) / 2";

// Only this thread's processor time is counted, so other load on the machine does not inflate the
// result.
double ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// Discards every message RunCode reports.
void Quiet(void*, const std::string&) {}

// Builds a world with one hero and `characters` NPCs placed one pixel apart from x 600. The shared
// def gets m_nKind 1 after the hero is made.
struct cBenchWorld {
  explicit cBenchWorld(int characters) {
    world.m_pStage = &stage;
    world.m_variables.assign(1000, 0);
    data::cCharaDef def;
    def.m_nMaxHp = 35;
    auto h = std::make_unique<stage::cHero>(world);
    h->Init(def, world.NextCharaSerial(), 400, 600);
    world.m_heroes.push_back(std::move(h));
    def.m_nKind = 1;
    for (int i = 0; i < characters; ++i) {
      auto c = std::make_unique<stage::cNpc>(world);
      c->Init(def, world.NextCharaSerial(), 600 + i, 600);
      world.m_charas.push_back(std::move(c));
    }
  }
  // stage is declared before world, so it exists when the constructor points world at it.
  data::cStage stage;
  stage::cStageWorld world;
};

void BM_RunCodeTypicalStatement(benchmark::State& state) {
  cBenchWorld b(1);
  stage::cChara& me = *b.world.m_charas.front();
  // Runs once untimed; any result other than 1 skips the case.
  if (behaviour::RunCode(kStatement, me, Quiet, nullptr) != 1) state.SkipWithError("the statement failed");
  for (auto _ : state) benchmark::DoNotOptimize(behaviour::RunCode(kStatement, me, Quiet, nullptr));
  // Reports the last stored v1, which shows that the statement really wrote to the character.
  state.counters["v1"] = me.m_v[1];
}
BENCHMARK(BM_RunCodeTypicalStatement)->Unit(benchmark::kNanosecond);

// Each character runs the statement through its command handler once a frame.
void BM_CodeCommand300(benchmark::State& state) {
  cBenchWorld b(kCharacters);
  data::cFlowCmd cmd;
  cmd.m_nType = behaviour::CMD_CODE;
  cmd.m_strText = kStatement;
  // The handler is looked up once, outside the timed frames.
  behaviour::EventHandler run = behaviour::EventLikeHandler(behaviour::CMD_CODE);
  if (!run) state.SkipWithError("no handler for the code command");
  const double t0 = ThreadCpuNs();
  for (auto _ : state) {
    for (auto& c : b.world.m_charas) {
      // The world's current character is set to each character before its handler call.
      b.world.m_pCurrentChara = c.get();
      run(*c, cmd);
    }
  }
  // One iteration is one frame. At 333 µs per frame, budget_share is 333 / 16667 = 0.02, which
  // equals target_share.
  const double us = (ThreadCpuNs() - t0) / 1e3 / static_cast<double>(state.iterations());
  state.counters["us_per_frame"] = us;
  state.counters["budget_share"] = us / kBudgetUs;
  state.counters["target_share"] = 1.0 / 50;
}
// MinTime(1.0) gives at least one second of runs, which smooths out the per-frame average.
BENCHMARK(BM_CodeCommand300)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

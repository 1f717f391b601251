// The behaviour engine's per-flow checks: a typical condition list, and key
// sequences from a common motion up to the costliest a flow can ask for (all
// nineteen keys, tolerance 255, an earlier step that never matches).
#include <benchmark/benchmark.h>

#include <memory>

#include "input/input_state.h"
#include "behaviour/conditions.h"
#include "data/stage.h"
#include "stage/chara.h"

namespace {

using namespace m4;

// One hero and one NPC, with the NPC set as the hero's target 0 once both exist.
struct cBenchWorld {
  cBenchWorld() {
    world.m_pStage = &stage;
    world.m_variables.assign(1000, 0);
    data::cCharaDef def;
    def.m_nMaxHp = 35;
    auto h = std::make_unique<stage::cHero>(world);
    h->Init(def, world.NextCharaSerial(), 400, 600);
    world.m_heroes.push_back(std::move(h));
    def.m_nKind = 1;
    auto c = std::make_unique<stage::cNpc>(world);
    c->Init(def, world.NextCharaSerial(), 600, 600);
    world.m_charas.push_back(std::move(c));
    world.Hero()->SetTarget(0, world.m_charas.front().get());
  }
  data::cStage stage;
  stage::cStageWorld world;
};

// Fills in kind and operator, then lets the adjust callable set the remaining fields; the auto&&
// parameter makes this a function template.
data::cCond Cond(int kind, int op, auto&& adjust) {
  data::cCond c;
  c.m_nKind = static_cast<uint8_t>(kind);
  c.m_nOperator = static_cast<uint8_t>(op);
  adjust(c);
  return c;
}

void BM_ConditionListOfSix(benchmark::State& state) {
  cBenchWorld b;
  std::vector<data::cCond> list{
      Cond(2, 0, [](data::cCond&) {}),
      Cond(3, 2, [](data::cCond&) {}),
      Cond(4, 3, [](data::cCond& c) { c.m_nValue = 50, c.m_nStatus = 1, c.m_nPercent = 1; }),
      Cond(4, 1, [](data::cCond& c) { c.m_nWhose = 1, c.m_nStatus = 6, c.m_nRightType = 1, c.m_nRandHigh = 99; }),
      Cond(6, 0, [](data::cCond& c) { c.m_nWhose = 1, c.m_nStatus = 4; }),
      Cond(7, 0, [](data::cCond& c) { c.m_nWhose = 1, c.m_nDirection = 6, c.m_nValue = 40; }),
  };
  stage::cChara* hero = b.world.Hero();
  // The whole six-condition list is evaluated for the hero each iteration.
  for (auto _ : state) benchmark::DoNotOptimize(behaviour::CheckConditionList(b.world, list, 0, hero));
}
BENCHMARK(BM_ConditionListOfSix);

// Builds a step of kKeyStepKeys entries: 1 at each listed index, 0 everywhere else, and
// m_nAnyLength 1.
data::cKeyStep Step(std::initializer_list<int> keys) {
  data::cKeyStep s;
  s.m_Keys.assign(data::kKeyStepKeys, 0);
  for (int k : keys) s.m_Keys[static_cast<size_t>(k)] = 1;
  s.m_nAnyLength = 1;
  return s;
}

// Down, down-right, right, button 1: the input of a quarter-circle motion.
void BM_KeySequenceQuarterCircle(benchmark::State& state) {
  input::cPadHistory in;
  // Sets the pad state and records it as one frame in the event logs.
  auto frame = [&](uint16_t d, uint16_t b) {
    in.m_nDirections = d, in.m_nButtons = b;
    in.UpdateEventLogs();
  };
  // Three frames of down, then down-right, right, and right with button 1, one frame each.
  for (int i = 0; i < 3; ++i) frame(input::DIR_DOWN, 0);
  frame(input::DIR_DOWN | input::DIR_RIGHT, 0);
  frame(input::DIR_RIGHT, 0);
  frame(input::DIR_RIGHT, 1);
  const std::vector<data::cKeyStep> steps{Step({4}), Step({8}), Step({2}), Step({11})};
  // A match with tolerance 3 is confirmed once before timing, so the loop measures a successful
  // match.
  if (!behaviour::MatchKeySequence(steps, 3, in, false, false)) state.SkipWithError("no match");
  for (auto _ : state) benchmark::DoNotOptimize(behaviour::MatchKeySequence(steps, 3, in, false, false));
}
BENCHMARK(BM_KeySequenceQuarterCircle);

// 200 frames with directions cycling through 16 values and buttons through i * 37 % 256 change
// state almost every frame, so every log fills with short runs.
void BM_KeySequenceWorstCase(benchmark::State& state) {
  input::cPadHistory in;
  for (int i = 0; i < 200; ++i) {  // every log full of short runs
    in.m_nDirections = static_cast<uint16_t>(i % 16);
    in.m_nButtons = static_cast<uint16_t>(i * 37 % 256);
    in.UpdateEventLogs();
  }
  data::cKeyStep all;
  // Every key gets value 2, the step the overview says can never match.
  all.m_Keys.assign(data::kKeyStepKeys, 2);  // every key released: never all at once
  data::cKeyStep last;
  last.m_Keys.assign(data::kKeyStepKeys, 0);
  last.m_Keys[9] = 1;  // any direction held
  last.m_nAnyLength = 1;
  last.m_nRule = 1;
  // A final frame holding left satisfies the last step, leaving the unmatched first step to force
  // a search back through the widest tolerance.
  in.m_nDirections = input::DIR_LEFT;
  in.UpdateEventLogs();
  const std::vector<data::cKeyStep> steps{all, last};
  // Tolerance 255 is the largest a flow can ask for.
  for (auto _ : state) benchmark::DoNotOptimize(behaviour::MatchKeySequence(steps, 255, in, false, false));
}
BENCHMARK(BM_KeySequenceWorstCase);

}  // namespace

// The trace's frame hash alone, on a 640x480 frame of 32-bit pixels (top byte
// unused), by each path: the plain loop of dependent multiplies, and the wide
// path that gives the same value. The reported CPU time is one frame's hash;
// run with --benchmark_repetitions to get best and median on a shared machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/frame_handoff.h"
#include "stage/frame_hash.h"
#include "stage/stage_runner.h"

namespace {

constexpr int kW = 640, kH = 480;

// Random bytes: no path may do better on them than on a drawn frame.
const std::vector<std::uint32_t>& Frame() {
  static const std::vector<std::uint32_t> frame = [] {
    std::vector<std::uint32_t> f(static_cast<size_t>(kW) * kH);
    std::mt19937 rng(14);
    for (auto& p : f) p = rng();
    return f;
  }();
  return frame;
}

void FrameHash(benchmark::State& state, m4::stage::eHashPath path) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(Frame().data());
  const size_t n = Frame().size() * 4;
  std::uint64_t h = 0;
  if (!m4::stage::FnvWith(path, h, bytes, 0)) {
    state.SkipWithError("this processor lacks the path");
    return;
  }
  for (auto _ : state) {
    h = m4::stage::kFnvBasis;
    m4::stage::FnvWith(path, h, bytes, n, m4::stage::kKeepXrgb);
    benchmark::DoNotOptimize(h);
  }
}

void BM_FrameHashPlain(benchmark::State& state) { FrameHash(state, m4::stage::eHashPath::kPlain); }
void BM_FrameHashAvx512(benchmark::State& state) { FrameHash(state, m4::stage::eHashPath::kAvx512); }

// What the trace calls: the frame view, its path picked at run time.
void BM_FrameHashView(benchmark::State& state) {
  m4::platform::cFrameView v;
  v.pixels = Frame().data();
  v.width = kW;
  v.height = kH;
  v.pitchBytes = kW * 4;
  v.topByteUnused = true;
  for (auto _ : state) benchmark::DoNotOptimize(m4::stage::HashFrameView(v));
}

}  // namespace

BENCHMARK(BM_FrameHashPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameHashAvx512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameHashView)->Unit(benchmark::kMicrosecond);

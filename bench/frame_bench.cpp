// The frame loop's own cost: one RunFrame with an empty scene, and handing a
// finished 8-bit 640x480 frame to presentation (converted to 32-bit). Each is
// reported beside a plain memcpy of the 32-bit frame measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <vector>

#include "core/scene_manager.h"
#include "platform/clock.h"
#include "platform/frame_handoff.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr std::size_t kFrameBytes = std::size_t{kW} * kH * 4;

// The thread's own processor time: steady when other programs share the machine.
double ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// Nanoseconds for one memcpy of the 32-bit frame: the best of several rounds.
double MemcpyNs() {
  static const double ns = [] {
    std::vector<std::uint8_t> a(kFrameBytes, 1), b(kFrameBytes);
    double best = 1e18;
    for (int round = 0; round < 20; ++round) {
      const double t0 = ThreadCpuNs();
      for (int i = 0; i < 50; ++i) {
        std::memcpy(b.data(), a.data(), kFrameBytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
      }
      best = std::min(best, (ThreadCpuNs() - t0) / 50);
    }
    return best;
  }();
  return ns;
}

template <class Fn>
void RunTimed(benchmark::State& state, Fn&& fn) {
  const double t0 = ThreadCpuNs();
  for (auto _ : state) fn();
  const double perIter = (ThreadCpuNs() - t0) / static_cast<double>(state.iterations());
  state.counters["memcpy_ns"] = MemcpyNs();
  state.counters["x_memcpy"] = perIter / MemcpyNs();
}

void BM_Memcpy32BitFrame(benchmark::State& state) {
  std::vector<std::uint8_t> a(kFrameBytes, 1), b(kFrameBytes);
  RunTimed(state, [&] {
    std::memcpy(b.data(), a.data(), kFrameBytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_Memcpy32BitFrame);

void BM_PresentIndexedFrame(benchmark::State& state) {
  std::vector<std::uint8_t> pixels(std::size_t{kW} * kH);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / kW);
  std::uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = static_cast<std::uint32_t>(i * 0x010203);
  m4::platform::cFrameView view{pixels.data(), kW, kH, kW, 8, palette};
  m4::platform::cFrameHandoff handoff;
  RunTimed(state, [&] {
    handoff.Submit(view);
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_PresentIndexedFrame);

void BM_RunFrameEmptyScene(benchmark::State& state) {
  m4::platform::cVirtualClock clock;
  m4::core::cSceneManager manager;
  manager.SetClock(&clock);
  manager.m_bDirect3D = false;  // no pacing: the frame's own work only
  manager.m_bTimerPacing = false;
  manager.SetFactory([](m4::core::cSceneManager& m, int) { return std::make_unique<m4::core::cScene>(m); });
  RunTimed(state, [&] { benchmark::DoNotOptimize(manager.RunFrame()); });
}
BENCHMARK(BM_RunFrameEmptyScene);

}  // namespace

// The player as a whole, exactly as `morvane4 --headless --test-play` runs it:
// the same entry, start-up, scene manager, drawing, frame hand-over and (with a
// trace) the frame hash, on the sample project's first stage. Each iteration
// plays the stage once for one frame and once for 1 + kFrames frames; the
// difference of the best of each is the cost of a frame of play (a difference
// per iteration would let one slow start-up make it small or even negative).
//   us_per_frame   wall time of one further frame
//   x_realtime     how many times faster than the 60 frames a second of play
//   startup_ms     process start to the end of the first frame (logs, data,
//                  window, pictures, fonts, the scene's first frame)
//   cpu_us_per_frame, cpu_startup_ms  the same in processor time of the
//                  process (both threads): on a machine shared with other
//                  work, wall time mostly measures the others.
// The title start-up runs the same entry without a stage. Each figure is the
// best of the iterations: a busy machine only ever adds time.
// Runs in this process find the shared libraries linked and fontconfig's
// configuration parsed by the runs before; the *_process benchmarks start the
// player binary itself, as a user does, and count all of it.
// An instruction count that does not move with the machine's load comes from
// `CALLGRIND=1 scripts/bench.sh` (callgrind over the binary itself).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "app/entry.h"

namespace {

constexpr int kFrames = 6000;
constexpr double kFrameBudgetUs = 1e6 / 60;

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Wall milliseconds of one run (-1 when it failed); its processor milliseconds in `cpu`.
double RunMs(std::vector<std::string> args, double* cpu = nullptr) {
  std::vector<char*> argv;
  static std::string name = "morvane4";
  argv.push_back(name.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const double c0 = CpuMs();
  const auto t0 = std::chrono::steady_clock::now();
  const int code = m4::app::RunPlayer(static_cast<int>(argv.size()) - 1, argv.data());
  const auto t1 = std::chrono::steady_clock::now();
  if (cpu) *cpu = CpuMs() - c0;
  if (code != 0) return -1;
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

std::vector<std::string> StageArgs(int frames, bool trace) {
  std::vector<std::string> a = {"--headless", "--test-play", "data\\stg4\\c01-1.stg4_000",
                                "--frames",   std::to_string(frames), "--seed", "1"};
  if (trace) {
    a.push_back("--trace-out");
    a.push_back("/dev/null");
  }
  a.push_back(M4_SAMPLE_DIR);
  return a;
}

void SampleStage(benchmark::State& state, bool trace) {
  double startup = 1e300, bestMany = 1e300, perFrame = 0, cpuOne = 1e300, cpuMany = 1e300;
  for (auto _ : state) {
    double c1 = 0, cN = 0;
    const double one = RunMs(StageArgs(1, trace), &c1);
    const double many = RunMs(StageArgs(1 + kFrames, trace), &cN);
    if (one < 0 || many < 0) {
      state.SkipWithError("the sample stage did not run");
      return;
    }
    startup = std::min(startup, one);
    bestMany = std::min(bestMany, many);
    cpuOne = std::min(cpuOne, c1);
    cpuMany = std::min(cpuMany, cN);
  }
  perFrame = std::max(0.0, (bestMany - startup) * 1000.0 / kFrames);
  state.counters["startup_ms"] = startup;
  state.counters["us_per_frame"] = perFrame;
  state.counters["x_realtime"] = perFrame > 0 ? kFrameBudgetUs / perFrame : 0;
  state.counters["cpu_startup_ms"] = cpuOne;
  state.counters["cpu_us_per_frame"] = std::max(0.0, (cpuMany - cpuOne) * 1000.0 / kFrames);
}

// Wall milliseconds of the player binary started as a new process (-1 when it
// failed); the processor milliseconds it used (user + system) in `cpu`.
double ProcessMs(std::vector<std::string> args, double& cpu) {
  std::vector<char*> argv;
  std::string binary = M4_PLAYER_BINARY;
  argv.push_back(binary.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  const auto t1 = std::chrono::steady_clock::now();
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  cpu = ms(usage.ru_utime) + ms(usage.ru_stime);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// The best start-up of the iterations; `run` returns wall milliseconds (-1 when
// it failed) and sets the processor milliseconds.
template <class Run>
void BestStartup(benchmark::State& state, Run run, const char* failure) {
  double best = 1e300, bestCpu = 1e300;
  for (auto _ : state) {
    double cpu = 0;
    const double ms = run(cpu);
    if (ms < 0) {
      state.SkipWithError(failure);
      return;
    }
    best = std::min(best, ms);
    bestCpu = std::min(bestCpu, cpu);
  }
  state.counters["startup_ms"] = best;
  state.counters["cpu_startup_ms"] = bestCpu;
}

// Start-up of a new process to the end of its first frame (and its exit).
void ProcessStartup(benchmark::State& state, const std::vector<std::string>& args) {
  BestStartup(state, [&](double& cpu) { return ProcessMs(args, cpu); }, "the player binary did not run");
}

void BM_StageStartupProcess(benchmark::State& state) { ProcessStartup(state, StageArgs(1, false)); }
void BM_TitleStartupProcess(benchmark::State& state) {
  ProcessStartup(state, {"--headless", "--frames", "1", M4_SAMPLE_DIR});
}

void BM_SampleStage(benchmark::State& state) { SampleStage(state, false); }
void BM_SampleStageTraced(benchmark::State& state) { SampleStage(state, true); }

void BM_TitleStartup(benchmark::State& state) {
  BestStartup(
      state, [](double& cpu) { return RunMs({"--headless", "--frames", "1", M4_SAMPLE_DIR}, &cpu); },
      "the sample's title did not start");
}

}  // namespace

BENCHMARK(BM_SampleStage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SampleStageTraced)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TitleStartup)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StageStartupProcess)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TitleStartupProcess)->Unit(benchmark::kMillisecond)->Iterations(5);

// The way into the game, headless on the sample, through the player's own entry:
//   title_ms      process start to the end of the first title frame
//   to_stage_ms   from there to the end of the first stage frame, played from
//                 the title by a scripted pad (new game, onto the first stage,
//                 confirm), frames run as fast as the machine allows
//   read_ms       reading every byte of the sample folder once (the same files
//                 the start-up reads, and more)
//   title_x_read, to_stage_x_read   each figure as a multiple of read_ms
// Each figure is the best of the iterations: a busy machine only ever adds time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/entry.h"

namespace {

namespace fs = std::filesystem;

// New game in the first slot, two cells right onto the first stage, open its
// box, up onto "enter" and confirm; then idle.
constexpr const char* kToStageScript =
    "40:0\n1:0x10\n30:0\n1:0x10\n60:0\n1:0x2\n12:0\n1:0x2\n32:0\n1:0x10\n20:0\n1:0x4\n10:0\n1:0x10\n300:0\n";
constexpr int kSearchFrames = 600;

double RunMs(std::vector<std::string> args) {
  std::vector<char*> argv;
  static std::string name = "morvane4";
  argv.push_back(name.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  const int code = m4::app::RunPlayer(static_cast<int>(argv.size()) - 1, argv.data());
  const auto t1 = std::chrono::steady_clock::now();
  if (code != 0) return -1;
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

double ReadFolderMs(const fs::path& dir) {
  std::vector<char> buffer(1 << 16);
  const auto t0 = std::chrono::steady_clock::now();
  size_t bytes = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
      bytes += static_cast<size_t>(in.gcount());
  }
  const auto t1 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(bytes);
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// The whole-run frame at which the first stage frame ends, or 0.
long long FirstStageFrame(const fs::path& script, const fs::path& trace, const fs::path& game) {
  if (RunMs({"--headless", "--input", script.string(), "--frames", std::to_string(kSearchFrames), "--trace-out",
             trace.string(), game.string()}) < 0)
    return 0;
  std::ifstream in(trace);
  std::string line;
  for (long long n = 1; std::getline(in, line); ++n)
    if (line.find("\"scene\":\"stage\"") != std::string::npos) return n;
  return 0;
}

void BM_TitleAndFirstStage(benchmark::State& state) {
  const fs::path work = fs::temp_directory_path() / "m4bench_run_flow";
  fs::create_directories(work);
  const fs::path script = work / "to_stage.txt";
  std::ofstream(script) << kToStageScript;
  // A copy: a new game may leave saves behind, and the build's sample stays as built.
  const fs::path game = work / "game";
  fs::remove_all(game);
  fs::copy(M4_SAMPLE_DIR, game, fs::copy_options::recursive);
  const long long stageFrame = FirstStageFrame(script, work / "trace.jsonl", game);
  double title = 1e300, toStage = 1e300, read = 1e300;
  for (auto _ : state) {
    read = std::min(read, ReadFolderMs(game));
    const double first = RunMs({"--headless", "--input", script.string(), "--frames", "1", game.string()});
    if (first < 0) {
      state.SkipWithError("the sample's title did not start");
      return;
    }
    title = std::min(title, first);
    if (stageFrame == 0) continue;
    const double whole =
        RunMs({"--headless", "--input", script.string(), "--frames", std::to_string(stageFrame), game.string()});
    if (whole >= 0) toStage = std::min(toStage, whole - first);
  }
  state.counters["title_ms"] = title;
  state.counters["read_ms"] = read;
  state.counters["title_x_read"] = read > 0 ? title / read : 0;
  if (stageFrame == 0) {
    // The title screens that lead into a stage are not there yet.
    state.counters["to_stage_ms"] = -1;
    return;
  }
  state.counters["to_stage_frames"] = static_cast<double>(stageFrame - 1);
  state.counters["to_stage_ms"] = toStage;
  state.counters["to_stage_x_read"] = read > 0 ? toStage / read : 0;
}

}  // namespace

BENCHMARK(BM_TitleAndFirstStage)->Unit(benchmark::kMillisecond)->Iterations(3);

// --verify-replay of a ten-minute replay of the sample's longest stage, through
// the player's own entry: the replay is recorded once by a test play with
// --save-replay (the hero standing still for 36,000 frames), then verified.
//   frames        stage frames the verification played (as it printed them)
//   x_realtime    frames per second of the verification over the 60 of play,
//                 its start-up (a verification stopped after one frame) taken off
//   startup_ms    the start-up of a verification
// Target: x_realtime of 200 or more. Each figure is the best of the iterations.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/entry.h"

namespace {

constexpr long long kFrames = 36000;  // ten minutes at 60 frames a second
constexpr const char* kStage = "data\\stg4\\c01-1.stg4_000";

// Runs the player; its standard output goes to `out` (when given).
double RunMs(std::vector<std::string> args, const std::string& out = "") {
  std::vector<char*> argv;
  static std::string name = "morvane4";
  argv.push_back(name.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int file = open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(file, STDOUT_FILENO);
  close(file);
  const auto t0 = std::chrono::steady_clock::now();
  const int code = m4::app::RunPlayer(static_cast<int>(argv.size()) - 1, argv.data());
  const auto t1 = std::chrono::steady_clock::now();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  if (code != 0) return -1;
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

long long PrintedFrames(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  const size_t at = s.find("\"frames\":");
  return at == std::string::npos ? -1 : std::stoll(s.substr(at + 9));
}

void BM_VerifyReplay(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "m4bench_replay";
  std::filesystem::create_directories(dir);
  const std::string input = (dir / "still.txt").string(), replay = (dir / "ten-minutes.rpl4_904").string(),
                    printed = (dir / "verify.json").string();
  std::ofstream(input) << kFrames << ":0\n";
  // The recording: fade-in and the first frame of play come before the script's frames.
  if (RunMs({"--headless", "--test-play", kStage, "--input", input, "--frames", std::to_string(kFrames + 20), "--seed",
             "1", "--save-replay", replay, M4_SAMPLE_DIR}) < 0) {
    state.SkipWithError("the replay could not be recorded");
    return;
  }
  double startup = 1e300, perFrame = 1e300;
  long long frames = 0;
  for (auto _ : state) {
    const double one = RunMs({"--verify-replay", replay, "--frames", "1", M4_SAMPLE_DIR});
    const double all = RunMs({"--verify-replay", replay, M4_SAMPLE_DIR}, printed);
    frames = PrintedFrames(printed);
    if (one < 0 || all < 0 || frames <= 1) {
      state.SkipWithError("the replay did not verify");
      return;
    }
    startup = std::min(startup, one);
    perFrame = std::min(perFrame, (all - one) * 1000.0 / static_cast<double>(frames - 1));
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["startup_ms"] = startup;
  state.counters["us_per_frame"] = perFrame;
  state.counters["x_realtime"] = perFrame > 0 ? (1e6 / 60) / perFrame : 0;
  std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_VerifyReplay)->Unit(benchmark::kMillisecond)->Iterations(2);

// The bundled sample game, as the build made it, played headless: it must start
// from the title and straight into each of its stages without a load failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/process.h"
#include "support/temp_dir.h"

namespace m4::test {
namespace {

namespace fs = std::filesystem;

// Lines of the report log that tell of a file the player could not load.
std::string LoadFailures(const std::string& report) {
  std::istringstream in(report);
  std::string line, found;
  for (; std::getline(in, line);)
    if (line.find("失敗") != std::string::npos || line.find("MessageBox [エラー]") != std::string::npos ||
        line.find("Err") != std::string::npos)
      found += line + "\n";
  return found;
}

TEST(SampleGame, PlaysThreeHundredFramesWithoutALoadFailure) {
  const struct {
    const char* what;
    std::vector<std::string> args;
  } runs[] = {
      {"from the title", {}},
      {"stage 1 directly", {"--test-play", "data\\stg4\\c01-1.stg4_000"}},
      {"stage 2 directly", {"--test-play", "data\\stg4\\c02-1.stg4_000"}},
      {"stage 3 directly", {"--test-play", "data\\stg4\\c03-1.stg4_000"}},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    // A copy, so the run neither meets a player started by `make play` nor
    // leaves its logs in the build.
    cTempDir dir;
    fs::copy(M4_SAMPLE_DIR, dir.path(), fs::copy_options::recursive);
    std::vector<std::string> args = {PlayerBinary(), "--headless", "--frames", "300"};
    args.insert(args.end(), run.args.begin(), run.args.end());
    args.push_back(dir.path().string());
    const cProcessResult r = RunProcess(args, 30000);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string report = ReadFile(dir.path() / "Report_Game.txt");
    EXPECT_NE(report.find("Frames run : 300\n"), std::string::npos) << report;
    EXPECT_EQ(LoadFailures(report), "");
  }
}

}  // namespace
}  // namespace m4::test

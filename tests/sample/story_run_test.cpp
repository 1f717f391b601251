// The sample played from the title by one input script: a new game, onto the
// map, into the first stage, paused and quit back to the title.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace m4::test {
namespace {

// The scene of each line of a whole-run trace, with repeats folded.
std::vector<std::string> SceneSequence(const std::string& trace) {
  std::vector<std::string> out;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("\"scene\":\"");
    if (at == std::string::npos) continue;
    const size_t from = at + 9, to = line.find('"', from);
    const std::string scene = line.substr(from, to - from);
    if (out.empty() || out.back() != scene) out.push_back(scene);
  }
  return out;
}

TEST(SampleStoryRun, NewGameIntoTheFirstStageAndQuitFromThePause) {
  cTempDir dir;
  // The run saves to a story slot: a copy of the sample keeps the build's clean.
  std::filesystem::copy(M4_SAMPLE_DIR, dir / "game", std::filesystem::copy_options::recursive);
  // Title: new game, the first slot. Map: two steps right onto Green Hills,
  // open its box, "Enter the stage". Stage: after the caption the opening
  // message holds the game (from about the 101st frame of this part of the
  // script); button 1 closes it once its key delay is over; then Space and quit.
  dir.Write("input.txt",
            "40:0\n1:0x10\n30:0\n1:0x10\n60:0\n"
            "1:0x2\n10:0\n1:0x2\n30:0\n1:0x10\n20:0\n1:0x4\n10:0\n1:0x10\n"
            "120:0\n1:0x10\n30:0\n1:0x1000\n20:0\n1:0x4\n10:0\n1:0x10\n80:0\n");
  const cProcessResult r = RunProcess({PlayerBinary(), "--headless", "--input", (dir / "input.txt").string(), "--frames",
                                       "560", "--trace-out", (dir / "t.jsonl").string(), (dir / "game").string()},
                                      120000);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> expected = {"title", "map", "stage", "title"};
  EXPECT_EQ(SceneSequence(ReadFile(dir / "t.jsonl")), expected);
}

// After the opening message, walking into the spiked gap costs a life; the retry menu gives up and the
// map shows the run with that life gone.
TEST(SampleStoryRun, ADeathOffersTheRetryMenuAndGivesUpToTheMap) {
  cTempDir dir;
  std::filesystem::copy(M4_SAMPLE_DIR, dir / "game", std::filesystem::copy_options::recursive);
  dir.Write("input.txt",
            "40:0\n1:0x10\n30:0\n1:0x10\n60:0\n"
            "1:0x2\n10:0\n1:0x2\n30:0\n1:0x10\n20:0\n1:0x4\n10:0\n1:0x10\n"
            "120:0\n1:0x10\n300:0x2\n120:0\n1:0x8\n10:0\n1:0x10\n80:0\n");
  const cProcessResult r = RunProcess({PlayerBinary(), "--headless", "--input", (dir / "input.txt").string(), "--frames",
                                       "900", "--trace-out", (dir / "t.jsonl").string(), (dir / "game").string()},
                                      120000);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string trace = ReadFile(dir / "t.jsonl");
  const std::vector<std::string> expected = {"title", "map", "stage", "map"};
  EXPECT_EQ(SceneSequence(trace), expected);
  EXPECT_NE(trace.find("\"sounds\":[8]"), std::string::npos) << "the hero died";
  const std::string last = trace.substr(trace.rfind("{\"frame\""));
  EXPECT_NE(last.find("\"scene\":\"map\",\"run\":{\"mode\":0,\"stage\":1,\"part\":1,\"lives\":1,"), std::string::npos)
      << last;
}

}  // namespace
}  // namespace m4::test

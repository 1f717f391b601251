// Traces of the whole run: without a stage to test, the player starts at the
// title and every frame of every scene has a line; a test play's stage lines end
// with the scene and the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace m4::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(SampleRunTrace, EveryFrameFromTheTitleHasALine) {
  cTempDir dir;
  // A copy: runs in parallel must not meet in one project folder (one player per folder).
  std::filesystem::copy(M4_SAMPLE_DIR, dir / "game", std::filesystem::copy_options::recursive);
  dir.Write("input.txt", "20:0\n");
  const cProcessResult r = RunProcess({PlayerBinary(), "--headless", "--input", (dir / "input.txt").string(), "--frames",
                                       "20", "--trace-out", (dir / "t.jsonl").string(), (dir / "game").string()},
                                      60000);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = Lines(ReadFile(dir / "t.jsonl"));
  ASSERT_EQ(lines.size(), 20u);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string head = "{\"frame\":" + std::to_string(i + 1) + ",\"scene\":\"title\",\"run\":null,\"sounds\":[";
    EXPECT_EQ(lines[i].rfind(head, 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find("\"hash\":\""), std::string::npos) << lines[i];
  }
}

TEST(SampleRunTrace, TestPlayLinesEndWithTheSceneAndTheRun) {
  cTempDir dir;
  // A copy: runs in parallel must not meet in one project folder (one player per folder).
  std::filesystem::copy(M4_SAMPLE_DIR, dir / "game", std::filesystem::copy_options::recursive);
  const cProcessResult r =
      RunProcess({PlayerBinary(), "--headless", "--test-play", "data\\stg4\\c01-1.stg4_000", "--frames", "5", "--seed",
                  "1", "--trace-out", (dir / "t.jsonl").string(), (dir / "game").string()},
                 60000);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = Lines(ReadFile(dir / "t.jsonl"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("{\"frame\":1,\"hero\":", 0), 0u) << "stage lines keep their fields and numbering";
  const std::string tail =
      ",\"scene\":\"stage\",\"run\":{\"mode\":2,\"stage\":1,\"part\":1,\"lives\":999999,\"score\":0,\"stage_score\":0}}";
  EXPECT_EQ(lines[4].substr(lines[4].size() - tail.size()), tail);
}

// The ending stage clears itself and ends without a key; direct play then
// starts it again, so the clear sound comes back at a steady pace.
TEST(SampleRunTrace, TheEndingEndsByItselfAndDirectPlayRepeatsIt) {
  cTempDir dir;
  // A copy: runs in parallel must not meet in one project folder (one player per folder).
  std::filesystem::copy(M4_SAMPLE_DIR, dir / "game", std::filesystem::copy_options::recursive);
  const cProcessResult r =
      RunProcess({PlayerBinary(), "--headless", "--test-play", "data\\stg4\\c04-1.stg4_000", "--frames", "300", "--seed",
                  "1", "--trace-out", (dir / "t.jsonl").string(), (dir / "game").string()},
                 60000);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = Lines(ReadFile(dir / "t.jsonl"));
  ASSERT_EQ(lines.size(), 300u);
  std::vector<int> clears;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("\"sounds\":[14]") != std::string::npos) clears.push_back(static_cast<int>(i + 1));
  ASSERT_GE(clears.size(), 3u);
  const int period = clears[1] - clears[0];
  EXPECT_GT(period, 50) << "the result shows for 50 frames before the stage ends";
  for (size_t i = 2; i < clears.size(); ++i) EXPECT_EQ(clears[i] - clears[i - 1], period);
}

}  // namespace
}  // namespace m4::test

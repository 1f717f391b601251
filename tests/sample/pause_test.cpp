// The space bar pauses a stage whose project allows it, and pressing it again
// resumes; a direction held through the pause acts again at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/system_data.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/trace_reader.h"

namespace m4::test {
namespace {

namespace fs = std::filesystem;

TEST(SamplePause, SpacePausesTheStageAndResumesIt) {
  cTempDir dir;
  fs::copy(M4_SAMPLE_DIR, dir.path(), fs::copy_options::recursive);
  data::cSystemData system;
  ASSERT_TRUE(system.LoadFromFile(dir / "data" / "System.dat"));
  system.SetField(data::SYS_SPACE_PAUSES, 1);
  ASSERT_TRUE(system.SaveToFile(dir / "data" / "System.dat"));
  // Frames 1-30 idle, 31-50 right, 51 right and Space, 52-80 right, 81 right
  // and Space, 82-100 right.
  // The opening message holds the game in frame 12: the script's next eleven
  // frames (ten of key delay, then button 1) are its frozen frames.
  dir.Write("input.txt", "22:0\n1:0x10\n18:0\n20:0x2\n1:0x1002\n29:0x2\n1:0x1002\n19:0x2\n");
  const cProcessResult r = RunProcess({PlayerBinary(), "--headless", "--test-play", "data\\stg4\\c01-1.stg4_000",
                                       "--frames", "100", "--seed", "1", "--trace-out", (dir / "t.jsonl").string(),
                                       "--input", (dir / "input.txt").string(), dir.path().string()},
                                      60000);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<cTraceFrame> t = ReadTrace(ReadFile(dir / "t.jsonl"));
  ASSERT_EQ(t.size(), 100u);
  auto x = [&](int frame) { return t[static_cast<size_t>(frame - 1)].hero.x; };
  EXPECT_GT(x(50), x(31)) << "walking before the pause";
  for (int f = 51; f <= 81; ++f) EXPECT_EQ(x(f), x(50)) << "paused at frame " << f;
  EXPECT_GT(x(82), x(81)) << "the held direction acts again as soon as play resumes";
}

}  // namespace
}  // namespace m4::test

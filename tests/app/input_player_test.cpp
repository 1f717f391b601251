// The player binary with --input: a script that does not parse stops it before
// the start, and a damaged key configuration is reported and replaced.
#include <gtest/gtest.h>

#include "data/user_data.h"
#include "support/game_bitmaps.h"
#include "support/minimal_project.h"
#include "support/process.h"

namespace m4::test {
namespace {


TEST(InputPlayer, ABadScriptLineIsABadCommandLine) {
  cTempDir dir;
  MakeMinimalProject(dir.path());
  dir.Write("in.txt", "10:0x10\n5:0x1,left\n");
  auto r = RunProcess({PlayerBinary(), "--input", (dir / "in.txt").string(), "--frames", "5", dir.path().string()},
                      kQuickRunMs);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "morvane4: " + (dir / "in.txt").string() +
                       ":2: 'left' is not a word (decimal, or hexadecimal after 0x)\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "Report_Game.txt")) << "nothing started";
}

// Entry 3 names device 12, which is outside the accepted range. The run logs that the default keys
// replace it, then plays all 90 frames, although the script covers only 60.
TEST(InputPlayer, ScriptedRunWithADamagedKeyConfigurationReportsItAndPlays) {
  cTempDir dir;
  MakeMinimalProject(dir.path());
  ASSERT_TRUE(WriteGameBitmaps(dir.path()));  // the title's pictures
  data::cKeyConfig config = data::cKeyConfig::Defaults();
  config.m_nUse = 1;
  config.m_Keys[3].m_nDevice = 12;
  dir.Write("user_data/KeyConfig.dat", config.ToBytes());
  dir.Write("in.txt", "30:0x10\n30:0x1\n");
  auto r = RunProcess({PlayerBinary(), "--input", (dir / "in.txt").string(), "--frames", "90", dir.path().string()},
                      kQuickRunMs);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string report = ReadFile(dir / "Report_Game.txt");
  EXPECT_NE(report.find("user_data\\KeyConfig.dat: entry 3 names device 12 (0 to 7 for a joystick, 8 for the "
                        "keyboard); the default keys are used\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("Frames run : 90\n"), std::string::npos) << report;
}

}  // namespace
}  // namespace m4::test

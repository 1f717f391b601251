// The key configuration file: values that would index past the pad's tables
// make the whole file fall back to the defaults, with a report line.
#include "input/key_config.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/report_log.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace m4::input {
namespace {

// Opens the report log in the temp directory. Load writes a configuration as bytes and reads it
// back into an object primed with m_nUse 7, so that a kept value would show.
struct KeyConfigFile : ::testing::Test {
  KeyConfigFile() { core::ReportOpen(dir / "Report_Game.txt"); }
  data::cKeyConfig Load(const data::cKeyConfig& written) {
    dir.Write("KeyConfig.dat", written.ToBytes());
    data::cKeyConfig out;
    out.m_nUse = 7;  // whatever was there before is replaced
    // The first path is the file that is read; the second is the name the report line uses.
    input::LoadKeyConfig(dir / "KeyConfig.dat", "user_data\\KeyConfig.dat", out);
    return out;
  }
  std::string Report() { return test::ReadFile(dir / "Report_Game.txt"); }

  test::cTempDir dir;
};

// Differs from the defaults in its use flag, its joystick count and entries 4 and 5, so a fallback
// to the defaults is visible in the bytes.
data::cKeyConfig Custom() {
  data::cKeyConfig c = data::cKeyConfig::Defaults();
  c.m_nUse = 1;
  c.m_nJoysticks = 2;
  c.m_Keys[4] = {8, 0x20, 0};  // button 1 on Space
  c.m_Keys[5] = {1, 0x8000, 0};
  return c;
}

TEST_F(KeyConfigFile, AGoodFileIsUsedAsWritten) {
  EXPECT_EQ(Load(Custom()).ToBytes(), Custom().ToBytes());
  EXPECT_EQ(Report(), "");
}

// Both a missing file and one cut to 100 bytes give the defaults and write no report line.
TEST_F(KeyConfigFile, MissingOrShortFileGivesTheDefaultsQuietly) {
  data::cKeyConfig out = Custom();
  input::LoadKeyConfig(dir / "absent.dat", "user_data\\KeyConfig.dat", out);
  EXPECT_EQ(out.ToBytes(), data::cKeyConfig::Defaults().ToBytes());
  dir.Write("short.dat", Custom().ToBytes().substr(0, 100));
  out = Custom();
  input::LoadKeyConfig(dir / "short.dat", "user_data\\KeyConfig.dat", out);
  EXPECT_EQ(out.ToBytes(), data::cKeyConfig::Defaults().ToBytes());
  EXPECT_EQ(Report(), "");
}

TEST_F(KeyConfigFile, OutOfRangeValuesFallBackToTheDefaultsWithAReportLine) {
  struct Case {
    const char* line;
    std::function<void(data::cKeyConfig&)> spoil;
  };
  // Each case breaks one field of a good file. The limits are: count 4 to 12, joysticks 0 to 8,
  // device 0 to 8, and code below 256. Both ends of a range are tried where the report wording
  // shows it.
  const Case cases[] = {
      {"it holds 13 entries (4 to 12 expected)", [](data::cKeyConfig& c) { c.m_nCount = 13; }},
      {"it holds 3 entries (4 to 12 expected)", [](data::cKeyConfig& c) { c.m_nCount = 3; }},
      {"it holds -1 entries (4 to 12 expected)", [](data::cKeyConfig& c) { c.m_nCount = -1; }},
      {"it polls 9 joysticks (0 to 8 expected)", [](data::cKeyConfig& c) { c.m_nJoysticks = 9; }},
      {"it polls -2 joysticks (0 to 8 expected)", [](data::cKeyConfig& c) { c.m_nJoysticks = -2; }},
      {"entry 2 names device 9 (0 to 7 for a joystick, 8 for the keyboard)",
       [](data::cKeyConfig& c) { c.m_Keys[2].m_nDevice = 9; }},
      {"entry 11 names device -1 (0 to 7 for a joystick, 8 for the keyboard)",
       [](data::cKeyConfig& c) { c.m_Keys[11].m_nDevice = -1; }},
      {"entry 6 has key code 300 (below 256 expected)", [](data::cKeyConfig& c) { c.m_Keys[6].m_nCode = 300; }},
  };
  for (const Case& k : cases) {
    // Empties the report before each case so that the comparison sees exactly one line.
    dir.Write("Report_Game.txt", "");
    data::cKeyConfig bad = Custom();
    k.spoil(bad);
    EXPECT_EQ(Load(bad).ToBytes(), data::cKeyConfig::Defaults().ToBytes()) << k.line;
    // The line format is: the display name, a colon, the reason, then "; the default keys are
    // used".
    EXPECT_EQ(Report(), std::string("user_data\\KeyConfig.dat: ") + k.line + "; the default keys are used\n");
  }
}

// With a count of 6 only entries 0 to 5 are checked, so entry 8's device 42 passes and the file is
// kept byte for byte.
TEST_F(KeyConfigFile, EntriesPastTheCountAreNotChecked) {
  data::cKeyConfig c = Custom();
  c.m_nCount = 6;
  c.m_Keys[8] = {42, 0xFFFF, 0};  // never read
  EXPECT_EQ(Load(c).ToBytes(), c.ToBytes());
}

}  // namespace
}  // namespace m4::input

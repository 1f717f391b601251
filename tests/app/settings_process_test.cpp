// System.ini, the drawing-mode question and the system report, seen from
// outside: the player run as a user runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/system_report.h"
#include "data/user_data.h"
#include "support/game_bitmaps.h"
#include "support/minimal_project.h"
#include "support/process.h"

namespace m4::test {
namespace {


// Writes the text in binary mode, so the CR LF or LF line ends each test chooses reach the reader
// byte for byte.
void WriteIni(const std::filesystem::path& dir, const std::string& text) {
  std::ofstream f(dir / "System.ini", std::ios::binary);
  f << text;
}

// Runs the player as a child process in headless mode for five frames, bounded by kQuickRunMs.
// Extra options go before the project folder, which is always the last argument.
cProcessResult Play(const cTempDir& dir, std::vector<std::string> extra = {}) {
  std::vector<std::string> args{PlayerBinary(), "--headless", "--frames", "5"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(dir.path().string());
  return RunProcess(args, kQuickRunMs);
}

TEST(SettingsProcess, SystemIniDecidesTheStart) {
  // A missing file: one report entry and box, then every default (full screen).
  {
    cTempDir dir;
    MakeMinimalProject(dir.path());
    ASSERT_TRUE(WriteGameBitmaps(dir.path()));
    // Removed so that the run sees no System.ini, whatever the minimal project left in the folder.
    std::filesystem::remove(dir.path() / "System.ini");
    auto r = Play(dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string report = ReadFile(dir.path() / "Report_Game.txt");
    // The failed read shows up as a message box entry in the report. The run still exits with 0,
    // and it carries on with the defaults, whose window mode is full screen.
    EXPECT_NE(report.find("MessageBox [エラー] System.ini の読み込みに失敗しました！"), std::string::npos) << report;
    EXPECT_NE(report.find("Mode : Fullscreen\n"), std::string::npos) << report;
  }
  // Left open: an unattended run starts with the remembered choice and keeps it in Boot.dat.
  {
    cTempDir dir;
    MakeMinimalProject(dir.path());
    ASSERT_TRUE(WriteGameBitmaps(dir.path()));
    // Direct3D=2 leaves the back-end to the start-up question. The unattended run answers it with
    // the remembered choice, stores back-end 1 in Boot.dat under user_data, and the report names
    // Direct3D.
    WriteIni(dir.path(), "Direct3D=2\r\nWindowMode=1\r\nExit\r\n");
    auto r = Play(dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    data::cBootChoice boot;
    ASSERT_TRUE(boot.LoadFromFile(dir.path() / "user_data" / "Boot.dat"));
    EXPECT_EQ(boot.m_nBackEnd, 1);
    EXPECT_NE(ReadFile(dir.path() / "Report_Game.txt").find("Back-end : Direct3D\n"), std::string::npos);
  }
  // Refused display modes end the start with their message.
  struct cCase {
    const char* ini;
    const char* message;
  };
  // Each pair is a System.ini text whose display settings are refused, with the message expected
  // on standard error. These runs write no game bitmaps, and the process exits with 1.
  const cCase refused[] = {
      {"Direct3D=1\nWindowMode=1\nBpp=16\nExit\n", "ウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！"},
      {"Direct3D=0\nWindowMode=0\nBpp=24\nExit\n", "System.iniと画面の設定を見直して下さい！"},
  };
  for (const cCase& c : refused) {
    cTempDir dir;
    MakeMinimalProject(dir.path());
    WriteIni(dir.path(), c.ini);
    auto r = Play(dir);
    EXPECT_EQ(r.exitCode, 1) << c.ini;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// An 8-bit screen blends through the table of the player's screen level: a
// start without it fails with the loader's message naming the file.
TEST(SettingsProcess, AnEightBitScreenStartsOnlyWithItsBlendTable) {
  // Runs once without the blend table and once with it, so one project shows both the failed start
  // and the accepted one.
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "table present" : "table missing");
    cTempDir dir;
    MakeMinimalProject(dir.path());
    ASSERT_TRUE(WriteGameBitmaps(dir.path()));
    // DirectDraw full screen at Bpp=8 asks for the 8-bit screen that needs the blend table.
    WriteIni(dir.path(), "Direct3D=0\nWindowMode=0\nBpp=8\nExit\n");
    if (present) {
      std::filesystem::create_directories(dir.path() / "bmp" / "hbt");
      // The table is written as 65536 copies of one byte. The case depends only on the loader
      // accepting that file.
      std::ofstream(dir.path() / "bmp" / "hbt" / "hbt00.dat", std::ios::binary) << std::string(65536, '\x10');
    }
    auto r = Play(dir);
    const std::string report = ReadFile(dir.path() / "Report_Game.txt");
    // The report names the file with backslashes, as a project path.
    const bool told = report.find("MessageBox [エラー] bmp\\hbt\\hbt00.dat の読み込みに失敗！") != std::string::npos;
    EXPECT_EQ(r.exitCode, present ? 0 : 1) << r.err;
    EXPECT_EQ(told, !present) << report;
  }
}

TEST(SettingsProcess, FreeStageOfSystemIniIsPlayedDirectly) {
  cTempDir dir;
  MakeMinimalProject(dir.path());
  ASSERT_TRUE(WriteGameBitmaps(dir.path()));
  WriteMinimalStage(dir.path() / "data" / "stg4" / "c01.stg4_000");
  // CR LF lines: the path keeps its CR, and the newest-revision search still finds the file.
  WriteIni(dir.path(), "Direct3D=1\r\nWindowMode=1\r\nFreeStage=data\\stg4\\c01.stg4_000\r\nExit\r\n");
  const auto trace = dir.path() / "trace.jsonl";
  auto r = Play(dir, {"--trace-out", trace.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The trace holds one JSON object per line. A scene field of stage shows that the run went
  // straight to the stage instead of the title.
  EXPECT_NE(ReadFile(trace).find("\"scene\":\"stage\""), std::string::npos) << "the run starts in the stage";

  // A stage outside the project folder is not taken (not even looked for): the run starts at the title.
  WriteIni(dir.path(), "Direct3D=1\r\nWindowMode=1\r\nFreeStage=..\\c01.stg4_000\r\nExit\r\n");
  // Cleared first so the next check cannot match lines left by the previous run.
  std::filesystem::remove(trace);
  auto outside = Play(dir, {"--trace-out", trace.string()});
  EXPECT_EQ(outside.exitCode, 0) << outside.err;
  EXPECT_EQ(ReadFile(trace).find("\"scene\":\"stage\""), std::string::npos);
  // The stage's name is also absent from the report, so a path outside the project is rejected
  // before any lookup.
  EXPECT_EQ(ReadFile(dir.path() / "Report_Game.txt").find("c01.stg4_000"), std::string::npos);
}

TEST(SystemReport, HeadingsCarryThisMachinesValues) {
  // Reads the machine running the test, so only presence and ranges are checked, not fixed values.
  // Free virtual memory must be strictly below the total.
  const platform::cSystemInfo info = platform::GatherSystemInfo(std::filesystem::current_path());
  EXPECT_FALSE(info.kernel.empty());
  EXPECT_FALSE(info.cpuModel.empty());
  EXPECT_GE(info.cpuCount, 1);
  EXPECT_GT(info.memTotal, 0u);
  EXPECT_GT(info.memFree, 0u);
  EXPECT_LE(info.memFree, info.memTotal);
  EXPECT_GT(info.virFree, 0u);
  EXPECT_LT(info.virFree, info.virTotal);
  EXPECT_GT(info.diskFree, 0u);

  // The report's last line shows these fields as the path, then the two numbers in brackets, then
  // the third.
  const app::cReportFont font{"/fonts/ipag.ttf", 16, 8, 128};
  const std::vector<std::string> lines = app::SystemReportLines(info, nullptr, font);
  const char* headings[] = {"OS : ",        "CPU : ",      "CPU Count : ", "Mem Total : ", "Mem Free : ",
                            "Vir Total : ", "Vir Free : ", "HD Free : ",   "Display : ",   "System Font : "};
  // Without display info there are exactly ten lines, one per heading, in this order.
  ASSERT_EQ(lines.size(), std::size(headings));
  // rfind from position 0 works as a starts-with test: it returns 0 only when the line begins with
  // the heading.
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(headings[i], 0), 0u) << lines[i];
  EXPECT_NE(lines[0].find(info.kernel), std::string::npos);
  EXPECT_NE(lines[1].find(info.cpuModel), std::string::npos);
  char memTotal[64];
  // Memory is printed in megabytes with three decimals, dividing by 1048576; for example,
  // 8589934592 bytes gives 8192.000MB.
  std::snprintf(memTotal, sizeof memTotal, "Mem Total : %.3fMB", static_cast<double>(info.memTotal) / 1048576.0);
  EXPECT_EQ(lines[3], memTotal);
  EXPECT_EQ(lines[9], "System Font : /fonts/ipag.ttf (16,8) 128");

  platform::cDisplayInfo display;
  display.width = 1920;
  display.height = 1080;
  display.driver = "x11";
  display.modes = {"1920x1080@60", "1280x720@60"};
  // With a display, the Display line carries its size, and the driver and the space-joined list of
  // modes appear as further lines.
  const std::vector<std::string> shown = app::SystemReportLines(info, &display, font);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Display : (1920,1080)"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Video Driver : x11"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Display Modes : 1920x1080@60 1280x720@60"), shown.end());
}

TEST(SystemReport, ARunWritesItAfterTheVersionLine) {
  cTempDir dir;
  MakeMinimalProject(dir.path());
  ASSERT_TRUE(WriteGameBitmaps(dir.path()));
  auto r = Play(dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string report = ReadFile(dir.path() / "Report_Game.txt");
  // The report opens with the version line, and the system report follows it at once, starting
  // with the OS line.
  EXPECT_EQ(report.rfind("App : ver 904\nOS : ", 0), 0u) << report;
  for (const char* line : {"\nMem Total : ", "\nHD Free : ", "\nDisplay : none (headless)\n", "\nMode : Window\n",
                           "\nBpp : 32\n", "\nBack-end : Direct3D\n", "\nAudio : "})
    EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;
}

}  // namespace
}  // namespace m4::test

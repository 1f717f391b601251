// The player binary run as the user runs it: exit codes, logs, single instance,
// editor notices.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "support/game_bitmaps.h"
#include "support/minimal_project.h"
#include "support/process.h"

namespace m4::test {
namespace {


// Prepends the player's path to the given arguments.
std::vector<std::string> Player(std::vector<std::string> args) {
  args.insert(args.begin(), PlayerBinary());
  return args;
}

// A text without a newline is returned whole, because npos takes the rest.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(PlayerProcess, CommandLineAnswersAndRefusals) {
  auto version = RunProcess(Player({"--version"}), kQuickRunMs);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(FirstLine(version.out), "904");

  auto help = RunProcess(Player({"--help"}), kQuickRunMs);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);

  // Each bad command line exits 2, and rfind at position 0 checks that stderr begins with the
  // program prefix.
  for (auto bad : {std::vector<std::string>{"--frames", "x"}, {"--answer", "maybe"}, {"--bogus"}, {"a", "b"}}) {
    auto r = RunProcess(Player(bad), kQuickRunMs);
    EXPECT_EQ(r.exitCode, 2) << bad[0];
    EXPECT_EQ(r.err.rfind("morvane4: ", 0), 0u) << r.err;
  }
}

// A missing folder fails with its name in the error. An empty folder fails on creating data, with
// a single stderr line and the box logged in the report.
TEST(PlayerProcess, StartFailuresEndQuicklyWithAReasonAndANonZeroCode) {
  cTempDir dir;
  auto missing = RunProcess(Player({"--headless", "--frames", "120", (dir.path() / "nowhere").string()}), kQuickRunMs);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("nowhere"), std::string::npos) << missing.err;

  auto empty = RunProcess(Player({"--headless", "--frames", "120", dir.path().string()}), kQuickRunMs);
  EXPECT_FALSE(empty.timedOut);
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_NE(empty.err.find("「data」フォルダの作成に失敗"), std::string::npos) << empty.err;
  EXPECT_EQ(std::count(empty.err.begin(), empty.err.end(), '\n'), 1) << "one line: " << empty.err;

  std::string report = ReadFile(dir.path() / "Report_Game.txt");
  EXPECT_EQ(FirstLine(report), "App : ver 904");
  // The headless run answered the error box and logged it.
  EXPECT_NE(report.find("MessageBox [エラー] 「data」フォルダの作成に失敗"), std::string::npos) << report;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "EC_Game.txt")) << "no trace log unless asked for";
}

TEST(PlayerProcess, MinimalProjectRunsTheFramesAskedForAndExitsCleanly) {
  cTempDir dir;
  MakeMinimalProject(dir.path());
  // The title closes the program without its pictures.
  ASSERT_TRUE(WriteGameBitmaps(dir.path()));
  // Screenshots are asked for at frames 1, 120 and 500. The run stops after frame 120, so no file
  // exists for frame 500.
  auto r = RunProcess(Player({"--headless", "--frames", "120", "--screenshot-at", "1,120,500", dir.path().string()}),
                      kQuickRunMs);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string report = ReadFile(dir.path() / "Report_Game.txt");
  EXPECT_EQ(FirstLine(report), "App : ver 904");
  EXPECT_NE(report.find("Frames run : 120\n"), std::string::npos) << report;
  const auto shots = dir.path() / "user_data" / "screenshots";
  for (const char* name : {"frame-000001.png", "frame-000120.png"})
    EXPECT_EQ(ReadFile(shots / name).substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
  EXPECT_FALSE(std::filesystem::exists(shots / "frame-000500.png")) << "the run ended before frame 500";
}

TEST(PlayerProcess, MissingProjectFilesFailTheStartWithTheirMessage) {
  struct Case { const char* remove; const char* message; };
  const Case cases[] = {
      {"data/database/Bgm.dat", "データベースの読み込みに失敗…"},
      {"data/System.dat", "data\\System.dat の読み込みに失敗…"},
      {"data/WorldMap.dat", "data\\WorldMap.dat のロードに失敗！"},
  };
  // Each case removes one file from a fresh project.
  for (const Case& c : cases) {
    cTempDir dir;
    MakeMinimalProject(dir.path());
    std::filesystem::remove(dir / c.remove);
    auto r = RunProcess(Player({"--headless", "--frames", "5", dir.path().string()}), kQuickRunMs);
    EXPECT_EQ(r.exitCode, 1) << c.remove;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.remove << ": " << r.err;
  }
}

TEST(PlayerProcess, FactoryDataIsCopiedOnYesAndTheWindowPlaceIsSavedAtClose) {
  cTempDir dir;
  // The project is built under default, then its bmp and System.ini move up, and its data becomes
  // the new default folder.
  MakeMinimalProject(dir / "default");
  std::filesystem::rename(dir / "default" / "bmp", dir / "bmp");
  std::filesystem::rename(dir / "default" / "System.ini", dir / "System.ini");
  std::filesystem::rename(dir / "default" / "data", dir / "factory");
  std::filesystem::remove_all(dir / "default");
  std::filesystem::rename(dir / "factory", dir / "default");

  // Answering No exits 1 without creating data. Answering Yes copies it and saves Window.dat at
  // close.
  auto no = RunProcess(Player({"--headless", "--answer", "no", "--frames", "5", dir.path().string()}), kQuickRunMs);
  EXPECT_EQ(no.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "data"));

  auto yes = RunProcess(Player({"--headless", "--answer", "yes", "--frames", "5", dir.path().string()}), kQuickRunMs);
  EXPECT_EQ(yes.exitCode, 0) << yes.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "System.dat"));
  EXPECT_TRUE(std::filesystem::exists(dir / "user_data" / "Window.dat"));
}

// F_GETLK reports the process holding a conflicting write lock. The result is 0 when the file
// cannot be opened or nobody holds a lock.
pid_t LockHolder(const std::filesystem::path& lockFile) {
  int fd = open(lockFile.c_str(), O_RDWR);
  if (fd < 0) return 0;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  pid_t holder = fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK ? fl.l_pid : 0;
  close(fd);
  return holder;
}

TEST(PlayerProcess, SecondInstanceAsksAndOnYesEndsOnlyTheLockHolder) {
  cTempDir dir;
  MakeMinimalProject(dir.path());
  // The title closes the program without its pictures.
  ASSERT_TRUE(WriteGameBitmaps(dir.path()));
  const auto lockFile = dir.path() / ".morvane4.lock";
  cChild first(Player({"--headless", dir.path().string()}));
  // Polls for up to 2000 × 5 ms, which is 10 seconds, until the first child holds the lock.
  for (int i = 0; i < 2000 && LockHolder(lockFile) != first.Pid(); ++i) usleep(5000);
  ASSERT_EQ(LockHolder(lockFile), first.Pid());

  // No leaves the holder running and exits 0. Yes ends the holder, which must exit 0 within 5
  // seconds.
  auto no = RunProcess(Player({"--headless", "--answer", "no", "--frames", "5", dir.path().string()}), kQuickRunMs);
  EXPECT_EQ(no.exitCode, 0) << "the user chose to leave";
  EXPECT_TRUE(first.Running());
  EXPECT_NE(ReadFile(dir.path() / "Report_Game.txt").find("MessageBox [二重起動]"), std::string::npos);

  auto yes = RunProcess(Player({"--headless", "--answer", "yes", "--frames", "5", dir.path().string()}), kQuickRunMs);
  EXPECT_EQ(yes.exitCode, 0) << yes.err;
  EXPECT_EQ(first.Wait(5000), 0) << "the holder closed gracefully";
  EXPECT_NE(ReadFile(dir.path() / "Report_Game.txt").find("Frames run : 5"), std::string::npos);
}

// The write end is passed through to the child. The parent's copy is then closed, so read reaches
// end of file once the child has gone.
std::string RunWithNotices(const std::vector<std::string>& args, int& exitCode) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  std::vector<std::string> full = args;
  full.insert(full.begin(), {"--notify-fd", std::to_string(fds[1])});
  auto r = RunProcess(Player(full), kQuickRunMs, {fds[1]});
  close(fds[1]);
  std::string notices;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) notices.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  exitCode = r.exitCode;
  return notices;
}

TEST(PlayerProcess, TestPlayTellsTheEditorItsStartAndEnd) {
  cTempDir dir;
  MakeMinimalProject(dir.path());
  WriteMinimalStage(dir / "data" / "stg4" / "Stage.stg4_000");
  WriteMinimalStage(dir / "data" / "stg4" / "Stage.stg4_001");
  int code = -1;
  EXPECT_EQ(RunWithNotices({"--headless", "--frames", "10", "--test-play", "data/stg4/Stage.stg4_000",
                            dir.path().string()},
                           code),
            "start 1\nend 1\n");
  EXPECT_EQ(code, 0);

  // A stage file that is damaged fails the start.
  std::filesystem::resize_file(dir / "data" / "stg4" / "Stage.stg4_001", 100);
  // Only _001 is truncated to 100 bytes, yet the start fails although _000 was named.
  EXPECT_EQ(RunWithNotices({"--headless", "--frames", "10", "--test-play", "data/stg4/Stage.stg4_000",
                            dir.path().string()},
                           code),
            "start 1\nend 0\n")
      << "the newest revision (_001) is the one loaded";
  EXPECT_EQ(code, 1);

  cTempDir empty;
  // A folder with no project still reports its start and then end 0.
  EXPECT_EQ(RunWithNotices({"--headless", "--test-play", "Stage.stg4_000", empty.path().string()}, code),
            "start 1\nend 0\n");
  EXPECT_EQ(code, 1);
}

}  // namespace
}  // namespace m4::test

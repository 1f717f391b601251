/*
 * Checks two core helpers: a random generator that must reproduce the C runtime's rand() sequence,
 * and index guards that do three things on a bad index: write a line to the game report, post a
 * close request to the main queue, and return a reference instead of touching memory outside the
 * container. GuardTest installs a headless platform, so the guards have a queue to post to. It
 * opens the report in a temporary directory, so each test reads back only its own lines.
 */
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "core/checked.h"
#include "core/crt_random.h"
#include "core/report_log.h"
#include "platform/platform.h"
#include "support/process.h"

namespace m4::core {
namespace {

TEST(CrtRandom, ReproducesTheWindowsRuntimeSequence) {
  core::cCrtRandom r;  // seed 1, as the C runtime starts
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int e : expected) EXPECT_EQ(r.Next(), e);
  r.Seed(12345);
  core::cCrtRandom again(12345);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(r.Next(), again.Next());
}

struct GuardTest : ::testing::Test {
  GuardTest() : platform(platform::MakeHeadlessBackend(platform::AnswerPolicy::Yes)) {
    core::ReportOpen(dir.path() / "Report_Game.txt");
    platform.MainQueue().SetOwner(std::this_thread::get_id());
    platform::Install(&platform);
  }
  // Uninstalling in the destructor keeps a later test from reaching this fixture's platform after
  // it is destroyed.
  ~GuardTest() override { platform::Install(nullptr); }
  bool CloseRequested() {
    Message m;
    while (platform.MainQueue().Peek(m))
      if (m.id == WM_CLOSE) return true;
    return false;
  }

  test::cTempDir dir;
  platform::cPlatform platform;
};

TEST_F(GuardTest, OutOfRangeVectorIndexLogsReturnsTheFirstElementAndAsksToClose) {
  std::vector<int> v{7, 8, 9};
  EXPECT_EQ(core::At(v, 2), 9);
  EXPECT_FALSE(CloseRequested());
  // Index 3 is one past the end, so the guard falls back to element 0 (7). Only this failure posts
  // the close request; the in-range read above left the queue without one.
  EXPECT_EQ(core::At(v, 3), 7);
  EXPECT_TRUE(CloseRequested());
  EXPECT_EQ(core::At(v, -1), 7);
  std::vector<double> empty;
  core::At(empty, 0) = 5.0;  // a harmless placeholder, never memory outside the vector
  EXPECT_EQ(test::ReadFile(dir.path() / "Report_Game.txt"),
            "err V[3] ( 3 , 4 )\nerr V[-1] ( 3 , 4 )\nerr V[0] ( 0 , 8 )\n");
}

TEST_F(GuardTest, OutOfRangeListIndexGivesAZeroPlaceholder) {
  std::list<int> l{4, 5};
  EXPECT_EQ(core::AtList(l, 1), 5);
  int& bad = core::AtList(l, 2);
  EXPECT_EQ(bad, 0);
  bad = 99;  // a caller writing to it does not change the list
  EXPECT_EQ(l.front(), 4);
  EXPECT_EQ(core::AtList(l, 5), 0);
  EXPECT_TRUE(CloseRequested());
  EXPECT_EQ(test::ReadFile(dir.path() / "Report_Game.txt"), "err L[2] ( 2 , 564 )\nerr L[5] ( 2 , 564 )\n");
}

}  // namespace
}  // namespace m4::core

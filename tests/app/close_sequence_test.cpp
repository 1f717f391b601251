#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/game_loop.h"
#include "app/main_loop.h"
#include "app/ranking_loop.h"
#include "core/report_log.h"
#include "app/window_proc.h"
#include "platform/clock.h"
#include "support/process.h"

namespace m4::app {
namespace {

// A player with a headless window, run by the test thread as its main thread.
struct cTestPlayer {
  // Tests how WindowProc, the main message loop and the sub-loop threads handle closing,
  // activation, the ranking display and message boxes, all on a headless backend. Each case builds
  // its own cTestPlayer. The player opens the report log, installs its platform, and makes the
  // test thread the owner of the main queue, whose messages go to WindowProc. The answer policy
  // given to the player decides how every box is answered. Questions are counted from the report
  // file, so the log must be opened before any message is handled.
  explicit cTestPlayer(platform::AnswerPolicy answer)
      : platform(platform::MakeHeadlessBackend(answer)) {
    // The report must exist before any box is shown, because QuestionsAsked and the message-box
    // test read what gets written to it.
    core::ReportOpen(dir.path() / "Report_Game.txt");
    app.platform = &platform;
    platform::Install(&platform);
    platform.MainQueue().SetOwner(std::this_thread::get_id());
    platform.MainQueue().SetHandler([this](const Message& m) { return WindowProc(app, m); });
    // While a cThread waits, this hook dispatches messages sent to the main queue, so a worker
    // that sends to the test thread is answered during the wait.
    platform::cThread::SetWaitPumpHook([this] { platform.MainQueue().DispatchSent(); });
    std::string error;
    platform.Backend().CreateMainWindow(640, 480, error);
    app.ini.nWindowMode = 1;
    app.g_bGameThreadStarted = 1;
  }
  // The hook is cleared before the platform is uninstalled, because the hook's lambda captures
  // this player and must not outlive it.
  ~cTestPlayer() {
    platform::cThread::SetWaitPumpHook(nullptr);
    platform::Install(nullptr);
  }
  // Counts each occurrence of the bracketed marker in the report, restarting the search one byte
  // past every hit.
  int QuestionsAsked() const {
    std::string log = test::ReadFile(dir.path() / "Report_Game.txt");
    int n = 0;
    for (std::size_t at = 0; (at = log.find("[終了確認]", at)) != std::string::npos; ++at) ++n;
    return n;
  }

  test::cTempDir dir;
  platform::cPlatform platform;
  cApp app;
};

// Only a window (mode 1 or 2) outside the title, and neither a direct start nor a run from the
// editor, is asked. Mode 0, the title scene, direct start and editor start each close without
// asking.
TEST(CloseSequence, QuitQuestionOnlyInAWindowOutsideTheTitleAndDirectPlay) {
  struct Case { int kind; bool directStart; bool fromEditor; int windowMode; bool asks; };
  const Case cases[] = {
      {core::SCENE_WORLDMAP, false, false, 1, true},
      {core::SCENE_GAME, false, false, 2, true},
      {core::SCENE_TITLE, false, false, 1, false},
      {core::SCENE_GAME, true, false, 1, false},
      {core::SCENE_GAME, false, true, 1, false},
      {core::SCENE_GAME, false, false, 0, false},  // full screen
  };
  for (const Case& c : cases) {
    cTestPlayer p(platform::AnswerPolicy::No);
    p.app.scenes.m_nCurrentKind = c.kind;
    p.app.bDirectStart = c.directStart;
    p.app.g_bFromEditor = c.fromEditor;
    p.app.ini.nWindowMode = c.windowMode;
    WindowProc(p.app, Message{WM_CLOSE});
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " direct " << c.directStart << " editor "
                                    << c.fromEditor << " window " << c.windowMode);
    // The policy answers No, so an asked case keeps its window, and every other case has already
    // destroyed it.
    EXPECT_EQ(p.QuestionsAsked(), c.asks ? 1 : 0);
    // Answered No when asked: the window stays; otherwise the program closes.
    EXPECT_EQ(p.platform.Backend().HasWindow(), c.asks);
  }
}

// Activation after another program had the screen: only a full-screen
// Direct3D picture is restored, once, before frames run again.
TEST(WindowActivation, RestoresAFullScreenDirect3DPictureWhenActiveAgain) {
  // Only case one restores: Direct3D on, full screen, and not yet active. Each of the other three
  // differs in exactly one of these fields.
  struct Case { int direct3d; bool fullscreen; bool wasActive; int restores; };
  const Case cases[] = {
      {1, true, false, 1},
      {1, true, true, 0},   // already active (focus and show both announce it)
      {1, false, false, 0}, // a window keeps its picture
      {0, true, false, 0},  // DirectDraw restores from the frame loop instead
  };
  for (const Case& c : cases) {
    cTestPlayer p(platform::AnswerPolicy::Yes);
    p.app.ini.nDirect3D = c.direct3d;
    p.platform.Backend().SetFullscreen(c.fullscreen);
    p.app.g_bActive = c.wasActive ? 1 : 0;
    int restores = 0, activeDuringRestore = -1;
    // Records g_bActive at the moment of the restore. The expectation of 0 shows that the flag is
    // set only after the restore returns.
    p.app.hooks.restore = [&](const Message&) -> std::intptr_t {
      ++restores;
      activeDuringRestore = p.app.g_bActive.load();
      return 1;
    };
    WindowProc(p.app, Message{WM_ACTIVATEAPP, 1});
    SCOPED_TRACE(testing::Message() << "d3d " << c.direct3d << " full " << c.fullscreen << " was " << c.wasActive);
    EXPECT_EQ(restores, c.restores);
    if (restores) {
      EXPECT_EQ(activeDuringRestore, 0) << "frames stay stopped while it restores";
    }
    EXPECT_EQ(p.app.g_bActive.load(), 1);
  }
}

// The ranking display runs its frames on thRanking while the caller waits; a
// headless run with nobody to press closes it on its first frame.
TEST(RankingLoop, RunsOnItsOwnThreadAndClosesWhenNobodyCanPress) {
  cTestPlayer p(platform::AnswerPolicy::Yes);
  p.app.g_bActive = 1;
  p.app.scenes.m_bDirect3D = false;
  p.app.scenes.m_bTimerPacing = false;
  // The callback returns false as soon as the confirm bit is set. Getting exactly one word equal
  // to confirm means the headless run reported confirm on the first frame, and the loop then
  // ended.
  const std::uint32_t confirm = input::PadWord(0, 1);
  std::vector<std::uint32_t> words;
  std::thread::id ranOn;
  RunRankingLoop(p.app, [&](std::uint32_t now) {
    words.push_back(now);
    ranOn = std::this_thread::get_id();
    return (now & confirm) == 0;
  });
  EXPECT_EQ(words, std::vector<std::uint32_t>{confirm});
  EXPECT_NE(ranOn, std::this_thread::get_id());
  EXPECT_FALSE(p.app.thRanking.IsRunning());
}

// Set by the pause loop's thread, so the test posts WM_CLOSE only once the sub-loop is really
// running.
std::atomic<bool> g_pauseRunning{false};

std::uint32_t FreezeLoopStandIn(void*) {
  g_pauseRunning = true;
  while (!SubLoopQuitRequested()) platform::SleepReal(1);
  return 0;
}

// After the pause sub-loop returns, the game thread waits again for a quit request, so ending it
// takes a second request after the one that stopped thPause.
std::uint32_t GameThreadWithPause(void* arg) {
  cApp& app = *static_cast<cApp*>(arg);
  RunSubLoop(app, app.thPause, &FreezeLoopStandIn, nullptr);
  while (!SubLoopQuitRequested()) platform::SleepReal(1);
  return 1;
}

TEST(CloseSequence, CloseDuringAPauseLoopStopsItFirstThenEndsOnTheGameThreadsSecondClose) {
  cTestPlayer p(platform::AnswerPolicy::Yes);
  p.app.scenes.m_nCurrentKind = core::SCENE_GAME;
  g_pauseRunning = false;
  ASSERT_TRUE(p.app.thGame.Create(&GameThreadWithPause, &p.app));
  while (!g_pauseRunning.load()) platform::SleepReal(1);

  p.platform.MainQueue().Post(WM_CLOSE);
  const int code = MainMessageLoop(p.app);

  EXPECT_EQ(code, 0);
  EXPECT_EQ(p.app.m_bClosing.load(), 1);
  EXPECT_FALSE(p.app.thPause.IsRunning());
  EXPECT_FALSE(p.app.thGame.IsRunning());
  EXPECT_FALSE(p.platform.Backend().HasWindow());
  // The close reaches the pause loop first and the game thread afterwards, yet only one question
  // appears in the report.
  EXPECT_EQ(p.QuestionsAsked(), 1) << "the second close was already answered";
}

// The worker blocks in ShowMessage while the test thread peeks the main queue and hands each
// message to WindowProc. The loop ends when the No policy yields IDNO.
TEST(CloseSequence, MessageBoxFromAWorkerIsShownByTheMainThreadAndLogged) {
  cTestPlayer p(platform::AnswerPolicy::No);
  std::atomic<int> answer{-1};
  std::thread worker([&] { answer = core::ShowMessage("続けますか？", "確認", platform::MsgBoxButtons::YesNo); });
  while (answer.load() == -1) {
    Message m;
    if (p.platform.MainQueue().Peek(m)) WindowProc(p.app, m);
    platform::SleepReal(1);
  }
  worker.join();
  EXPECT_EQ(answer.load(), platform::IDNO);
  EXPECT_NE(test::ReadFile(p.dir.path() / "Report_Game.txt").find("MessageBox [確認] 続けますか？ -> No"),
            std::string::npos);
}

}  // namespace
}  // namespace m4::app

#include "core/scene_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "core/report_log.h"
#include "platform/platform.h"
#include "support/process.h"

namespace m4::core {
namespace {

// A scene that writes what happens to it into a shared log.
class cLoggingScene final : public core::cPhasedScene {
 public:
  cLoggingScene(core::cSceneManager& m, int kind, std::vector<std::string>& log) : core::cPhasedScene(m, kind), m_log(log) {
    m_log.push_back("create " + std::to_string(kind));
    SetPhases({[this] { m_log.push_back("main " + std::to_string(m_nOwnKind)); }});
  }
  ~cLoggingScene() override { m_log.push_back("destroy " + std::to_string(m_nOwnKind)); }
  void Begin() override { m_log.push_back("begin " + std::to_string(m_nOwnKind)); }
  void Leave(int kind) { LeaveTo(kind); }

 private:
  std::vector<std::string>& m_log;
};

struct SceneManagerTest : ::testing::Test {
  SceneManagerTest() {
    manager.SetClock(&clock);
    manager.SetFactory([this](core::cSceneManager& m, int kind) { return std::make_unique<cLoggingScene>(m, kind, log); });
    manager.m_nFadeLength = 3;
  }
  cLoggingScene* Current() { return static_cast<cLoggingScene*>(manager.CurrentScene()); }

  std::vector<std::string> log;  // outlives the manager, whose scenes write to it as they go
  platform::cVirtualClock clock;
  core::cSceneManager manager;
};

TEST_F(SceneManagerTest, SwitchesOnlyWhenTheKindChangesAndDestroysBeforeCreating) {
  manager.m_nCurrentKind = core::SCENE_WORLDMAP;
  ASSERT_TRUE(manager.RunFrame());
  // Begin runs inside the first frame, before the first phase.
  EXPECT_EQ(log, (std::vector<std::string>{"create 1", "begin 1"}));
  EXPECT_EQ(Current()->Phase(), 0);

  log.clear();
  manager.m_nCurrentKind = core::SCENE_WORLDMAP;  // the same kind again: kept
  ASSERT_TRUE(manager.RunFrame());
  EXPECT_TRUE(log.empty());

  manager.m_nCurrentKind = core::SCENE_CHALLENGE;
  ASSERT_TRUE(manager.RunFrame());
  EXPECT_EQ(log, (std::vector<std::string>{"destroy 1", "create 3", "begin 3"}));
  EXPECT_EQ(manager.Scene(core::SCENE_WORLDMAP), nullptr);

  log.clear();
  manager.m_nCurrentKind = 9;  // outside the kinds: every scene goes, none is made
  ASSERT_TRUE(manager.RunFrame());
  EXPECT_EQ(log, (std::vector<std::string>{"destroy 3"}));
}

TEST_F(SceneManagerTest, PhasesRunFadeInFirstAndFadeOutLastThenTheReturnKind) {
  manager.m_nCurrentKind = core::SCENE_TITLE;
  for (int i = 0; i < 3; ++i) manager.RunFrame();  // fade length 3
  EXPECT_EQ(Current()->Phase(), 1);
  EXPECT_EQ(Current()->Brightness(), 256);
  log.clear();
  manager.RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"main 0"}));

  Current()->Leave(core::SCENE_OPTION);
  for (int i = 0; i < 3; ++i) manager.RunFrame();
  // The fade-out wrote the next kind; the switch happens on the following frame.
  EXPECT_EQ(manager.m_nCurrentKind.load(), core::SCENE_OPTION);
  EXPECT_EQ(manager.m_nPreviousKind, core::SCENE_TITLE);
  ASSERT_NE(manager.Scene(core::SCENE_TITLE), nullptr);
  manager.RunFrame();
  EXPECT_EQ(manager.Scene(core::SCENE_TITLE), nullptr);
  EXPECT_NE(manager.Scene(core::SCENE_OPTION), nullptr);
}

TEST_F(SceneManagerTest, AThrownTextInBeginDoesNotStopTheFrame) {
  manager.SetFactory([](core::cSceneManager& m, int kind) {
    struct cThrowing : core::cPhasedScene {
      using core::cPhasedScene::cPhasedScene;
      void Begin() override { throw "broken scene"; }
    };
    return std::make_unique<cThrowing>(m, kind);
  });
  EXPECT_TRUE(manager.RunFrame());
  EXPECT_EQ(static_cast<core::cPhasedScene*>(manager.CurrentScene())->Phase(), 0);
}

TEST_F(SceneManagerTest, ASceneThatCannotBeMadeReportsOutOfMemoryAndAsksToClose) {
  test::cTempDir dir;
  core::ReportOpen(dir.path() / "Report_Game.txt");
  platform::cPlatform platform(platform::MakeHeadlessBackend(platform::AnswerPolicy::Yes));
  platform.MainQueue().SetOwner(std::this_thread::get_id());
  platform::Install(&platform);
  manager.SetFactory([](core::cSceneManager&, int) -> std::unique_ptr<core::cScene> { throw std::bad_alloc(); });
  EXPECT_TRUE(manager.RunFrame()) << "the frame still completes";
  EXPECT_EQ(manager.CurrentScene(), nullptr);
  Message m;
  ASSERT_TRUE(platform.MainQueue().Peek(m));
  EXPECT_EQ(m.id, WM_CLOSE);
  platform::Install(nullptr);
  EXPECT_NE(test::ReadFile(dir.path() / "Report_Game.txt").find("MessageBox [エラー] メモリが不足しています！ -> OK"),
            std::string::npos);
}

// Ten seconds of frames at 60 a second take ten seconds, and the frame-rate
// text shows 59 (the frame that closes a second is not counted).
TEST_F(SceneManagerTest, SixHundredFramesTakeTenSecondsAndShowFiftyNine) {
  manager.m_bDirect3D = true;
  manager.m_nFrameRate = 60;
  ASSERT_TRUE(manager.RunFrame());
  const std::uint32_t start = clock.NowMs();
  for (int f = 0; f < 600; ++f) ASSERT_TRUE(manager.RunFrame());
  EXPECT_EQ(clock.NowMs() - start, 10000u);
  EXPECT_EQ(manager.m_nFps, 59);
}

TEST_F(SceneManagerTest, KeptMusicGoesOnAcrossScreensOtherRequestsReachTheMainWindow) {
  platform::cPlatform platform(platform::MakeHeadlessBackend(platform::AnswerPolicy::Yes));
  struct cSent {
    std::uintptr_t slot;
    std::intptr_t bgm;
    int option;
    bool operator==(const cSent&) const = default;
  };
  std::vector<cSent> sent;
  platform.MainQueue().SetOwner(std::this_thread::get_id());
  platform.MainQueue().SetHandler([&](const Message& m) {
    if (m.id == WM_GAME_BGM) sent.push_back({m.wParam, m.lParam, manager.m_nMusicOption.load()});
    return std::intptr_t{0};
  });
  platform::Install(&platform);
  manager.RequestMusic(3, 1, 0);  // title
  manager.RequestMusic(3, 1, 1);  // world map keeps the same music: no request
  manager.RequestMusic(3, 0, 2);  // not kept: requested again
  manager.RequestMusic(0, 1, 3);  // no music number: always requested
  manager.RequestMusic(7, 0, 4, 2);  // the stage's slot carries its number and option
  manager.RequestMusic(7, 1, 4);
  manager.PlayStageMusic(7, 1);  // the music command restarts the same music
  manager.PlayStageMusic(7, 1);
  platform::Install(nullptr);
  EXPECT_EQ(sent, (std::vector<cSent>{{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 7, 2}, {4, 7, 0}, {4, 7, 1}, {4, 7, 1}}));
}

}  // namespace
}  // namespace m4::core

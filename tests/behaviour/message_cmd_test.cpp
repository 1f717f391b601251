// The message command and the pop-up list in a game scene: timed messages,
// messages by ID, live updates, and messages that hold the game until the
// confirm button.
#include <functional>
#include <vector>

#include "behaviour/commands.h"
#include "engine_fixture.h"
#include "stage/game_scene_fixture.h"
#include "stage/popup.h"

namespace m4::test {
namespace {

using stage::cMessageArgs;

// A message command: on the screen's centre unless `adjust` says otherwise.
data::cFlowCmd Message(const char* text, const std::function<void(cMessageArgs&)>& adjust = {}) {
  cMessageArgs a{};
  a[stage::MSG_CLOSE] = stage::POPUP_CLOSE_NEVER;
  if (adjust) adjust(a);
  data::cFlowCmd c = Cmd(behaviour::CMD_MESSAGE, 0, std::vector<int32_t>(a.begin(), a.end()));
  c.m_strText = text;
  return c;
}

std::vector<std::string> Shown(stage::cGameScene& s) {
  std::vector<std::string> out;
  for (auto& p : s.Popups())
    if (p->m_nKind == stage::POPUP_TEXT) out.push_back(p->m_strShown);
  return out;
}

class MessageTest : public GameSceneTest {
 protected:
  stage::cGameScene& Playing() {
    stage::cGameScene& s = Scene();
    s.Frame();
    while (s.Phase() != stage::GS_PLAY) s.Frame();
    return s;
  }
  // The hero's flow: the commands, then a long wait so that they run once.
  void HeroRuns(std::vector<data::cFlowCmd> cmds) {
    cmds.push_back(Wait(9999));
    stage.m_PlacedCharas.front().m_Flows = {Flow(stage::TRG_ALWAYS, cmds)};
  }
};

TEST_F(MessageTest, VariableCodesExpandAsTheExamplesShow) {
  std::vector<int32_t> common(1001, 0);
  std::vector<int> stageVars(1000, 0);
  common[5] = 42;
  stageVars[2] = -7;
  struct cCase {
    const char* text;
    const char* shown;
  };
  const cCase cases[] = {
      {"#C5", "42"},       {"#C5_4", "  42"},     {"#C5_4Z", "0042"},    {"#C5_P.", "+42"},
      {"#S2_3", "-  7"},   {"a#c5b", "a42b"},     {"#C5.", "42"},        {"#C5_14", "  42"},  // the last digit counts
      {"#C1001", "#C1001"}, {"#C0", "#C0"},       {"#5", "#5"},          {"#Cx", "#Cx"},
      {"#C5#S2", "42-7"},  {"end #", "end #"},    {"#CS5", "42"},  // common wins
  };
  for (const cCase& c : cases) EXPECT_EQ(stage::ExpandVariables(c.text, common, stageVars), c.shown) << c.text;
  // A double-byte character whose trail byte reads as a letter is not a code.
  const std::string sjis = "\x83\x43#C5";
  EXPECT_EQ(stage::ExpandVariables(sjis, common, stageVars), "\x83\x43" "42");
}

TEST_F(MessageTest, KeepInsidePullsTheBoxBackOnScreenBelowTheStatusBar) {
  struct cCase {
    int x, y, w, h, wantX, wantY;
  };
  const cCase cases[] = {
      {630, 5, 40, 16, 600, 20},  {-3, 470, 40, 16, 0, 464},
      {100, 100, 40, 16, 100, 100}, {598, 462, 40, 16, 598, 462},  // touching 638 and 478 is still inside
  };
  for (const cCase& c : cases) {
    int x = c.x, y = c.y;
    stage::KeepPopupInside(x, y, c.w, c.h);
    EXPECT_EQ(x, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(y, c.wantY) << c.x << "," << c.y;
  }
}

TEST_F(MessageTest, ATimedMessageLastsSixtyFramesOfPlayAndStandsStillInThePause) {
  switches.push_back({3, 1});  // the space bar pauses
  HeroRuns({Message("timed", [](cMessageArgs& a) {
    a[stage::MSG_CLOSE] = stage::POPUP_CLOSE_COUNTDOWN;
    a[stage::MSG_TIME] = 10;
  })});
  stage::cGameScene& s = Playing();
  s.Frame();  // the command runs, and the frame draws the message once
  int drawn = 1;
  while (!s.Popups().empty() && drawn < 30) {
    s.Frame();
    ++drawn;
  }
  // A pause in the middle: the countdown stands still.
  s.m_bPauseKey = true;
  s.Frame();
  s.m_bPauseKey = false;
  for (int i = 0; i < 20; ++i) s.Frame();
  ASSERT_EQ(s.Phase(), stage::GS_PAUSE);
  EXPECT_EQ(Shown(s), std::vector<std::string>{"timed"});
  s.m_bPauseKey = true;
  s.Frame();
  s.m_bPauseKey = false;
  ASSERT_EQ(s.Phase(), stage::GS_PLAY);
  while (!s.Popups().empty() && drawn < 100) {
    s.Frame();
    ++drawn;
  }
  // Drawn in 60 frames of play, gone in the 61st.
  EXPECT_EQ(drawn, 61);
}

TEST_F(MessageTest, MessagesByIdAreReplacedInPlaceOrErased) {
  auto withId = [](const char* text, int id, bool erase) {
    return Message(text, [=](cMessageArgs& a) {
      a[stage::MSG_USE_ID] = 1;
      a[stage::MSG_ID] = id;
      a[stage::MSG_ERASE] = erase ? 1 : 0;
    });
  };
  HeroRuns({withId("one", 1, false), withId("two", 2, false), withId("ONE", 1, false), withId("x", 9, true),
            Wait(1), withId("", 2, true)});
  stage::cGameScene& s = Playing();
  s.Frame();
  s.Frame();
  ASSERT_EQ(s.Popups().size(), 2u);
  const stage::cPopup* first = s.Popups().front().get();
  s.Frame();  // "ONE": same size, so the same element in the same place; erasing ID 9 does nothing
  s.Frame();
  ASSERT_EQ(s.Popups().size(), 2u);
  EXPECT_EQ(s.Popups().front().get(), first);
  EXPECT_EQ(Shown(s), (std::vector<std::string>{"ONE", "two"}));
  for (int i = 0; i < 8; ++i) s.Frame();
  EXPECT_EQ(Shown(s), std::vector<std::string>{"ONE"});
}

TEST_F(MessageTest, ALiveMessageShowsAChangedVariableOnTheNextFrame) {
  HeroRuns({Message("S1=#S1", [](cMessageArgs& a) {
              a[stage::MSG_EXPAND] = 1;
              a[stage::MSG_LIVE] = 1;
              a[stage::MSG_INTERVAL] = 1;
            }),
            Cmd(behaviour::CMD_CODE, 0, {})});
  stage.m_PlacedCharas.front().m_Flows.front().m_Cmds[1].m_strText = "S1 = 5";
  stage::cGameScene& s = Playing();
  s.Frame();
  EXPECT_EQ(Shown(s), std::vector<std::string>{"S1=0"});
  int frames = 0;
  while (s.World().m_variables[1] != 5 && frames++ < 20) s.Frame();
  ASSERT_EQ(s.World().m_variables[1], 5);
  EXPECT_EQ(Shown(s), std::vector<std::string>{"S1=5"});  // the frame that changed it draws the new text
}

TEST_F(MessageTest, AFrozenMessageWaitsForTheConfirmButtonAfterItsKeyDelay) {
  auto confirm = [](cMessageArgs& a) {
    a[stage::MSG_CLOSE] = stage::POPUP_CLOSE_BY_KEY;
    a[stage::MSG_FREEZE] = 1;
  };
  HeroRuns({Message("first", confirm), Message("second", confirm)});
  stage::cGameScene& s = Playing();
  // The confirm button is held down in every frozen frame: it counts only
  // once the key delay is over.
  std::vector<int> frozenFrames;
  std::vector<std::vector<std::string>> shownWhileFrozen;
  s.m_runFreeze = [&](stage::cGameScene& scene) {
    int n = 0;
    shownWhileFrozen.push_back(Shown(scene));
    while (scene.FrozenFrame(true)) ++n;
    frozenFrames.push_back(n);
  };
  const long long draws = s.Draws();
  s.Frame();
  ASSERT_EQ(frozenFrames.size(), 1u);
  EXPECT_EQ(frozenFrames[0], 10);  // drawn during the 10 frames of the delay; the 11th takes the press
  EXPECT_EQ(shownWhileFrozen[0], std::vector<std::string>{"first"});
  EXPECT_TRUE(s.Popups().empty());
  EXPECT_EQ(s.World().m_frameSounds, (std::vector<int>{11, 12}));  // opens, closes
  EXPECT_EQ(s.Draws() - draws, 11);
  // The second follows the first: no opening sound, no key delay.
  s.Frame();
  ASSERT_EQ(frozenFrames.size(), 2u);
  EXPECT_EQ(frozenFrames[1], 0);
  EXPECT_EQ(s.World().m_frameSounds, std::vector<int>{12});
}

TEST_F(MessageTest, AGameWaitKeepsAnInvisibleTimerWhileItHolds) {
  HeroRuns({Cmd(behaviour::CMD_GAME_WAIT, 0, {1})});
  stage::cGameScene& s = Playing();
  std::vector<size_t> listSizes;
  s.m_runFreeze = [&](stage::cGameScene& scene) {
    do listSizes.push_back(scene.Popups().size());
    while (scene.FrozenFrame());
  };
  s.Frame();
  ASSERT_EQ(listSizes.size(), 7u);  // six frozen frames, and the pass that ends the wait
  for (size_t n : listSizes) EXPECT_EQ(n, 1u);
  EXPECT_TRUE(s.Popups().empty());
}

}  // namespace
}  // namespace m4::test

// Key sequences matched against the event logs of the input state.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "input/input_state.h"
#include "behaviour/conditions.h"

namespace m4::test {
namespace {

// Key entries: directions 0..9, then buttons from 10 ("no button").
enum : int { K_LEFT = 1, K_RIGHT = 2, K_DOWN = 4, K_DOWN_LEFT = 6, K_DOWN_RIGHT = 8, K_B1 = 11, K_B2 = 12, K_B3 = 13 };
// The value stored in a key's slot of a step; slots left at 0 name no key, and a step with no
// named key never matches.
constexpr uint8_t PRESS = 1, RELEASE = 2;

// Brace-list description of one step for Step(); while any stays true the min and max bounds do
// not limit the run length, so the case with bounds 9..9 still matches a three-frame press.
struct cStepSpec {
  std::initializer_list<std::pair<int, uint8_t>> keys;
  int min = 0, max = 0;
  bool any = true;
  int rule = 0;
  bool relative = false;
};

data::cKeyStep Step(const cStepSpec& s) {
  data::cKeyStep k;
  k.m_Keys.assign(data::kKeyStepKeys, 0);
  // Each key number indexes m_Keys directly, so it must be below data::kKeyStepKeys; a key listed
  // twice keeps its later use.
  for (auto [key, use] : s.keys) k.m_Keys[static_cast<size_t>(key)] = use;
  k.m_nMinFrames = static_cast<int16_t>(s.min);
  k.m_nMaxFrames = static_cast<int16_t>(s.max);
  k.m_nAnyLength = s.any ? 1 : 0;
  k.m_nRule = static_cast<uint8_t>(s.rule);
  k.m_nRelative = s.relative ? 1 : 0;
  return k;
}

struct KeySequenceTest : ::testing::Test {
  // One frame of input: direction bits and button bits (bit n = button n + 1).
  void Frame(uint16_t dirs, uint16_t buttons = 0, int frames = 1) {
    // Repeating the same state and logging it each time makes frames=3 a held run three frames
    // long.
    for (int i = 0; i < frames; ++i) {
      in.m_nDirections = dirs;
      in.m_nButtons = buttons;
      in.UpdateEventLogs();
    }
  }
  // Forwards to MatchKeySequence with defaults, so each test passes only the options it varies, in
  // the order tolerance, facingLeft, loose, stillMatched.
  bool Match(const std::vector<data::cKeyStep>& steps, int tolerance = 0, bool facingLeft = false,
             bool loose = false, bool stillMatched = false) {
    return behaviour::MatchKeySequence(steps, tolerance, in, facingLeft, loose, stillMatched);
  }
  input::cPadHistory in;
};

TEST_F(KeySequenceTest, AOneFramePressMatchesOnlyInTheFrameTheKeyWentDown) {
  const std::vector<data::cKeyStep> steps{Step({{{K_B1, PRESS}}, 1, 1, false})};
  std::vector<bool> seen;
  // Button bit 1 is button 1: it goes down in the third and the seventh frame, the only frames
  // where a press of exactly one frame is the newest run.
  for (uint16_t b : {0, 0, 1, 1, 1, 0, 1}) {
    Frame(0, b);
    seen.push_back(Match(steps));
  }
  EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false, false, false, true}));
}

TEST_F(KeySequenceTest, PressLengthsAndReleases) {
  Frame(0, 0);
  Frame(0, 1, 3);  // button 1 held for three frames, button 2 released for four
  struct {
    cStepSpec step;
    bool matches;
  } cases[] = {
      {{{{K_B1, PRESS}}, 2, 4, false}, true},
      {{{{K_B1, PRESS}}, 4, 9, false}, false},
      {{{{K_B1, PRESS}}, 1, 2, false}, false},
      {{{{K_B1, PRESS}}, 9, 9, true}, true},  // any length
      {{{{K_B2, RELEASE}}}, true},
      {{{{K_B1, RELEASE}}}, false},
      {{{{K_B1, PRESS}, {K_B2, PRESS}}, 0, 0, true, 0}, false},  // all
      {{{{K_B1, PRESS}, {K_B2, PRESS}}, 0, 0, true, 1}, true},   // at least one
      {{{{K_B1, PRESS}, {K_B2, PRESS}}, 0, 0, true, 2}, true},   // exactly one
      {{{{K_B1, PRESS}, {K_B2, RELEASE}}, 0, 0, true, 2}, false},
      {{{{K_B1, PRESS}, {K_B2, RELEASE}}, 0, 0, true, 0}, true},
      {{{{K_B1, PRESS}}, 0, 0, true, 3}, false},  // no such rule
      {{{}}, false},                              // a step naming no key
  };
  // Every case is a one-step sequence checked against the same history. Button 1 has been held for
  // three frames, so bounds 2..4 match while 4..9 and 1..2 do not. Rule 0 needs all listed keys, 1
  // at least one, 2 exactly one.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Match({Step(cases[i].step)}), cases[i].matches) << "case " << i;
  // An empty sequence matches with no history check at all.
  EXPECT_TRUE(Match({})) << "no steps";

  input::cPadHistory fresh;  // nothing recorded yet: no run of any length
  EXPECT_FALSE(behaviour::MatchKeySequence({Step({{{K_B2, RELEASE}}})}, 0, fresh, false, false));
}

// The last step must be the newest run and each earlier step the run just before it, so the
// reversed order fails.
TEST_F(KeySequenceTest, TwoStepsMatchBackwardsWithinTheTolerance) {
  const std::vector<data::cKeyStep> downRight{Step({{{K_DOWN, PRESS}}}), Step({{{K_RIGHT, PRESS}}})};
  Frame(input::DIR_DOWN, 0, 3);
  Frame(input::DIR_RIGHT);
  EXPECT_TRUE(Match(downRight)) << "right straight after down";
  EXPECT_FALSE(Match({downRight[1], downRight[0]})) << "the wrong order";

  // Clears the logs so the next scenario starts without the earlier down and right runs.
  in.ClearHistory();
  Frame(input::DIR_DOWN, 0, 3);
  Frame(0, 0, 2);  // two neutral frames between
  Frame(input::DIR_RIGHT);
  // Two neutral frames lie between down and right; only a tolerance of 2 or more bridges them.
  EXPECT_FALSE(Match(downRight, 0));
  EXPECT_FALSE(Match(downRight, 1));
  EXPECT_TRUE(Match(downRight, 2));
  Frame(0);
  EXPECT_FALSE(Match(downRight, 9)) << "the last step only at the newest runs";
}

TEST_F(KeySequenceTest, StepLengthsFollowTheRule) {
  // Button 3 for a frame; button 1 for four frames after it, button 2 for the last two.
  Frame(0, 4);
  Frame(0, 1, 2);
  Frame(0, 3, 2);
  // Only the second step's rule varies, and it decides which of the two button runs the match
  // steps back over before looking for button 3.
  auto seq = [](int rule) {
    return std::vector<data::cKeyStep>{Step({{{K_B3, PRESS}}}),
                                       Step({{{K_B1, PRESS}, {K_B2, PRESS}}, 0, 0, true, rule})};
  };
  EXPECT_FALSE(Match(seq(0))) << "all: the shortest run (2) is stepped over, to where button 3 was up";
  EXPECT_TRUE(Match(seq(1))) << "at least one: the longest run (4) is stepped over";
}

TEST_F(KeySequenceTest, AnEarlierStepMayMatchOneFrameNewerUnlessTheNextStepAlsoMatchesThere) {
  // Button 1's run is this single shared frame; button 2 runs for three frames starting here.
  Frame(0, 1 | 2);  // buttons 1 and 2 together
  Frame(0, 2, 2);   // then button 2 alone
  const std::vector<data::cKeyStep> steps{Step({{{K_B1, PRESS}}}), Step({{{K_B2, PRESS}}})};
  EXPECT_FALSE(Match(steps, 0)) << "no tolerance";
  EXPECT_FALSE(Match(steps, 1)) << "button 2 also matches in the shared frame";
  EXPECT_TRUE(Match(steps, 1, false, true)) << "loose sequence";
  // Same first step, but the second now needs exactly three frames; with tolerance 1 this is
  // expected to match where the any-length version failed.
  const std::vector<data::cKeyStep> exact{steps[0], Step({{{K_B2, PRESS}}, 3, 3, false})};
  EXPECT_TRUE(Match(exact, 1)) << "a one-frame run of button 2 there is too short for its step";
}

TEST_F(KeySequenceTest, DirectionRelativeStepsReadMirroredForAHeroFacingLeft) {
  // Designated initializers leave min, max, any and rule at their defaults.
  const std::vector<data::cKeyStep> forward{Step({.keys = {{K_RIGHT, PRESS}}, .relative = true})};
  const std::vector<data::cKeyStep> absolute{Step({{{K_RIGHT, PRESS}}})};
  Frame(input::DIR_LEFT);
  EXPECT_TRUE(Match(forward, 0, true));
  EXPECT_FALSE(Match(forward, 0, false));
  EXPECT_FALSE(Match(absolute, 0, true));
  Frame(input::DIR_RIGHT);
  EXPECT_FALSE(Match(forward, 0, true));
  EXPECT_TRUE(Match(forward, 0, false));
  EXPECT_TRUE(Match(absolute, 0, true));
  // Facing left, a relative down-right step reads as down-left, so this input matches it, while a
  // relative down-left step reads as down-right and does not.
  Frame(input::DIR_DOWN | input::DIR_LEFT);
  EXPECT_TRUE(Match({Step({.keys = {{K_DOWN_RIGHT, PRESS}}, .relative = true})}, 0, true));
  EXPECT_FALSE(Match({Step({.keys = {{K_DOWN_LEFT, PRESS}}, .relative = true})}, 0, true));
}

TEST_F(KeySequenceTest, AStillMatchedSequenceNeedsOnlyItsLastStep) {
  const std::vector<data::cKeyStep> steps{Step({{{K_B1, PRESS}}}), Step({{{K_B2, PRESS}}})};
  // Only button 2 is ever pressed, so the full sequence cannot find button 1.
  Frame(0, 2, 5);
  EXPECT_FALSE(Match(steps));
  EXPECT_TRUE(Match(steps, 0, false, false, true));
  // Once a neutral frame is newest, even the last step alone no longer matches.
  Frame(0, 0);
  EXPECT_FALSE(Match(steps, 0, false, false, true));
}

}  // namespace
}  // namespace m4::test

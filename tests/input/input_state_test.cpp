// The pad: sampling from keys and joysticks, the menu filters, and the stage's
// histories and event logs.
#include "input/input_state.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace m4::input {
namespace {

namespace key = platform::key;

// Builds a snapshot with the given keys down and no controller input.
platform::cInputSnapshot Keys(std::initializer_list<std::uint16_t> held) {
  platform::cInputSnapshot in;
  for (std::uint16_t k : held) in.Press(k);
  return in;
}

// Samples the fixed mapping from the keyboard alone, as a menu frame does.
void KeyboardFrame(input::cInputState& s, std::initializer_list<std::uint16_t> held) {
  // Both sources are allowed, but the snapshot has no controller, so only keys count.
  s.SampleFixed(Keys(held), 0, input::kSourceJoystick | input::kSourceKeyboard, 60);
}

// Frames (0 = the frame the key went down) on which `bit` survives the repeat.
std::vector<int> RepeatFrames(input::cInputState& s, int frames, std::uint16_t k, std::uint16_t bit) {
  // Each frame samples with the key held, then lets ApplyKeyRepeat clear the direction on frames
  // that are not due.
  std::vector<int> acted;
  for (int f = 0; f < frames; ++f) {
    KeyboardFrame(s, {k});
    s.ApplyKeyRepeat();
    if (s.m_nDirections & bit) acted.push_back(f);
  }
  return acted;
}

TEST(InputRepeat, HeldDirectionActsAtOnceThenAfter18FramesThenEvery6) {
  input::cInputState s;
  // 18 is the first delay and 6 the interval. Within 40 frames that gives 0, 18, 24, 30 and 36.
  s.SetRepeat(18, 6);
  EXPECT_EQ(RepeatFrames(s, 40, key::Left, input::DIR_LEFT), (std::vector<int>{0, 18, 24, 30, 36}));
  // Released for a frame and pressed again: the count starts over.
  KeyboardFrame(s, {});
  s.ApplyKeyRepeat();
  EXPECT_EQ(RepeatFrames(s, 20, key::Left, input::DIR_LEFT), (std::vector<int>{0, 18}));
}

// Horizontal and vertical keep separate counts. Left joins on frame 10 and acts on 10, 28 (10 +
// 18) and 34, while Up keeps its own schedule from frame 0.
TEST(InputRepeat, HorizontalAndVerticalCountOnTheirOwn) {
  input::cInputState s;
  std::vector<int> up, left;
  for (int f = 0; f < 40; ++f) {
    if (f < 10) KeyboardFrame(s, {key::Up});
    else KeyboardFrame(s, {key::Up, key::Left});
    s.ApplyKeyRepeat();
    if (s.m_nDirections & input::DIR_UP) up.push_back(f);
    if (s.m_nDirections & input::DIR_LEFT) left.push_back(f);
  }
  EXPECT_EQ(up, (std::vector<int>{0, 18, 24, 30, 36}));  // Left joining does not restart Up
  EXPECT_EQ(left, (std::vector<int>{10, 28, 34}));
  // Left joined by Right is a new horizontal state: it acts at once.
  KeyboardFrame(s, {key::Up, key::Left, key::Right});
  s.ApplyKeyRepeat();
  EXPECT_EQ(s.m_nDirections & input::kHorizontal, input::kHorizontal);
}

// CursorSound posts WM_GAME_PLAYSE with the sound number in wParam when a repeated move passed on
// the asked axes: 2 is vertical, 1 is horizontal. The queue is owned by this thread and its
// handler records each number.
TEST(InputRepeat, CursorSoundFollowsTheRepeatOnTheAxesAsked) {
  platform::cPlatform main(platform::MakeHeadlessBackend(platform::AnswerPolicy::Yes));
  std::vector<std::uintptr_t> played;
  main.MainQueue().SetOwner(std::this_thread::get_id());
  main.MainQueue().SetHandler([&](const Message& m) -> std::intptr_t {
    if (m.id == WM_GAME_PLAYSE) played.push_back(m.wParam);
    return 0;
  });
  platform::Install(&main);
  input::cInputState s;
  for (int f = 0; f < 20; ++f) {
    KeyboardFrame(s, {key::Down});
    s.ApplyKeyRepeat();
    s.CursorSound(2, 3);  // vertical moves: sound 3
    EXPECT_FALSE(s.CursorSound(1, 4)) << "no horizontal move";
  }
  // Uninstalls the platform so that later tests do not post to this queue.
  platform::Install(nullptr);
  EXPECT_EQ(played, (std::vector<std::uintptr_t>{3, 3}));  // frames 0 and 18
}

// LatchButtons(3) latches buttons 1 and 2 (bits 0x1 and 0x2). When both are new, the lower bit
// wins. The latch reopens only when every masked button is up, and buttons outside the mask pass
// while held.
TEST(InputLatch, MenuButtonsActOncePerPressAndTheLowerOneWins) {
  input::cInputState s;
  const std::uint16_t z = key::Letter('Z'), x = key::Letter('X'), c = key::Letter('C');
  struct Step {
    std::initializer_list<std::uint16_t> held;
    std::uint16_t expected;
  };
  const Step steps[] = {
      {{z, x}, 0x1},  // together: Z only
      {{z, x}, 0x0},  // still held: nothing
      {{z}, 0x0},     // X let go, Z still held: still latched
      {{}, 0x0},      // all released: latch opens
      {{x}, 0x2},     // X alone acts
      {{x, c}, 0x4},  // C is outside the menu mask: it passes while held
      {{c}, 0x4},
      {{}, 0x0},
      {{z}, 0x1},  // a new press of Z confirms again
  };
  int frame = 0;
  for (const Step& step : steps) {
    KeyboardFrame(s, step.held);
    s.LatchButtons(3);
    EXPECT_EQ(s.m_nButtons, step.expected) << "frame " << frame;
    ++frame;
  }
}

// A mask of 0 latches every button. C (0x4) and F arrive together, only C passes, and on the next
// frame both are held, so nothing acts.
TEST(InputLatch, MaskZeroLatchesEveryButton) {
  input::cInputState s;
  const std::uint16_t c = key::Letter('C'), f = key::Letter('F');
  KeyboardFrame(s, {c, f});
  s.LatchButtons(0);
  EXPECT_EQ(s.m_nButtons, 0x4);
  KeyboardFrame(s, {c, f});
  s.LatchButtons(0);
  EXPECT_EQ(s.m_nButtons, 0x0);
}

// Pressed gives 0x3, so left is 0x1 and right is 0x2. Both bits stay set while the number picks
// left.
TEST(InputDirections, LeftAndRightTogetherKeepBothBitsAndNumberFour) {
  input::cInputState s;
  KeyboardFrame(s, {key::Left, key::Right});
  EXPECT_EQ(s.m_nDirections, input::DIR_LEFT | input::DIR_RIGHT);
  EXPECT_EQ(s.DirectionNumber(), 4);
  EXPECT_EQ(s.Pressed(), 0x3u);
}

// Numbers follow a keypad with up on the top row: 1 is up-left, 5 is neutral and 9 is down-right.
// When opposites are both held, left wins over right and up wins over down. The result is also
// kept in m_nDirectionNumber.
TEST(InputDirections, NumbersFollowTheKeypadWithLeftAndUpWinning) {
  struct Case {
    std::uint16_t bits;
    int number;
  };
  const Case cases[] = {
      {0, 5},
      {input::DIR_LEFT, 4},
      {input::DIR_RIGHT, 6},
      {input::DIR_UP, 2},
      {input::DIR_DOWN, 8},
      {input::DIR_UP | input::DIR_LEFT, 1},
      {input::DIR_UP | input::DIR_RIGHT, 3},
      {input::DIR_DOWN | input::DIR_LEFT, 7},
      {input::DIR_DOWN | input::DIR_RIGHT, 9},
      {input::DIR_UP | input::DIR_DOWN, 2},
      {input::DIR_LEFT | input::DIR_RIGHT | input::DIR_DOWN, 7},
      {input::DIR_LEFT | input::DIR_RIGHT | input::DIR_UP | input::DIR_DOWN, 1},
  };
  input::cInputState s;
  for (const Case& c : cases) {
    s.m_nDirections = c.bits;
    EXPECT_EQ(s.DirectionNumber(), c.number) << "bits " << c.bits;
    EXPECT_EQ(s.m_nDirectionNumber, c.number);
  }
}

// ValueAgo(0, n) is the direction word n frames back. It walks back through the stored runs, so
// the three Left frames come out at 3, 4 and 5.
TEST(InputHistory, ValueAgoWalksBackThroughHeldRuns) {
  input::cInputState s;
  s.ClearHistory();
  for (std::uint16_t d : std::initializer_list<std::uint16_t>{input::DIR_LEFT, input::DIR_LEFT, input::DIR_LEFT, input::DIR_RIGHT, input::DIR_RIGHT, 0}) {
    s.m_nDirections = d;
    s.UpdateHistory();
  }
  const std::uint16_t expected[] = {0, input::DIR_RIGHT, input::DIR_RIGHT, input::DIR_LEFT, input::DIR_LEFT, input::DIR_LEFT};
  for (int ago = 0; ago < 6; ++ago) EXPECT_EQ(s.ValueAgo(0, ago), expected[ago]) << ago;
}

// ValueAgo(1, n) reads buttons. Even after 60 held frames, only the first frame shows the bit
// absent one frame back.
TEST(InputHistory, AHeldButtonIsNewOnItsFirstFrameOnly) {
  input::cInputState s;
  s.ClearHistory();
  for (int f = 0; f < 5; ++f) {
    s.m_nButtons = 0;
    s.UpdateHistory();
  }
  for (int f = 0; f < 60; ++f) {
    s.m_nButtons = 0x1;
    s.UpdateHistory();
    EXPECT_EQ(s.ValueAgo(1, 0) & 1, 1) << f;
    EXPECT_EQ(s.ValueAgo(1, 1) & 1, f == 0 ? 0 : 1) << f;
  }
}

// After 40 distinct words the ring holds words 9 to 40. 31 back is 40 - 31 = 9, and any further
// back is clamped to that oldest entry.
TEST(InputHistory, RingKeepsTheLast32WordsAndStopsAtTheOldest) {
  input::cInputState s;
  s.ClearHistory();
  for (int f = 0; f < 40; ++f) {  // 40 distinct button words, one frame each
    s.m_nButtons = static_cast<std::uint16_t>(f + 1);
    s.UpdateHistory();
  }
  EXPECT_EQ(s.ValueAgo(1, 0), 40);
  EXPECT_EQ(s.ValueAgo(1, 31), 9);
  EXPECT_EQ(s.ValueAgo(1, 35), 9);  // further back than the ring holds: its oldest entry
}

// Each log tracks one condition (0 is neutral, 1 left only, 2 right, 5 up-left, 9 any direction;
// the button logs start with 0 for no button). Each entry is a run, with m_nState 1 while the
// condition holds and m_nFrames its length, newest first.
TEST(InputEventLogs, RunLengthsNewestFirstAndOldestDropped) {
  input::cInputState s;
  s.ClearHistory();
  auto frame = [&](std::uint16_t d, std::uint16_t b) {
    s.m_nDirections = d;
    s.m_nButtons = b;
    s.UpdateEventLogs();
  };
  frame(0, 0);
  frame(0, 0);
  frame(input::DIR_LEFT, 0x2);
  frame(input::DIR_LEFT, 0x2);
  frame(input::DIR_LEFT, 0x2);
  frame(input::DIR_UP | input::DIR_LEFT, 0);
  const auto& neutral = s.m_aDirectionLog[0];
  EXPECT_EQ(neutral[0].m_nState, 0);
  EXPECT_EQ(neutral[0].m_nFrames, 4);
  EXPECT_EQ(neutral[1].m_nState, 1);
  EXPECT_EQ(neutral[1].m_nFrames, 2);
  const auto& leftOnly = s.m_aDirectionLog[1];
  // Newest first: 1 frame off (up-left), 3 frames on, then 2 frames off (the neutral start).
  EXPECT_EQ((std::vector<int>{leftOnly[0].m_nState, leftOnly[0].m_nFrames, leftOnly[1].m_nState,
                              leftOnly[1].m_nFrames, leftOnly[2].m_nState, leftOnly[2].m_nFrames}),
            (std::vector<int>{0, 1, 1, 3, 0, 2}));
  EXPECT_EQ(s.m_aDirectionLog[5][0].m_nState, 1);  // up-left
  EXPECT_EQ(s.m_aDirectionLog[9][0].m_nFrames, 4); // any direction, for the last four frames
  EXPECT_EQ(s.m_aButtonLog[0][0].m_nState, 1);     // no button now
  EXPECT_EQ(s.m_aButtonLog[2][1].m_nFrames, 3);    // button 2 was held three frames before that

  // Forty changes keep the 32 newest runs.
  for (int f = 0; f < 40; ++f) frame(f % 2 ? input::DIR_RIGHT : 0, 0);
  // Frame 39 is odd, so the newest run is Right. Entry 31 is an odd number of runs back, so it is
  // a one-frame off run.
  const auto& right = s.m_aDirectionLog[2];
  EXPECT_EQ(right[0].m_nState, 1);
  EXPECT_EQ(right[31].m_nState, 0);
  EXPECT_EQ(right[31].m_nFrames, 1);
}

// --- joysticks -------------------------------------------------------------

platform::cControllerState Pad(std::int16_t x, std::int16_t y, std::uint32_t buttons, platform::cDpad dpad = {}) {
  // Builds a controller state from raw axes, D-pad and button mask.
  return platform::ControllerPosition(x, y, dpad, buttons);
}

// In the fixed mapping a joystick that gives input replaces the keyboard one group at a time: any
// stick direction hides every arrow key, and any button hides the keyboard buttons. A neutral
// stick with no button lets the keys show again.
TEST(InputJoystick, FixedMappingJoystickHidesKeysOnlyWhereItGivesInput) {
  input::cInputState s;
  auto in = Keys({key::Right, key::Up, key::Letter('X')});
  in.controllers[0] = Pad(-32768, 0, platform::PAD_A);
  s.SampleFixed(in, 0, input::kSourceJoystick | input::kSourceKeyboard, 60);
  EXPECT_EQ(s.m_nDirections, input::DIR_LEFT);  // the stick's left hides every arrow key
  EXPECT_EQ(s.m_nButtons, 0x1);          // its button hides X

  in.controllers[0] = Pad(0, 0, 0);
  s.SampleFixed(in, 0, input::kSourceJoystick | input::kSourceKeyboard, 60);
  EXPECT_EQ(s.m_nDirections, input::DIR_RIGHT | input::DIR_UP);
  EXPECT_EQ(s.m_nButtons, 0x2);

  in.controllers[0] = Pad(-32768, 0, platform::PAD_A);
  // Without the joystick source the controller is ignored.
  s.SampleFixed(in, 0, input::kSourceKeyboard, 60);  // joystick not a source
  EXPECT_EQ(s.m_nDirections, input::DIR_RIGHT | input::DIR_UP);
}

TEST(InputJoystick, StickNeedsAWideDeflectionTheDpadAlwaysCounts) {
  struct Case {
    platform::cControllerState pad;
    std::uint16_t directions;
  };
  // Raw axes are shifted by 32768. A shifted value of 10000 or less reads as left or up, and 55535
  // or more reads as right or down. The D-pad counts at any stick position and replaces the
  // stick's direction.
  const Case cases[] = {
      {Pad(-20000, 20000, 0), 0},                         // inside the dead zone
      {Pad(-22767, 22766, 0), 0},                         // its edges: x 10001, y 55534
      {Pad(-22768, 22767, 0), input::DIR_LEFT | input::DIR_DOWN},       // just past them
      {Pad(32767, -32768, 0), input::DIR_RIGHT | input::DIR_UP},
      {Pad(0, 0, 0, {false, true, true, false}), input::DIR_RIGHT | input::DIR_UP},
      {Pad(32767, 0, 0, {true, false, false, false}), input::DIR_LEFT},  // the D-pad wins over the stick
  };
  for (const Case& c : cases) {
    input::cInputState s;
    platform::cInputSnapshot in;
    in.controllers[0] = c.pad;
    s.SampleFixed(in, 0, input::kSourceJoystick, 60);
    EXPECT_EQ(s.m_nDirections, c.directions) << "x " << c.pad.x << " y " << c.pad.y;
  }
}

// By default B gives 0x2 and Start gives 0x80. Setting mask 0 to Start adds button 1 without
// taking 0x80 away. ResetJoystickMasks restores the defaults.
TEST(InputJoystick, ButtonMasksChooseTheControllerButtonOfEachPadButton) {
  input::cInputState s;
  platform::cInputSnapshot in;
  in.controllers[0] = Pad(0, 0, platform::PAD_B | platform::PAD_START);
  s.SampleFixed(in, 0, input::kSourceJoystick, 60);
  EXPECT_EQ(s.m_nButtons, 0x2 | 0x80);
  s.m_anJoyMask[0] = platform::PAD_START;  // button 1 on Start
  s.SampleFixed(in, 0, input::kSourceJoystick, 60);
  EXPECT_EQ(s.m_nButtons, 0x1 | 0x2 | 0x80);
  s.ResetJoystickMasks();
  s.SampleFixed(in, 0, input::kSourceJoystick, 60);
  EXPECT_EQ(s.m_nButtons, 0x2 | 0x80);
}

// The miss on frame 1 means the joystick is not read again until frame 122, even though it is
// plugged in from frame 2.
TEST(InputJoystick, AMissingJoystickIsAskedAgainAfter120Frames) {
  input::cInputState s;
  platform::cInputSnapshot in;
  s.SampleFixed(in, 0, input::kSourceJoystick, 60);  // frame 1: nobody answers
  EXPECT_EQ(s.m_bJoyFound, 0);
  in.controllers[0] = Pad(0, 0, platform::PAD_A);  // plugged in from frame 2 on
  int firstSeen = 0;
  for (int frame = 2; frame <= 200 && !firstSeen; ++frame) {
    s.SampleFixed(in, 0, input::kSourceJoystick, 60);
    if (s.m_nButtons) firstSeen = frame;
  }
  EXPECT_EQ(firstSeen, 122);
  EXPECT_EQ(s.m_bJoyFound, 1);
}

data::cKeyConfig ConfigOn() {
  data::cKeyConfig c = data::cKeyConfig::Defaults();
  c.m_nUse = 1;
  c.m_nJoysticks = 2;
  return c;
}

// Entries on joystick 1 never count because it never answers. Keyboard entries use device 8, and
// 0x10 matches either Shift. A count of 9 means entry 9's F is never read.
TEST(InputConfigured, EntriesOnAnUnpluggedJoystickNeverCountKeyboardEntriesStillDo) {
  data::cKeyConfig c = ConfigOn();
  c.m_Keys[0] = {8, 'J', 0};                // left: J
  c.m_Keys[1] = {1, input::AXIS_X_HIGH, 0};        // right: joystick 1 to the right (unplugged)
  c.m_Keys[2] = {0, input::AXIS_Y_LOW, 0};         // up: joystick 0 up
  c.m_Keys[3] = {0, platform::PAD_Y, 0};    // down: joystick 0 button Y
  c.m_Keys[4] = {8, 0x20, 0};               // button 1: Space
  c.m_Keys[5] = {1, platform::PAD_A, 0};    // button 2: joystick 1 button A (unplugged)
  c.m_Keys[6] = {0, platform::PAD_A, 0};    // button 3: joystick 0 button A
  c.m_Keys[7] = {8, 0x10, 0};               // button 4: either Shift
  c.m_nCount = 9;                           // buttons 6..8 are not configured
  c.m_Keys[9] = {8, 'F', 0};

  input::cInputState s;
  auto in = Keys({key::Letter('J'), key::Space, key::RightShift, key::Letter('F')});
  in.controllers[0] = Pad(32767, -32768, platform::PAD_A | platform::PAD_Y);
  // Three frames show the result stays the same while joystick 1 keeps not answering.
  for (int frame = 0; frame < 3; ++frame) {  // joystick 1 never answers; joystick 0 keeps answering
    s.SampleConfigured(in, c, 60);
    EXPECT_EQ(s.m_nDirections, input::DIR_LEFT | input::DIR_UP | input::DIR_DOWN) << frame;
    EXPECT_EQ(s.m_nButtons, 0x1 | 0x4 | 0x8) << frame;
  }
  EXPECT_EQ(s.Pressed(), input::PadWord(input::DIR_LEFT | input::DIR_UP | input::DIR_DOWN, 0x1 | 0x4 | 0x8));
}

// Axis codes test the stick's direction. Any other code is a button mask, and one matching bit is
// enough: X | Y holds with only X down. The stick sits at x -32768 and y 32767, which reads as
// left and down.
TEST(InputConfigured, AxisCodesReadTheStickOtherCodesMaskButtons) {
  struct Case {
    std::uint16_t code;
    bool held;
  };
  const Case cases[] = {
      {input::AXIS_X_LOW, true},  {input::AXIS_X_HIGH, false},          {input::AXIS_Y_LOW, false},
      {input::AXIS_Y_HIGH, true}, {platform::PAD_X, true},       {platform::PAD_Y, false},
      {platform::PAD_X | platform::PAD_Y, true},
  };
  platform::cInputSnapshot in;
  in.controllers[0] = Pad(-32768, 32767, platform::PAD_X);  // down-left, button X
  for (const Case& k : cases) {
    data::cKeyConfig c = ConfigOn();
    c.m_Keys[4] = {0, k.code, 0};
    input::cInputState s;
    s.SampleConfigured(in, c, 60);
    EXPECT_EQ(s.m_nButtons, k.held ? 0x1 : 0x0) << "code " << k.code;
  }
}

// PressedNow holds only the bits missing from the previous frame. Function keys are tracked apart
// from the pad word: Pressed only on their first frame, Held while down.
TEST(InputFrameWords, PressedNowHoldsOnlyTheBitsNewThisFrame) {
  input::cInputState s;
  KeyboardFrame(s, {key::Left, key::Letter('Z')});
  EXPECT_EQ(s.PressedNow(), input::PadWord(input::DIR_LEFT, 0x1));
  KeyboardFrame(s, {key::Left, key::Letter('Z'), key::Letter('X'), key::F1});
  EXPECT_EQ(s.Pressed(), input::PadWord(input::DIR_LEFT, 0x3));
  EXPECT_EQ(s.PressedNow(), input::PadWord(0, 0x2));
  EXPECT_TRUE(s.FunctionKeyPressed(input::FKEY_F1));
  KeyboardFrame(s, {key::F1});
  EXPECT_TRUE(s.FunctionKeyHeld(input::FKEY_F1));
  EXPECT_FALSE(s.FunctionKeyPressed(input::FKEY_F1));
}

}  // namespace
}  // namespace m4::input

#pragma once
// What the devices report once per frame, without any device library: keys by
// position, game controllers seen as the classic joystick (two axes 0..65535
// and a button word), and, in scripted runs, the frame's pad word.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>

namespace m4::platform {

// Key positions are USB HID keyboard usage numbers, the same numbering SDL uses
// for its scancodes, so a key means the same place on any layout.
inline constexpr int kKeyPositions = 512;
namespace key {
inline constexpr std::uint16_t A = 4;         // A..Z are 4..29 in alphabetical order
inline constexpr std::uint16_t Digit1 = 30;   // 1..9 are 30..38, 0 is 39
inline constexpr std::uint16_t Digit0 = 39;
inline constexpr std::uint16_t Return = 40;
inline constexpr std::uint16_t Escape = 41;
inline constexpr std::uint16_t Backspace = 42;
inline constexpr std::uint16_t Tab = 43;
inline constexpr std::uint16_t Space = 44;
inline constexpr std::uint16_t Minus = 45;
inline constexpr std::uint16_t Equals = 46;
inline constexpr std::uint16_t LeftBracket = 47;
inline constexpr std::uint16_t RightBracket = 48;
inline constexpr std::uint16_t Backslash = 49;
inline constexpr std::uint16_t Semicolon = 51;
inline constexpr std::uint16_t Apostrophe = 52;
inline constexpr std::uint16_t Grave = 53;
inline constexpr std::uint16_t Comma = 54;
inline constexpr std::uint16_t Period = 55;
inline constexpr std::uint16_t Slash = 56;
inline constexpr std::uint16_t CapsLock = 57;
inline constexpr std::uint16_t F1 = 58;       // F1..F12 are 58..69
inline constexpr std::uint16_t Pause = 72;
inline constexpr std::uint16_t Insert = 73;
inline constexpr std::uint16_t Home = 74;
inline constexpr std::uint16_t PageUp = 75;
inline constexpr std::uint16_t Delete = 76;
inline constexpr std::uint16_t End = 77;
inline constexpr std::uint16_t PageDown = 78;
inline constexpr std::uint16_t Right = 79;
inline constexpr std::uint16_t Left = 80;
inline constexpr std::uint16_t Down = 81;
inline constexpr std::uint16_t Up = 82;
inline constexpr std::uint16_t KpDivide = 84;
inline constexpr std::uint16_t KpMultiply = 85;
inline constexpr std::uint16_t KpMinus = 86;
inline constexpr std::uint16_t KpPlus = 87;
inline constexpr std::uint16_t KpEnter = 88;
inline constexpr std::uint16_t Kp1 = 89;      // keypad 1..9 are 89..97, keypad 0 is 98
inline constexpr std::uint16_t Kp0 = 98;
inline constexpr std::uint16_t KpPeriod = 99;
inline constexpr std::uint16_t NonUsBackslash = 100;
inline constexpr std::uint16_t International1 = 135;  // the JIS "ro" key
inline constexpr std::uint16_t International3 = 137;  // the JIS yen key
inline constexpr std::uint16_t LeftCtrl = 224;
inline constexpr std::uint16_t LeftShift = 225;
inline constexpr std::uint16_t LeftAlt = 226;
inline constexpr std::uint16_t RightCtrl = 228;
inline constexpr std::uint16_t RightShift = 229;
inline constexpr std::uint16_t RightAlt = 230;

constexpr std::uint16_t Letter(char c) { return static_cast<std::uint16_t>(A + (c - 'A')); }
}  // namespace key

// Joystick axes run 0..65535 with 32767 at rest; y grows downwards.
inline constexpr std::int32_t kAxisRest = 32767;
inline constexpr std::int32_t kAxisMax = 65535;

// Bits of a controller's button word, in the order the classic joystick
// driver numbers a standard pad's buttons (button 1 = bit 0).
enum eControllerButtonBit : std::uint32_t {
  PAD_A = 1u << 0,
  PAD_B = 1u << 1,
  PAD_X = 1u << 2,
  PAD_Y = 1u << 3,
  PAD_LEFT_SHOULDER = 1u << 4,
  PAD_RIGHT_SHOULDER = 1u << 5,
  PAD_BACK = 1u << 6,
  PAD_START = 1u << 7,
  PAD_LEFT_STICK = 1u << 8,
  PAD_RIGHT_STICK = 1u << 9,
  PAD_LEFT_TRIGGER = 1u << 10,
  PAD_RIGHT_TRIGGER = 1u << 11,
};

// Editing keys in the typed text: they end, cancel or shorten what a text field holds.
inline constexpr char kTypedEnter = '\n';
inline constexpr char kTypedBackspace = '\b';
inline constexpr char kTypedEscape = '\x1b';

inline constexpr int kControllerSlots = 8;  // joystick numbers 0..7

struct cControllerState {
  bool connected = false;
  std::int32_t x = kAxisRest;
  std::int32_t y = kAxisRest;
  std::uint32_t buttons = 0;
};

// The D-pad wins over the left stick on its axis: a pressed D-pad direction
// puts the axis at its end, otherwise the stick (-32768..32767) is shifted to
// 0..65535. The thresholds that read a direction off an axis are the input
// layer's; they are wide enough to act as the stick's dead zone.
struct cDpad {
  bool left = false, right = false, up = false, down = false;
};
cControllerState ControllerPosition(std::int16_t stickX, std::int16_t stickY, cDpad dpad, std::uint32_t buttons);

struct cInputSnapshot {
  std::bitset<kKeyPositions> keys;  // held keys by position
  std::array<cControllerState, kControllerSlots> controllers{};
  // A scripted run gives the frame's pad word instead of keys; the input layer
  // presses the keys that word stands for.
  bool scripted = false;
  std::uint32_t scriptWord = 0;
  // Text typed since the last snapshot, UTF-8, for the dialogs' text fields;
  // the editing keys come as control characters (kTyped...).
  std::string typed;
  // The mouse in game-screen dots (-1 when it is not over the picture) and the
  // left-button clicks since the last snapshot.
  int mouseX = -1, mouseY = -1;
  int mouseClicks = 0;

  bool Key(std::uint16_t position) const { return position < kKeyPositions && keys.test(position); }
  void Press(std::uint16_t position) {
    if (position != 0 && position < kKeyPositions) keys.set(position);
  }
};

}  // namespace m4::platform

#pragma once
// The logical pad of one player: four directions and eight buttons, sampled
// once per frame from the keyboard and the joysticks, filtered for menus (key
// repeat, button latch) and remembered for the stage (histories, event logs).
#include <array>
#include <cstdint>
#include <string>

#include "input/input_keys.h"
#include "data/user_data.h"
#include "platform/input_devices.h"

namespace m4::core {
class cFastForward;
}  // namespace m4::core

namespace m4::input {

enum eDirectionBit : std::uint16_t { DIR_LEFT = 1, DIR_RIGHT = 2, DIR_UP = 4, DIR_DOWN = 8 };
inline constexpr std::uint16_t kHorizontal = DIR_LEFT | DIR_RIGHT;
inline constexpr std::uint16_t kVertical = DIR_UP | DIR_DOWN;
inline constexpr int kPadButtons = 8;
inline constexpr std::uint16_t kAllButtons = 0xFF;

// The pad as one word: directions in bits 0..3, button n in bit 3 + n.
inline constexpr int kButtonShift = 4;
inline constexpr std::uint32_t PadWord(std::uint16_t directions, std::uint16_t buttons) {
  return (directions & 0xFu) | (static_cast<std::uint32_t>(buttons & kAllButtons) << kButtonShift);
}

// Source bits of SampleFixed.
inline constexpr int kSourceJoystick = 1;
inline constexpr int kSourceKeyboard = 2;

// Joystick axis thresholds; the band between them is the dead zone.
inline constexpr std::int32_t kAxisLow = 10000;
inline constexpr std::int32_t kAxisHigh = 55534;
// Axis codes of a configured joystick entry; any other code masks buttons.
enum eAxisCode : std::uint16_t { AXIS_X_LOW = 256, AXIS_X_HIGH = 512, AXIS_Y_LOW = 1024, AXIS_Y_HIGH = 2048 };

inline constexpr int kDeviceKeyboard = 8;
inline constexpr int kJoysticks = platform::kControllerSlots;

// Menu key repeat: a held direction acts at once, after 18 frames, then every 6.
inline constexpr int kRepeatDelay = 18;
inline constexpr int kRepeatInterval = 6;

inline constexpr int kHistoryLength = 32;
inline constexpr int kEventLogLength = 32;
inline constexpr int kDirectionLogs = 10;
inline constexpr int kButtonLogs = 9;

struct cHistoryEntry {
  std::uint16_t m_nValue = 0;
  std::int32_t m_nFrames = 0;
};
struct cEventLogEntry {
  std::int32_t m_nState = 0;
  std::int32_t m_nFrames = 0;
};
using cEventLog = std::array<cEventLogEntry, kEventLogLength>;  // newest first

// What the stage keeps of the pad: this frame's directions and buttons, the
// direction number, and the histories and event logs that key sequences read.
class cPadHistory {
 public:
  // This frame's pad word (directions in bits 0..3, buttons from bit 4).
  void SetPad(std::uint32_t word) {
    m_nDirections = static_cast<std::uint16_t>(word & 0xFu);
    m_nButtons = static_cast<std::uint16_t>((word >> kButtonShift) & kAllButtons);
  }
  void UpdateHistory();
  void UpdateEventLogs();
  // Directions (word 0) or buttons (word 1) as they were `frames` frames ago.
  std::uint16_t ValueAgo(int word, int frames) const;
  // 1..9 in keypad order; left wins over right, up over down.
  int DirectionNumber();

  void ClearDirections();
  void ClearButtons();
  void ClearHistory();

  std::uint16_t m_nDirections = 0;
  std::uint16_t m_nButtons = 0;
  std::array<cHistoryEntry, kHistoryLength> m_aDirectionHistory{};
  std::array<cHistoryEntry, kHistoryLength> m_aButtonHistory{};
  std::array<std::int32_t, 2> m_anHistoryPos{};
  std::array<cEventLog, kDirectionLogs> m_aDirectionLog{};
  std::array<cEventLog, kButtonLogs> m_aButtonLog{};
  std::int32_t m_nDirectionNumber = 5;
};

class cInputState : public cPadHistory {
 public:
  cInputState();

  // Sampling, once per frame: the fixed mapping (source bits: joystick,
  // keyboard) or the user's configuration.
  void SampleFixed(const platform::cInputSnapshot& in, int joystick, int sourceBits, int retryFrames);
  void SampleConfigured(const platform::cInputSnapshot& in, const data::cKeyConfig& config, int retryFrames);

  // Menu filters.
  void ApplyKeyRepeat();
  void LatchButtons(std::uint16_t mask);
  // Plays the system sound when the filtered directions move along the axes
  // (bit 0 horizontal, bit 1 vertical); true when it did.
  bool CursorSound(int axes, int sound) const;

  void SetRepeat(int delay, int interval);
  void ResetJoystickMasks();

  // What the stage reads each frame: the sampled pad word, and the bits that
  // were not held the frame before.
  std::uint32_t Pressed() const { return m_nPadWord; }
  std::uint32_t PressedNow() const { return m_nPadWord & ~m_nLastPadWord; }
  bool FunctionKeyHeld(eFunctionKey k) const { return (m_nFunctionKeys >> k) & 1u; }
  bool FunctionKeyPressed(eFunctionKey k) const { return ((m_nFunctionKeys & ~m_nLastFunctionKeys) >> k) & 1u; }

  // This frame's typed text (UTF-8, editing keys as control characters) and
  // mouse (game-screen dots, -1 off the picture; left clicks this frame), for
  // the dialogs.
  std::string m_szTyped;
  int m_nMouseX = -1, m_nMouseY = -1;
  int m_nMouseClicks = 0;
  // The fast-forward key (Tab, or a pad's right trigger) at the last sample, and
  // where the sample reports it; copies of the state report to the same place.
  bool m_bFastForwardKey = false;
  core::cFastForward* m_pFastForward = nullptr;

  std::uint16_t m_nPrevDirections = 0;  // last frame's unfiltered directions, for the key repeat
  std::int32_t m_nRepeatCountX = 0;
  std::int32_t m_nRepeatCountY = 0;
  std::int32_t m_nRepeatDelay = kRepeatDelay;
  std::int32_t m_nRepeatInterval = kRepeatInterval;
  std::int32_t m_bLatch = 0;
  std::array<std::uint16_t, kPadButtons> m_anJoyMask{};
  std::int32_t m_bJoyFound = 0;
  std::int32_t m_nJoyRetry = 0;

 private:
  // Polls joysticks 0..count-1 into `m_aJoy`, or skips while a failed poll's
  // countdown runs.
  void PollJoysticks(const platform::cInputSnapshot& in, int first, int count, int retryFrames);
  bool EntryHeld(const platform::cInputSnapshot& in, const data::cKeyAssign& entry) const;
  void Finish(const platform::cInputSnapshot& in);

  std::array<platform::cControllerState, kJoysticks> m_aJoy{};  // this frame's answers; unconnected = none
  std::uint32_t m_nPadWord = 0, m_nLastPadWord = 0;
  std::uint32_t m_nFunctionKeys = 0, m_nLastFunctionKeys = 0;
};

}  // namespace m4::input

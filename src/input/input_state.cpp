/*
 * Samples one player's pad each frame into a direction word and a button word, and keeps the
 * values screens read from them: the summed direction number, the pad word and its previous value,
 * function keys, typed text and mouse. SampleFixed or SampleConfigured polls the joysticks, builds
 * both words and calls Finish. ApplyKeyRepeat and LatchButtons then rewrite those words in place,
 * so they must run after sampling in the same frame. cPadHistory keeps run-length histories and
 * per-condition event logs of the same words, with frame counters that saturate instead of
 * overflowing.
 */
#include "input/input_state.h"

#include <algorithm>
#include <limits>

#include "platform/messages.h"
#include "platform/platform.h"

namespace m4::input {

namespace {

constexpr std::int32_t kMaxFrames = std::numeric_limits<std::int32_t>::max();

// Saturating at the int32 maximum keeps a long hold from wrapping to a negative count.
void CountUp(std::int32_t& n) {
  if (n < kMaxFrames) ++n;
}

// Direction bits of a joystick position.
std::uint16_t AxisDirections(const platform::cControllerState& j) {
  std::uint16_t d = 0;
  // Low is inclusive and high exclusive, so a value equal to kAxisLow counts as pressed but one
  // equal to kAxisHigh does not.
  if (j.x <= kAxisLow) d |= DIR_LEFT;
  if (j.x > kAxisHigh) d |= DIR_RIGHT;
  if (j.y <= kAxisLow) d |= DIR_UP;
  if (j.y > kAxisHigh) d |= DIR_DOWN;
  return d;
}

// The sampling's direction number: every held direction counts.
int SummedNumber(std::uint16_t d) {
  // Keypad-style numbering around 5: up+left gives 5 - 1 - 3 = 1, and left+right cancel back to 5.
  int n = 5;
  if (d & DIR_LEFT) n -= 1;
  if (d & DIR_RIGHT) n += 1;
  if (d & DIR_UP) n -= 3;
  if (d & DIR_DOWN) n += 3;
  return n;
}

// One pair (horizontal or vertical) of the menu key repeat.
void RepeatPair(std::uint16_t raw, std::uint16_t previous, std::uint16_t mask, std::int32_t& count, int delay,
                int interval, std::uint16_t& out) {
  // A change in either direction of the pair passes through unfiltered and restarts the count.
  if ((raw & mask) != (previous & mask)) {
    count = 0;
    return;
  }
  CountUp(count);
  // With delay 20 and interval 5 a held direction passes again at counts 20, 25, 30 and so on;
  // interval 0 or less never repeats.
  const bool repeats = count >= delay && interval > 0 && count % interval == 0;
  if (!repeats) out = static_cast<std::uint16_t>(out & ~mask);
}

void PushEvent(cEventLog& log, bool state) {
  const std::int32_t s = state ? 1 : 0;
  // log[0] is the newest run; the same state only lengthens it.
  if (log[0].m_nState == s) {
    CountUp(log[0].m_nFrames);
    return;
  }
  // A new state shifts every run back one place, drops the oldest and starts a one-frame run.
  std::move_backward(log.begin(), log.end() - 1, log.end());
  log[0] = {s, 1};
}

void PushHistory(std::array<cHistoryEntry, kHistoryLength>& ring, std::int32_t& pos, std::uint16_t value) {
  cHistoryEntry& newest = ring[static_cast<std::size_t>(pos)];
  // pos marks the newest run; a new value advances it with wraparound, overwriting the oldest run.
  if (newest.m_nValue == value) {
    CountUp(newest.m_nFrames);
    return;
  }
  pos = (pos + 1) % kHistoryLength;
  ring[static_cast<std::size_t>(pos)] = {value, 1};
}

// The ten direction conditions of the event logs, in log order.
bool DirectionCondition(int log, std::uint16_t d) {
  static constexpr std::uint16_t kExact[9] = {0,       DIR_LEFT,           DIR_RIGHT,           DIR_UP,
                                              DIR_DOWN, DIR_UP | DIR_LEFT, DIR_DOWN | DIR_LEFT, DIR_UP | DIR_RIGHT,
                                              DIR_DOWN | DIR_RIGHT};
  // Logs 0..8 need an exact match, so up+left does not count for log 3 (up alone); log 9 and
  // beyond hold for any direction.
  return log < 9 ? d == kExact[log] : d != 0;
}

}  // namespace

// Button n starts out mapped to controller button bit n.
cInputState::cInputState() { ResetJoystickMasks(); }

void cInputState::PollJoysticks(const platform::cInputSnapshot& in, int first, int count, int retryFrames) {
  // Cleared every call, so a joystick not polled this frame reads as disconnected.
  m_aJoy = {};
  // After a poll that found nothing, polling is skipped until the countdown ends: with retryFrames
  // 60, the next 120 calls return at once.
  if (!m_bJoyFound && m_nJoyRetry > 0) {
    --m_nJoyRetry;
    return;
  }
  // One countdown for all: it starts only when no polled joystick answered, so
  // a second, unplugged joystick does not silence the first.
  bool any = false;
  for (int j = first; j < first + count && j < kJoysticks; ++j) {
    if (j < 0 || !in.controllers[static_cast<std::size_t>(j)].connected) continue;
    m_aJoy[static_cast<std::size_t>(j)] = in.controllers[static_cast<std::size_t>(j)];
    any = true;
  }
  m_bJoyFound = any ? 1 : 0;
  if (!any) m_nJoyRetry = 2 * retryFrames;
}

void cInputState::SampleFixed(const platform::cInputSnapshot& in, int joystick, int sourceBits, int retryFrames) {
  PollJoysticks(in, joystick, 1, retryFrames);
  std::uint16_t directions = 0, buttons = 0;
  // sourceBits chooses the sources, so the joystick is skipped unless kSourceJoystick is set.
  if (joystick >= 0 && joystick < kJoysticks && (sourceBits & kSourceJoystick)) {
    const platform::cControllerState& j = m_aJoy[static_cast<std::size_t>(joystick)];
    if (j.connected) {
      directions = AxisDirections(j);
      // m_anJoyMask gives each pad button the controller button bits that press it.
      for (int n = 0; n < kPadButtons; ++n)
        if (j.buttons & m_anJoyMask[static_cast<std::size_t>(n)]) buttons |= static_cast<std::uint16_t>(1u << n);
    }
  }
  if (sourceBits & kSourceKeyboard) {
    // A joystick direction hides the arrow keys, a joystick button all key buttons.
    if (directions == 0)
      for (std::size_t i = 0; i < kFixedDirectionKeys.size(); ++i)
        if (in.Key(kFixedDirectionKeys[i])) directions |= static_cast<std::uint16_t>(1u << i);
    if (buttons == 0)
      for (std::size_t i = 0; i < kFixedButtonKeys.size(); ++i)
        if (in.Key(kFixedButtonKeys[i])) buttons |= static_cast<std::uint16_t>(1u << i);
  }
  m_nDirections = directions;
  m_nButtons = buttons;
  Finish(in);
}

// Keyboard entries hold a virtual-key code; otherwise the device is a joystick index, and the code
// is an axis condition or a button mask.
bool cInputState::EntryHeld(const platform::cInputSnapshot& in, const data::cKeyAssign& entry) const {
  if (entry.m_nDevice == kDeviceKeyboard) return VkHeld(in, entry.m_nCode);
  if (entry.m_nDevice < 0 || entry.m_nDevice >= kJoysticks) return false;
  const platform::cControllerState& j = m_aJoy[static_cast<std::size_t>(entry.m_nDevice)];
  if (!j.connected) return false;
  switch (entry.m_nCode) {
    case AXIS_X_LOW: return j.x <= kAxisLow;
    case AXIS_X_HIGH: return j.x > kAxisHigh;
    case AXIS_Y_LOW: return j.y <= kAxisLow;
    case AXIS_Y_HIGH: return j.y > kAxisHigh;
    default: return (j.buttons & entry.m_nCode) != 0;
  }
}

void cInputState::SampleConfigured(const platform::cInputSnapshot& in, const data::cKeyConfig& config,
                                   int retryFrames) {
  PollJoysticks(in, 0, config.m_nJoysticks, retryFrames);
  std::uint16_t directions = 0, buttons = 0;
  for (int e = 0; e < 4; ++e)
    if (EntryHeld(in, config.m_Keys[static_cast<std::size_t>(e)])) directions |= static_cast<std::uint16_t>(1u << e);
  // Entries 0..3 are the directions; buttons come from entry 4 up to m_nCount, capped at the array
  // size so a large count cannot read past it.
  const int count = std::min<int>(config.m_nCount, static_cast<int>(config.m_Keys.size()));
  for (int e = 4; e < count; ++e)
    if (EntryHeld(in, config.m_Keys[static_cast<std::size_t>(e)])) buttons |= static_cast<std::uint16_t>(1u << (e - 4));
  m_nDirections = directions;
  m_nButtons = buttons;
  Finish(in);
}

void cInputState::Finish(const platform::cInputSnapshot& in) {
  m_szTyped = in.typed;
  m_nMouseX = in.mouseX;
  m_nMouseY = in.mouseY;
  m_nMouseClicks = in.mouseClicks;
  m_nDirectionNumber = SummedNumber(m_nDirections);
  // The previous pad word is saved first, so m_nLastPadWord is always exactly one sample old.
  m_nLastPadWord = m_nPadWord;
  m_nPadWord = PadWord(m_nDirections, m_nButtons);
  m_nLastFunctionKeys = m_nFunctionKeys;
  m_nFunctionKeys = 0;
  for (int k = 0; k < FKEY_COUNT; ++k)
    if (in.Key(kFunctionKeys[static_cast<std::size_t>(k)])) m_nFunctionKeys |= 1u << k;
}

void cInputState::ApplyKeyRepeat() {
  // The raw word is kept before filtering, so the next frame compares held directions, not the
  // repeat output.
  const std::uint16_t raw = m_nDirections;
  RepeatPair(raw, m_nPrevDirections, kHorizontal, m_nRepeatCountX, m_nRepeatDelay, m_nRepeatInterval, m_nDirections);
  RepeatPair(raw, m_nPrevDirections, kVertical, m_nRepeatCountY, m_nRepeatDelay, m_nRepeatInterval, m_nDirections);
  m_nPrevDirections = raw;
}

void cInputState::LatchButtons(std::uint16_t mask) {
  // A zero mask means every button.
  const std::uint16_t masked = mask == 0 ? kAllButtons : static_cast<std::uint16_t>(mask & kAllButtons);
  const std::uint16_t held = m_nButtons & masked;
  for (int n = 0; n < kPadButtons; ++n) {
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << n);
    if (!(masked & bit)) continue;
    // While latched, every masked button is held off until all of them are released.
    if (m_bLatch) {
      m_nButtons = static_cast<std::uint16_t>(m_nButtons & ~bit);
      continue;
    }
    // The lowest-numbered held button wins: with mask 3 and buttons 1 and 2 both newly held,
    // button 1 acts and button 2 is cleared.
    if (held & bit) {
      // This button acts; the others pressed with it do not.
      m_bLatch = 1;
      m_nButtons = static_cast<std::uint16_t>((m_nButtons & ~masked) | bit);
      return;
    }
  }
  // Held buttons get here only while latched; the first frame with no masked button held lifts the
  // latch.
  if (held) m_nButtons = static_cast<std::uint16_t>(m_nButtons & ~masked);
  else m_bLatch = 0;
}

bool cInputState::CursorSound(int axes, int sound) const {
  // Axes bit 1 tests horizontal and bit 2 vertical, on the current word, so after ApplyKeyRepeat a
  // held direction sounds only on repeat frames.
  const bool moved = ((axes & 1) && (m_nDirections & kHorizontal)) || ((axes & 2) && (m_nDirections & kVertical));
  if (moved) platform::SendToMain(WM_GAME_PLAYSE, static_cast<std::uintptr_t>(sound));
  return moved;
}

void cPadHistory::UpdateHistory() {
  PushHistory(m_aDirectionHistory, m_anHistoryPos[0], m_nDirections);
  PushHistory(m_aButtonHistory, m_anHistoryPos[1], m_nButtons);
}

void cPadHistory::UpdateEventLogs() {
  for (int i = 0; i < kDirectionLogs; ++i)
    PushEvent(m_aDirectionLog[static_cast<std::size_t>(i)], DirectionCondition(i, m_nDirections));
  PushEvent(m_aButtonLog[0], m_nButtons == 0);
  for (int n = 0; n < kPadButtons; ++n)
    PushEvent(m_aButtonLog[static_cast<std::size_t>(n + 1)], (m_nButtons >> n) & 1u);
}

// Word 0 reads the direction history and any other word the buttons; frames 0 is the newest value.
std::uint16_t cPadHistory::ValueAgo(int word, int frames) const {
  const auto& ring = word == 0 ? m_aDirectionHistory : m_aButtonHistory;
  int pos = m_anHistoryPos[word == 0 ? 0 : 1];
  long long left = frames;
  for (int i = 0; i < kHistoryLength; ++i) {
    const cHistoryEntry& e = ring[static_cast<std::size_t>(pos)];
    // Walks back through runs: with newest A for 3 frames before B for 5, frames 2 gives A and
    // frames 3 gives B. The oldest run answers anything older.
    if (left < e.m_nFrames || i == kHistoryLength - 1) return e.m_nValue;
    left -= e.m_nFrames;
    pos = (pos + kHistoryLength - 1) % kHistoryLength;
  }
  return 0;
}

int cPadHistory::DirectionNumber() {
  // Unlike SummedNumber, left wins over right and up over down: left+right+up gives 4 - 3 = 1.
  int n = (m_nDirections & DIR_LEFT) ? 4 : (m_nDirections & DIR_RIGHT) ? 6 : 5;
  if (m_nDirections & DIR_UP) n -= 3;
  else if (m_nDirections & DIR_DOWN) n += 3;
  m_nDirectionNumber = n;
  return n;
}

void cPadHistory::ClearDirections() {
  m_nDirections = 0;
  // 5 is the centre, matching an empty direction word.
  m_nDirectionNumber = 5;
}

void cPadHistory::ClearButtons() { m_nButtons = 0; }

void cPadHistory::ClearHistory() {
  m_aDirectionHistory = {};
  m_aButtonHistory = {};
  m_anHistoryPos = {};
  m_aDirectionLog = {};
  m_aButtonLog = {};
}

void cInputState::SetRepeat(int delay, int interval) {
  m_nRepeatDelay = delay;
  m_nRepeatInterval = interval;
}

void cInputState::ResetJoystickMasks() {
  // Restores the identity mapping, button n to bit n.
  for (int n = 0; n < kPadButtons; ++n) m_anJoyMask[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(1u << n);
}

}  // namespace m4::input

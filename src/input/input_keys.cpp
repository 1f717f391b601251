/*
 * Maps Windows virtual-key codes to platform key positions through a 256-entry table built on
 * first use. Runs of consecutive codes are filled first, each position taken as an offset from the
 * run's first position. The single entries are then written over the table; they give the generic
 * Shift, Ctrl and Alt and a few other keys two positions. VkHeld counts a code as held when either
 * of its positions is down.
 */
#include "input/input_keys.h"

namespace m4::input {

namespace {

namespace key = platform::key;

struct cVkRange {
  int firstVk, lastVk;
  std::uint16_t firstPosition;  // positions follow the codes one to one
};
struct cVkSingle {
  int vk;
  cVkPositions positions;
};

// Key positions are those of the US layout, which the virtual-key codes of
// punctuation are named after.
const cVkRange kRanges[] = {
    {'A', 'Z', key::A},
    {'1', '9', key::Digit1},
    {0x70, 0x7B, key::F1},       // VK_F1..VK_F12
    {0x61, 0x69, key::Kp1},      // VK_NUMPAD1..VK_NUMPAD9
};

// Each single replaces a whole slot, second position included, so it takes precedence over any
// range covering the same code.
const cVkSingle kSingles[] = {
    {'0', {key::Digit0}},
    {0x08, {key::Backspace}},  {0x09, {key::Tab}},        {0x0D, {key::Return, key::KpEnter}},
    {0x10, {key::LeftShift, key::RightShift}},  // VK_SHIFT
    {0x11, {key::LeftCtrl, key::RightCtrl}},    // VK_CONTROL
    {0x12, {key::LeftAlt, key::RightAlt}},      // VK_MENU
    {0x13, {key::Pause}},      {0x14, {key::CapsLock}},   {0x1B, {key::Escape}},
    {0x20, {key::Space}},      {0x21, {key::PageUp}},     {0x22, {key::PageDown}},
    {0x23, {key::End}},        {0x24, {key::Home}},
    {0x25, {key::Left}},       {0x26, {key::Up}},         {0x27, {key::Right}},     {0x28, {key::Down}},
    {0x2D, {key::Insert}},     {0x2E, {key::Delete}},
    {0x60, {key::Kp0}},        {0x6A, {key::KpMultiply}}, {0x6B, {key::KpPlus}},
    {0x6D, {key::KpMinus}},    {0x6E, {key::KpPeriod}},   {0x6F, {key::KpDivide}},
    {0xA0, {key::LeftShift}},  {0xA1, {key::RightShift}}, {0xA2, {key::LeftCtrl}},
    {0xA3, {key::RightCtrl}},  {0xA4, {key::LeftAlt}},    {0xA5, {key::RightAlt}},
    {0xBA, {key::Semicolon}},  {0xBB, {key::Equals}},     {0xBC, {key::Comma}},
    {0xBD, {key::Minus}},      {0xBE, {key::Period}},     {0xBF, {key::Slash}},
    {0xC0, {key::Grave}},      {0xDB, {key::LeftBracket}},
    {0xDC, {key::Backslash, key::International3}},  // also the JIS yen key
    {0xDD, {key::RightBracket}}, {0xDE, {key::Apostrophe}},
    {0xE2, {key::NonUsBackslash, key::International1}},  // VK_OEM_102: the extra key of ISO and JIS boards
};

std::array<cVkPositions, kVirtualKeys> BuildTable() {
  std::array<cVkPositions, kVirtualKeys> table{};
  for (const cVkRange& r : kRanges)
    for (int vk = r.firstVk; vk <= r.lastVk; ++vk)
      table[static_cast<std::size_t>(vk)].first = static_cast<std::uint16_t>(r.firstPosition + (vk - r.firstVk));
  // Codes in no list keep zero positions and read as no key.
  for (const cVkSingle& s : kSingles) table[static_cast<std::size_t>(s.vk)] = s.positions;
  return table;
}

}  // namespace

cVkPositions KeyPositionsOfVk(int vk) {
  // Built once on first call; initialisation of a function-local static is thread-safe in C++11.
  static const std::array<cVkPositions, kVirtualKeys> kTable = BuildTable();
  // Out-of-range codes, negative ones included, give zero positions instead of indexing outside
  // the table.
  if (vk < 0 || vk >= kVirtualKeys) return {};
  return kTable[static_cast<std::size_t>(vk)];
}

bool VkHeld(const platform::cInputSnapshot& in, int vk) {
  const cVkPositions p = KeyPositionsOfVk(vk);
  // A zero position means none, so it is never looked up as a key.
  return (p.first != 0 && in.Key(p.first)) || (p.second != 0 && in.Key(p.second));
}

}  // namespace m4::input

#pragma once
// Which key positions the pad's keys are: the fixed mapping, the function keys
// read outside the pad, and the Windows virtual-key codes that the key
// configuration file stores.
#include <array>
#include <cstdint>

#include "platform/input_devices.h"

namespace m4::input {

// Left, right, up, down.
inline constexpr std::array<std::uint16_t, 4> kFixedDirectionKeys = {
    platform::key::Left, platform::key::Right, platform::key::Up, platform::key::Down};
// Buttons 1..8: Z X C V A S D F.
inline constexpr std::array<std::uint16_t, 8> kFixedButtonKeys = {
    platform::key::Letter('Z'), platform::key::Letter('X'), platform::key::Letter('C'), platform::key::Letter('V'),
    platform::key::Letter('A'), platform::key::Letter('S'), platform::key::Letter('D'), platform::key::Letter('F')};

// Keys read directly by the screens, in the order of their bits.
enum eFunctionKey : int { FKEY_SPACE = 0, FKEY_F1 = 1, FKEY_F2 = 2, FKEY_F3 = 3, FKEY_COUNT = 4 };
inline constexpr std::array<std::uint16_t, FKEY_COUNT> kFunctionKeys = {
    platform::key::Space, platform::key::F1, static_cast<std::uint16_t>(platform::key::F1 + 1),
    static_cast<std::uint16_t>(platform::key::F1 + 2)};

inline constexpr int kVirtualKeys = 256;
// A virtual key stands for one position, or two for the generic Shift, Ctrl
// and Alt; zero where the code names no key we know.
struct cVkPositions {
  std::uint16_t first = 0;
  std::uint16_t second = 0;
};
cVkPositions KeyPositionsOfVk(int vk);
bool VkHeld(const platform::cInputSnapshot& in, int vk);

}  // namespace m4::input

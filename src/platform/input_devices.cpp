/*
 * Turns a stick reading, D-pad flags and a button word into one connected controller's state.
 */
#include "platform/input_devices.h"

namespace m4::platform {

namespace {
std::int32_t Axis(std::int16_t stick, bool low, bool high) {
  if (low && !high) return 0;
  if (high && !low) return kAxisMax;
  // Neither or both directions held: the stick is shifted up, -32768 to 0 and 0 to 32768.
  return static_cast<std::int32_t>(stick) + 32768;
}
}  // namespace

cControllerState ControllerPosition(std::int16_t stickX, std::int16_t stickY, cDpad dpad, std::uint32_t buttons) {
  cControllerState s;
  s.connected = true;
  s.x = Axis(stickX, dpad.left, dpad.right);
  s.y = Axis(stickY, dpad.up, dpad.down);
  s.buttons = buttons;
  return s;
}

}  // namespace m4::platform

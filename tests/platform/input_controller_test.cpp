// Game controllers through SDL: plugged and unplugged while running, read as
// joysticks 0..7. SDL's virtual controllers stand in for real ones.
#include "platform/sdl/sdl_input.h"

#include <gtest/gtest.h>

namespace m4::platform {
namespace {

// Attaches an SDL virtual joystick that has every game-controller axis and button and opens it;
// Unplug closes it and detaches the device, and the destructor calls Unplug.
class cVirtualPad {
 public:
  cVirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // This gives the device index, or a negative value when SDL cannot attach, in which case
    // nothing is opened and Ok is false.
    m_index = SDL_JoystickAttachVirtualEx(&desc);
    if (m_index >= 0) m_joystick = SDL_JoystickOpen(m_index);
  }
  ~cVirtualPad() { Unplug(); }
  bool Ok() const { return m_joystick != nullptr; }
  void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(m_joystick, b, down ? 1 : 0); }
  void Axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(m_joystick, a, v); }
  void Unplug() {
    if (!m_joystick) return;
    // The instance ID is read before closing because it stays fixed, while device indices can
    // shift as controllers come and go; the loop then finds the current index for that ID to
    // detach it.
    const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
    SDL_JoystickClose(m_joystick);
    m_joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }

 private:
  int m_index = -1;
  SDL_Joystick* m_joystick = nullptr;
};

// What the main thread does each pass: events, then the capture.
cInputSnapshot Pump(cSdlInput& input) {
  // Events are handled before Capture so that plug and unplug events already count in the same
  // pass's snapshot.
  SDL_Event e;
  while (SDL_PollEvent(&e)) input.HandleEvent(e);
  input.Capture();
  cInputSnapshot out;
  input.Read(out);
  return out;
}

TEST(InputController, ControllersComeAndGoAndKeepTheirNumbers) {
  cSdlInput input;
  cVirtualPad first;
  if (!first.Ok()) GTEST_SKIP() << "no virtual controllers here: " << SDL_GetError();
  cInputSnapshot s = Pump(input);
  EXPECT_TRUE(s.controllers[0].connected);
  EXPECT_FALSE(s.controllers[1].connected);

  auto second = std::make_unique<cVirtualPad>();
  ASSERT_TRUE(second->Ok());
  // SDL takes an axis' first value as its rest position: start from rest.
  second->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  Pump(input);
  second->Button(SDL_CONTROLLER_BUTTON_B, true);
  second->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  second->Axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
  second->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
  s = Pump(input);
  ASSERT_TRUE(s.controllers[1].connected);
  // The d-pad press is not expected in the buttons, while the right trigger, pulled from rest to
  // 30000, is expected to show as PAD_RIGHT_TRIGGER.
  EXPECT_EQ(s.controllers[1].buttons, PAD_B | PAD_RIGHT_TRIGGER);
  EXPECT_EQ(s.controllers[1].x, 0);
  // LEFTY at its full 32767 is expected to read as kAxisMax, and the untouched X axis as 0.
  EXPECT_EQ(s.controllers[1].y, kAxisMax);
  EXPECT_EQ(s.controllers[0].buttons, 0u);

  first.Unplug();
  s = Pump(input);
  EXPECT_FALSE(s.controllers[0].connected);
  // Unplugging the first pad leaves slot 0 free without moving the second pad into it.
  EXPECT_TRUE(s.controllers[1].connected) << "the second keeps its number";

  cVirtualPad third;
  ASSERT_TRUE(third.Ok());
  third.Button(SDL_CONTROLLER_BUTTON_START, true);
  s = Pump(input);
  ASSERT_TRUE(s.controllers[0].connected) << "a new controller takes the free number";
  EXPECT_EQ(s.controllers[0].buttons, PAD_START);
}

}  // namespace
}  // namespace m4::platform

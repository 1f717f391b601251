#pragma once
// Keyboard and game controllers through SDL, read on the main thread as its
// events are pumped and handed to the frame thread as one snapshot.
#include <SDL.h>

#include <array>
#include <mutex>

#include "platform/input_devices.h"

namespace m4::platform {

class cSdlInput {
 public:
  cSdlInput();
  ~cSdlInput();
  cSdlInput(const cSdlInput&) = delete;
  cSdlInput& operator=(const cSdlInput&) = delete;

  // Controller arrivals and removals; false for every other event.
  bool HandleEvent(const SDL_Event& e);
  // Takes the keys and controllers as they are now (main thread, after the events).
  void Capture();
  // The last capture (any thread).
  void Read(cInputSnapshot& out);

 private:
  void Open(int deviceIndex);
  void Close(SDL_JoystickID instance);

  bool m_bControllers = false;  // the controller subsystem came up
  std::array<SDL_GameController*, kControllerSlots> m_apPad{};
  std::mutex m_mutex;
  cInputSnapshot m_snapshot;
};

}  // namespace m4::platform

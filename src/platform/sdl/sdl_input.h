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

  // Controller arrivals and removals, typed text and the mouse; false for
  // every other event.
  bool HandleEvent(const SDL_Event& e);
  // Where the game picture lies in the window, to turn mouse positions into
  // game-screen dots (main thread, at each present).
  void SetPicture(int x, int y, int width, int height, int gameWidth, int gameHeight);
  // A window position in game-screen dots; false (and -1, -1) off the picture.
  bool ToGameDots(int wx, int wy, int& gx, int& gy);
  // The window point at the centre of a game dot (false before a picture was shown).
  bool ToWindowPoint(int gx, int gy, int& wx, int& wy);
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
  // Typed text and clicks gathered since the last Read (under m_mutex).
  std::string m_typed;
  int m_nClicks = 0;
  int m_nMouseX = -1, m_nMouseY = -1;
  SDL_Rect m_picture{0, 0, 640, 480};
  int m_nGameWidth = 640, m_nGameHeight = 480;
};

}  // namespace m4::platform

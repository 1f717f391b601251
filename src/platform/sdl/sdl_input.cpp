/*
 * Turns SDL events and device state into the platform's input snapshot. On the main thread,
 * HandleEvent runs for each pumped event and Capture then reads the keyboard and controllers.
 * Handled events track controller slots, append typed text and control characters, and map the
 * mouse into game dots with clicks counted. Read may run on any thread: it takes the last capture
 * plus the text and clicks gathered since the previous Read, then clears them. m_mutex guards
 * everything both sides touch: the snapshot, typed text, mouse, clicks and the picture mapping.
 */
#include "platform/sdl/sdl_input.h"

namespace m4::platform {

namespace {

// Our key positions are SDL's scancodes; a few spot checks keep it so.
static_assert(key::A == SDL_SCANCODE_A && key::Letter('Z') == SDL_SCANCODE_Z);
static_assert(key::Left == SDL_SCANCODE_LEFT && key::Right == SDL_SCANCODE_RIGHT);
static_assert(key::Up == SDL_SCANCODE_UP && key::Down == SDL_SCANCODE_DOWN);
static_assert(key::Space == SDL_SCANCODE_SPACE && key::F1 == SDL_SCANCODE_F1);
static_assert(key::Kp0 == SDL_SCANCODE_KP_0 && key::International3 == SDL_SCANCODE_INTERNATIONAL3);
// Matching the count lets Capture index the key bitset directly with the scancode from SDL's
// keyboard array.
static_assert(key::RightAlt == SDL_SCANCODE_RALT && kKeyPositions == SDL_NUM_SCANCODES);

// Pairs an SDL controller button with the bit it sets in a controller's button mask.
struct cButtonBit {
  SDL_GameControllerButton button;
  std::uint32_t bit;
};
// ReadPad walks this table; the d-pad and triggers are not in it because they are read separately.
const cButtonBit kButtonBits[] = {
    {SDL_CONTROLLER_BUTTON_A, PAD_A},
    {SDL_CONTROLLER_BUTTON_B, PAD_B},
    {SDL_CONTROLLER_BUTTON_X, PAD_X},
    {SDL_CONTROLLER_BUTTON_Y, PAD_Y},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_BACK, PAD_BACK},
    {SDL_CONTROLLER_BUTTON_START, PAD_START},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, PAD_LEFT_STICK},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PAD_RIGHT_STICK},
};

// A trigger counts as a button past half its travel.
constexpr Sint16 kTriggerPressed = 16384;

// Builds one controller's state by ORing the bit of each pressed button, adding triggers as
// buttons and handing the left stick axes, d-pad and mask to ControllerPosition.
cControllerState ReadPad(SDL_GameController* pad) {
  std::uint32_t buttons = 0;
  for (const cButtonBit& b : kButtonBits)
    if (SDL_GameControllerGetButton(pad, b.button)) buttons |= b.bit;
  // A trigger axis of 20000 sets the bit; 16000 does not.
  if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) >= kTriggerPressed) buttons |= PAD_LEFT_TRIGGER;
  if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= kTriggerPressed) buttons |= PAD_RIGHT_TRIGGER;
  cDpad dpad;
  dpad.left = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0;
  dpad.right = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0;
  dpad.up = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0;
  dpad.down = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0;
  return ControllerPosition(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                            SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY), dpad, buttons);
}

}  // namespace

cSdlInput::cSdlInput() {
  // Without the controller subsystem the keyboard still works; controllers
  // already plugged in arrive as events once it is up.
  m_bControllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// Open pads are closed before the subsystem is quit, and it is quit only when the constructor's
// init succeeded.
cSdlInput::~cSdlInput() {
  for (SDL_GameController*& pad : m_apPad) {
    if (pad) SDL_GameControllerClose(pad);
    pad = nullptr;
  }
  if (m_bControllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A key press returns false even after queuing a control character, so the caller still handles
// it.
bool cSdlInput::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: Open(e.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which); return true;
    case SDL_TEXTINPUT: {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_typed += e.text.text;
      return true;
    }
    case SDL_KEYDOWN: {
      // The editing keys reach the text fields as control characters; the key
      // itself stays in the keyboard state for everything else.
      const SDL_Scancode k = e.key.keysym.scancode;
      char c = 0;
      if (k == SDL_SCANCODE_RETURN || k == SDL_SCANCODE_KP_ENTER) c = kTypedEnter;
      else if (k == SDL_SCANCODE_BACKSPACE) c = kTypedBackspace;
      else if (k == SDL_SCANCODE_ESCAPE) c = kTypedEscape;
      if (e.key.keysym.mod & KMOD_ALT) c = 0;  // Alt+Enter switches the screen mode
      if (c) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_typed += c;
      }
      return false;
    }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN: {
      // Motion and button events keep coordinates in different union members, so the event type
      // picks which to read.
      const int wx = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
      const int wy = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
      int gx = -1, gy = -1;
      // Called before the lock below because ToGameDots takes m_mutex itself and std::mutex is not
      // recursive; a point off the picture stores -1, -1.
      ToGameDots(wx, wy, gx, gy);
      std::lock_guard<std::mutex> lock(m_mutex);
      m_nMouseX = gx;
      m_nMouseY = gy;
      // Only left-button presses count; Read hands over the total and resets it.
      if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) ++m_nClicks;
      return true;
    }
    default: return false;
  }
}

// Scales the offset inside the picture by game size over picture size with integer division; for a
// picture at x 80, width 1280 and a game width of 640, wx 1000 gives 920 * 640 / 1280 = 460. Right
// and bottom edges are excluded.
bool cSdlInput::ToGameDots(int wx, int wy, int& gx, int& gy) {
  std::lock_guard<std::mutex> lock(m_mutex);
  gx = gy = -1;
  if (m_picture.w <= 0 || m_picture.h <= 0 || wx < m_picture.x || wy < m_picture.y ||
      wx >= m_picture.x + m_picture.w || wy >= m_picture.y + m_picture.h)
    return false;
  gx = (wx - m_picture.x) * m_nGameWidth / m_picture.w;
  gy = (wy - m_picture.y) * m_nGameHeight / m_picture.h;
  return true;
}

bool cSdlInput::ToWindowPoint(int gx, int gy, int& wx, int& wy) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_picture.w <= 0 || m_picture.h <= 0 || m_nGameWidth <= 0 || m_nGameHeight <= 0) return false;
  // (2g+1)/(2n) aims at the dot's centre without floating point: with picture width 1280 at x 0
  // and game width 640, gx 10 gives 21, which ToGameDots maps back to 10.
  wx = m_picture.x + (2 * gx + 1) * m_picture.w / (2 * m_nGameWidth);
  wy = m_picture.y + (2 * gy + 1) * m_picture.h / (2 * m_nGameHeight);
  return true;
}

// Rectangle and game size change together under the lock, so a mapping never mixes old and new
// values.
void cSdlInput::SetPicture(int x, int y, int width, int height, int gameWidth, int gameHeight) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_picture = SDL_Rect{x, y, width, height};
  m_nGameWidth = gameWidth;
  m_nGameHeight = gameHeight;
}

// Skips joysticks SDL has no controller mapping for, and devices already open by instance id;
// otherwise takes the first empty slot. With every slot full the device is ignored, and a failed
// open leaves the slot null.
void cSdlInput::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (SDL_GameController* pad : m_apPad)
    if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;  // already open
  for (SDL_GameController*& pad : m_apPad) {
    if (pad) continue;
    pad = SDL_GameControllerOpen(deviceIndex);
    return;
  }
}

// Removal events carry the instance id, not the device index, so slots are matched by instance;
// every match is freed.
void cSdlInput::Close(SDL_JoystickID instance) {
  for (SDL_GameController*& pad : m_apPad) {
    if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == instance) {
      SDL_GameControllerClose(pad);
      pad = nullptr;
    }
  }
}

// Keys beyond the array SDL reports or beyond kKeyPositions are left clear; slots without an
// attached pad keep default state.
void cSdlInput::Capture() {
  cInputSnapshot now;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  for (int i = 0; i < count && i < kKeyPositions; ++i)
    if (keys[i]) now.keys.set(static_cast<std::size_t>(i));
  for (std::size_t slot = 0; slot < m_apPad.size(); ++slot) {
    SDL_GameController* pad = m_apPad[slot];
    if (pad && SDL_GameControllerGetAttached(pad)) now.controllers[slot] = ReadPad(pad);
  }
  // Only the final copy is locked, so readers never wait on the SDL calls above.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_snapshot = now;
}

void cSdlInput::Read(cInputSnapshot& out) {
  std::lock_guard<std::mutex> lock(m_mutex);
  out = m_snapshot;
  // The moved-from string is valid but unspecified, so clear() makes it empty; text and clicks
  // reach one Read each, while the mouse position is not reset.
  out.typed = std::move(m_typed);
  m_typed.clear();
  out.mouseX = m_nMouseX;
  out.mouseY = m_nMouseY;
  out.mouseClicks = m_nClicks;
  m_nClicks = 0;
}

}  // namespace m4::platform

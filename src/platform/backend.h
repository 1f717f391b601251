#pragma once
// What the game needs of the operating system's window, events and dialogs.
// Two implementations: sdl/ (a real window) and headless/ (no window, no device).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/input_devices.h"
#include "platform/message_queue.h"

namespace m4::platform {

enum class MsgBoxButtons { Ok, YesNo };
enum class MsgBoxIcon { None, Error, Warning, Question, Information };

// Button results keep the numbers the callers compare against.
inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// WM_SYSCOMMAND values: 1..5 scale the window by that factor; this one switches
// between window and full screen.
inline constexpr std::uintptr_t kSysToggleFullscreen = 0x100;

enum class ShowCommand { Normal, Maximized, Minimized, Hidden };

struct cWindowPlacement {
  int left = 0;
  int top = 0;
  int clientWidth = 640;
  int clientHeight = 480;
  bool maximized = false;
};

// Where the picture goes in the client area and how it is scaled: a whole
// multiple `prescale` with nearest neighbour first, then, when `smooth`, a
// filtered stretch of the rest.
// What the system report says of the display: the video driver, the desktop
// mode and the modes the display offers, and the renderer the picture goes through.
struct cDisplayInfo {
  std::string driver;
  int width = 0, height = 0, refreshHz = 0, bpp = 0;
  std::vector<std::string> modes;  // "WxH@Hz"
  std::string renderer;            // empty before the window exists
};

struct cPresentPlacement {
  int x = 0, y = 0, width = 640, height = 480;
  int prescale = 1;
  bool smooth = false;
};

class cBackend {
 public:
  virtual ~cBackend() = default;

  virtual const char* Name() const = 0;
  virtual bool IsHeadless() const = 0;

  // Window (main thread only). `error` receives the reason of a failure.
  virtual bool CreateMainWindow(int clientWidth, int clientHeight, std::string& error) = 0;
  virtual void DestroyMainWindow() = 0;
  virtual bool HasWindow() const = 0;
  virtual void SetTitle(const std::string& utf8Title) = 0;
  virtual void Show(ShowCommand command) = 0;
  virtual void CenterOnDesktop() = 0;
  virtual bool GetPlacement(cWindowPlacement& out) const = 0;
  virtual void SetPlacement(const cWindowPlacement& placement) = 0;
  virtual bool IsMinimized() const = 0;

  // Turns the system's events into messages of the main queue (WM_CLOSE,
  // WM_ACTIVATEAPP, ...). Main thread only.
  virtual void PumpEvents(cMessageQueue& mainQueue) = 0;
  // Blocks until a system event may be waiting or the time-out passes.
  virtual void WaitForEvents(int timeoutMs) = 0;

  // A modal box; returns IDOK, IDYES or IDNO (0 when it could not be shown).
  virtual int MessageBox(const std::string& utf8Text, const std::string& utf8Caption, MsgBoxButtons buttons,
                         MsgBoxIcon icon) = 0;

  virtual void GetClientSize(int& width, int& height) const = 0;
  // The usable desktop area's right and bottom edges.
  virtual void GetWorkArea(int& right, int& bottom) const = 0;
  virtual bool IsFullscreen() const = 0;
  virtual void SetFullscreen(bool on) = 0;
  // Whether showing a frame waits for the display's vertical blank.
  virtual void SetVSync(bool on) = 0;
  // While on, left clicks go to the window (WM_LBUTTONDOWN) instead of the game:
  // a menu of the window is open. Right clicks always go to the window (WM_CONTEXTMENU).
  virtual void SetPointerHeld(bool on) = 0;
  // Whether the user may resize the window by its frame.
  virtual void SetResizable(bool on) = 0;
  // Puts the mouse pointer on a point of the game picture (dots), as a dialog
  // does that opens with the pointer on its default button. Main thread only.
  virtual void MovePointer(int gameX, int gameY) = 0;
  // The desktop's colour depth in bits (24-bit colour counts as 32).
  virtual int DesktopBpp() const = 0;
  // False when there is no display to describe.
  virtual bool GetDisplayInfo(cDisplayInfo& out) const = 0;

  // Shows a finished 32-bit frame in the window (main thread only), drawn into
  // `placement` of the client area with the rest black.
  virtual void PresentFrame(const std::uint32_t* xrgb, int width, int height, const cPresentPlacement& placement) = 0;

  // This frame's keys by position and the game controllers, seen as joysticks
  // 0..7 (a controller keeps its number until it is unplugged; a new one takes
  // the lowest free number). Called once per frame by the thread that runs
  // frames; a scripted run moves on by one frame with each call.
  virtual void ReadInput(cInputSnapshot& out) = 0;
  // A scripted run whose script has no frames left: nobody presses anything any more.
  virtual bool InputScriptEnded() const { return false; }
};

// How a headless run answers its message boxes.
enum class AnswerPolicy { Yes, No };

class cInputScript;
// A headless run holds no key unless `script` gives the frames' pad words.
std::unique_ptr<cBackend> MakeHeadlessBackend(AnswerPolicy policy);
std::unique_ptr<cBackend> MakeHeadlessBackend(AnswerPolicy policy, cInputScript script);

}  // namespace m4::platform

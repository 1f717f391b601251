#pragma once
// The player's own messages to the main window, beside the game's numbered ones.
#include <string>

#include "platform/backend.h"
#include "platform/messages.h"

namespace m4::core {

// lParam points at a cMessageBoxRequest; the result is the pressed button.
inline constexpr MsgId WM_M4_MESSAGEBOX = WM_APP + 1;
// Close without the quit question: the frame limit of a headless run, or a
// termination signal (a second instance taking over).
inline constexpr MsgId WM_M4_CLOSE_NOW = WM_APP + 2;
// Put the mouse pointer on a point of the game picture (lParam: PackDots), as
// a dialog opening with the pointer on its default button.
inline constexpr MsgId WM_M4_MOVE_POINTER = WM_APP + 3;

struct cMessageBoxRequest {
  std::string text;
  std::string caption;
  platform::MsgBoxButtons buttons;
};

}  // namespace m4::core

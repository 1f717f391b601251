#pragma once
// Questions asked in the game window before the display of the game is up (the
// drawing mode, a missing data folder): a 32-bit picture of their own with the
// project's window frame, cursors and 16-dot font, stopped again when the
// question is answered.
#include <functional>
#include <string>

#include "screens/dialog.h"

namespace m4::app {

struct cApp;

enum class eStartDialogEnd {
  kChosen,      // the dialog ended with its choice
  kCancelled,   // the dialog's own cancel
  kClosed,      // the window was closed (or Esc) while it was open
  kUnattended,  // a headless run's script ran out: take what the dialog shows
  kUndrawable,  // no picture could be made for it (the palette bitmap is missing)
};

// Makes the dialog with the look it is drawn with (the dialog must outlive the
// call; the caller reads its values afterwards) and runs it, frame by frame,
// on the calling main thread.
eStartDialogEnd RunStartDialog(cApp& app, const std::function<screens::cDialog*(const screens::cDialogLook&)>& make);

// A yes/no question in the game window (`utf8Text` under `utf8Caption`). A
// headless run, and a window where it cannot be drawn, use the message box
// instead (which a headless run answers from --answer).
bool AskInGame(cApp& app, const std::string& utf8Text, const std::string& utf8Caption);

}  // namespace m4::app

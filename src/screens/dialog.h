#pragma once
// Modal dialogs drawn in the game window: the game's own frame and fonts, driven
// by the pad, the keyboard and the mouse, the same in a window, in full screen
// and headless (where the input script drives them).
//
// API in short: a scene keeps one open dialog and, in the phase that shows it,
// calls every frame
//     switch (dialog->Frame(pad, back)) {   // reads the pad, then draws itself
//       case DLG_OPEN: break;                // still asking
//       case DLG_CHOSEN: ... dialog->Choice() / ->Selected() / ->Text() ...
//       case DLG_CANCELLED: ...
//     }
// Kinds:
//   cChoiceBox     rows of texts (yes/no boxes of the system texts: MakeYesNoBox),
//                  centred on a column; confirm picks the row, cancel cancels.
//   cNoticeBox     a text shown until confirm, cancel or a click (DLG_CHOSEN).
//   cFileListDialog a caption and a scrolling list of project files (ListProjectFiles);
//                  Selected() is the chosen file's project path (Shift-JIS).
//   cTextField     a caption and a line of typed text (name entry, replay names):
//                  typed characters are added, Backspace erases, Enter (or a
//                  click on its "OK") accepts, Escape cancels; the pad's buttons
//                  do not act, since their keys type letters. Text() is
//                  Shift-JIS, at most `maxBytes` bytes.
//   cReplaySaveDialog a name line over the list of saved replays, the stage name
//                  and date of the one under the cursor below it; moving onto a
//                  replay takes its name, Enter saves
//                  under the name typed, a name already there is replaced only
//                  after a yes. Name() is Shift-JIS.
// Sounds: cursor moves (0), confirm (1), cancel (2), as the menus play them.
// With a null surface nothing is drawn and the dialog still works.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/input_state.h"
#include "screens/menu.h"
#include "screens/window_frame.h"

namespace m4::screens {

enum eDialogResult : int { DLG_OPEN = 0, DLG_CHOSEN = 1, DLG_CANCELLED = 2 };

// Bitmap-list entry of "bmp\Accessory.bmp" (the cursors).
inline constexpr int kSurfaceAccessory = 50;

// What every dialog draws with.
struct cDialogLook {
  cWindowStyle window;
  gfx::DDSURFACEDATA* accessory = nullptr;  // the 16 x 16 list cursor at (64, 0) and (80, 0)
  bool english = false;                     // the dialogs' own words in English
};

// Draws the blinking 16 x 16 list cursor at (x, y).
void DrawListCursor(const cDialogLook& look, gfx::DDSURFACEDATA* surface, int x, int y, int frame);

class cDialog {
 public:
  explicit cDialog(const cDialogLook& look) : m_look(look) {}
  virtual ~cDialog() = default;
  // One frame: input first, then the picture.
  eDialogResult Frame(const input::cInputState& pad, gfx::DDSURFACEDATA* surface);
  // Draws the dialog as it stands (a scene that draws its own screen first).
  void Paint(gfx::DDSURFACEDATA* surface) {
    if (surface) Draw(surface);
  }

  int Choice() const { return m_nChoice; }
  // Where the mouse pointer is put when the dialog opens (on its default
  // button); false: it stays where it is.
  virtual bool PointerHome(int& x, int& y) const { return false; }

 protected:
  virtual eDialogResult Update(const input::cInputState& pad) = 0;
  virtual void Draw(gfx::DDSURFACEDATA* surface) = 0;
  cDialogLook m_look;
  int m_nChoice = 0;
  int m_nFrame = 0;
};

class cChoiceBox final : public cDialog {
 public:
  // `texts` are Shift-JIS; the box is centred on x = centreX with its top at y.
  cChoiceBox(const cDialogLook& look, std::vector<std::string> texts, int centreX, int y, int cursor,
             bool cancellable = true);
  int BoxX() const { return m_nX; }

 protected:
  eDialogResult Update(const input::cInputState& pad) override;
  void Draw(gfx::DDSURFACEDATA* surface) override;

 private:
  std::vector<std::string> m_texts;
  int m_nX, m_nY, m_nWidth;
  bool m_bCancellable;
  cMenuCursor m_cursor;
};

// The two system texts `first` and `first + 1` as a yes/no box (choice 0 = yes).
std::unique_ptr<cChoiceBox> MakeYesNoBox(const cDialogLook& look, const std::vector<std::string>& systemTexts,
                                         int first, int centreX, int y, int cursor);

class cNoticeBox final : public cDialog {
 public:
  cNoticeBox(const cDialogLook& look, std::string text, int centreX, int y);

 protected:
  eDialogResult Update(const input::cInputState& pad) override;
  void Draw(gfx::DDSURFACEDATA* surface) override;

 private:
  std::string m_text;
  int m_nCentreX, m_nY;
};

inline constexpr int kFileListRows = 10;

class cFileListDialog final : public cDialog {
 public:
  // `files` are project paths (Shift-JIS); the list shows their last component.
  cFileListDialog(const cDialogLook& look, std::string caption, std::vector<std::string> files);
  const std::string& Selected() const { return m_selected; }
  const cListScroll& Scroll() const { return m_scroll; }

 protected:
  eDialogResult Update(const input::cInputState& pad) override;
  void Draw(gfx::DDSURFACEDATA* surface) override;

 private:
  std::string m_caption;
  std::vector<std::string> m_files;
  std::vector<std::string> m_shown;
  std::string m_selected;
  cListScroll m_scroll;
  cMenuCursor m_cursor;
};

class cTextField final : public cDialog {
 public:
  cTextField(const cDialogLook& look, std::string caption, std::string initial, int maxBytes);
  const std::string& Text() const { return m_text; }
  // At most `n` characters besides the byte limit (a double-byte one counts once).
  void LimitChars(int n) { m_nMaxChars = n; }
  // The initial text starts selected: the first key typed replaces it.
  void SelectAll() { m_bSelected = !m_text.empty(); }
  // The last typed character had no Shift-JIS form: it was left out and the
  // field says so until the next one is taken.
  bool Refused() const { return m_bRefused; }

 protected:
  eDialogResult Update(const input::cInputState& pad) override;
  void Draw(gfx::DDSURFACEDATA* surface) override;

 private:
  std::string m_caption;
  std::string m_text;  // Shift-JIS
  int m_nMaxBytes;
  int m_nMaxChars = 0;  // 0: no limit
  bool m_bRefused = false;
  bool m_bSelected = false;

 public:
  // Replaces the text (cut to the limits), selected as SelectAll does.
  void SetText(const std::string& cp932);
  // The middle of the "OK" button.
  bool PointerHome(int& x, int& y) const override;
  // A field inside another dialog, which has its own way to accept.
  void HideOkButton() { m_bOkButton = false; }

 private:
  bool m_bOkButton = true;
};

// A saved replay in the save list.
struct cReplayRow {
  std::string file;  // project path (Shift-JIS)
  std::string date;  // "YYYY/MM/DD hh:mm" of its last write
};

inline constexpr int kReplaySaveRows = 14;

class cReplaySaveDialog final : public cDialog {
 public:
  // `rows`: the folder's replays, newest first; `name`: the name offered
  // (Shift-JIS); `exists`: whether a name names a file already there;
  // `stageName`: the stage name a listed replay holds (asked only for the replays
  // the cursor visits).
  cReplaySaveDialog(const cDialogLook& look, std::string caption, std::vector<cReplayRow> rows, std::string name,
                    int maxBytes, std::function<bool(const std::string&)> exists,
                    std::function<std::string(const std::string&)> stageName);
  const std::string& Name() const { return m_field.Text(); }
  // The list row chosen: 0 the new name, n the n-th replay.
  int Row() const { return m_scroll.index; }
  // The replace question is open.
  bool Asking() const { return m_question != nullptr; }

 protected:
  eDialogResult Update(const input::cInputState& pad) override;
  void Draw(gfx::DDSURFACEDATA* surface) override;

 private:
  void TakeRow(int row);
  std::string m_caption;
  std::vector<cReplayRow> m_rows;
  std::string m_offered;
  cTextField m_field;
  std::function<bool(const std::string&)> m_exists;
  std::function<std::string(const std::string&)> m_stageName;
  std::vector<std::string> m_stageNames;  // asked once per row
  std::vector<bool> m_stageAsked;
  cListScroll m_scroll;
  std::uint16_t m_nHeldDirections = 0;
  std::unique_ptr<cChoiceBox> m_question;
  std::string m_questionText;
};

// Project files (as ListProjectFiles gives them) with the newest written first;
// returns each one's write time in the new order (the earliest time there is
// for a file whose time cannot be read).
std::vector<std::filesystem::file_time_type> SortNewestFirst(std::vector<std::string>& files);

// The files of a project folder (Shift-JIS data path such as "data\\stg4";
// "user_data\\..." lies in the user folder)
// whose extension starts with one of `extensionPrefixes` (".stg4_"), compared
// without regard to case, as project paths in name order. An unreadable or
// missing folder gives none.
std::vector<std::string> ListProjectFiles(const std::string& folder, const std::vector<std::string>& extensionPrefixes);

}  // namespace m4::screens

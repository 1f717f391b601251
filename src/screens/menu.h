#pragma once
// Menu primitives shared by every screen around the stage.
//
// API in short:
//   cMenuStack menus;                 one per player, handed to every screen
//   menus.ResetMenu();                one cursor, all zero (each scene's Begin)
//   menus.PushMenu(copy);             a sub-menu's cursor (copy: start as the parent's)
//   menus.PopMenu();                  back to the parent's cursor
//   cMenuCursor& c = menus.Top();     column, row and the drawn position x, y
//   MoveGridCursor(pad, c, x0, y0, colStep, rowStep, cols, rows)
//       wraps at both ends; returns true when the pad moved the cursor.
//   cListScroll list;                 selected index and top visible row
//   MoveListCursor(pad, list, c, {vertical, origin, step, other, visible, total, pageKeys})
//       moves the selection, scrolls the top and puts the cursor on screen.
//   TextBoxX(texts, centre, first, count, indent) / DrawTextBox(...)
//       boxes of system texts, 16 dots per line (see window_frame.h).
// The pad given is the menu-filtered input state (key repeat, latched confirm
// and cancel), as cPhasedScene::Frame leaves it.
#include <cstddef>
#include <string>
#include <vector>

#include "input/input_state.h"

namespace m4::gfx {
struct DDSURFACEDATA;
struct cWindowStyle;
}  // namespace m4::gfx

namespace m4::screens {

using gfx::cWindowStyle;

// Menu buttons as the screens read them (pad buttons 1..8 are bits 0..7).
enum eMenuButton : std::uint16_t {
  BTN_CONFIRM = 1u << 0,
  BTN_CANCEL = 1u << 1,
  BTN_THIRD = 1u << 2,   // ranking box on/off
  BTN_FOURTH = 1u << 3,  // next ranking genre
};

// System sounds the menus play (sound slots).
enum eMenuSound : int {
  SE_CURSOR = 0,
  SE_CONFIRM = 1,
  SE_CANCEL = 2,
  SE_BUZZER = 3,
  SE_OPEN_MENU = 4,
  SE_SAVED = 5,
  SE_TOGGLE = 6,
};
// Cursor-sound axes of cInputState::CursorSound.
inline constexpr int kAxisHorizontal = 1;
inline constexpr int kAxisVertical = 2;

// Plays a system sound through the main window.
void PlaySystemSound(int slot);

struct cMenuCursor {
  int column = 0;
  int row = 0;
  int x = 0;
  int y = 0;
  bool operator==(const cMenuCursor&) const = default;
};

class cMenuStack {
 public:
  cMenuStack() { ResetMenu(); }
  void ResetMenu();
  void PushMenu(bool copy);
  // The last cursor is never popped: a screen always has one.
  void PopMenu();
  cMenuCursor& Top() { return m_aCursor.back(); }
  const cMenuCursor& Top() const { return m_aCursor.back(); }
  std::size_t Depth() const { return m_aCursor.size(); }

 private:
  std::vector<cMenuCursor> m_aCursor;
};

bool MoveGridCursor(const input::cInputState& pad, cMenuCursor& cursor, int x0, int y0, int columnStep, int rowStep,
                    int columns, int rows);

struct cListScroll {
  int index = 0;  // selected row
  int top = 0;    // first visible row
  bool operator==(const cListScroll&) const = default;
};

struct cListLayout {
  bool vertical = true;  // up/down step (page keys left/right); else left/right step
  int origin = 0;        // the cursor's coordinate along the list for the top row
  int step = 16;         // dots per row
  int other = 0;         // the cursor's other coordinate
  int visible = 10;      // rows shown
  int total = 0;         // rows in the list
  bool pageKeys = true;
};

// Returns true when the selection moved.
bool MoveListCursor(const input::cInputState& pad, cListScroll& list, cMenuCursor& cursor, const cListLayout& layout);
// Clamps index and top to the list and keeps the selection visible.
void ClampList(cListScroll& list, int visible, int total);

// Width in 16-dot cells of the widest line of a Shift-JIS text: every
// character, half-width or double-byte, is one cell of the second screen font.
int TextCells(const std::string& cp932);
// Left x of a box of `count` system texts from `first`, centred on `centre`.
int TextBoxX(const std::vector<std::string>& texts, int centre, int first, int count, bool indent);
// A window of those texts, one per 16-dot line (each after a space when indented).
void DrawTextBox(const cWindowStyle& style, gfx::DDSURFACEDATA* surface, int x, int y,
                 const std::vector<std::string>& texts, int first, int count, bool indent);

// The system text `n`, or an empty text when the project has fewer.
const std::string& SystemText(const std::vector<std::string>& texts, int n);

}  // namespace m4::screens

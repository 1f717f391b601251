/*
 * Keeps a stack of menu cursors and moves a cursor with the pad, either across a grid that wraps
 * at both ends or along a list that scrolls. It also measures and draws boxes of system texts.
 * Both movers first update the logical position and then recompute the cursor's drawn x and y from
 * the layout they are given. MoveListCursor finishes with ClampList, so the selection and the
 * scroll top stay inside the list. TextBoxX and DrawTextBox measure with the same TextCells and
 * SystemText calls, so a box placed by one and drawn by the other with the same arguments gets the
 * same width.
 */
#include "screens/menu.h"

#include <algorithm>
#include <string_view>

#include "gfx/text_codec.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "screens/window_frame.h"

namespace m4::screens {

// The sound is not played here: the slot is passed to the main window as the parameter of a
// WM_GAME_PLAYSE message.
void PlaySystemSound(int slot) { platform::SendToMain(WM_GAME_PLAYSE, static_cast<std::uintptr_t>(slot)); }

void cMenuStack::ResetMenu() {
  // Replaces every stacked cursor with a single zeroed one, so the depth is 1 afterwards.
  m_aCursor.assign(1, cMenuCursor{});
}

void cMenuStack::PushMenu(bool copy) {
  // The parent is copied by value before push_back, because push_back can reallocate and a
  // reference to back() would then dangle.
  const cMenuCursor top = copy ? m_aCursor.back() : cMenuCursor{};
  m_aCursor.push_back(top);
}

void cMenuStack::PopMenu() {
  // Leaving one cursor means Top() never calls back() on an empty vector.
  if (m_aCursor.size() > 1) m_aCursor.pop_back();
}

namespace {

// One step along an axis that wraps: below 0 goes to the last, past the last to 0.
int Wrap(int value, int count) {
  // Any value below 0 gives the last entry and any value at or past count gives 0, so a jump of
  // more than one step does not carry over.
  if (value < 0) return count - 1;
  if (value >= count) return 0;
  return value;
}

}  // namespace

bool MoveGridCursor(const input::cInputState& pad, cMenuCursor& cursor, int x0, int y0, int columnStep, int rowStep,
                    int columns, int rows) {
  if (columns < 0 || rows < 0) return false;
  const cMenuCursor before = cursor;
  const std::uint16_t d = pad.m_nDirections;
  // Left takes precedence over right and up over down; the two axes are handled separately, so a
  // diagonal moves both column and row in one call.
  if (d & input::DIR_LEFT) --cursor.column;
  else if (d & input::DIR_RIGHT) ++cursor.column;
  if (d & input::DIR_UP) --cursor.row;
  else if (d & input::DIR_DOWN) ++cursor.row;
  cursor.column = Wrap(cursor.column, columns);
  cursor.row = Wrap(cursor.row, rows);
  // The drawn position is recomputed on every call. For example, y0 96, rowStep 16 and row 2 give
  // y 128.
  cursor.x = x0 + columnStep * cursor.column;
  cursor.y = y0 + rowStep * cursor.row;
  // Only column and row are compared, so a call that changes only x0 or y0 returns false.
  return cursor.column != before.column || cursor.row != before.row;
}

void ClampList(cListScroll& list, int visible, int total) {
  // With an empty list, last is 0 and the index is pinned to 0.
  const int last = std::max(0, total - 1);
  list.index = std::clamp(list.index, 0, last);
  // For example, total 25 and visible 10 give a maxTop of 15; visible is treated as at least 1.
  const int maxTop = std::max(0, total - std::max(1, visible));
  if (list.index < list.top) list.top = list.index;
  if (visible > 0 && list.index >= list.top + visible) list.top = list.index - visible + 1;
  list.top = std::clamp(list.top, 0, maxTop);
}

bool MoveListCursor(const input::cInputState& pad, cListScroll& list, cMenuCursor& cursor, const cListLayout& l) {
  const int before = list.index;
  const std::uint16_t d = pad.m_nDirections;
  // A vertical list steps with up and down and pages with left and right; a horizontal list swaps
  // the two pairs.
  const std::uint16_t back = l.vertical ? input::DIR_UP : input::DIR_LEFT;
  const std::uint16_t ahead = l.vertical ? input::DIR_DOWN : input::DIR_RIGHT;
  const std::uint16_t pageBack = l.vertical ? input::DIR_LEFT : input::DIR_UP;
  const std::uint16_t pageAhead = l.vertical ? input::DIR_RIGHT : input::DIR_DOWN;
  // Visible is capped by the list length, so a list of 4 rows in a 10-row window pages as if 4
  // rows were shown.
  const int visible = std::max(1, std::min(l.visible, l.total));
  if (d & back) {
    // The index may briefly become -1 or total here; ClampList pulls it back, so unlike the grid
    // the list does not wrap.
    --list.index;
    if (list.index < list.top) list.top = list.index;
  } else if (d & ahead) {
    ++list.index;
    if (list.index >= list.top + visible) list.top = list.index - visible + 1;
  }
  if (l.pageKeys) {
    // A page is one row less than the window, so the last visible row becomes the first one:
    // visible 10 gives a page of 9.
    const int page = std::max(1, visible - 1);
    if (d & pageAhead) {
      // For example, total 25, visible 10 and top 15 give 25 >= 25, so the selection jumps to row
      // 24.
      if (list.top + visible >= l.total) {
        list.index = l.total - 1;  // already on the last page
      } else {
        // Index and top move together, so the selection keeps its screen row. An overshoot is
        // fixed by ClampList: top 12 and index 14 become 21 and 23, and then top is clamped to 15.
        list.index += page;
        list.top += page;
      }
    } else if (d & pageBack) {
      if (list.top <= 0) {
        list.index = 0;  // already at the top
      } else {
        list.index -= page;
        list.top -= page;
      }
    }
  }
  ClampList(list, visible, l.total);
  // The position along the list uses the row within the window: origin 96, step 16, index 14 and
  // top 12 give 128.
  const int along = l.origin + l.step * (list.index - list.top);
  // The row holds the absolute list index, not the row on screen.
  cursor.row = list.index;
  if (l.vertical) {
    cursor.x = l.other;
    cursor.y = along;
  } else {
    cursor.x = along;
    cursor.y = l.other;
  }
  return list.index != before;
}

int TextCells(const std::string& cp932) {
  // '\n' is never the second byte of a CP932 character, so splitting on it keeps characters whole.
  int widest = 0;
  std::string_view rest = cp932;
  for (;;) {
    const std::size_t end = rest.find('\n');
    // When no newline is left, substr(0, npos) takes the rest of the text, so the last line is
    // measured before the function returns.
    widest = std::max(widest, gfx::Cp932Chars(rest.substr(0, end)));
    if (end == std::string_view::npos) return widest;
    rest.remove_prefix(end + 1);
  }
}

const std::string& SystemText(const std::vector<std::string>& texts, int n) {
  // Being static, the empty text outlives the call, so returning a reference to it is valid.
  static const std::string kNone;  // the answer for a text the project lacks
  return n >= 0 && static_cast<std::size_t>(n) < texts.size() ? texts[static_cast<std::size_t>(n)] : kNone;
}

int TextBoxX(const std::vector<std::string>& texts, int centre, int first, int count, bool indent) {
  int widest = 0;
  for (int i = 0; i < count; ++i) widest = std::max(widest, TextCells(SystemText(texts, first + i)));
  // The indent adds one cell for the leading space that DrawTextBox puts before each line. For
  // example, with 16-dot cells, 5 cells plus the indent centred on 320 give 320 - 48 = 272.
  return centre - ((indent ? 1 : 0) + widest) * kCellDots / 2;
}

void DrawTextBox(const cWindowStyle& style, gfx::DDSURFACEDATA* surface, int x, int y,
                 const std::vector<std::string>& texts, int first, int count, bool indent) {
  std::string body;
  int widest = 0;
  for (int i = 0; i < count; ++i) {
    const std::string& t = SystemText(texts, first + i);
    widest = std::max(widest, TextCells(t));
    // Newlines go only between texts, so the body has exactly count lines.
    if (i) body += '\n';
    if (indent) body += ' ';
    body += t;
  }
  // The width and height follow the same cell arithmetic as TextBoxX, so a box placed with
  // TextBoxX lines up with the one drawn here.
  const int w = ((indent ? 1 : 0) + widest) * kCellDots;
  DrawTextWindow(style, surface, x, y, w, count * kCellDots, body, 0);
}

}  // namespace m4::screens

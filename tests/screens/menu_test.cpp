// Menu primitives: the cursor stack, the grid cursor, the scrolling list, and
// the dialogs built on them, driven by pad states as the menus see them.
#include "screens/menu.h"

#include <gtest/gtest.h>

#include "screens/dialog.h"
#include "platform/text_encoding.h"

namespace m4::screens {
namespace {

using input::DIR_DOWN;
using input::DIR_LEFT;
using input::DIR_RIGHT;
using input::DIR_UP;

input::cInputState Pad(std::uint16_t directions, std::uint16_t buttons = 0) {
  input::cInputState pad;
  pad.m_nDirections = directions;
  pad.m_nButtons = buttons;
  return pad;
}

TEST(MenuStack, ResetPushAndPopKeepOneCursorAtLeast) {
  cMenuStack menus;
  menus.Top() = {1, 2, 3, 4};
  menus.PushMenu(true);
  EXPECT_EQ(menus.Top(), (cMenuCursor{1, 2, 3, 4}));  // a copy of the parent
  menus.Top().row = 7;
  menus.PushMenu(false);
  EXPECT_EQ(menus.Top(), cMenuCursor{});
  EXPECT_EQ(menus.Depth(), 3u);
  menus.PopMenu();
  EXPECT_EQ(menus.Top().row, 7);
  menus.PopMenu();
  EXPECT_EQ(menus.Top(), (cMenuCursor{1, 2, 3, 4}));  // the parent as it was left
  menus.PopMenu();
  EXPECT_EQ(menus.Depth(), 1u);
  menus.ResetMenu();
  EXPECT_EQ(menus.Top(), cMenuCursor{});
}

TEST(MenuCursor, GridAndListMovesInOneTable) {
  struct Case {
    const char* name;
    bool list;               // MoveListCursor (else MoveGridCursor)
    std::uint16_t keys;
    int columns, rows;       // grid: size; list: visible, total
    cListScroll before;      // grid: column in .index, row in .top
    cListScroll after;
    int x, y;                // the cursor drawn there
  };
  const Case cases[] = {
      // grid at (100, 50), columns 40 apart, rows 16 apart
      {"grid down", false, DIR_DOWN, 2, 3, {0, 0}, {0, 1}, 100, 66},
      {"grid up wraps to the last row", false, DIR_UP, 2, 3, {1, 0}, {1, 2}, 140, 82},
      {"grid down wraps to row 0", false, DIR_DOWN, 2, 3, {0, 2}, {0, 0}, 100, 50},
      {"grid left wins over right", false, DIR_LEFT | DIR_RIGHT, 2, 3, {0, 1}, {1, 1}, 140, 66},
      {"grid of one row cannot move", false, DIR_UP, 1, 1, {0, 0}, {0, 0}, 100, 50},
      {"grid with negative rows does nothing", false, DIR_DOWN, 1, -1, {0, 0}, {0, 0}, -1, -1},
      // list at origin 160, 32 per row, other coordinate 32
      {"list down inside the page", true, DIR_DOWN, 10, 12, {3, 0}, {4, 0}, 32, 288},
      {"list down scrolls at the page's end", true, DIR_DOWN, 10, 12, {9, 0}, {10, 1}, 32, 448},
      {"list down stops at the last row", true, DIR_DOWN, 10, 12, {11, 2}, {11, 2}, 32, 448},
      {"list up scrolls back", true, DIR_UP, 10, 12, {2, 2}, {1, 1}, 32, 160},
      {"list up stops at row 0", true, DIR_UP, 10, 12, {0, 0}, {0, 0}, 32, 160},
      {"page down jumps visible-1", true, DIR_RIGHT, 10, 30, {4, 0}, {13, 9}, 32, 288},
      {"page down on the last page goes to the last row", true, DIR_RIGHT, 10, 12, {4, 2}, {11, 2}, 32, 448},
      {"page up jumps visible-1", true, DIR_LEFT, 10, 30, {15, 12}, {6, 3}, 32, 256},
      {"page up on the top page goes to row 0", true, DIR_LEFT, 10, 30, {5, 0}, {0, 0}, 32, 160},
      {"page up near the top clamps the top", true, DIR_LEFT, 10, 30, {6, 4}, {0, 0}, 32, 160},
      {"one row cannot move", true, DIR_DOWN, 10, 1, {0, 0}, {0, 0}, 32, 160},
      {"an empty list stays on row 0", true, DIR_DOWN | DIR_RIGHT, 10, 0, {0, 0}, {0, 0}, 32, 160},
      {"a kept index past a shrunk list is clamped", true, 0, 10, 3, {7, 5}, {2, 0}, 32, 224},
  };
  for (const Case& c : cases) {
    const input::cInputState pad = Pad(c.keys);
    cMenuCursor cursor{-1, -1, -1, -1};
    cListScroll got = c.before;
    if (c.list) {
      MoveListCursor(pad, got, cursor, {true, 160, 32, 32, c.columns, c.rows, true});
    } else {
      cursor.column = c.before.index;
      cursor.row = c.before.top;
      MoveGridCursor(pad, cursor, 100, 50, 40, 16, c.columns, c.rows);
      if (c.rows >= 0) got = {cursor.column, cursor.row};
    }
    EXPECT_EQ(got, c.after) << c.name;
    EXPECT_EQ(cursor.x, c.x) << c.name;
    EXPECT_EQ(cursor.y, c.y) << c.name;
  }
}

TEST(MenuText, BoxesCentreOnTheWidestSystemText) {
  const std::vector<std::string> texts = {platform::Utf8ToCp932("ステージに挑む"),
                                          platform::Utf8ToCp932("やっぱりやめる"), "ab", "abc"};
  EXPECT_EQ(TextCells(texts[0]), 7);
  EXPECT_EQ(TextCells("abc"), 3);  // a half-width character takes a whole cell too
  EXPECT_EQ(TextCells("a\nabcd"), 4);
  EXPECT_EQ(TextCells(platform::Utf8ToCp932("Ａb\nc")), 2);
  EXPECT_EQ(TextBoxX(texts, 304, 0, 2, true), 304 - 8 * 16 / 2);
  EXPECT_EQ(TextBoxX(texts, 320, 2, 2, false), 320 - 3 * 16 / 2);
  EXPECT_EQ(TextBoxX(texts, 320, 3, 5, false), 320 - 3 * 16 / 2);  // texts past the list count as empty
}

cDialogLook NoLook() { return {}; }

TEST(Dialog, ChoiceBoxByPadAndByMouse) {
  const std::vector<std::string> texts = {"Yes", "No"};
  auto box = MakeYesNoBox(NoLook(), texts, 0, 320, 224, 1);
  EXPECT_EQ(box->Frame(Pad(0), nullptr), DLG_OPEN);
  EXPECT_EQ(box->Choice(), 1);
  EXPECT_EQ(box->Frame(Pad(DIR_DOWN), nullptr), DLG_OPEN);  // wraps to "Yes"
  EXPECT_EQ(box->Choice(), 0);
  EXPECT_EQ(box->Frame(Pad(0, BTN_CONFIRM), nullptr), DLG_CHOSEN);
  EXPECT_EQ(box->Choice(), 0);

  box = MakeYesNoBox(NoLook(), texts, 0, 320, 224, 0);
  EXPECT_EQ(box->Frame(Pad(0, BTN_CANCEL), nullptr), DLG_CANCELLED);

  // A click on the second row picks it; a click beside the box does nothing.
  box = MakeYesNoBox(NoLook(), texts, 0, 320, 224, 0);
  input::cInputState click = Pad(0);
  click.m_nMouseX = 0;
  click.m_nMouseY = 245;
  click.m_nMouseClicks = 1;
  EXPECT_EQ(box->Frame(click, nullptr), DLG_OPEN);
  click.m_nMouseX = box->BoxX() + 20;
  EXPECT_EQ(box->Frame(click, nullptr), DLG_CHOSEN);
  EXPECT_EQ(box->Choice(), 1);
}

TEST(Dialog, TextFieldTypesErasesAndKeepsItsLength) {
  input::cInputState pad = Pad(0, BTN_CONFIRM | BTN_CANCEL);  // pad buttons do not end a text field
  cTextField field(NoLook(), "Name", "", 8);
  pad.m_szTyped = "Zx";
  EXPECT_EQ(field.Frame(pad, nullptr), DLG_OPEN);
  pad.m_szTyped = "\b\xe5\x8b\x87\xe8\x80\x85\t";  // erase x, two kanji; a tab is not typed
  EXPECT_EQ(field.Frame(pad, nullptr), DLG_OPEN);
  EXPECT_EQ(field.Text(), "Z" + platform::Utf8ToCp932("勇者"));
  pad.m_szTyped = "abcdef";  // only as much as fits in 8 bytes
  EXPECT_EQ(field.Frame(pad, nullptr), DLG_OPEN);
  EXPECT_EQ(field.Text(), "Z" + platform::Utf8ToCp932("勇者") + "abc");
  pad.m_szTyped = "\b\b\b\b";  // a double-byte character goes in one step
  field.Frame(pad, nullptr);
  EXPECT_EQ(field.Text(), "Z" + platform::Utf8ToCp932("勇"));
  pad.m_szTyped = "\n";
  EXPECT_EQ(field.Frame(pad, nullptr), DLG_CHOSEN);

  cTextField cancelled(NoLook(), "Name", "abc", 8);
  pad.m_szTyped = "d\x1b";
  EXPECT_EQ(cancelled.Frame(pad, nullptr), DLG_CANCELLED);
}

TEST(Dialog, TextFieldOpensWithThePointerOnItsOkButton) {
  cTextField field(NoLook(), "Name", "abc", 8);
  int x = -1, y = -1;
  ASSERT_TRUE(field.PointerHome(x, y));
  input::cInputState pad;
  pad.m_nMouseX = x;
  pad.m_nMouseY = y - kCellDots;  // the line above the button: nothing
  pad.m_nMouseClicks = 1;
  EXPECT_EQ(field.Frame(pad, nullptr), DLG_OPEN);
  pad.m_nMouseY = y;
  EXPECT_EQ(field.Frame(pad, nullptr), DLG_CHOSEN) << "a click where the pointer was put accepts";
  EXPECT_EQ(field.Text(), "abc");
  cTextField inner(NoLook(), "", "abc", 8);
  inner.HideOkButton();
  EXPECT_FALSE(inner.PointerHome(x, y));
  EXPECT_EQ(inner.Frame(pad, nullptr), DLG_OPEN) << "inside another dialog the field has no button";
}

TEST(Dialog, FileListScrollsAndPicksTheFile) {
  std::vector<std::string> files;
  for (int i = 1; i <= 12; ++i) files.push_back("data\\stg4\\s" + std::to_string(100 + i) + ".stg4_000");
  cFileListDialog dialog(NoLook(), "Open", files);
  for (int i = 0; i < 10; ++i) dialog.Frame(Pad(DIR_DOWN), nullptr);
  EXPECT_EQ(dialog.Scroll(), (cListScroll{10, 1}));
  EXPECT_EQ(dialog.Frame(Pad(0, BTN_CONFIRM), nullptr), DLG_CHOSEN);
  EXPECT_EQ(dialog.Selected(), "data\\stg4\\s111.stg4_000");

  cFileListDialog empty(NoLook(), "Open", {});
  EXPECT_EQ(empty.Frame(Pad(0, BTN_CONFIRM), nullptr), DLG_OPEN);  // nothing to choose
  EXPECT_EQ(empty.Frame(Pad(0, BTN_CANCEL), nullptr), DLG_CANCELLED);
}

}  // namespace
}  // namespace m4::screens

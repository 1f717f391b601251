/*
 * Builds the drawing-mode dialog on cDialog. RowBox turns each row number into a box on the
 * screen, and clicks, the pointer home and drawing all read their positions from it. Update turns
 * pad presses into focus moves and clicks into RowAt hits, then passes the chosen row to Act. Act
 * flips the radio or check value and keeps the dialog open, or ends it as chosen or cancelled.
 * Draw shows those values and the focus each frame.
 */
#include "screens/drawing_mode_dialog.h"

#include "gfx/font.h"
#include "platform/text_encoding.h"
#include "screens/pad_keys.h"

namespace m4::screens {

namespace {

// Offsets from the box's top-left corner.
constexpr int kPad = 16;
// Vertical offsets below kY. The two radio rows sit kRowStep apart, so DirectDraw lands at 104 +
// 68 + 20 = 192 on the picture.
constexpr int kModeTitleY = 16;
constexpr int kGroupY = 44;
constexpr int kRadioY = 68;
constexpr int kRowStep = 20;
constexpr int kCheckY = 120;
constexpr int kHintY = 156;
constexpr int kButtonY = 212;
constexpr int kRowX = 48;         // after the cursor
constexpr int kStartX = 96;
constexpr int kCancelX = 288;
constexpr int kButtonCells = 10;  // a button's width in 16-dot cells, mark included
constexpr int kCursorGap = 20;    // the cursor stands this far left of a row

// Converts a UTF-8 literal with platform::Utf8ToCp932, so the dialog's own texts reach the font in
// the same code page as the Shift-JIS title.
std::string Sjis(const char* utf8) { return platform::Utf8ToCp932(utf8); }

}  // namespace

// Both brace lists follow the field order of cDrawingModeTexts: group, direct3d, directdraw,
// dontAsk, hint, start, cancel.
cDrawingModeTexts DrawingModeTexts(bool english) {
  if (english)
    return {Sjis("Drawing mode"), Sjis("Direct3D"), Sjis("DirectDraw"), Sjis("Do not ask this dialog again"),
            Sjis("Configure the detail settings at \"System.ini\"."), Sjis("Start"), Sjis("Cancel")};
  return {Sjis("描画モード"),
          Sjis("Direct3D"),
          Sjis("DirectDraw"),
          Sjis("次回からこのダイアログを表示しない"),
          Sjis("詳細な設定は環境設定ファイル「System.ini」で行って下さい。"),
          Sjis("ゲーム開始"),
          Sjis("ゲーム中止")};
}

cDrawingModeDialog::cDrawingModeDialog(const cDialogLook& look, std::string title, bool english, bool direct3d,
                                       bool dontAsk)
    : cDialog(look), m_title(std::move(title)), m_texts(DrawingModeTexts(english)), m_bDirect3D(direct3d),
      m_bDontAsk(dontAsk) {
  // m_nFocus starts on DMR_START from its member initializer, so m_nChoice also opens on the start
  // button.
  m_nChoice = m_nFocus;
}

bool cDrawingModeDialog::PointerHome(int& x, int& y) const {
  int w = 0;
  // Gives the centre of the start button. x is 64 + 96 = 160 plus half the button width, and y is
  // 104 + 212 = 316 plus half a cell.
  RowBox(DMR_START, x, y, w);
  x += w / 2;
  y += kCellDots / 2;
  return true;
}

void cDrawingModeDialog::RowBox(int row, int& x, int& y, int& w) const {
  // Every row except the two buttons starts just after the cursor and runs to the right padding:
  // from x = 112, 512 - 48 - 16 = 448 dots wide.
  w = kW - kRowX - kPad;
  x = kX + kRowX;
  switch (row) {
    case DMR_DIRECT3D: y = kY + kRadioY; break;
    case DMR_DIRECTDRAW: y = kY + kRadioY + kRowStep; break;
    case DMR_DONT_ASK: y = kY + kCheckY; break;
    case DMR_START:
      x = kX + kStartX;
      y = kY + kButtonY;
      w = kButtonCells * kCellDots;
      break;
    // DMR_CANCEL, and any row number outside the enum, lands on the cancel button.
    default:
      x = kX + kCancelX;
      y = kY + kButtonY;
      w = kButtonCells * kCellDots;
      break;
  }
}

int cDrawingModeDialog::RowAt(int x, int y) const {
  for (int row = 0; row < DMR_ROWS; ++row) {
    int rx = 0, ry = 0, rw = 0;
    RowBox(row, rx, ry, rw);
    // The hit box reaches kCursorGap dots left of the row, so a click on the cursor counts. Each
    // box is one cell tall, and the first box that holds the point wins.
    if (x >= rx - kCursorGap && x < rx + rw && y >= ry && y < ry + kCellDots) return row;
  }
  return -1;
}

// The radio and check rows change a value, play the toggle sound and keep the dialog open. Start
// returns chosen, and any other row, cancel included, returns cancelled.
eDialogResult cDrawingModeDialog::Act(int row) {
  switch (row) {
    case DMR_DIRECT3D: m_bDirect3D = true; break;
    case DMR_DIRECTDRAW: m_bDirect3D = false; break;
    case DMR_DONT_ASK: m_bDontAsk = !m_bDontAsk; break;
    case DMR_START: PlaySystemSound(SE_CONFIRM); return DLG_CHOSEN;
    default: PlaySystemSound(SE_CANCEL); return DLG_CANCELLED;
  }
  PlaySystemSound(SE_TOGGLE);
  return DLG_OPEN;
}

eDialogResult cDrawingModeDialog::Update(const input::cInputState& pad) {
  const int before = m_nFocus;
  // Up from cancel goes to the check row rather than to start, because the two buttons share a
  // line. From Direct3D the step wraps: (0 + 5 - 1) % 5 = 4, which is cancel.
  if (PressedDir(pad, input::DIR_UP)) m_nFocus = m_nFocus == DMR_CANCEL ? DMR_DONT_ASK : (m_nFocus + DMR_ROWS - 1) % DMR_ROWS;
  // Down from start skips cancel and goes to Direct3D. From cancel, (4 + 1) % 5 = 0 also wraps to
  // Direct3D.
  if (PressedDir(pad, input::DIR_DOWN)) m_nFocus = m_nFocus == DMR_START ? DMR_DIRECT3D : (m_nFocus + 1) % DMR_ROWS;
  if (PressedDir(pad, input::DIR_LEFT) && m_nFocus == DMR_CANCEL) m_nFocus = DMR_START;
  if (PressedDir(pad, input::DIR_RIGHT) && m_nFocus == DMR_START) m_nFocus = DMR_CANCEL;
  // The pad's cancel button only moves the focus; the player must still confirm to act.
  if (Pressed(pad, BTN_CANCEL)) m_nFocus = DMR_CANCEL;
  if (m_nFocus != before) PlaySystemSound(SE_CURSOR);
  m_nChoice = m_nFocus;
  // A click is checked before confirm. A click on a row moves the focus there and acts at once; a
  // click outside every row falls through to the confirm check.
  if (pad.m_nMouseClicks > 0) {
    const int row = RowAt(pad.m_nMouseX, pad.m_nMouseY);
    if (row >= 0) {
      m_nFocus = m_nChoice = row;
      return Act(row);
    }
  }
  if (Pressed(pad, BTN_CONFIRM)) return Act(m_nFocus);
  return DLG_OPEN;
}

void cDrawingModeDialog::Draw(gfx::DDSURFACEDATA* surface) {
  DrawWindowFrame(m_look.window, surface, kX, kY, kW, kH);
  gfx::cFont* font = m_look.window.font;
  // Without a font, only the frame is drawn: no texts and no cursor.
  if (!font) return;
  const std::string on = "(*) ", off = "( ) ", checked = "[x] ", unchecked = "[ ] ";
  font->Draw(surface, kX + kPad, kY + kModeTitleY, m_title);
  font->Draw(surface, kX + kPad + kCellDots, kY + kGroupY, m_texts.group);
  int x = 0, y = 0, w = 0;
  RowBox(DMR_DIRECT3D, x, y, w);
  font->Draw(surface, x, y, (m_bDirect3D ? on : off) + m_texts.direct3d);
  RowBox(DMR_DIRECTDRAW, x, y, w);
  font->Draw(surface, x, y, (m_bDirect3D ? off : on) + m_texts.directdraw);
  RowBox(DMR_DONT_ASK, x, y, w);
  font->Draw(surface, x, y, (m_bDontAsk ? checked : unchecked) + m_texts.dontAsk);
  font->Draw(surface, kX + kPad, kY + kHintY, m_texts.hint);
  RowBox(DMR_START, x, y, w);
  font->Draw(surface, x, y, "< " + m_texts.start + " >");
  RowBox(DMR_CANCEL, x, y, w);
  font->Draw(surface, x, y, "< " + m_texts.cancel + " >");
  RowBox(m_nFocus, x, y, w);
  DrawListCursor(m_look, surface, x - kCursorGap, y, m_nFrame);
}

}  // namespace m4::screens

/*
 * Implements the modal dialogs. cDialog::Frame runs a subclass's Update on the pad, advances the
 * frame counter that times the cursor and caret blink, and draws when a surface is given. The
 * choice box, notice, file list and text field each read pad buttons, mouse or typed characters
 * and answer DLG_OPEN, DLG_CHOSEN or DLG_CANCELLED. cReplaySaveDialog handles its own list first
 * and then passes the pad to a nested cTextField. If the name exists, it opens a cChoiceBox, which
 * takes all input until answered. Text stays in Shift-JIS, and the helpers walk it one character
 * at a time through the CP932 codec to cut, fit and count it.
 */
#include "screens/dialog.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "gfx/blit.h"
#include "gfx/text_codec.h"
#include "gfx/font.h"
#include "gfx/surface.h"
#include "data/project_files.h"
#include "platform/project_paths.h"
#include "platform/text_encoding.h"
#include "screens/own_texts.h"
#include "screens/pad_keys.h"

namespace m4::screens {

namespace {

constexpr int kCursorDots = 16;
constexpr int kCursorFrameDots = 16;  // the second cursor picture lies one cursor to the right
constexpr int kCursorPictureX = 64;
// The cursor picture and the caret change every 16 frames: frames 0-15 show one state and 16-31
// the other.
constexpr int kCursorBlinkFrames = 16;
// The boxes hold whole 16-dot cells, one per character. Replay names run to
// some 40 characters, so the boxes that show them take nearly the screen's width.
// The file dialog's box: caption line, then the rows.
constexpr int kFileBoxX = 32, kFileBoxY = 120, kFileBoxWidth = 576;
// One cell less than the box's width, since names are drawn one cell in from the box's left edge,
// where the cursor sits.
constexpr int kFileNameCells = kFileBoxWidth / kCellDots - 1;
// The text field's box.
constexpr int kFieldBoxX = 32, kFieldBoxY = 200, kFieldBoxWidth = 576;
// Its "OK" button, at the right end of the text line.
constexpr int kOkCells = 3;
// The button's three cells end at the box's right edge, on the text line one cell below the
// caption.
constexpr int kOkX = kFieldBoxX + kFieldBoxWidth - kOkCells * kCellDots, kOkY = kFieldBoxY + kCellDots;
// The replay save list: caption, the name's label and the name on the next
// line, then the rows (the new name first) and, last, the stage name and date
// of the replay the cursor is on.
constexpr int kSaveBoxX = 16, kSaveBoxY = 64, kSaveBoxWidth = 608;
// Rows begin three lines down, below the caption, the label and the name line.
constexpr int kSaveRowsY = kSaveBoxY + 3 * kCellDots;
constexpr int kSaveLineCells = kSaveBoxWidth / kCellDots - 1;
constexpr int kSaveDateCells = 16;  // "YYYY/MM/DD hh:mm"
// The stage name gets what the line leaves after the date and one gap cell.
constexpr int kSaveStageCells = kSaveLineCells - kSaveDateCells - 1;
// A name in the replace question keeps the box inside the screen.
constexpr int kQuestionNameCells = 24;
constexpr int kQuestionY = 400;
constexpr int kScreenCentreX = 320;

bool Clicked(const input::cInputState& pad) { return pad.m_nMouseClicks > 0; }

// The row under the mouse of rows `rowDots` high from (x, y), or -1.
int RowAt(const input::cInputState& pad, int x, int y, int w, int rowDots, int rows) {
  // A pointer left of, right of or above the area gives -1, and so does one below the last row.
  // With y 120 and 16-dot rows, a pointer at y 150 is row 1.
  if (pad.m_nMouseX < x || pad.m_nMouseX >= x + w || pad.m_nMouseY < y) return -1;
  const int row = (pad.m_nMouseY - y) / rowDots;
  return row < rows ? row : -1;
}

// The bytes of the Shift-JIS character at `i` (a lead byte at the end stands alone).
std::size_t SjisCharBytes(const std::string& text, std::size_t i) { return gfx::Cp932CharBytes(text, i); }

// The byte length of the last Shift-JIS character of `text`.
std::size_t LastCharBytes(const std::string& text) {
  // Walks forward from the start, because a Shift-JIS trail byte can have the value of a lead
  // byte. An empty text leaves both at 0 and gives 0.
  std::size_t i = 0, last = 0;
  while (i < text.size()) {
    last = i;
    i += SjisCharBytes(text, i);
  }
  return text.size() - last;
}

// `text` cut to at most `bytes` bytes without splitting a double-byte character.
std::string CutSjis(const std::string& text, std::size_t bytes) {
  std::size_t i = 0;
  while (i < text.size() && i + SjisCharBytes(text, i) <= bytes) i += SjisCharBytes(text, i);
  return text.substr(0, i);
}

// The Shift-JIS characters of `text` (a double-byte one counts once).
int CharCount(const std::string& text) { return gfx::Cp932Chars(text); }

// `text` in at most `cells` characters; a longer one ends in "…" so that the cut shows.
std::string FitCells(const std::string& text, int cells) {
  // A text that fits comes back unchanged. Otherwise cells - 1 characters are kept and the last
  // cell holds the ellipsis, so 10 characters in 8 cells keep 7.
  if (CharCount(text) <= cells) return text;
  std::size_t i = 0;
  for (int kept = 0; kept < cells - 1; ++kept) i += SjisCharBytes(text, i);
  return text.substr(0, i) + "\x81\x63";  // "…"
}

// The last `cells` characters of `text`: a line being typed keeps its end, where
// the caret is, in view.
std::string TailCells(const std::string& text, int cells) {
  std::size_t i = 0;
  // Drops characters from the front until `cells` remain: 30 characters in 25 cells lose the first
  // 5.
  for (int n = CharCount(text); n > cells; --n) i += SjisCharBytes(text, i);
  return text.substr(i);
}

// The bytes of one UTF-8 character starting at `i`.
std::size_t Utf8CharBytes(const std::string& s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The length comes from the lead byte's high bits: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3 and
  // 11110xxx 4. A continuation or invalid byte counts as 1, and the result is held to what remains
  // of the string.
  const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  return std::min(n, s.size() - i);
}

std::string BaseName(const std::string& cp932Path) {
  // Converted first: a Shift-JIS trail byte can equal the separator.
  std::string utf8 = platform::Cp932ToUtf8(cp932Path);
  // Only a backslash separates components here.
  const std::size_t sep = utf8.find_last_of('\\');
  // A path without a separator is its own base name. The result goes back to Shift-JIS.
  return platform::Utf8ToCp932(sep == std::string::npos ? utf8 : utf8.substr(sep + 1));
}

}  // namespace

void DrawListCursor(const cDialogLook& look, gfx::DDSURFACEDATA* surface, int x, int y, int frame) {
  if (!surface || !look.accessory || !look.accessory->lpPixels) return;
  // Picture x alternates between 64 and 80 every 16 frames: frame 20 gives 64 + 1 * 16 = 80.
  const int sx = kCursorPictureX + ((frame / kCursorBlinkFrames) % 2) * kCursorFrameDots;
  gfx::DDBlt(surface, x, y, kCursorDots, kCursorDots, look.accessory, sx, 0, gfx::DDBLT_KEYSRC);
}

eDialogResult cDialog::Frame(const input::cInputState& pad, gfx::DDSURFACEDATA* surface) {
  // Input is handled before the counter advances and before drawing, so the picture already shows
  // this frame's choice.
  const eDialogResult r = Update(pad);
  ++m_nFrame;
  if (surface) Draw(surface);
  return r;
}

// --- choice box ---

cChoiceBox::cChoiceBox(const cDialogLook& look, std::vector<std::string> texts, int centreX, int y, int cursor,
                       bool cancellable)
    : cDialog(look), m_texts(std::move(texts)), m_nY(y), m_bCancellable(cancellable) {
  const int count = static_cast<int>(m_texts.size());
  m_nX = TextBoxX(m_texts, centreX, 0, count, true);
  int widest = 0;
  for (const std::string& t : m_texts) widest = std::max(widest, TextCells(t));
  // One cell wider than the widest text. The same width is the mouse's hit area in Update.
  m_nWidth = (widest + 1) * kCellDots;
  // The starting row is clamped into the list, and it is 0 when there are no texts.
  m_cursor.row = std::clamp(cursor, 0, std::max(0, count - 1));
  m_nChoice = m_cursor.row;
}

eDialogResult cChoiceBox::Update(const input::cInputState& pad) {
  const int rows = static_cast<int>(m_texts.size());
  // Keys move the cursor first; a pointer over a row then overrides them in the same frame.
  if (MoveGridCursor(pad, m_cursor, m_nX, m_nY, 0, kCellDots, 1, rows)) pad.CursorSound(kAxisVertical, SE_CURSOR);
  const int hover = RowAt(pad, m_nX, m_nY, m_nWidth, kCellDots, rows);
  if (hover >= 0) m_cursor.row = hover;
  m_nChoice = m_cursor.row;
  // A click confirms only when it lands on a row. Confirm is checked before cancel.
  if (Pressed(pad, BTN_CONFIRM) || (Clicked(pad) && hover >= 0)) {
    PlaySystemSound(SE_CONFIRM);
    return DLG_CHOSEN;
  }
  if (m_bCancellable && Pressed(pad, BTN_CANCEL)) {
    PlaySystemSound(SE_CANCEL);
    return DLG_CANCELLED;
  }
  return DLG_OPEN;
}

void cChoiceBox::Draw(gfx::DDSURFACEDATA* surface) {
  DrawTextBox(m_look.window, surface, m_nX, m_nY, m_texts, 0, static_cast<int>(m_texts.size()), true);
  DrawListCursor(m_look, surface, m_nX, m_nY + kCellDots * m_cursor.row, m_nFrame);
}

std::unique_ptr<cChoiceBox> MakeYesNoBox(const cDialogLook& look, const std::vector<std::string>& systemTexts,
                                         int first, int centreX, int y, int cursor) {
  // Choice 0 is the text `first` and choice 1 is `first + 1`.
  return std::make_unique<cChoiceBox>(look, std::vector<std::string>{SystemText(systemTexts, first),
                                                                     SystemText(systemTexts, first + 1)},
                                      centreX, y, cursor);
}

// --- notice ---

cNoticeBox::cNoticeBox(const cDialogLook& look, std::string text, int centreX, int y)
    : cDialog(look), m_text(std::move(text)), m_nCentreX(centreX), m_nY(y) {}

eDialogResult cNoticeBox::Update(const input::cInputState& pad) {
  // Confirm, cancel or any click all close it as DLG_CHOSEN. A notice never answers DLG_CANCELLED.
  if (Pressed(pad, BTN_CONFIRM | BTN_CANCEL) || Clicked(pad)) {
    PlaySystemSound(SE_CONFIRM);
    return DLG_CHOSEN;
  }
  return DLG_OPEN;
}

void cNoticeBox::Draw(gfx::DDSURFACEDATA* surface) {
  int w = 0, h = 0;
  MeasureTextWindow(m_look.window, m_text, 0, w, h);
  if (w == 0) w = TextCells(m_text) * kCellDots;  // no font: keep the box's size
  if (h == 0) h = kCellDots;
  DrawTextWindow(m_look.window, surface, m_nCentreX - w / 2, m_nY, w, h, m_text, 0);
}

// --- file list ---

cFileListDialog::cFileListDialog(const cDialogLook& look, std::string caption, std::vector<std::string> files)
    : cDialog(look), m_caption(std::move(caption)), m_files(std::move(files)) {
  // Base names are worked out once, in the order of m_files, so Draw and Update index both lists
  // alike.
  for (const std::string& f : m_files) m_shown.push_back(BaseName(f));
}

eDialogResult cFileListDialog::Update(const input::cInputState& pad) {
  const int total = static_cast<int>(m_files.size());
  const int rowsY = kFileBoxY + kCellDots;
  const cListLayout layout{true, rowsY, kCellDots, kFileBoxX, kFileListRows, total, true};
  if (MoveListCursor(pad, m_scroll, m_cursor, layout)) PlaySystemSound(SE_CURSOR);
  // Rows on the current page. The mouse only hits rows that hold a file.
  const int visible = std::min(kFileListRows, total - m_scroll.top);
  const int hover = RowAt(pad, kFileBoxX, rowsY, kFileBoxWidth, kCellDots, visible);
  if (hover >= 0) {
    // Hovering moves both the list index and the cursor's y, so the keys carry on from the hovered
    // row.
    m_scroll.index = m_scroll.top + hover;
    m_cursor.y = rowsY + kCellDots * hover;
  }
  m_nChoice = m_scroll.index;
  // An empty list ignores confirm and clicks but can still be cancelled.
  if (total > 0 && (Pressed(pad, BTN_CONFIRM) || (Clicked(pad) && hover >= 0))) {
    PlaySystemSound(SE_CONFIRM);
    m_selected = m_files[static_cast<std::size_t>(m_scroll.index)];
    return DLG_CHOSEN;
  }
  if (Pressed(pad, BTN_CANCEL)) {
    PlaySystemSound(SE_CANCEL);
    return DLG_CANCELLED;
  }
  return DLG_OPEN;
}

void cFileListDialog::Draw(gfx::DDSURFACEDATA* surface) {
  const int total = static_cast<int>(m_files.size());
  // The frame keeps one row's height even for an empty list.
  const int visible = std::max(1, std::min(kFileListRows, total - m_scroll.top));
  DrawWindowFrame(m_look.window, surface, kFileBoxX, kFileBoxY, kFileBoxWidth, kCellDots * (visible + 1));
  gfx::cFont* font = m_look.window.font;
  if (!font) return;
  font->Draw(surface, kFileBoxX, kFileBoxY, m_caption);
  for (int i = 0; i < visible && m_scroll.top + i < total; ++i)
    font->Draw(surface, kFileBoxX + kCellDots, kFileBoxY + kCellDots * (i + 1),
               FitCells(m_shown[static_cast<std::size_t>(m_scroll.top + i)], kFileNameCells));
  // The cursor row is drawn one line below the caption.
  if (total > 0) DrawListCursor(m_look, surface, kFileBoxX, kFileBoxY + kCellDots * (1 + m_scroll.index - m_scroll.top), m_nFrame);
}

std::vector<std::string> ListProjectFiles(const std::string& folder, const std::vector<std::string>& extensionPrefixes) {
  std::vector<std::string> out;
  // A folder that the data cannot place gives an empty list.
  const std::optional<std::filesystem::path> dir = data::FolderFor(folder).Find(folder);
  if (!dir) return out;
  std::error_code ec;
  std::vector<std::string> names;
  // An error while reading the folder ends the loop, and the names already found are kept.
  for (std::filesystem::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    // Extensions are compared by prefix after folding case on both sides, so ".STG4_001" matches
    // ".stg4_".
    const std::string ext = platform::FoldCase(it->path().extension().string());
    for (const std::string& prefix : extensionPrefixes)
      if (ext.rfind(platform::FoldCase(prefix), 0) == 0) {
        names.push_back(name);
        break;
      }
  }
  // Sorted by their bytes before conversion, which gives the name order of the returned paths.
  std::sort(names.begin(), names.end());
  const std::string base = platform::Cp932ToUtf8(folder);
  // A separator is added only when the folder is non-empty and does not already end in one.
  const std::string sep = base.empty() || base.back() == '\\' ? "" : "\\";
  for (const std::string& n : names) {
    // A name that is not text in either encoding cannot be named by the data.
    std::string cp932;
    if (!platform::Utf8ToCp932(base + sep + n, cp932)) continue;
    out.push_back(cp932);
  }
  return out;
}

// --- text field ---

cTextField::cTextField(const cDialogLook& look, std::string caption, std::string initial, int maxBytes)
    : cDialog(look), m_caption(std::move(caption)), m_text(std::move(initial)), m_nMaxBytes(maxBytes) {
  // An over-long initial text is cut to the byte limit, and a negative limit empties it.
  if (static_cast<int>(m_text.size()) > m_nMaxBytes) m_text.resize(static_cast<std::size_t>(std::max(0, m_nMaxBytes)));
}

bool cTextField::PointerHome(int& x, int& y) const {
  if (!m_bOkButton) return false;
  // The middle of the button: half its three cells across and half a cell down.
  x = kOkX + kOkCells * kCellDots / 2;
  y = kOkY + kCellDots / 2;
  return true;
}

eDialogResult cTextField::Update(const input::cInputState& pad) {
  // A click on the button accepts before any typed character is looked at.
  if (m_bOkButton && Clicked(pad) && RowAt(pad, kOkX, kOkY, kOkCells * kCellDots, kCellDots, 1) == 0) {
    PlaySystemSound(SE_CONFIRM);
    return DLG_CHOSEN;
  }
  const std::string& typed = pad.m_szTyped;
  // Typed characters are handled in order. Enter or Escape ends the frame at once, and any
  // characters after them are dropped.
  for (std::size_t i = 0; i < typed.size();) {
    const char c = typed[i];
    if (c == platform::kTypedEnter) {
      PlaySystemSound(SE_CONFIRM);
      return DLG_CHOSEN;
    }
    if (c == platform::kTypedEscape) {
      PlaySystemSound(SE_CANCEL);
      return DLG_CANCELLED;
    }
    // While the text is selected, the first other key wipes it. A Backspace then only clears the
    // selection and removes nothing more.
    if (m_bSelected && c != platform::kTypedEnter && c != platform::kTypedEscape) {
      m_text.clear();
      m_bSelected = false;
      if (c == platform::kTypedBackspace) {
        ++i;
        continue;
      }
    }
    if (c == platform::kTypedBackspace) {
      // Backspace removes one whole character, two bytes for a double-byte one.
      if (!m_text.empty()) m_text.resize(m_text.size() - LastCharBytes(m_text));
      ++i;
      continue;
    }
    // The index moves by the UTF-8 length, so a multi-byte character is converted whole.
    const std::size_t n = Utf8CharBytes(typed, i);
    std::string cp932;
    // Control characters are skipped and leave the refused flag as it was.
    const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    if (!control) {
      // A character without a Shift-JIS form is refused, never stored as broken bytes.
      m_bRefused = !platform::Utf8ToCp932(typed.substr(i, n), cp932);
      // A character is added only if the byte limit and, when set, the character limit still hold.
      // One that does not fit is dropped but not flagged as refused.
      const bool fits = static_cast<int>(m_text.size() + cp932.size()) <= m_nMaxBytes &&
                        (m_nMaxChars <= 0 || CharCount(m_text) < m_nMaxChars);
      if (!m_bRefused && fits) m_text += cp932;
    }
    i += n;
  }
  return DLG_OPEN;
}

void cTextField::Draw(gfx::DDSURFACEDATA* surface) {
  DrawWindowFrame(m_look.window, surface, kFieldBoxX, kFieldBoxY, kFieldBoxWidth, 2 * kCellDots);
  gfx::cFont* font = m_look.window.font;
  if (!font) return;
  font->Draw(surface, kFieldBoxX, kFieldBoxY, m_caption);
  // The caret blinks after the text.
  const bool caret = (m_nFrame / kCursorBlinkFrames) % 2 == 0;
  // The visible width leaves out the OK button when it is shown, plus one cell of margin.
  const int cells = (kFieldBoxWidth - (m_bOkButton ? kOkCells * kCellDots : 0)) / kCellDots - 1;
  // The underscore is added before fitting, so the caret stays visible at the right end of a long
  // line.
  font->Draw(surface, kFieldBoxX + kCellDots, kFieldBoxY + kCellDots, TailCells(caret ? m_text + "_" : m_text, cells));
  if (m_bOkButton) font->Draw(surface, kOkX + kCellDots / 2, kOkY, "OK");
  if (m_bRefused) {
    // The refusal note stays under the box until a typed character converts again.
    DrawTextWindow(m_look.window, surface, kFieldBoxX, kFieldBoxY + 3 * kCellDots, 0, 0,
                   OwnTextSjis(TXT_CHAR_REFUSED, m_look.english), 0);
  }
}

void cTextField::SetText(const std::string& cp932) {
  // Cut first by bytes without splitting a character, then character by character from the end
  // until the character limit holds.
  m_text = CutSjis(cp932, static_cast<std::size_t>(std::max(0, m_nMaxBytes)));
  while (m_nMaxChars > 0 && CharCount(m_text) > m_nMaxChars) m_text.resize(m_text.size() - LastCharBytes(m_text));
  m_bRefused = false;
  // A text that is set starts selected, so the next key replaces it.
  SelectAll();
}

// --- replay save list ---

cReplaySaveDialog::cReplaySaveDialog(const cDialogLook& look, std::string caption, std::vector<cReplayRow> rows,
                                     std::string name, int maxBytes, std::function<bool(const std::string&)> exists,
                                     std::function<std::string(const std::string&)> stageName)
    : cDialog(look),
      m_caption(std::move(caption)),
      m_rows(std::move(rows)),
      m_offered(name),
      m_field(look, std::string(), std::move(name), maxBytes),
      m_exists(std::move(exists)),
      m_stageName(std::move(stageName)),
      m_stageNames(m_rows.size()),
      m_stageAsked(m_rows.size(), false) {
  // The offered name starts selected, and the field shows no OK button, since Enter in the field
  // is how this dialog accepts.
  m_field.SelectAll();
  m_field.HideOkButton();
}

void cReplaySaveDialog::TakeRow(int row) {
  // Row 0 brings back the offered name. Row n takes the base name of m_rows[n - 1].
  m_field.SetText(row <= 0 ? m_offered : BaseName(m_rows[static_cast<std::size_t>(row - 1)].file));
}

eDialogResult cReplaySaveDialog::Update(const input::cInputState& pad) {
  // While the replace question is open it gets all the input. Yes (choice 0) accepts the whole
  // dialog; No or cancel only closes the question and leaves the list open.
  if (m_question) {
    const eDialogResult r = m_question->Frame(pad, nullptr);
    if (r == DLG_OPEN) return DLG_OPEN;
    const bool replace = r == DLG_CHOSEN && m_question->Choice() == 0;
    m_question.reset();
    return replace ? DLG_CHOSEN : DLG_OPEN;
  }
  // One extra row at the top for the new name.
  const int total = static_cast<int>(m_rows.size()) + 1;
  const int before = m_scroll.index;
  // One row per press (the stage's pad has no key repeat), and none for a key
  // that typed a character as well.
  const std::uint16_t fresh = pad.m_szTyped.empty() ? pad.m_nDirections & ~m_nHeldDirections : 0;
  // Held directions are recorded every frame, even when a key typed text, so a key still held
  // later does not count as a new press.
  m_nHeldDirections = pad.m_nDirections;
  if (fresh & input::DIR_UP) --m_scroll.index;
  else if (fresh & input::DIR_DOWN) ++m_scroll.index;
  // Keeps the index within 0 .. total - 1 and scrolls the 14-row page to show it.
  ClampList(m_scroll, kReplaySaveRows, total);
  if (m_scroll.index != before) PlaySystemSound(SE_CURSOR);
  const int visible = std::min(kReplaySaveRows, total - m_scroll.top);
  const int hover = RowAt(pad, kSaveBoxX, kSaveRowsY, kSaveBoxWidth, kCellDots, visible);
  // A click on a row moves the cursor there but does not accept.
  if (Clicked(pad) && hover >= 0) m_scroll.index = m_scroll.top + hover;
  // Only a change of row replaces the name, so typed text is kept while the cursor stays put.
  if (m_scroll.index != before) TakeRow(m_scroll.index);
  // The field reads the same pad, so Enter and typed characters reach it in the same frame as a
  // move.
  const eDialogResult typed = m_field.Frame(pad, nullptr);
  if (typed != DLG_CHOSEN) return typed;
  // A name that already exists opens the question instead of accepting.
  if (m_exists && m_exists(Name())) {
    // The question is formatted into 512 bytes, with the name shortened to 24 cells.
    char text[512];
    std::snprintf(text, sizeof text, OwnTextSjis(TXT_REPLACE_REPLAY, m_look.english).c_str(),
                  FitCells(Name(), kQuestionNameCells).c_str());
    m_questionText = text;
    // "No" first: replacing a file takes a deliberate choice.
    m_question = std::make_unique<cChoiceBox>(
        m_look, std::vector<std::string>{OwnTextSjis(TXT_YES, m_look.english), OwnTextSjis(TXT_NO, m_look.english)},
        kScreenCentreX, kQuestionY + kCellDots, 1);
    return DLG_OPEN;
  }
  return DLG_CHOSEN;
}

void cReplaySaveDialog::Draw(gfx::DDSURFACEDATA* surface) {
  const int total = static_cast<int>(m_rows.size()) + 1;
  const int visible = std::min(kReplaySaveRows, total - m_scroll.top);
  // The height covers the caption, the label, the name line, the visible rows and the stage line
  // under them.
  DrawWindowFrame(m_look.window, surface, kSaveBoxX, kSaveBoxY, kSaveBoxWidth, kCellDots * (visible + 4));
  gfx::cFont* font = m_look.window.font;
  if (font) {
    font->Draw(surface, kSaveBoxX, kSaveBoxY, m_caption);
    const bool caret = (m_nFrame / kCursorBlinkFrames) % 2 == 0;
    font->Draw(surface, kSaveBoxX + kCellDots, kSaveBoxY + kCellDots, OwnTextSjis(TXT_SAVE_REPLAY_NAME, m_look.english) + ":");
    font->Draw(surface, kSaveBoxX + kCellDots, kSaveBoxY + 2 * kCellDots,
               TailCells(caret ? Name() + "_" : Name(), kSaveLineCells));
    for (int i = 0; i < visible; ++i) {
      const int row = m_scroll.top + i, y = kSaveRowsY + kCellDots * i;
      const std::string shown = row == 0 ? OwnTextSjis(TXT_NEW_REPLAY, m_look.english)
                                         : BaseName(m_rows[static_cast<std::size_t>(row - 1)].file);
      font->Draw(surface, kSaveBoxX + kCellDots, y, FitCells(shown, kSaveLineCells));
    }
    // The stage line appears only when a saved replay, not the new name, is under the cursor.
    if (m_scroll.index > 0) {
      const auto r = static_cast<std::size_t>(m_scroll.index - 1);
      // Each row's stage name is asked at most once, the first time it is drawn under the cursor,
      // and the answer is kept even if empty.
      if (!m_stageAsked[r]) {
        m_stageAsked[r] = true;
        if (m_stageName) m_stageNames[r] = m_stageName(m_rows[r].file);
      }
      const int y = kSaveRowsY + kCellDots * visible;
      font->Draw(surface, kSaveBoxX + kCellDots, y, FitCells(m_stageNames[r], kSaveStageCells));
      font->Draw(surface, kSaveBoxX + kSaveBoxWidth - kSaveDateCells * kCellDots, y, m_rows[r].date);
    }
  }
  // The cursor is drawn even without a font.
  DrawListCursor(m_look, surface, kSaveBoxX, kSaveRowsY + kCellDots * (m_scroll.index - m_scroll.top), m_nFrame);
  if (m_question) {
    // The question window starts one cell above kQuestionY, above the choice box.
    DrawTextWindow(m_look.window, surface, kCentred, kQuestionY - kCellDots, 0, 0, m_questionText, 0);
    m_question->Paint(surface);
  }
}

std::vector<std::filesystem::file_time_type> SortNewestFirst(std::vector<std::string>& files) {
  std::vector<std::pair<std::filesystem::file_time_type, std::string>> dated;
  for (std::string& f : files) {
    std::error_code ec;
    // A file whose time cannot be read gets the earliest time, so it ends up last.
    auto t = std::filesystem::last_write_time(data::ProjectFile(f), ec);
    dated.emplace_back(ec ? std::filesystem::file_time_type::min() : t, std::move(f));
  }
  // The stable sort keeps files of equal time, such as unreadable ones, in their incoming order.
  std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // The names were moved into `dated`, so the vector is refilled in the new order.
  files.clear();
  std::vector<std::filesystem::file_time_type> times;
  for (auto& d : dated) {
    files.push_back(std::move(d.second));
    times.push_back(d.first);
  }
  return times;
}

}  // namespace m4::screens

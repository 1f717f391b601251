/*
 * Builds and draws the stage's pop-ups: message boxes, the rising picture of a taken item, the
 * extra-life symbol and invisible timers. Init copies the message command's parameters into a
 * cPopup; for text it expands variable codes, wraps the text to the screen, sizes the box, makes
 * the pop-up's own surface and renders the text into it once. Draw runs once per drawn frame: it
 * ticks the countdown, re-expands live text at its interval, asks Position for the corner, then
 * blits the cached surface or a picture cell. Position keeps a stored corner across frames, so
 * Init clears that state before the first Draw.
 */
#include "stage/popup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/checked.h"
#include "core/report_log.h"
#include "gfx/blit.h"
#include "gfx/effect_timer.h"
#include "gfx/font.h"
#include "gfx/surface.h"
#include "gfx/text_codec.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "stage/chara.h"
#include "stage/status_window.h"

namespace m4::stage {

namespace {

using gfx::kFramesPerTenth;
constexpr int kMaxVariable = 1000;
constexpr int kZoomDraws = 10;  // the window grows in until the 10th draw
constexpr int kBoxMargin = 1;   // dots of the box round its text
constexpr int kKeepRight = 638, kKeepBottom = 478;
constexpr int kExtraLifeX = 0, kExtraLifeY = 48;  // the symbol's cell of "bmp\Accessory.bmp"

// With a list, each distinct line goes to the report only the first time; with a null list every
// call reports.
void ReportOnce(std::vector<std::string>* reported, const std::string& line) {
  if (reported) {
    if (std::find(reported->begin(), reported->end(), line) != reported->end()) return;
    reported->push_back(line);
  }
  core::ReportLine(line);
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// |v| in `digits` places, zero-filled, or with spaces for the leading zeros.
std::string FormatValue(long long v, int minWidth, bool plus, bool zeros) {
  const long long mag = std::llabs(v);
  std::string digits = std::to_string(mag);
  const size_t width = std::max(digits.size(), static_cast<size_t>(std::max(0, minWidth)));
  digits.insert(0, width - digits.size(), '0');
  if (!zeros)
    for (size_t i = 0; i + 1 < digits.size() && digits[i] == '0'; ++i) digits[i] = ' ';
  if (v < 0) return "-" + digits;
  if (plus) return "+" + digits;
  return digits;
}

}  // namespace

std::string ExpandVariables(const std::string& text, const std::vector<int32_t>& common,
                            const std::vector<int>& stage) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    // A CP932 lead byte is copied with its trail byte, so a trail byte that happens to equal '#'
    // is never read as a code. A lead byte in the last position falls through and is handled as a
    // single byte.
    if (gfx::IsCp932Lead(ch) && i + 1 < text.size()) {
      out.append(text, i, 2);
      i += 2;
      continue;
    }
    if (ch != '#') {
      out += static_cast<char>(ch);
      ++i;
      continue;
    }
    // A code: #, the variable's letter and number, then _ and its format.
    size_t j = i + 1;
    // Before the underscore, letters and digits may come in any order. If both C and S appear, the
    // common variable is used. After the underscore each digit replaces minWidth, so "#S2_13" pads
    // to 3 places.
    bool isCommon = false, isStage = false, format = false, plus = false, zeros = false, hasNumber = false;
    long long number = 0;
    int minWidth = 0;
    for (; j < text.size(); ++j) {
      const char c = text[j];
      if (!format) {
        if (IsDigit(c)) {
          hasNumber = true;
          // The clamp keeps a long digit run from overflowing. Such a number is above
          // kMaxVariable, so the code is copied as written.
          number = std::min<long long>(number * 10 + (c - '0'), 1LL << 40);  // far out of range stays out
        } else if (c == 'C' || c == 'c') {
          isCommon = true;
        } else if (c == 'S' || c == 's') {
          isStage = true;
        } else if (c == '_') {
          format = true;
        } else {
          break;
        }
      } else if (IsDigit(c)) {
        minWidth = c - '0';
      } else if (c == 'P' || c == 'p') {
        plus = true;
      } else if (c == 'Z' || c == 'z') {
        zeros = true;
      } else {
        break;
      }
    }
    // In "#C1_P." the full stop is dropped only when the code expands; otherwise the loop resumes
    // at it and copies it as plain text.
    const size_t end = j < text.size() && text[j] == '.' ? j + 1 : j;  // a closing full stop goes with the code
    // A code with no C or S, with no number, or numbered outside 1..kMaxVariable is copied
    // unchanged. A lone '#' still advances, because j starts at i + 1.
    if ((isCommon || isStage) && hasNumber && number >= 1 && number <= kMaxVariable) {
      const long long v = isCommon ? static_cast<long long>(core::At(common, number)) : core::At(stage, number);
      out += FormatValue(v, minWidth, plus, zeros);
      i = end;
    } else {
      out.append(text, i, j - i);  // any other code stays as written
      i = j;
    }
  }
  return out;
}

// Measuring "" gives the line height, and maxLines = maxHeight / lineH with a minimum of 1. For
// example, 100 dots at 16 per line gives 6 lines. With an unknown height there is effectively no
// cap. Any text past the last allowed line is dropped.
std::string FitText(const std::string& text, gfx::cFont* font, int maxWidth, int maxHeight) {
  if (!font) return text;
  int w = 0, lineH = 0;
  font->Measure("", w, lineH);
  const int maxLines = lineH > 0 ? std::max(1, maxHeight / lineH) : 1 << 20;
  std::string out;
  int lines = 1, line = 0;
  for (size_t i = 0; i < text.size();) {
    const bool pair = gfx::IsCp932Lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    const std::string ch = text.substr(i, pair ? 2 : 1);
    i += ch.size();
    if (ch == "\n") {
      if (++lines > maxLines) break;
      out += ch;
      line = 0;
      continue;
    }
    int cw = 0, chH = 0;
    font->Measure(ch, cw, chH);
    // A break goes in only when the line already holds something, so a single character wider than
    // maxWidth still gets a line of its own.
    if (line > 0 && line + cw > maxWidth) {
      if (++lines > maxLines) break;
      out += '\n';
      line = 0;
    }
    out += ch;
    line += cw;
  }
  return out;
}

void KeepPopupInside(int& x, int& y, int w, int h) {
  // The left edge wins over the right test, so a box wider than the screen stays at x = 0. The
  // right and bottom tests use kKeepRight/kKeepBottom, but the pull-back aligns the box with
  // kScreenWidth/kScreenHeight. The top is held below the status bar.
  if (x < 0)
    x = 0;
  else if (x + w > kKeepRight)
    x = kScreenWidth - w;
  if (y < kStatusBarHeight)
    y = kStatusBarHeight;
  else if (y + h > kKeepBottom)
    y = kScreenHeight - h;
}

cPopup::~cPopup() { ReleaseSurface(); }

void cPopup::ReleaseSurface() {
  // Does nothing without a surface and clears the pointer, so the destructor and MakeSurface can
  // both call it in turn.
  if (!m_pSurface) return;
  gfx::DDReleaseSurface(m_pSurface);
  delete m_pSurface;
  m_pSurface = nullptr;
}

std::string cPopup::ShownFor(const std::string& raw, const cPopupView& view) const {
  std::string s = raw;
  // Expansion needs both the expand flag and a world. The fitting area is the screen minus the
  // margins and the status bar.
  if (m_nExpand && view.world) s = ExpandVariables(raw, view.world->CommonVariables(), view.world->m_variables);
  return FitText(s, view.window.font, kScreenWidth - 2 * kBoxMargin, kScreenHeight - kStatusBarHeight - 2 * kBoxMargin);
}

void cPopup::BoxSize(const std::string& shown, const cPopupView& view, int& w, int& h) {
  int tw = 0, th = 0;
  if (view.window.font) view.window.font->Measure(shown, tw, th);
  w = tw + 2 * kBoxMargin;
  h = th + 2 * kBoxMargin;
}

// Any old surface is released first. If creation fails, WM_CLOSE goes to the main window and
// m_pSurface stays null, which Render and Draw check.
bool cPopup::MakeSurface() {
  ReleaseSurface();
  m_pSurface = new gfx::DDSURFACEDATA;
  m_pSurface->szName = "Off_Msg";
  if (gfx::DDCreateSurface(m_pSurface, m_nWidth, m_nHeight, true, 0, 0)) return true;
  delete m_pSurface;
  m_pSurface = nullptr;
  platform::PostToMain(WM_CLOSE);
  return false;
}

void cPopup::Render(const cPopupView& view) {
  if (!m_pSurface) return;
  // The surface is cleared before each render, so shorter text leaves no remnants. Text goes in a
  // framed window when m_nWindow is set, or in the bare font otherwise.
  gfx::DDFillRect(m_pSurface, 0, 0, m_nWidth, m_nHeight, 0);
  const int tw = m_nWidth - 2 * kBoxMargin, th = m_nHeight - 2 * kBoxMargin;
  if (m_nWindow)
    gfx::DrawTextWindow(view.window, m_pSurface, kBoxMargin, kBoxMargin, tw, th, m_strShown, 0);
  else if (view.window.font)
    view.window.font->Draw(m_pSurface, kBoxMargin, kBoxMargin, m_strShown);
}

void cPopup::Init(int kind, const std::string& text, int picSource, int picNumber, int picFrame,
                  const cMessageArgs& args, bool followUp, bool reuseSurface, int followed, const cPopupView& view) {
  m_nKind = kind;
  m_strRaw = text;
  m_nPicSource = picSource, m_nPicNumber = picNumber, m_nPicFrame = picFrame;
  m_nExpand = args[MSG_EXPAND];
  m_nLiveUpdate = args[MSG_LIVE];
  m_nInterval = args[MSG_INTERVAL];
  m_nWindow = args[MSG_WINDOW];
  m_nPlace = args[MSG_PLACE];
  m_nUnit = args[MSG_UNIT];
  m_nCoordX = args[MSG_X], m_nCoordY = args[MSG_Y];
  m_nOffsetX = args[MSG_OFFSET_X], m_nOffsetY = args[MSG_OFFSET_Y];
  m_nKeepInside = args[MSG_KEEP_INSIDE];
  m_nClose = args[MSG_CLOSE];
  m_nFixed = args[MSG_FIXED];
  m_nStored = m_nStoredX = m_nStoredY = 0;
  m_nHasId = args[MSG_USE_ID];
  m_nId = args[MSG_ID];
  m_nFollowed = followed;
  // Draw decrements before testing, so a countdown of n is drawn n times. MSG_ONE_FRAME therefore
  // shows the pop-up for a single draw; otherwise the time is MSG_TIME tenths multiplied by
  // kFramesPerTenth.
  m_nCountdown = args[MSG_ONE_FRAME] ? 1 : args[MSG_TIME] * kFramesPerTenth;
  m_nCountWhileFrozen = args[MSG_FREEZE];
  // Only a close-by-key box that is not a follow-up zooms in.
  m_nZoom = m_nClose == POPUP_CLOSE_BY_KEY && !followUp ? 1 : 0;
  m_dZoomCounter = 0;
  // Non-text kinds get a kPopupCell square box and no surface of their own.
  if (kind != POPUP_TEXT) {
    m_strShown = text;
    m_nWidth = m_nHeight = kPopupCell;
    return;
  }
  m_strShown = ShownFor(text, view);
  BoxSize(m_strShown, view, m_nWidth, m_nHeight);
  if (!reuseSurface || !m_pSurface) MakeSurface();
  Render(view);
}

bool cPopup::Position(const cPopupView& view, int& x, int& y) {
  const int w = m_nWidth, h = m_nHeight;
  const double sx = view.world ? view.world->m_scroll[0].m_dPos : 0, sy = view.world ? view.world->m_scroll[1].m_dPos : 0;
  const bool dots = m_nUnit != 0;
  switch (m_nPlace) {
    case PLACE_ABOVE_SELF: case PLACE_BELOW_SELF: case PLACE_ON_SELF:
    case PLACE_ABOVE_HERO: case PLACE_BELOW_HERO: case PLACE_ON_HERO: {
      cChara* c = view.world && m_nFollowed ? view.world->FindChara(m_nFollowed) : nullptr;
      if (!c) return false;
      const int cx = static_cast<int>(c->m_dX - std::trunc(sx)), cy = static_cast<int>(c->m_dY - std::trunc(sy));
      const int xo = c->m_body.offX, yo = c->m_body.offY, cw = c->m_body.width, ch = c->m_body.height;
      x = cx + cw / 2 - xo - w / 2 + m_nOffsetX;
      // The places come in threes from PLACE_ABOVE_SELF. For example, PLACE_BELOW_HERO (5) gives
      // (5 - 1) % 3 = 1, which means below. Self and hero both follow m_nFollowed.
      const int side = (m_nPlace - PLACE_ABOVE_SELF) % 3;  // above, below, on
      y = side == 0 ? cy - yo - h + m_nOffsetY : side == 1 ? cy - yo + ch + 1 + m_nOffsetY : cy + ch / 2 - yo - h / 2 + m_nOffsetY;
      break;
    }
    case PLACE_SCREEN_POINT:
      // Block coordinates are multiplied by kBlockDots; MSG_UNIT 1 takes them as dots.
      x = dots ? m_nCoordX + m_nOffsetX : m_nCoordX * kBlockDots + m_nOffsetX;
      y = dots ? m_nCoordY + m_nOffsetY : m_nCoordY * kBlockDots + m_nOffsetY;
      break;
    case PLACE_CENTRED_SCREEN_POINT:
      // In block units, half a block is added so the box centres on the block's middle.
      x = dots ? m_nCoordX + m_nOffsetX - w / 2 : m_nCoordX * kBlockDots + m_nOffsetX - w / 2 + kBlockDots / 2;
      y = dots ? m_nCoordY + m_nOffsetY - h / 2 : m_nCoordY * kBlockDots + m_nOffsetY - h / 2 + kBlockDots / 2;
      break;
    case PLACE_STAGE_POINT:
      // Stage points add the border and subtract the current scroll to become screen coordinates.
      x = static_cast<int>(dots ? m_nCoordX + kBorderDots + m_nOffsetX - sx
                                : (m_nCoordX + kBorderBlocks) * kBlockDots + m_nOffsetX - sx);
      y = static_cast<int>(dots ? m_nCoordY + kBorderDots + m_nOffsetY - sy
                                : (m_nCoordY + kBorderBlocks) * kBlockDots + m_nOffsetY - sy);
      break;
    case PLACE_CENTRED_STAGE_POINT:
      x = static_cast<int>(dots ? m_nCoordX + kBorderDots + m_nOffsetX - w / 2 - sx
                                : (m_nCoordX + kBorderBlocks) * kBlockDots + m_nOffsetX - w / 2 + kBlockDots / 2 - sx);
      y = static_cast<int>(dots ? m_nCoordY + kBorderDots + m_nOffsetY - h / 2 - sy
                                : (m_nCoordY + kBorderBlocks) * kBlockDots + m_nOffsetY - h / 2 + kBlockDots / 2 - sy);
      break;
    default:  // the centre of the screen (modes past the last are taken as this one)
      x = m_nOffsetX - w / 2 + kScreenWidth / 2;
      y = m_nOffsetY - h / 2 + kScreenHeight / 2;
      break;
  }
  // Fixing: boxes placed on the screen move with the stage unless fixed;
  // boxes placed by a character or a stage point stay where they first were when fixed.
  const bool screenPlaced = m_nPlace == PLACE_SCREEN_CENTRE || m_nPlace == PLACE_SCREEN_POINT ||
                            m_nPlace == PLACE_CENTRED_SCREEN_POINT || m_nPlace < 0 || m_nPlace > PLACE_CENTRED_STAGE_POINT;
  // A screen-placed, unfixed box is stored in stage coordinates the first time and then shifted by
  // the scroll. For example, sx 100.3 with x 50 stores 150. Later, with sx 110.3, this gives
  // int(150 - 109.8) = 40.
  if (screenPlaced && !m_nFixed) {
    if (!m_nStored) {
      m_nStored = 1;
      m_nStoredX = static_cast<int>(sx + 0.5 + x);
      m_nStoredY = static_cast<int>(sy + 0.5 + y);
    } else {
      x = static_cast<int>(m_nStoredX - (sx - 0.5));
      y = static_cast<int>(m_nStoredY - (sy - 0.5));
    }
  } else if (!screenPlaced && m_nFixed) {
    if (!m_nStored) {
      m_nStored = 1;
      m_nStoredX = x;
      m_nStoredY = y;
    } else {
      x = m_nStoredX;
      y = m_nStoredY;
    }
  }
  // Clamping comes after storing, so the stored corner stays unclamped.
  if (m_nKeepInside) KeepPopupInside(x, y, w, h);
  return true;
}

// Where a taken item's rising picture comes from, by the item's picture kind:
// the item sheet has its own small copy with 16-dot cells; any other family's
// cell is shrunk to 16 x 16. The cell is the one the item shows on the map.
bool cPopup::ItemPicture(const cPopupView& view, cPictureCell& out) const {
  const int kind = m_nPicSource;
  if (kind < 0 || kind >= kPictureKinds || m_nPicNumber < 1) return false;
  const bool paged = kPictureFamilies[kind].paged;
  // In paged families the number is the page and the frame is the cell. Unpaged families use page
  // 1 and cell number + frame.
  const int page = paged ? m_nPicNumber : 1;
  const int cell = paged ? m_nPicFrame : m_nPicNumber + m_nPicFrame;
  if (kind != PIC_ITEM) return ResolvePicture(view.pictures, kind, page, cell, false, out);
  gfx::DDSURFACEDATA* sheet = view.itemSheet;
  if (!sheet) {
    ReportOnce(view.reported, "pop-up: no picture bmp\\Item_Mini.bmp; taken items rise without their picture");
    return false;
  }
  // For example, a sheet 160 dots wide has 10 columns, so cell 23 is read from (48, 32). The
  // function returns false for a negative cell or a row below the sheet, though out is already
  // filled by then.
  const int columns = std::max(1, sheet->nWidth / kPopupCell);
  out.sheet = sheet;
  out.sx = (cell % columns) * kPopupCell;
  out.sy = (cell / columns) * kPopupCell;
  out.size = kPopupCell;
  return cell >= 0 && out.sy + kPopupCell <= sheet->nHeight;
}

bool cPopup::Draw(const cPopupView& view, bool frozen) {
  // Only the countdown kind ends here. It ticks while frozen only if MSG_FREEZE was set.
  if (m_nClose == POPUP_CLOSE_COUNTDOWN && (!frozen || m_nCountWhileFrozen) && --m_nCountdown < 0) {
    ReleaseSurface();
    return true;
  }
  // Re-expansion runs on frames that are multiples of the interval. The surface is rebuilt only
  // when the box size changes, and the text is re-rendered only when it differs.
  if (m_nKind == POPUP_TEXT && m_nExpand && m_nLiveUpdate && m_nInterval > 0 && view.frameCounter % m_nInterval == 0) {
    std::string now = ShownFor(m_strRaw, view);
    if (now != m_strShown) {
      m_strShown = std::move(now);
      int w = 0, h = 0;
      BoxSize(m_strShown, view, w, h);
      if (w != m_nWidth || h != m_nHeight || !m_pSurface) {
        m_nWidth = w, m_nHeight = h;
        MakeSurface();
      }
      Render(view);
    }
  }
  int x = 0, y = 0;
  if (!Position(view, x, y)) {
    // The character it follows is gone: a message disappears with it, and a
    // picture has nowhere left to rise from.
    ReleaseSurface();
    return true;
  }
  gfx::DDSURFACEDATA* back = view.back;
  if (!back) return false;
  // The picture climbs one dot every four draws. For example, with countdown 10 the rise is (30 -
  // 10) / 4 = 5.
  const int rise = (kRiseFrames - m_nCountdown) / 4;
  switch (m_nKind) {
    case POPUP_TEXT: {
      if (!m_pSurface) return false;
      // A lost surface has lost its text, so it is rendered again before the blit.
      if (m_pSurface->bContentsLost || m_pSurface->bLost) {
        m_pSurface->bContentsLost = m_pSurface->bLost = 0;
        Render(view);
      }
      if (m_strShown.empty()) return false;
      // For draws 1 to 9, only the window frame is drawn, scaled by 0.1 to 0.9 around the box
      // centre. A box without a window shows nothing during these draws. From the 10th draw the
      // text is blitted.
      if (m_nZoom) {
        m_dZoomCounter += 1;
        if (m_dZoomCounter < kZoomDraws) {
          if (!m_nWindow) return false;
          const double s = m_dZoomCounter * 0.1;
          const int w = m_nWidth, h = m_nHeight;
          gfx::DrawWindowFrame(view.window, back, static_cast<int>(x + w / 2 - (w / 2) * s),
                               static_cast<int>(y + h / 2 - (h / 2) * s), static_cast<int>(w * s),
                               static_cast<int>(h * s));
          return false;
        }
      }
      gfx::DDBlt(back, x, y, m_nWidth, m_nHeight, m_pSurface, 0, 0, gfx::DDBLT_KEYSRC);
      return false;
    }
    case POPUP_ITEM: {
      cPictureCell pc;
      if (!ItemPicture(view, pc)) return false;
      // Cells from the item sheet are already 16 dots and are copied directly. Cells from other
      // families are stretched to 16 x 16.
      if (pc.size == kPopupCell)
        gfx::DDBlt(back, x, y - rise, kPopupCell, kPopupCell, pc.sheet, pc.sx, pc.sy, gfx::DDBLT_KEYSRC);
      else
        gfx::DDBltStretch(back, x, y - rise, kPopupCell, kPopupCell, pc.sheet, pc.sx, pc.sy, pc.size, pc.size,
                          gfx::DDBLT_KEYSRC);
      return false;
    }
    case POPUP_EXTRA_LIFE: {
      gfx::DDSURFACEDATA* acc = view.accessory;
      // The accessory sheet must reach at least to the symbol's cell at (0, 48); otherwise the
      // problem is reported once and nothing is drawn.
      if (!acc || acc->nWidth < kExtraLifeX + kPopupCell || acc->nHeight < kExtraLifeY + kPopupCell) {
        ReportOnce(view.reported, "pop-up: bmp\\Accessory.bmp holds no extra-life symbol at (0, 48)");
        return false;
      }
      gfx::DDBlt(back, x, y - rise, kPopupCell, kPopupCell, acc, kExtraLifeX, kExtraLifeY, gfx::DDBLT_KEYSRC);
      return false;
    }
    default: return false;  // a timer shows nothing
  }
}

}  // namespace m4::stage

/*
 * Lays out and draws the stage's status bar from the system data's status items. PlaceStatusItems
 * measures each shown item (icon or label, then gauge or digits) and spreads the items with equal
 * gaps. DrawStatusWindow blits the background, then for each slot draws the icon and the text from
 * StatusText. For HP and SP it also draws a gauge frame and a fill whose width comes from
 * StatusFillWidth and whose colour comes from StatusLow. Missing pictures and cells go through
 * ReportOnce, which uses the caller's reported list to keep each message to one line.
 */
#include "stage/status_window.h"

#include <algorithm>
#include <cstdio>

#include "core/report_log.h"
#include "data/system_data.h"
#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/surface.h"
#include "gfx/text_codec.h"

namespace m4::stage {

namespace {

// Vertical offsets on the bar: icons, labels and gauges are drawn at dot 3, and the small number
// over a gauge at dot 6.
constexpr int kItemY = 3;
constexpr int kGaugeNumberY = 6;
constexpr int kGaugeHeight = 16;
// The room the items share: the bar less a dot at each end.
constexpr int kSpreadWidth = kStatusBarWidth - 2;

// Cells of "bmp\Accessory.bmp".
struct cCellPos {
  int x, y;
};
// Source cells in the accessory picture. Icons are indexed by eStatusItem; the gauge frame, normal
// fill and low fill are indexed 0 for HP and 1 for SP.
constexpr cCellPos kIcon[kStatusItems] = {{0, 32}, {16, 32}, {32, 32}, {48, 32}, {64, 32}};
constexpr cCellPos kGaugeFrame[2] = {{0, 128}, {64, 128}};  // HP, SP
constexpr cCellPos kGaugeFill[2] = {{0, 144}, {64, 144}};
constexpr cCellPos kGaugeLow[2] = {{0, 160}, {64, 160}};

bool IsGauge(int index) { return index == STATUS_HP || index == STATUS_SP; }

// Without a reported list every call writes the line. With one, a line already in the list is
// dropped, so a picture missing every frame is logged once.
void ReportOnce(const cStatusPictures& pics, const std::string& line) {
  if (pics.reported) {
    auto& r = *pics.reported;
    if (std::find(r.begin(), r.end(), line) != r.end()) return;
    r.push_back(line);
  }
  core::ReportLine(line);
}

// A cell of the accessory picture; nothing when the picture is missing or
// does not reach that far.
void Cell(gfx::DDSURFACEDATA* back, int x, int y, int w, int h, const cCellPos& at, const cStatusPictures& pics) {
  gfx::DDSURFACEDATA* acc = pics.accessory;
  // A zero-width fill (an empty gauge) draws nothing and reports nothing, even when the picture is
  // missing.
  if (w <= 0) return;
  if (!acc) {
    ReportOnce(pics, "status window: no picture bmp\\Accessory.bmp; drawn without icons and bars");
    return;
  }
  // Checked against the cell's far edges: a 50-dot fill taken from (64, 144) needs the picture to
  // be at least 114 wide and 160 high.
  if (at.x + w > acc->nWidth || at.y + h > acc->nHeight) {
    ReportOnce(pics, core::Format("status window: bmp\\Accessory.bmp (%d x %d) holds no cell at (%d, %d)", acc->nWidth,
                                  acc->nHeight, at.x, at.y));
    return;
  }
  gfx::DDBlt(back, x, y, w, h, acc, at.x, at.y, gfx::DDBLT_KEYSRC);
}

// Any index other than the four named ones, STATUS_LIVES included, reads the lives.
int Value(int index, const cStatusValues& v) {
  switch (index) {
    case STATUS_RUN_SCORE: return v.runScore;
    case STATUS_STAGE_SCORE: return v.stageScore;
    case STATUS_HP: return v.hp;
    case STATUS_SP: return v.sp;
    default: return v.lives;
  }
}

}  // namespace

int StatusLabelWidth(const std::string& label) {
  // The second screen font gives every character, half-width or not, one 16-dot cell.
  return gfx::Cp932Chars(label) * kStatusCell;
}

std::vector<cStatusSlot> PlaceStatusItems(const std::vector<data::cStatusItem>& items) {
  std::vector<cStatusSlot> slots;
  int total = 0;
  for (int i = 0; i < kStatusItems && i < static_cast<int>(items.size()); ++i) {
    const data::cStatusItem& it = items[static_cast<size_t>(i)];
    // Items past the fifth and hidden items get no slot, so a hidden item leaves no room on the
    // bar. Each slot keeps its item index.
    if (!it.m_nShown) continue;
    // Width example: a 3-character label with 6 digits is 48 + 96 = 144 dots, and an HP item with
    // an icon is 16 + 50 = 66. A negative digit count adds nothing.
    int w = it.m_nIcon == 1 ? kStatusCell : StatusLabelWidth(it.m_strLabel);
    w += IsGauge(i) ? kStatusGaugeWidth : kStatusCell * std::max(0, it.m_nDigits);
    slots.push_back({i, 0, w});
    total += w;
  }
  if (slots.empty()) return slots;
  // The leftover room is split into one more gap than there are items, giving a gap before the
  // first item, between each pair and after the last. With two items totalling 210 dots, (638 -
  // 210) / 3 = 142, so the first item starts at x 142. The remainder of the division is left at
  // the right end.
  const int gap = (kSpreadWidth - total) / (static_cast<int>(slots.size()) + 1);
  int x = gap;
  for (cStatusSlot& s : slots) {
    s.x = x;
    x += s.width + gap;
  }
  return slots;
}

bool StatusLow(const data::cStatusItem& item, int value, int max) {
  // With m_nThresholdPercent at 1 the threshold is a percentage of the maximum: threshold 25 with
  // value 30 of 200 is 15 percent, so the bar is low. Otherwise the threshold is compared with the
  // raw value.
  if (item.m_nThresholdPercent == 1) {
    // Without a maximum there is nothing to take a share of: the bar counts as empty.
    const double percent = max > 0 ? static_cast<double>(value) * 100.0 / max : 0.0;
    return item.m_nLowThreshold >= percent;
  }
  return item.m_nLowThreshold >= value;
}

int StatusFillWidth(int value, int max) {
  if (max <= 0) return 0;
  // Multiplied in 64 bits, so a large value times 50 stays exact. For example, 30 of 120 gives
  // 1500 / 120 = 12 dots, truncated.
  const long long w = static_cast<long long>(value) * kStatusGaugeWidth / max;
  // A value beyond its maximum (or below 0) never draws outside the bar.
  return static_cast<int>(std::clamp<long long>(w, 0, kStatusGaugeWidth));
}

std::string StatusText(const data::cStatusItem& item, int index, const cStatusValues& v) {
  const bool icon = item.m_nIcon == 1;
  const std::string label = icon ? std::string() : item.m_strLabel;
  // A gauge returns only its label, or nothing under an icon; its number is drawn separately with
  // the small font.
  if (IsGauge(index)) return label;
  const int value = Value(index, v);
  if (index == STATUS_LIVES && value == kUnlimitedLives) return label + "-";
  return label + std::to_string(value);
}

void DrawStatusWindow(gfx::DDSURFACEDATA* back, const std::vector<data::cStatusItem>& items, const cStatusValues& v,
                      const cStatusPictures& pics) {
  // Without a back buffer, or with no item shown, nothing is drawn, not even the background.
  if (!back) return;
  const std::vector<cStatusSlot> slots = PlaceStatusItems(items);
  if (slots.empty()) return;
  // The background blit uses no colour key (flags 0), so it covers the whole 640 x 20 area; icon
  // and gauge cells use the source colour key.
  if (pics.background)
    gfx::DDBlt(back, 0, 0, kStatusBarWidth, kStatusBarHeight, pics.background, 0, 0, 0);
  else
    ReportOnce(pics, "status window: no picture bmp\\StatusWindow.bmp; drawn without its background");
  for (const cStatusSlot& s : slots) {
    const data::cStatusItem& item = items[static_cast<size_t>(s.item)];
    const bool icon = item.m_nIcon == 1;
    int x = s.x;
    if (icon) {
      Cell(back, x, kItemY, kStatusCell, kStatusCell, kIcon[s.item], pics);
      x += kStatusCell;
    }
    const std::string text = StatusText(item, s.item, v);
    // Text is skipped without a font, but x still advances past the label below, so the gauge
    // keeps its place.
    if (pics.font && !text.empty()) pics.font->Draw(back, x, kItemY, text);
    if (!IsGauge(s.item)) continue;
    // Under an icon the label is not drawn and x is already past the icon; otherwise x moves past
    // the label's width.
    if (!icon) x += StatusLabelWidth(item.m_strLabel);
    const int g = s.item == STATUS_HP ? 0 : 1;
    const int value = g == 0 ? v.hp : v.sp, max = g == 0 ? v.hpMax : v.spMax;
    // The frame is drawn first, and the fill goes over it from the same left edge, cut to the fill
    // width.
    Cell(back, x, kItemY, kStatusGaugeWidth, kGaugeHeight, kGaugeFrame[g], pics);
    const bool low = StatusLow(item, value, max);
    Cell(back, x, kItemY, StatusFillWidth(value, max), kGaugeHeight, low ? kGaugeLow[g] : kGaugeFill[g], pics);
    // The number starts at the gauge's left edge, 3 dots lower than the gauge top.
    if (item.m_nShowNumber && pics.smallFont) pics.smallFont->Draw(back, x, kGaugeNumberY, std::to_string(value));
  }
}

}  // namespace m4::stage

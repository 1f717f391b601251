/*
 * Builds a PNG sheet of the project's effect tables. It picks the first stage file for the gallery
 * run. DrawGallery sizes the sheet as a label column plus five cells per row, with screen-effect
 * rows first and then character-effect rows. For each timer point it restarts the effect, advances
 * it and draws the stage. ShrinkInto averages the whole frame into the cell for a screen effect;
 * CropInto copies a full-size window around the hero for a character effect.
 */
#include "app/gallery.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/database.h"
#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/frame_view.h"
#include "gfx/png_writer.h"
#include "gfx/surface.h"
#include "platform/text_encoding.h"
#include "stage/chara.h"
#include "stage/game_scene.h"

namespace m4::app {

namespace {

constexpr int kPoints = 5;      // timer points per entry: start, quarters, end
// With kShrink at 4, one cell holds a 640x480 frame averaged down (160*4, 120*4).
constexpr int kCellW = 160, kCellH = 120;
constexpr int kLabelW = 200;
constexpr int kShrink = 4;      // a screen effect's whole picture at a quarter of its size
constexpr int kLabelBack = 16;  // palette colour of the label's ground (0 is the transparent colour)

// Pixels are row-major, w by h; Put drops writes outside the sheet, so crops and labels near an
// edge cannot overrun px.
struct cSheet {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  void Put(int x, int y, std::uint32_t v) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = v;
  }
};

// 8-bit frames go through the palette, others are read as 32-bit words; the top byte is masked so
// the sheet holds 0x00RRGGBB. x and y must lie inside the frame.
std::uint32_t FramePixel(const platform::cFrameView& v, int x, int y) {
  const auto* row = static_cast<const std::uint8_t*>(v.pixels) + static_cast<size_t>(y) * v.pitchBytes;
  if (v.bitsPerPixel == 8) return v.palette[row[x]] & 0xFFFFFF;
  return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

// The whole frame averaged down into a cell.
void ShrinkInto(cSheet& s, int cx, int cy, const platform::cFrameView& v) {
  for (int y = 0; y < kCellH; ++y)
    for (int x = 0; x < kCellW; ++x) {
      // n counts only the source pixels inside the frame, so edge blocks average fewer pixels; a
      // block wholly outside leaves the sheet's initial black.
      unsigned r = 0, g = 0, b = 0, n = 0;
      for (int yy = y * kShrink; yy < (y + 1) * kShrink && yy < v.height; ++yy)
        for (int xx = x * kShrink; xx < (x + 1) * kShrink && xx < v.width; ++xx) {
          const std::uint32_t p = FramePixel(v, xx, yy);
          r += (p >> 16) & 255, g += (p >> 8) & 255, b += p & 255, ++n;
        }
      if (n) s.Put(cx + x, cy + y, (r / n) << 16 | (g / n) << 8 | (b / n));
    }
}

// The part of the frame around (px, py) at its own size.
void CropInto(cSheet& s, int cx, int cy, const platform::cFrameView& v, int px, int py) {
  // Centres the window on the point and clamps it inside the frame: with width 640, px 20 gives
  // clamp(-60, 0, 480) = 0 and px 630 gives 480; a frame narrower than the cell gives 0.
  const int x0 = std::clamp(px - kCellW / 2, 0, std::max(0, v.width - kCellW));
  const int y0 = std::clamp(py - kCellH / 2, 0, std::max(0, v.height - kCellH));
  for (int y = 0; y < kCellH && y0 + y < v.height; ++y)
    for (int x = 0; x < kCellW && x0 + x < v.width; ++x) s.Put(cx + x, cy + y, FramePixel(v, x0 + x, y0 + y));
}

// A label drawn with the game's font on the back buffer and copied into the sheet.
void LabelInto(cSheet& s, int cx, int cy, gfx::cFont* font, const std::string& cp932) {
  // The label is drawn over the back buffer's top-left corner and read back through the frame
  // view, so the stage frames drawn afterwards replace it.
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (!back) return;
  gfx::DDFillRect(back, 0, 0, kLabelW, kCellH, kLabelBack);
  if (font) font->Draw(back, 4, 4, cp932);
  const platform::cFrameView v = gfx::DDGetFrameView();
  if (!v.pixels) return;
  for (int y = 0; y < kCellH && y < v.height; ++y)
    for (int x = 0; x < kLabelW && x < v.width; ++x) s.Put(cx + x, cy + y, FramePixel(v, x, y));
}

// Steps the run until its timer reaches the frame, or stops early once the run's number becomes
// zero.
template <class Run>
void AdvanceTo(Run& run, int frame) {
  while (run.number && run.timer.Frame() < frame) run.Advance();
}

// "S3 name" over "kind 2": the entry's number and name, and its type.
std::string Label(const char* kind, size_t index, const std::string& nameCp932, int type) {
  // snprintf truncates the kind and type parts to 31 characters each.
  char head[32], tail[32];
  std::snprintf(head, sizeof head, "%s%zu ", kind, index);
  std::snprintf(tail, sizeof tail, "\nkind %d", type);
  return head + nameCp932 + tail;
}

}  // namespace

std::string FirstStageFile(const std::filesystem::path& projectRoot) {
  // With the error_code form, a missing folder yields no entries and therefore an empty result
  // instead of an exception.
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(projectRoot / "data" / "stg4", ec))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  if (names.empty()) return {};
  // Byte-wise sort, so the first name in plain string order wins.
  std::sort(names.begin(), names.end());
  // The result becomes the command line's testPlayStage and so the editor stage, hence the
  // backslash project path in CP932.
  return "data\\stg4\\" + platform::Utf8ToCp932(names.front());
}

bool DrawGallery(stage::cGameScene& scene, gfx::cFont* font, const std::filesystem::path& out) {
  const data::cDatabase& db = scene.World().Db();
  stage::cStageEffects& fx = scene.Effects();
  stage::cHero* hero = scene.World().Hero();
  // Entry 0 of each table is skipped; a table of size 0 or 1 gives no rows.
  const size_t screens = db.m_ScrEffects.size() > 1 ? db.m_ScrEffects.size() - 1 : 0;
  const size_t charas = db.m_CharaEffects.size() > 1 ? db.m_CharaEffects.size() - 1 : 0;
  cSheet s;
  s.w = kLabelW + kPoints * kCellW;
  // At least one row, so empty tables still give a valid image.
  s.h = static_cast<int>(std::max<size_t>(1, screens + charas)) * kCellH;
  s.px.assign(static_cast<size_t>(s.w) * s.h, 0);
  scene.m_bHoldEffects = true;
  int row = 0;
  for (size_t i = 1; i <= screens; ++i, ++row) {
    const data::cScrEffect& e = db.m_ScrEffects[i];
    LabelInto(s, 0, row * kCellH, font, Label("S", i, e.m_strName, e.m_nType));
    for (int k = 0; k < kPoints; ++k) {
      fx.Clear();
      // A failed start leaves this and the remaining cells of the row black.
      if (!fx.StartScreen(static_cast<int>(i), 0)) break;
      // Point k shows frame Frames*k/4: with a 30-frame timer, frames 0, 7, 15, 22 and 30.
      AdvanceTo(fx.Screen(), fx.Screen().timer.Frames() * k / (kPoints - 1));
      scene.DrawStage(false, true, false, false);
      const platform::cFrameView v = gfx::DDGetFrameView();
      if (v.pixels) ShrinkInto(s, kLabelW + k * kCellW, row * kCellH, v);
    }
  }
  // Drops the last screen effect so it does not show behind the character rows.
  fx.Clear();
  for (size_t i = 1; i <= charas; ++i, ++row) {
    const data::cCharaEffect& e = db.m_CharaEffects[i];
    LabelInto(s, 0, row * kCellH, font, Label("C", i, e.m_strName, e.m_nType));
    // Without a hero the character rows carry only their labels.
    if (!hero) continue;
    for (int k = 0; k < kPoints; ++k) {
      if (!fx.StartChara(hero->m_effect, static_cast<int>(i), 0)) break;
      AdvanceTo(hero->m_effect, hero->m_effect.timer.Frames() * k / (kPoints - 1));
      scene.DrawStage(false, true, false, false);
      const platform::cFrameView v = gfx::DDGetFrameView();
      // Subtracting both scroll positions turns the hero's world centre into frame coordinates for
      // the crop.
      const double sx = scene.World().m_scroll[0].m_dPos, sy = scene.World().m_scroll[1].m_dPos;
      if (v.pixels)
        CropInto(s, kLabelW + k * kCellW, row * kCellH, v, static_cast<int>(hero->CentreX() - sx),
                 static_cast<int>(hero->CentreY() - sy));
    }
    // Resets the hero's effect run so the next entry and the resumed play start without it.
    hero->m_effect = gfx::cCharaEffectRun{};
  }
  // Released before saving, whether or not the PNG write succeeds.
  scene.m_bHoldEffects = false;
  return gfx::SavePng(out, s.px.data(), s.w, s.h);
}

}  // namespace m4::app

/*
 * Runs a stage's visible effects: it looks up entries in the database, starts screen, character
 * and bitmap effects, loads effect sheets on first use, and draws each frame. Bitmap effect
 * objects live in a list, each with an animation player built from EffectAnimation. DrawObjects
 * advances them and erases each one once its animation has passed its end. The screen effect draws
 * from a work surface that matches the back buffer, and the tint mixes one colour into the back
 * buffer's pixels. Failures go to the report callback if one is set, otherwise to the core report
 * log; with no database set, every start is reported and refused.
 */
#include "stage/stage_effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/report_log.h"
#include "data/database.h"
#include "gfx/blit.h"
#include "platform/text_encoding.h"

namespace m4::stage {

namespace {

// Cell width or height used when the effect entry's first or second value is not positive.
constexpr int kDefaultCell = 32;
constexpr int kSheetWalkDraws = 4;  // draws per cell of an effect entry without frames
// StartObject refuses new objects silently, with no report line, once the list holds this many.
constexpr int kMaxObjects = 256;    // effects beyond this many at once are not shown
// Bound on EffectObjectFrames' count, so an animation that never passes its end still returns.
constexpr int kMaxPlayFrames = 100000;

// Copies the type and the first d.p.size() parameters into the gfx form the effect runners take.
gfx::cEffectDef DefOf(const data::cCharaEffect& e) {
  gfx::cEffectDef d;
  d.type = e.m_nType;
  for (size_t i = 0; i < d.p.size(); ++i) d.p[i] = e.m_aParam[i];
  return d;
}
gfx::cEffectDef DefOf(const data::cScrEffect& e) {
  gfx::cEffectDef d;
  d.type = e.m_nType;
  for (size_t i = 0; i < d.p.size(); ++i) d.p[i] = e.m_aParam[i];
  return d;
}

}  // namespace

std::vector<cAnimation> EffectAnimation(const data::cEffect& def) {
  cAnimation a;
  // Each frame's first value is its cell and its second value its draw count, raised to at least 1
  // so no frame lasts zero draws.
  for (const data::cEffectFrame& f : def.m_Frames) a.push_back({f.m_nValue1, std::max(1, f.m_nValue2), 0});
  if (a.empty()) {
    // No frames: the first row of cells once through.
    for (int i = 0; i < 8; ++i) a.push_back({i, kSheetWalkDraws, 0});
  }
  // Appends a closing control frame with picture -1 unless the last frame already has a negative
  // picture; DrawObjects draws nothing for a negative picture.
  if (a.back().picture >= 0) a.push_back({-1, 0, 0});
  // The table holds exactly one animation, which is index 0 for Set.
  return {a};
}

int EffectObjectFrames(const data::cEffect& def) {
  cAnimPlayer p;
  p.SetTable(EffectAnimation(def));
  p.Set(0, true);
  // The count starts at 1 for the first frame shown and adds one per Advance until Passes reports
  // a full play, or until kMaxPlayFrames.
  int n = 1;
  while (p.Passes() == 0 && n < kMaxPlayFrames) {
    p.Advance();
    ++n;
  }
  return n;
}

cStageEffects::~cStageEffects() {
  // Each loaded sheet and the work surface are released through the surface API first; the
  // unique_ptrs then free only the structs.
  for (auto& s : m_sheets)
    if (s) gfx::DDReleaseSurface(s.get());
  gfx::DDReleaseSurface(&m_work);
}

void cStageEffects::Clear() {
  m_objects.clear();
  m_screen = gfx::cScreenEffect{};
  m_tint = cScreenTint{};
}

void cStageEffects::Report(const std::string& line) {
  if (m_report)
    m_report(line);
  else
    core::ReportLine(line);
}

bool cStageEffects::StartScreen(int number, int playMode) {
  const auto* list = m_db ? &m_db->m_ScrEffects : nullptr;
  char line[96];
  // Entry 0 is refused as well as any number past the end, so valid numbers start at 1.
  if (!list || number <= 0 || static_cast<size_t>(number) >= list->size()) {
    std::snprintf(line, sizeof line, "screen effect %d is not in the table", number);
    Report(line);
    return false;
  }
  const gfx::cEffectDef def = DefOf((*list)[static_cast<size_t>(number)]);
  if (!m_screen.Start(number, def, playMode)) {
    std::snprintf(line, sizeof line, "screen effect %d has an unknown type %d", number, def.type);
    Report(line);
    return false;
  }
  return true;
}

bool cStageEffects::StartChara(gfx::cCharaEffectRun& run, int number, int playMode) {
  const auto* list = m_db ? &m_db->m_CharaEffects : nullptr;
  char line[96];
  if (!list || number <= 0 || static_cast<size_t>(number) >= list->size()) {
    std::snprintf(line, sizeof line, "character effect %d is not in the table", number);
    Report(line);
    return false;
  }
  const gfx::cEffectDef def = DefOf((*list)[static_cast<size_t>(number)]);
  if (!run.Start(number, def, playMode)) {
    std::snprintf(line, sizeof line, "character effect %d has an unknown type %d", number, def.type);
    Report(line);
    return false;
  }
  return true;
}

cEffectObject* cStageEffects::StartObject(int number, double x, double y, int scale) {
  const auto* list = m_db ? &m_db->m_Effects : nullptr;
  if (!list || number <= 0 || static_cast<size_t>(number) >= list->size()) {
    char line[96];
    std::snprintf(line, sizeof line, "bitmap effect %d is not in the table", number);
    Report(line);
    return nullptr;
  }
  // The object cap is checked only after the number passes validation, so a bad number is still
  // reported.
  if (m_objects.size() >= static_cast<size_t>(kMaxObjects)) return nullptr;
  const data::cEffect& def = (*list)[static_cast<size_t>(number)];
  cEffectObject& o = m_objects.emplace_back();
  o.number = number;
  o.x = x;
  o.y = y;
  // Scale in percent is clamped to 1..1000.
  o.scale = std::clamp(scale, 1, 1000);
  // Any third value other than FXL_BACK puts the object on the front layer.
  o.layer = def.m_nValue3 == FXL_BACK ? FXL_BACK : FXL_FRONT;
  o.anim.SetTable(EffectAnimation(def));
  o.anim.Set(0, true);
  return &o;
}

void cStageEffects::SetTint(int r, int g, int b, int percent) {
  // Packs 0x00RRGGBB with each channel clamped; for example (300, 128, -5) becomes 0xFF8000.
  m_tint.rgb = static_cast<std::uint32_t>(std::clamp(r, 0, 255)) << 16 | static_cast<std::uint32_t>(std::clamp(g, 0, 255)) << 8 |
               static_cast<std::uint32_t>(std::clamp(b, 0, 255));
  m_tint.percent = std::clamp(percent, 0, 100);
}

gfx::DDSURFACEDATA* cStageEffects::Sheet(int number) {
  if (!m_db || number <= 0 || static_cast<size_t>(number) >= m_db->m_Effects.size()) return nullptr;
  const size_t n = static_cast<size_t>(number);
  // Both vectors grow together, so m_sheetTried always has an entry for every sheet slot.
  if (m_sheets.size() <= n) {
    m_sheets.resize(n + 1);
    m_sheetTried.resize(n + 1, 0);
  }
  if (m_sheets[n] && m_sheets[n]->lpPixels) return m_sheets[n].get();
  // A sheet that failed once returns null from then on, with no second load attempt and no second
  // report.
  if (m_sheetTried[n]) return nullptr;
  m_sheetTried[n] = 1;
  const std::string& file = m_db->m_Effects[n].m_strFile;
  auto sd = std::make_unique<gfx::DDSURFACEDATA>();
  // An empty file name counts as a failed load and is reported the same way.
  if (file.empty() || gfx::DDCreateSurfaceFromFile(sd.get(), file, true, gfx::DDGetBpp(), 1, gfx::DTMEMORYTYPE_SYSTEM,
                                                  false, false, 0, 0) != gfx::DDCSFF_OK) {
    Report("エフェクト " + platform::Cp932ToUtf8(file) + " 読み込み失敗！");
    return nullptr;
  }
  m_sheets[n] = std::move(sd);
  return m_sheets[n].get();
}

gfx::DDSURFACEDATA* cStageEffects::Work() {
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (!back || !back->lpPixels) return nullptr;
  // The work surface is reused only while it still matches the back buffer's size, indexed format,
  // Direct3D use and colour key; otherwise it is recreated, and null is returned if that fails.
  const bool fits = m_work.lpPixels && m_work.nWidth == back->nWidth && m_work.nHeight == back->nHeight &&
                    m_work.lpPixels->Indexed() == back->lpPixels->Indexed() && (m_work.lpDT != nullptr) == gfx::DDIsD3D() &&
                    m_work.dwColorKey == gfx::DDTransmitKey();
  if (!fits && !gfx::DDCreateSurface(&m_work, back->nWidth, back->nHeight, true, 1, gfx::DTMEMORYTYPE_SYSTEM)) return nullptr;
  return &m_work;
}

void cStageEffects::DrawObjects(int layer, gfx::DDSURFACEDATA* back, double scrollX, double scrollY, bool advance) {
  for (auto it = m_objects.begin(); it != m_objects.end();) {
    cEffectObject& o = *it;
    if (o.layer != layer) {
      ++it;
      continue;
    }
    // With advance false, the current picture is drawn again without moving the timer, for example
    // on a paused frame.
    const int picture = advance ? o.anim.Advance() : o.anim.Current();
    // An object is erased in the same call that makes Passes positive, so the closing frame is
    // never drawn.
    if (advance && o.anim.Passes() > 0) {
      it = m_objects.erase(it);
      continue;
    }
    gfx::DDSURFACEDATA* sheet = Sheet(o.number);
    if (sheet && back && picture >= 0) {
      const data::cEffect& def = m_db->m_Effects[static_cast<size_t>(o.number)];
      // Cell size is clamped to the sheet, and columns is how many cells fit across it; for a
      // 100-dot-wide sheet with 32-dot cells, columns is 3, and picture 4 sits at sx 32, sy 32.
      const int cw = std::clamp(def.m_nValue1 > 0 ? def.m_nValue1 : kDefaultCell, 1, sheet->nWidth);
      const int ch = std::clamp(def.m_nValue2 > 0 ? def.m_nValue2 : kDefaultCell, 1, sheet->nHeight);
      const int columns = std::max(1, sheet->nWidth / cw);
      const int sx = (picture % columns) * cw, sy = (picture / columns) * ch;
      // Scaled size, for example 150 percent of 32 gives 48; the cell is centred on the object's
      // world position minus the scroll.
      const int w = cw * o.scale / 100, h = ch * o.scale / 100;
      const int x = static_cast<int>(std::floor(o.x - w / 2.0 - scrollX)), y = static_cast<int>(std::floor(o.y - h / 2.0 - scrollY));
      // A cell whose row runs past the sheet's bottom is skipped; at 100 percent the plain keyed
      // blit is used instead of the stretch.
      if (sy + ch <= sheet->nHeight && w > 0 && h > 0) {
        if (w == cw && h == ch)
          gfx::DDBlt(back, x, y, cw, ch, sheet, sx, sy, gfx::DDBLT_KEYSRC);
        else
          gfx::DDBltStretch(back, x, y, w, h, sheet, sx, sy, cw, ch, gfx::DDBLT_KEYSRC);
      }
    }
    ++it;
  }
}

void cStageEffects::DrawScreen(gfx::DDSURFACEDATA* back, const gfx::cScreenEffectInputs& in, bool advance) {
  // Screen number 0 means no screen effect is running.
  if (!m_screen.number) return;
  gfx::DrawScreenEffect(m_screen, back, Work(), in);
  if (advance) m_screen.Advance();
}

void cStageEffects::DrawTint(gfx::DDSURFACEDATA* back) const {
  if (m_tint.percent <= 0 || !back || !back->lpPixels) return;
  gfx::cPixels& p = *back->lpPixels;
  // mix keeps (100 - percent) of each channel and adds percent of the tint; 50 percent red over
  // (0, 0, 200) gives (127, 0, 100).
  const std::uint32_t k = static_cast<std::uint32_t>(m_tint.percent), keep = 100 - k;
  const std::uint32_t tr = (m_tint.rgb >> 16) & 255, tg = (m_tint.rgb >> 8) & 255, tb = m_tint.rgb & 255;
  auto mix = [&](std::uint32_t rgb) {
    return (((rgb >> 16) & 255) * keep + tr * k) / 100 << 16 | (((rgb >> 8) & 255) * keep + tg * k) / 100 << 8 |
           ((rgb & 255) * keep + tb * k) / 100;
  };
  // Limits the work to what both the surface and its pixel buffer cover.
  const int W = std::min(back->nWidth, p.width), H = std::min(back->nHeight, p.height);
  if (p.Indexed()) {
    // Indexed pictures: each palette entry once, to its nearest tinted entry.
    const auto& pal = gfx::DDPalette();
    // Builds one remap per call: each of the 256 entries is tinted, then matched to the palette
    // entry at the least squared RGB distance, with ties going to the lowest index.
    std::array<std::uint8_t, 256> map{};
    for (int i = 0; i < 256; ++i) {
      const std::uint32_t c = mix(std::uint32_t{pal[static_cast<size_t>(i)].r} << 16 | std::uint32_t{pal[static_cast<size_t>(i)].g} << 8 |
                                  pal[static_cast<size_t>(i)].b);
      int best = 0;
      long bestD = -1;
      for (int j = 0; j < 256; ++j) {
        const long dr = static_cast<long>((c >> 16) & 255) - pal[static_cast<size_t>(j)].r;
        const long dg = static_cast<long>((c >> 8) & 255) - pal[static_cast<size_t>(j)].g;
        const long db = static_cast<long>(c & 255) - pal[static_cast<size_t>(j)].b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) best = j, bestD = d;
      }
      map[static_cast<size_t>(i)] = static_cast<std::uint8_t>(best);
    }
    for (int y = 0; y < H; ++y) {
      std::uint8_t* row = p.Row8(y);
      for (int x = 0; x < W; ++x) row[x] = map[row[x]];
    }
    return;
  }
  for (int y = 0; y < H; ++y) {
    std::uint32_t* row = p.Row32(y);
    // The top byte is kept, and the mixed colour goes through Quantise for the surface's pixel
    // format.
    for (int x = 0; x < W; ++x) row[x] = gfx::Quantise(p.format, (row[x] & 0xFF000000u) | mix(row[x]));
  }
}

}  // namespace m4::stage

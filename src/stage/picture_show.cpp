// Pictures shown by "ピクチャーの表示": a picture of the project's picture
// table at a place on the screen or in the stage, scaled, for a while or until
// replaced by one of the same ID. Drawn over the stage, under the pop-ups.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/report_log.h"
#include "data/database.h"
#include "gfx/blit.h"
#include "gfx/effect_timer.h"
#include "platform/text_encoding.h"
#include "stage/chara.h"
#include "stage/game_scene.h"
#include "stage/popup.h"
#include "stage/scroll_axis.h"

namespace m4::stage {

namespace {
// Scale is a percentage: 100 draws at the sheet's size and it is capped at 1000.
constexpr int kFullScale = 100;
constexpr int kMaxScale = 1000;
using gfx::kFramesPerTenth;
}  // namespace

// Sheets load on first request and stay cached by number. The attempt is marked before loading, so
// a file that fails is reported once and returns null until ReleasePictureSheets clears the cache;
// number 0 or one outside the table returns null without caching.
gfx::DDSURFACEDATA* cGameScene::PictureSheet(int number) {
  const auto& list = m_world.Db().m_Pictures;
  if (number <= 0 || static_cast<size_t>(number) >= list.size()) return nullptr;
  const size_t n = static_cast<size_t>(number);
  // The cache only grows, to the highest number asked for.
  if (m_pictureSheets.size() <= n) m_pictureSheets.resize(n + 1);
  cPictureSheet& s = m_pictureSheets[n];
  if (s.tried) return s.sd.lpPixels ? &s.sd : nullptr;
  s.tried = true;
  const std::string& file = list[n].m_strFile;
  if (file.empty() || gfx::DDCreateSurfaceFromFile(&s.sd, file, true, gfx::DDGetBpp(), 1, gfx::DTMEMORYTYPE_SYSTEM,
                                                   false, false, 0, 0) != gfx::DDCSFF_OK) {
    gfx::DDReleaseSurface(&s.sd);
    core::Report("picture %s does not load", platform::Cp932ToUtf8(file).c_str());
    return nullptr;
  }
  return &s.sd;
}

void cGameScene::ShowPicture(cChara& c, const std::vector<int>& p) {
  // Parameters past the end of the list read as 0.
  auto at = [&p](int i) { return static_cast<size_t>(i) < p.size() ? p[static_cast<size_t>(i)] : 0; };
  const int id = at(PICP_ID);
  // An ID above 0 removes every picture with that ID first, so a new picture with the ID replaces
  // the old and an erase with it removes it; an erase with ID 0 removes nothing.
  if (id > 0) m_pictures.remove_if([id](const cShownPicture& s) { return s.id == id; });
  if (at(PICP_ERASE)) return;
  const int number = at(PICP_NUMBER);
  if (number <= 0 || static_cast<size_t>(number) >= m_world.Db().m_Pictures.size()) {
    m_world.ReportBadReference("picture", c, number);
    return;
  }
  cShownPicture& s = m_pictures.emplace_back();
  s.number = number;
  s.id = id;
  const int place = at(PICP_PLACE);
  // A picture placed on a character is kept in stage coordinates, since a character's centre is
  // one.
  s.place = place == PICPLACE_STAGE || place == PICPLACE_CHARA ? PICPLACE_STAGE : PICPLACE_SCREEN;
  const double unit = at(PICP_UNIT) == PICUNIT_BLOCKS ? kBlockDots : 1;
  double x = at(PICP_X) * unit, y = at(PICP_Y) * unit;
  // Stage positions are shifted by the border, so (0, 0) is the stage's first cell after it.
  if (place == PICPLACE_STAGE) x += kBorderDots, y += kBorderDots;
  if (place == PICPLACE_CHARA) {
    x = c.CentreX(), y = c.CentreY();
    // A followed picture stores only its shift, and PicturePlace adds the character's centre at
    // each draw.
    if (at(PICP_FOLLOW)) x = y = 0, s.followed = c.m_nSerial;
  }
  s.x = x + at(PICP_SHIFT_X);
  s.y = y + at(PICP_SHIFT_Y);
  s.scale = at(PICP_SCALE) > 0 ? std::min(at(PICP_SCALE), kMaxScale) : kFullScale;
  s.corner = at(PICP_CORNER) != 0;
  s.keepInside = at(PICP_KEEP_INSIDE) != 0;
  // Time is in tenths: 5 gives 5 × kFramesPerTenth frames, and 0 gives no countdown, so such a
  // picture stays until replaced or erased.
  const int frames = at(PICP_TIME) > 0 ? at(PICP_TIME) * kFramesPerTenth : 0;
  if (!at(PICP_HOLD)) {
    s.framesLeft = frames;
    return;
  }
  // Held: the hold decides when it goes, by the confirm button or by its time
  // (one without a time could only close by the button).
  const cShownPicture* held = &s;
  // A held picture closes by the button when asked to, or when it has no time.
  SetMessageState(FREEZE_PICTURE, at(PICP_CLOSE_BY_KEY) != 0 || frames == 0, frames, false);
  RunFreeze();
  // Whatever its time, the held picture leaves the list once the freeze ends.
  m_pictures.remove_if([held](const cShownPicture& shown) { return &shown == held; });
}

// A followed character that is gone gives false, and DrawPictures then erases the picture. Unless
// drawn from its corner the picture is centred: width 64 at x = 100 on the screen gives left edge
// 68.
bool cGameScene::PicturePlace(const cShownPicture& s, int w, int h, int& x, int& y) {
  double cx = s.x, cy = s.y;
  if (s.followed) {
    const cChara* c = m_world.FindChara(s.followed);
    if (!c) return false;  // its character has gone
    cx += c->CentreX(), cy += c->CentreY();
  }
  if (s.place == PICPLACE_STAGE) cx -= m_world.m_scroll[0].m_dPos, cy -= m_world.m_scroll[1].m_dPos;
  if (!s.corner) cx -= w / 2.0, cy -= h / 2.0;
  // Flooring rounds negative positions down, so -0.5 becomes -1.
  x = static_cast<int>(std::floor(cx)), y = static_cast<int>(std::floor(cy));
  if (s.keepInside) KeepPopupInside(x, y, w, h);
  return true;
}

void cGameScene::DrawPictures() {
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  for (auto it = m_pictures.begin(); it != m_pictures.end();) {
    cShownPicture& s = *it;
    gfx::DDSURFACEDATA* sheet = back ? PictureSheet(s.number) : nullptr;
    // Scaled sizes use integer division: 33 dots at 50 gives 16. A picture whose sheet is missing
    // or scales to nothing draws nothing but still counts down.
    const int w = sheet ? sheet->nWidth * s.scale / kFullScale : 0, h = sheet ? sheet->nHeight * s.scale / kFullScale : 0;
    int x = 0, y = 0;
    if (!PicturePlace(s, w, h, x, y)) {
      it = m_pictures.erase(it);
      continue;
    }
    if (sheet) {
      // An unscaled picture uses a plain blit; any other size is stretched.
      if (w == sheet->nWidth && h == sheet->nHeight)
        gfx::DDBlt(back, x, y, w, h, sheet, 0, 0, gfx::DDBLT_KEYSRC);
      else if (w > 0 && h > 0)
        gfx::DDBltStretch(back, x, y, w, h, sheet, 0, 0, sheet->nWidth, sheet->nHeight, gfx::DDBLT_KEYSRC);
    }
    // The countdown runs only while effects advance, and the picture is drawn before it counts, so
    // one with a single frame left is still shown once.
    if (m_bEffectsAdvance && s.framesLeft > 0 && --s.framesLeft == 0) {
      it = m_pictures.erase(it);
      continue;
    }
    ++it;
  }
}

// Clearing the cache lets the next request load every sheet again, those that failed included.
void cGameScene::ReleasePictureSheets() {
  for (cPictureSheet& s : m_pictureSheets) gfx::DDReleaseSurface(&s.sd);
  m_pictureSheets.clear();
}

}  // namespace m4::stage

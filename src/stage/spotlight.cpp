// The hero's light in a dark stage: everything but a shape of light around the
// hero is covered in darkness. The hero's light mode picks the shape; its
// sight range (recomputed whenever a command changes it) is the shape's size.
#include <algorithm>
#include <cmath>

#include "gfx/blit.h"
#include "gfx/surface.h"
#include "stage/chara.h"
#include "stage/game_scene.h"

namespace m4::stage {

namespace {

// The colour of the dark: palette colour 16, the colour of an empty screen.
constexpr std::uint32_t kDarkColour = 16;
// Dots over which the soft light fades out, darkening every second row.
constexpr int kSoftEdge = 24;

// How each light mode looks, chosen here because the data leaves it open.
struct cLightShape {
  int mode;
  const char* label;
  bool round;      // a disc; otherwise a rectangle
  bool fullWidth;  // the rectangle spans the whole screen (a band of light)
  int softEdge;    // dots of half light outside the full light
};
constexpr cLightShape kLightShapes[] = {
    {LIGHT_DISC, "disc", true, false, 0},
    {LIGHT_SOFT_DISC, "soft disc", true, false, kSoftEdge},
    {LIGHT_SQUARE, "square", false, false, 0},
    {LIGHT_BAND, "band", false, true, 0},
};

// Dark runs of a row: left of `from` and from `to` on (in screen dots).
void DarkenOutside(gfx::DDSURFACEDATA* back, int y, int from, int to) {
  from = std::clamp(from, 0, kScreenWidth);
  to = std::clamp(to, 0, kScreenWidth);
  if (to <= from) {
    gfx::DDFillRect(back, 0, y, kScreenWidth, 1, kDarkColour);
    return;
  }
  if (from > 0) gfx::DDFillRect(back, 0, y, from, 1, kDarkColour);
  if (to < kScreenWidth) gfx::DDFillRect(back, to, y, kScreenWidth - to, 1, kDarkColour);
}

// Half of the chord of a disc of radius r at `dy` from its centre; -1 outside.
int HalfChord(double r, double dy) {
  if (std::fabs(dy) >= r) return -1;
  return static_cast<int>(std::sqrt(r * r - dy * dy));
}

}  // namespace

const char* LightShapeLabel(int mode) {
  for (const cLightShape& s : kLightShapes)
    if (s.mode == mode) return s.label;
  return nullptr;
}

void cGameScene::DrawSpotlight() {
  cHero* hero = m_world.Hero();
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (!hero || !back) return;
  const cLightShape* shape = nullptr;
  for (const cLightShape& s : kLightShapes)
    if (s.mode == hero->m_def.m_nLight) shape = &s;
  if (!shape) return;
  const double r = std::max(0, hero->m_nSightDots);
  const double cx = hero->CentreX() - m_world.m_scroll[0].m_dPos;
  const double cy = hero->CentreY() - m_world.m_scroll[1].m_dPos;
  for (int y = 0; y < kScreenHeight; ++y) {
    const double dy = y + 0.5 - cy;
    if (!shape->round) {
      if (std::fabs(dy) >= r) {
        gfx::DDFillRect(back, 0, y, kScreenWidth, 1, kDarkColour);
      } else if (!shape->fullWidth) {
        DarkenOutside(back, y, static_cast<int>(std::floor(cx - r)), static_cast<int>(std::floor(cx + r)));
      }
      continue;
    }
    // The soft edge is a ring of striped half light around the full light.
    const int outer = HalfChord(r + shape->softEdge, dy);
    const bool striped = shape->softEdge > 0 && (y % 2) == 0;
    const int half = striped ? HalfChord(r, dy) : outer;
    const int icx = static_cast<int>(std::floor(cx));
    DarkenOutside(back, y, half < 0 ? 0 : icx - half, half < 0 ? 0 : icx + half);
  }
}

}  // namespace m4::stage

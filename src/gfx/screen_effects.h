#pragma once
// Screen effects: the finished picture of a frame copied and drawn back
// transformed (moved, shaken, cut into sliding strips, waved, blinked, turned,
// zoomed, closed to an iris, seen through a lens, made a mosaic).
#include <array>
#include <cstdint>
#include <functional>

#include "gfx/effect_timer.h"
#include "gfx/surface.h"

namespace m4::gfx {

// Kinds of the screen-effect table.
enum eScrEffectType : int {
  SFX_NONE = 0,
  SFX_MOVE = 1,          // 移動
  SFX_SHAKE_X = 2,       // 振動（横）
  SFX_SHAKE_Y = 3,       // 振動（縦）
  SFX_SPLIT_X = 4,       // 分割（横）: horizontal strips
  SFX_SPLIT_Y = 5,       // 分割（縦）: vertical strips
  SFX_WAVE_X = 6,        // 波（横）
  SFX_WAVE_Y = 7,        // 波（縦）
  SFX_BLINK = 8,         // 点滅
  SFX_ROTATE = 9,        // 回転
  SFX_IRIS = 10,         // 円
  SFX_ZOOM = 11,         // 拡大
  SFX_LENS = 12,         // レンズ
  SFX_MOSAIC = 13,       // モザイク
  SFX_TYPES = 14,
};

inline constexpr int kEffectBackColour = 16;  // palette colour shown where the picture leaves the screen

// A table entry as the effect reads it: the type and parameters 1-5 (p[0] is parameter 1).
struct cEffectDef {
  int type = 0;
  std::array<int, 5> p{};
};

// How a screen-effect entry prepares its timer; kNone for a type outside the table.
bool ScreenTimerSetup(const cEffectDef& def, cTimerSetup& out);

// The running screen effect of a game scene.
struct cScreenEffect {
  int number = 0;  // table entry, 0 = none
  cEffectDef def;
  cEffectTimer timer;
  double shake = 0;   // shake offset in dots
  int shakeDir = 1;   // +1 towards +width, -1 towards -width
  int phase = 0;      // wave phase 0..359
  int blinkCount = 0;
  bool visible = true;

  // Starts entry `number`; false (and nothing runs) for an unknown type.
  bool Start(int nNumber, const cEffectDef& d, int playMode);
  bool Running() const { return number != 0 && timer.Running(); }
  // One frame of the effect's own state after drawing; false when it ended.
  bool Advance();
};

// What a frame of a screen effect needs besides the picture.
struct cScreenEffectInputs {
  int heroCx = 320, heroCy = 240;  // centre of the hero's rectangle on the screen
  // Draws the stage's background layers over the whole back buffer (点滅).
  std::function<void()> drawBackground;
};

// Integer results of the effect's arithmetic, for tests and the gallery.
int ShakeOffset(const cScreenEffect& e);
// Strip height (horizontal strips) or width (vertical) for n strips over `extent` dots.
int StripSize(int extent, int n);
// Chord half-width of the iris band at vertical offset y from the centre.
int IrisHalfWidth(int r, int y, int band);

// Draws one frame of the effect over `back` through the work surface `work`
// (same size and kind of pixel as `back`). Nothing happens for type 0.
void DrawScreenEffect(cScreenEffect& e, DDSURFACEDATA* back, DDSURFACEDATA* work, const cScreenEffectInputs& in);

// The scene fades. Each keeps its angle between calls; `step` is in degrees.
// True when the fade has ended (the call drew the final state).
bool DDFadeOut(int nFirst, int nLast, std::uint32_t rgb, double dStep, bool bFinish);
bool DDFadeIn(int nFirst, int nLast, std::uint32_t rgb, double dStep, bool bFinish);
// Puts both fades back at rest (a new display).
void DDResetFades();

}  // namespace m4::gfx

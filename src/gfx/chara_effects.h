#pragma once
#include <memory>
// Character effects: one character's sprite drawn burst, split, waved,
// blinking, turned, in a disc, grown, through a lens, tinted, half
// transparent, as a mosaic or blurred, in place of its plain blit.
#include <cstdint>
#include <vector>

#include "gfx/effect_timer.h"
#include "gfx/screen_effects.h"
#include "gfx/surface.h"

namespace m4::gfx {

// Kinds of the character-effect table.
enum eCharaEffectType : int {
  CFX_NONE = 0,
  CFX_BURST = 1,     // 破裂
  CFX_SPLIT_X = 2,   // 分割（横）
  CFX_SPLIT_Y = 3,   // 分割（縦）
  CFX_WAVE_X = 4,    // 波（横）
  CFX_WAVE_Y = 5,    // 波（縦）
  CFX_BLINK = 6,     // 点滅
  CFX_ROTATE_A = 7,  // 回転A: fast, coarse for giants under DirectDraw
  CFX_ROTATE_B = 8,  // 回転B: exact
  CFX_TURN = 9,      // 回転（奥）: about the vertical axis
  CFX_IRIS = 10,     // 円
  CFX_GROW = 11,     // 拡大
  CFX_LENS = 12,     // レンズ
  CFX_COLOUR = 13,   // 色変化
  CFX_HALF = 14,     // 半透明
  CFX_MOSAIC = 15,   // モザイク
  CFX_BLUR = 16,     // ぼかし
  CFX_TYPES = 17,
};

inline constexpr int kGrowNormal = 32;  // 拡大's value that draws the normal size

bool CharaTimerSetup(const cEffectDef& def, cTimerSetup& out);

// The effect running on one character.
struct cCharaEffectRun {
  int number = 0;  // table entry, 0 = none
  cEffectDef def;
  cEffectTimer timer;
  int phase = 0;  // wave phase 0..359
  int blinkCount = 0;
  bool visible = true;

  bool Start(int nNumber, const cEffectDef& d, int playMode);
  bool Running() const { return number != 0 && timer.Running(); }
  // One frame after drawing; false when it ended (the number is then 0).
  bool Advance();
};

// The sprite a character would be drawn with.
struct cSpriteDraw {
  DDSURFACEDATA* sheet = nullptr;     // the sheet of its facing (a mirrored copy for the left)
  DDSURFACEDATA* backSide = nullptr;  // the sheet of the other facing (回転（奥）'s back side)
  int sx = 0, sy = 0, w = 32, h = 32;  // cell
  int x = 0, y = 0;                    // screen position of the (scaled) sprite
  int giant = 1;                       // size multiplier
  bool transparent = true;             // drawn without the transparent colour
};

// Scratch surfaces of the character effects, made on first use.
namespace detail {
class cColourMap;
}

class cCharaEffectScratch {
 public:
  cCharaEffectScratch();
  cCharaEffectScratch(const cCharaEffectScratch&) = delete;
  cCharaEffectScratch& operator=(const cCharaEffectScratch&) = delete;
  ~cCharaEffectScratch();
  // A keyed scratch surface of at least w x h, cleared to transparent there; null when it cannot be made.
  DDSURFACEDATA* Get(int slot, int w, int h);
  void Release();

  enum : int { kSprite = 0, kLensIn = 1, kLensOut = 2, kRotate = 3, kSlots = 4 };
  // Nearest palette entries found for the colour effects, kept across characters.
  detail::cColourMap& Colours();
  // Where each pixel of a w x h sprite looks through a lens centred at (cx, cy)
  // of squared radius r2 and strength s: an offset into the sprite's surface
  // (rows `pitch` pixels apart), or -1 for none. Kept while the same lens is asked for again, as the characters of one
  // frame running one effect do.
  const std::vector<std::int32_t>& LensMap(int w, int h, int pitch, double cx, double cy, double r2, double s);

 private:
  DDSURFACEDATA m_sd[kSlots];
  std::unique_ptr<detail::cColourMap> m_colours;
  struct cLensKey {
    int w = 0, h = 0, pitch = 0;
    double cx = 0, cy = 0, r2 = 0, s = 0;
    bool operator==(const cLensKey&) const = default;
  };
  cLensKey m_lensKey;
  std::vector<std::int32_t> m_lensMap;
};

// Draws the character with its effect (or plainly for none) onto `back`.
void DrawCharaEffect(const cCharaEffectRun& e, DDSURFACEDATA* back, const cSpriteDraw& s, cCharaEffectScratch& scratch);

}  // namespace m4::gfx

#pragma once
// The effects a stage shows: bitmap effect objects (played cell by cell where
// a command or a hit put them), the running screen effect, the screen tint,
// and the character effects' scratch surfaces.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "gfx/chara_effects.h"
#include "gfx/screen_effects.h"
#include "gfx/surface.h"
#include "stage/anim_player.h"

namespace m4::data {
class cDatabase;
class cEffect;
}  // namespace m4::data

namespace m4::stage {

// Layers of the bitmap effects (the effect entry's third value).
enum eEffectLayer : int { FXL_FRONT = 0, FXL_BACK = 1 };

// One bitmap effect shown on the stage.
struct cEffectObject {
  int number = 0;
  double x = 0, y = 0;  // world position of its centre
  int scale = 100;      // percent
  int layer = FXL_FRONT;
  cAnimPlayer anim;
};

// The screen tint: a colour laid over the whole picture.
struct cScreenTint {
  std::uint32_t rgb = 0;  // 0x00RRGGBB
  int percent = 0;        // strength of the colour; 0 = no tint
};

// Frames an effect object takes to play once (its animation to the closing control frame).
int EffectObjectFrames(const data::cEffect& def);
// The animation table of a bitmap effect: its frames, closed by "stay" when
// the entry gives no control frame; a sheet walk of its cells without frames.
std::vector<cAnimation> EffectAnimation(const data::cEffect& def);

class cStageEffects {
 public:
  cStageEffects() = default;
  cStageEffects(const cStageEffects&) = delete;
  cStageEffects& operator=(const cStageEffects&) = delete;
  ~cStageEffects();

  // Set-up: no objects, no screen effect, no tint.
  void Clear();
  void SetDatabase(const data::cDatabase* db) { m_db = db; }
  void SetReport(std::function<void(const std::string&)> report) { m_report = std::move(report); }

  // Entry `number` of the screen-effect table; false (one report line) for a
  // number past the table or an unknown type.
  bool StartScreen(int number, int playMode);
  // Entry `number` of the character-effect table on `run`; false as above.
  bool StartChara(gfx::cCharaEffectRun& run, int number, int playMode);
  // Bitmap effect `number` centred on world (x, y); null as above.
  cEffectObject* StartObject(int number, double x, double y, int scale);
  void SetTint(int r, int g, int b, int percent);

  // Drawing, each frame; the timers advance unless `advance` is false.
  void DrawObjects(int layer, gfx::DDSURFACEDATA* back, double scrollX, double scrollY, bool advance);
  void DrawScreen(gfx::DDSURFACEDATA* back, const gfx::cScreenEffectInputs& in, bool advance);
  void DrawTint(gfx::DDSURFACEDATA* back) const;

  gfx::cScreenEffect& Screen() { return m_screen; }
  const cScreenTint& Tint() const { return m_tint; }
  const std::list<cEffectObject>& Objects() const { return m_objects; }
  gfx::cCharaEffectScratch& Scratch() { return m_scratch; }
  gfx::DDSURFACEDATA* Work();

 private:
  gfx::DDSURFACEDATA* Sheet(int number);
  void Report(const std::string& line);

  const data::cDatabase* m_db = nullptr;
  std::function<void(const std::string&)> m_report;
  std::list<cEffectObject> m_objects;
  gfx::cScreenEffect m_screen;
  cScreenTint m_tint;
  gfx::cCharaEffectScratch m_scratch;
  gfx::DDSURFACEDATA m_work;  // the copy of the picture a screen effect draws from
  // Effect bitmaps by entry, loaded on first use; a failed one is not tried again.
  std::vector<std::unique_ptr<gfx::DDSURFACEDATA>> m_sheets;
  std::vector<std::uint8_t> m_sheetTried;
};

}  // namespace m4::stage

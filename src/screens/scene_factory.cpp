#include "screens/scene_factory.h"

#include <cstdint>

#include "app/app.h"
#include "app/game_scene_link.h"
#include "app/scene_manager.h"
#include "gfx/blit.h"
#include "gfx/surface.h"

namespace m4::screens {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Stands in for a screen whose subsystem is not built yet: a coloured field with
// a moving bar and one block per scene kind, so that switches are visible. The
// fades darken through the grey ramp until the palette fades exist.
class cPlaceholderScene final : public app::cPhasedScene {
 public:
  cPlaceholderScene(app::cSceneManager& manager, int kind) : cPhasedScene(manager, kind) {
    SetPhases({[this] {
      ++m_nTick;
      m_nBrightness = 256;
      Draw();
    }});
  }

 protected:
  void Draw() override {
    gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
    if (!back) return;
    const std::uint32_t field = m_nBrightness >= 256 ? static_cast<std::uint32_t>(24 + m_nOwnKind * 29)
                                                     : 240u + static_cast<std::uint32_t>(m_nBrightness / 32);
    gfx::DDFillRect(back, 0, 0, kWidth, kHeight, field);
    for (int k = 0; k <= m_nOwnKind; ++k) gfx::DDFillRect(back, 40 + k * 48, 40, 32, 32, 15);
    gfx::DDFillRect(back, (m_nTick * 4) % kWidth, 400, 64, 16, 15);
  }

 private:
  int m_nTick = 0;
};

}  // namespace

std::unique_ptr<app::cScene> MakeScene(app::cSceneManager& manager, int kind) {
  if (kind == app::SCENE_GAME) {
    auto scene = std::make_unique<stage::cGameScene>(manager);
    if (app::cApp* a = app::CurrentApp()) scene->SetSource(app::GameSceneSource(*a));
    return scene;
  }
  return std::make_unique<cPlaceholderScene>(manager, kind);
}

}  // namespace m4::screens

#include "screens/scene_factory.h"

#include <cstdint>

#include "core/scene_manager.h"
#include "data/system_data.h"
#include "gfx/blit.h"
#include "gfx/surface.h"
#include "screens/challenge_scene.h"
#include "screens/option_scene.h"
#include "screens/title_scene.h"
#include "screens/world_map_scene.h"

namespace m4::screens {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Stands in for a screen whose subsystem is not built yet: a coloured field with
// a moving bar and one block per scene kind, so that switches are visible. The
// fades darken through the grey ramp until the palette fades exist.
// The music screen of each scene kind (0 title, 1 world map and its menu,
// 2 challenge list, 3 options); the stage asks for its own music.
int MusicScreen(int kind) {
  switch (kind) {
    case core::SCENE_TITLE: return 0;
    case core::SCENE_WORLDMAP:
    case core::SCENE_MAPMENU: return 1;
    case core::SCENE_CHALLENGE: return 2;
    case core::SCENE_OPTION: return 3;
    default: return -1;
  }
}

class cPlaceholderScene final : public core::cPhasedScene {
 public:
  cPlaceholderScene(core::cSceneManager& manager, int kind, const data::cSystemData* system)
      : cPhasedScene(manager, kind), m_system(system) {
    SetPhases({[this] {
      ++m_nTick;
      m_nBrightness = 256;
      Draw();
    }});
  }

 protected:
  // Every screen starts with the music the project gives it.
  void Begin() override {
    const int screen = MusicScreen(m_nOwnKind);
    if (!m_system || screen < 0) return;
    const auto i = static_cast<std::size_t>(screen);
    const int number = i < m_system->m_Music.size() ? m_system->m_Music[i] : 0;
    const int keep = i < m_system->m_MusicKeep.size() ? m_system->m_MusicKeep[i] : 1;
    m_manager.RequestMusic(number, keep, screen);
  }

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
  const data::cSystemData* m_system;
  int m_nTick = 0;
};

}  // namespace

core::cSceneManager::Factory SceneFactory(std::function<stage::cGameSceneSource()> gameSource, const cRunContext* run,
                                          std::function<cScreenContext()> screens) {
  return [gameSource = std::move(gameSource), run, screens = std::move(screens)](
             core::cSceneManager& manager, int kind) -> std::unique_ptr<core::cScene> {
    if (kind == core::SCENE_GAME) {
      auto scene = std::make_unique<stage::cGameScene>(manager);
      if (gameSource) {
        stage::cGameSceneSource source = gameSource();
        // The status bar shows the run's score as the run keeps it.
        if (run && run->progress) source.runScore = &run->progress->m_nRunScore;
        scene->SetSource(source);
      }
      if (run) {
        // The run plays in the mode the title chose.
        if (run->progress) run->progress->m_nMode = manager.m_nGameMode;
        InstallRunFlow(*scene, *run);
      }
      return scene;
    }
    if (screens) {
      switch (kind) {
        case core::SCENE_TITLE: return std::make_unique<cTitleScene>(manager, screens());
        case core::SCENE_WORLDMAP: return std::make_unique<cWorldMapScene>(manager, screens());
        case core::SCENE_MAPMENU: return std::make_unique<cMapMenuScene>(manager, screens());
        case core::SCENE_CHALLENGE: return std::make_unique<cChallengeScene>(manager, screens());
        case core::SCENE_OPTION: return std::make_unique<cOptionScene>(manager, screens());
        default: break;
      }
    }
    return std::make_unique<cPlaceholderScene>(manager, kind, gameSource ? gameSource().system : nullptr);
  };
}

}  // namespace m4::screens

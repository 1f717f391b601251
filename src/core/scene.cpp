/*
 * Drives scene fades and the phase table of the menu-like scenes. A cPhasedScene runs Begin once
 * on its first frame, then one phase per frame. FadeIn moves to phase 1 when its fade ends, own
 * phases advance by setting m_nPhase, and LeaveTo jumps to the final FadeOut, which hands the
 * manager the next scene kind.
 */
#include "core/scene.h"

#include "core/scene_manager.h"
#include <algorithm>

#include "gfx/blit.h"
#include "gfx/screen_effects.h"
#include "gfx/surface.h"

namespace m4::core {

namespace {
constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr std::uint32_t kFadeColour = 0x000000;  // scenes fade from and to black
}  // namespace

bool SceneFadeStep(int& count, int length, bool out) {
  length = std::max(1, length);
  // Without a display the fade is only counted; with length 10 it returns true on the tenth call.
  if (!gfx::DDIsInitialised()) return ++count >= length;
  if (count++ == 0) gfx::DDResetFades();  // a fade another scene left half-way starts at rest
  // Spreads 90 over the fade's frames: length 10 gives steps of 90/9 = 10, and length 1 finishes
  // in a single call.
  const double step = length > 1 ? 90.0 / (length - 1) : 90.0;
  const bool finish = length == 1;
  return out ? gfx::DDFadeOut(0, 255, kFadeColour, step, finish) : gfx::DDFadeIn(0, 255, kFadeColour, step, finish);
}

cPhasedScene::cPhasedScene(cSceneManager& manager, int ownKind) : cScene(manager), m_nOwnKind(ownKind) {
  SetPhases({});
}

void cPhasedScene::SetPhases(std::vector<std::function<void()>> ownPhases) {
  m_aPhase.clear();
  m_aPhase.push_back([this] { FadeIn(); });
  for (auto& p : ownPhases) m_aPhase.push_back(std::move(p));
  m_aPhase.push_back([this] { FadeOut(); });
}

void cPhasedScene::Frame() {
  if (m_manager.Hooks().menuInput) m_manager.Hooks().menuInput();
  if (m_nPhase == -1) {
    RunCatchingThrownText([this] { Begin(); });
    m_nPhase = 0;
  }
  if (m_nPhase >= 0 && m_nPhase < static_cast<int>(m_aPhase.size())) m_aPhase[static_cast<std::size_t>(m_nPhase)]();
}

void cPhasedScene::FadeIn() {
  const int length = std::max(1, m_manager.m_nFadeLength);
  // Brightness climbs with the count: with length 10 it goes 25, 51, and so on up to 256 on the
  // last frame.
  m_nBrightness = std::min(256, (m_nFadeCount + 1) * 256 / length);
  Draw();
  if (!SceneFadeStep(m_nFadeCount, length, false)) return;
  m_nFadeCount = 0;
  m_nPhase = 1;
}

void cPhasedScene::FadeOut() {
  const int length = std::max(1, m_manager.m_nFadeLength);
  m_nBrightness = std::max(0, 256 - (m_nFadeCount + 1) * 256 / length);
  Draw();
  if (!SceneFadeStep(m_nFadeCount, length, true)) return;
  m_nFadeCount = 0;
  if (gfx::DDSURFACEDATA* back = gfx::DDBackBuffer()) gfx::DDFillRect(back, 0, 0, kScreenWidth, kScreenHeight, kFadeClearColour);
  // An 8-bit display faded through its palette: the next scene shows the palette as it is.
  gfx::DDSetHardwareEntries(0, 256);
  // Changing the current kind makes the manager's next frame switch to the return kind, and that
  // switch destroys this scene.
  m_manager.m_nCurrentKind = m_manager.m_nReturnKind;
  m_manager.m_nPreviousKind = m_nOwnKind;
}

void cPhasedScene::LeaveTo(int kind) {
  m_manager.m_nReturnKind = kind;
  m_nFadeCount = 0;
  m_nPhase = LastPhase();
}

}  // namespace m4::core

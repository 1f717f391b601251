#include "core/scene.h"

#include "core/scene_manager.h"
#include "gfx/blit.h"
#include "gfx/surface.h"

namespace m4::core {

namespace {
constexpr int kScreenWidth = 640, kScreenHeight = 480;
}  // namespace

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
  const int length = m_manager.m_nFadeLength > 0 ? m_manager.m_nFadeLength : 1;
  ++m_nFadeCount;
  m_nBrightness = m_nFadeCount >= length ? 256 : m_nFadeCount * 256 / length;
  Draw();
  if (m_nFadeCount >= length) {
    m_nFadeCount = 0;
    m_nPhase = 1;
  }
}

void cPhasedScene::FadeOut() {
  const int length = m_manager.m_nFadeLength > 0 ? m_manager.m_nFadeLength : 1;
  ++m_nFadeCount;
  m_nBrightness = m_nFadeCount >= length ? 0 : 256 - m_nFadeCount * 256 / length;
  Draw();
  if (m_nFadeCount >= length) {
    m_nFadeCount = 0;
    if (gfx::DDSURFACEDATA* back = gfx::DDBackBuffer()) gfx::DDFillRect(back, 0, 0, kScreenWidth, kScreenHeight, kFadeClearColour);
    m_manager.m_nCurrentKind = m_manager.m_nReturnKind;
    m_manager.m_nPreviousKind = m_nOwnKind;
  }
}

void cPhasedScene::LeaveTo(int kind) {
  m_manager.m_nReturnKind = kind;
  m_nFadeCount = 0;
  m_nPhase = LastPhase();
}

}  // namespace m4::core

/*
 * Runs the game one frame at a time over a table of scene objects that a factory creates on
 * demand. RunFrame paces, restores surfaces, samples input, switches to the current kind, runs
 * that scene, then measures and presents. RunSubFrame reuses the pacing, restore and present steps
 * for loops that do their own work. Hooks set by other subsystems do the drawing, input and
 * presentation, and each one is skipped when empty.
 */
#include "core/scene_manager.h"

#include <new>
#include <stdexcept>
#include <string>

#include "core/report_log.h"
#include "platform/messages.h"
#include "platform/platform.h"

namespace m4::core {

// A text thrown as const char*, std::string or std::exception is traced and closes the program,
// while bad_alloc shows the out-of-memory box instead. bad_alloc is caught before std::exception
// because it derives from it. Other thrown types propagate.
void RunCatchingThrownText(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const char* text) {
    TraceAndClose("%s", text);
  } catch (const std::string& text) {
    TraceAndClose("%s", text.c_str());
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  } catch (const std::exception& e) {
    TraceAndClose("%s", e.what());
  }
}

cSceneManager::cSceneManager() = default;
cSceneManager::~cSceneManager() = default;

cScene* cSceneManager::Scene(int kind) const {
  if (kind < 0 || kind >= SCENE_KINDS) return nullptr;
  return m_apScene[static_cast<std::size_t>(kind)].get();
}

// A speed change is reported only when it differs from the last speed seen. For example, at 60 fps
// with fast-forward held at 4, frames pace at 240.
int cSceneManager::PacedRate() {
  const int speed = m_fastForward.Speed();
  if (speed != m_nLastSpeed) {
    m_nLastSpeed = speed;
    if (m_hooks.speedChanged) m_hooks.speedChanged(speed);
  }
  return m_nFrameRate * speed;
}

bool cSceneManager::RunFrame() {
  platform::cClock& clock = Clock();
  // Timer pacing applies only without Direct3D; with Direct3D, Present paces through the
  // per-second schedule instead.
  if (!m_bDirect3D && m_bTimerPacing) m_timerPacer.Pace(clock, PacedRate());
  m_stats.ResetTimeBase();

  if (!m_bDirect3D && m_hooks.restoreSurfaces && !m_hooks.restoreSurfaces()) return false;
  if (m_hooks.sampleInput) m_hooks.sampleInput();

  RunCatchingThrownText([this] { SwitchTo(m_nCurrentKind); });
  // The kind is captured before the scene runs, so sceneFramed names the scene that drew the
  // frame, not the kind it asked for next.
  const int ran = m_nCurrentKind;  // a scene that ends writes the next kind during its frame
  if (cScene* scene = CurrentScene()) scene->Frame();
  // Every screen's drawing ends with the project's palette animation.
  if (m_hooks.animatePalette) m_hooks.animatePalette();
  if (m_hooks.sceneFramed) m_hooks.sceneFramed(ran);

  m_nFps = m_stats.FramesPerSecond(1);
  m_nWorkTime = m_stats.FrameTime(true);
  if (m_hooks.publishFps && Scene(SCENE_GAME)) m_hooks.publishFps(m_nFps);

  if (m_nShowFps != 0) {
    int average = m_stats.PushWorkTime(m_nWorkTime);
    if (m_hooks.drawFpsText) m_hooks.drawFpsText(m_nFps, average);
  }

  Present();
  return true;
}

int cSceneManager::RunSubFrame(const std::function<bool()>& work) {
  if (!m_bDirect3D && m_bTimerPacing) m_timerPacer.Pace(Clock(), PacedRate());
  if (!m_bDirect3D && m_hooks.restoreSurfaces && !m_hooks.restoreSurfaces()) return -1;
  if (!work()) return 0;
  if (m_hooks.animatePalette) m_hooks.animatePalette();
  Present();
  return 1;
}

void cSceneManager::SwitchTo(int kind) {
  // Every scene other than the target is destroyed first, so at most one scene object exists; an
  // out-of-range kind leaves none.
  for (int k = 0; k < SCENE_KINDS; ++k)
    if (k != kind) m_apScene[static_cast<std::size_t>(k)].reset();
  if (kind < 0 || kind >= SCENE_KINDS) return;
  auto& slot = m_apScene[static_cast<std::size_t>(kind)];
  // An existing scene is kept, so calling this every frame creates each scene only once.
  if (slot) return;
  try {
    if (m_factory) slot = m_factory(*this, kind);
  } catch (const std::bad_alloc&) {
    // A failed creation leaves the slot empty, so the next frame tries the factory again.
    slot.reset();
    OutOfMemory();
    return;
  }
  if (slot && m_hooks.sceneCreated) m_hooks.sceneCreated(slot.get());
}

void cSceneManager::Present() {
  // The frame is shown by the main thread, whose vertical sync cannot hold this
  // thread back, so the schedule paces every frame, vertical sync or not.
  if (m_bDirect3D) m_schedule.Pace(Clock(), PacedRate());
  if (m_hooks.presentFrame) m_hooks.presentFrame();
  if (m_hooks.framePresented) m_hooks.framePresented();
}

void cSceneManager::RequestMusic(int number, int keep, int screen, int option) {
  // Music is left alone only when both this request and the last one set keep and the numbers
  // match; number 0 always sends.
  if (number != 0 && keep != 0 && number == m_nLastMusic && m_nLastMusicKeep != 0) return;
  m_nLastMusic = number;
  m_nLastMusicKeep = keep;
  m_nMusicOption = option;
  // The other screens' music comes from the project settings by slot; only
  // the stage's slot needs its number.
  const std::intptr_t bgm = screen == kStageMusicSlot ? number : 0;
  platform::SendToMain(WM_GAME_BGM, static_cast<std::uintptr_t>(screen), bgm);
}

// Clearing the keep flag makes the next kept request with the same number restart the music rather
// than skip it.
void cSceneManager::PlayStageMusic(int number, int option) {
  m_nLastMusic = number;
  m_nLastMusicKeep = 0;
  m_nMusicOption = option;
  platform::SendToMain(WM_GAME_BGM, static_cast<std::uintptr_t>(kStageMusicSlot), number);
}

// Destroys every scene, including the current one.
void cSceneManager::ReleaseAll() {
  for (auto& s : m_apScene) s.reset();
}

}  // namespace m4::core

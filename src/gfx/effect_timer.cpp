#include "gfx/effect_timer.h"

#include <algorithm>
#include <utility>

namespace m4::gfx {

void cEffectTimer::Start(const cTimerSetup& setup, int playMode) {
  m_setup = setup;
  // A duration of 0 from a file would make a run without frames (and a step
  // divided by zero): one tenth is the shortest run the editor allows.
  m_setup.tenths = std::clamp(setup.tenths, 1, kMaxEffectTenths);
  m_nFrames = m_setup.tenths * kFramesPerTenth;
  m_nFrame = 0;
  m_bRepeat = playMode == PLAY_REPEAT || playMode == PLAY_THERE_AND_BACK_REPEAT;
  m_bThereAndBack = playMode == PLAY_THERE_AND_BACK || playMode == PLAY_THERE_AND_BACK_REPEAT;
  m_bReversed = false;
  m_bRunning = true;
}

double cEffectTimer::Value() const {
  if (m_setup.kind == eTimerKind::kElapsed) return static_cast<double>(m_nFrame) / kFramesPerTenth;
  const double a = m_bReversed ? m_setup.b : m_setup.a, b = m_bReversed ? m_setup.a : m_setup.b;
  return a + (b - a) * m_nFrame / m_nFrames;
}

bool cEffectTimer::Advance() {
  if (!m_bRunning) return false;
  if (m_nFrame < m_nFrames) {
    ++m_nFrame;
    return true;
  }
  // The run has drawn its end value.
  m_nFrame = 0;
  if (m_bRepeat) {
    if (m_bThereAndBack) m_bReversed = !m_bReversed;
    return true;
  }
  if (m_bThereAndBack && !m_bReversed) {
    m_bReversed = true;
    return true;
  }
  m_bRunning = false;
  return false;
}

int cEffectTimer::FramesLeft() const {
  if (!m_bRunning) return 0;
  if (m_bRepeat) return -1;
  const int thisRun = m_nFrames - m_nFrame + 1;
  return m_bThereAndBack && !m_bReversed ? thisRun + m_nFrames + 1 : thisRun;
}

void cEffectTimer::SwapEnds() {
  if (m_setup.kind == eTimerKind::kRange) std::swap(m_setup.a, m_setup.b);
}

void cEffectTimer::Seek(int n) { m_nFrame = std::clamp(n, 0, m_nFrames); }

}  // namespace m4::gfx

#pragma once
// Fast-forward: while its key is held (Tab, or a pad's right trigger) the whole
// game paces at a multiple of its frame rate. The speed follows the key's state
// at every input sample, whichever loop takes it (the frame loop, a freeze or a
// dialog), and losing the focus lets go of it, so it cannot stay on after the
// key is released. It is off while a replay is being recorded, so that
// recordings keep real time.
#include <algorithm>
#include <atomic>

namespace m4::core {

inline constexpr int kFastForwardMin = 2;
inline constexpr int kFastForwardMax = 8;
inline constexpr int kFastForwardDefault = 4;

class cFastForward {
 public:
  // The multiple while held, clamped to 2..8.
  void SetFactor(int factor) { m_nFactor = std::clamp(factor, kFastForwardMin, kFastForwardMax); }
  int Factor() const { return m_nFactor.load(); }
  // One input sample: whether the key is held now.
  void Sample(bool held) { m_bHeld = held; }
  // The window lost the focus: no key is held any more.
  void Release() { m_bHeld = false; }
  bool Held() const { return m_bHeld.load(); }
  // A replay is being recorded (set by the recorder).
  void SetRecording(bool on) { m_bRecording = on; }
  // The multiple the next frame paces at: 1 unless held and not recording.
  int Speed() const { return m_bHeld.load() && !m_bRecording.load() ? m_nFactor.load() : 1; }

 private:
  std::atomic<bool> m_bHeld{false};
  std::atomic<bool> m_bRecording{false};
  std::atomic<int> m_nFactor{kFastForwardDefault};
};

}  // namespace m4::core

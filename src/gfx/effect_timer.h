#pragma once
// The timer that drives a screen or character effect: a value that runs from a
// start to an end over the effect's duration (or counts the elapsed time), with
// the play settings of the command that started it: once, repeated, there and
// back. Counted in whole frames so that every run gives the same values.
#include <cstdint>

namespace m4::gfx {

inline constexpr int kFramesPerTenth = 6;  // one tenth of a second at 60 frames per second
inline constexpr int kMaxEffectTenths = 9999;

// How a table entry's parameters prepare its timer.
enum class eTimerKind : std::uint8_t {
  kElapsed,  // the value is the elapsed time in tenths (0 .. duration)
  kRange,    // the value runs from a to b; with a == b it stays at a for the duration
};

struct cTimerSetup {
  eTimerKind kind = eTimerKind::kRange;
  int tenths = 1;  // duration, parameter 1
  double a = 0, b = 0;
};

// Play settings of the starting command.
enum ePlayMode : int {
  PLAY_ONCE = 0,
  PLAY_REPEAT = 1,
  PLAY_THERE_AND_BACK = 2,
  PLAY_THERE_AND_BACK_REPEAT = 3,
};

class cEffectTimer {
 public:
  void Start(const cTimerSetup& setup, int playMode);
  void Stop() { m_bRunning = false; }
  // Runs the range the other way (from b to a), as the reverse state does;
  // an elapsed-time timer is left as it is.
  void SwapEnds();
  bool Running() const { return m_bRunning; }
  // The value the effect draws with this frame.
  double Value() const;
  // Playing the reverse state (start and end swapped) of a there-and-back run.
  bool Reversed() const { return m_bReversed; }
  int Frame() const { return m_nFrame; }
  int Frames() const { return m_nFrames; }
  // One frame after drawing; false when the effect has ended.
  bool Advance();
  // Frames still to draw until the effect ends by itself (this one included);
  // -1 for a repeated effect, which never does.
  int FramesLeft() const;
  // Puts the timer at frame `n` of its current run (the gallery's points).
  void Seek(int n);

 private:
  cTimerSetup m_setup;
  int m_nFrames = 1;  // frames of one run
  int m_nFrame = 0;   // 0 .. m_nFrames
  bool m_bRepeat = false;
  bool m_bThereAndBack = false;
  bool m_bReversed = false;
  bool m_bRunning = false;
};

}  // namespace m4::gfx

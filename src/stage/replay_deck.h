#pragma once
// The replays of a run: the two recorders (this attempt and the one before)
// and the replay being played back. Each attempt starts from the run's status
// and the stage's random seed, so its input words alone replay it.
#include <cstdint>

#include "data/play_status.h"
#include "data/replay.h"

namespace m4::stage {

// One recorded attempt: its seed and input words, and the run's status as the
// attempt began.
struct cReplayTake {
  data::cReplay replay;
  data::cPlayStatus status;

  // Frames recorded (stream A's run lengths added up).
  long long Frames() const;
  void Clear();
};

// How a played-back replay came to its end (the first time round).
enum eReplayEnd : int {
  REPLAY_END_INPUT = 0,    // the recorded input is used up
  REPLAY_END_CLEAR = 1,    // the stage ended
  REPLAY_END_DEAD = 2,     // the hero died
  REPLAY_END_TIMEOUT = 3,  // the hero died because the stage's time ran out
};
const char* ReplayEndName(int end);

class cReplayDeck {
 public:
  // A new attempt begins: this attempt becomes the previous one, and a fresh
  // recording starts from `seed` and the run's `status`.
  void Rotate(uint32_t seed, const data::cPlayStatus& status);
  // Both recorders emptied (a new run).
  void ClearRecorders();

  cReplayTake current, previous;
  // The replay played back in the replay mode, with the stage it holds.
  cReplayTake playback;
};

}  // namespace m4::stage

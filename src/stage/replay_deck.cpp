/*
 * Keeps the current and previous recorded attempts of a run plus a playback take. Rotate copies
 * the current take into previous before resetting it to a fresh seed and status.
 */
#include "stage/replay_deck.h"

namespace m4::stage {

long long cReplayTake::Frames() const {
  long long n = 0;
  // A value with a missing or non-positive run counts as one frame: three values with runs {4, 0}
  // give 4 + 1 + 1 = 6.
  for (size_t i = 0; i < replay.m_ValuesA.size(); ++i) n += i < replay.m_RunsA.size() && replay.m_RunsA[i] > 0 ? replay.m_RunsA[i] : 1;
  return n;
}

void cReplayTake::Clear() {
  replay.ResetToDefaults();
  status = data::cPlayStatus();
}

const char* ReplayEndName(int end) {
  switch (end) {
    case REPLAY_END_CLEAR: return "clear";
    case REPLAY_END_DEAD: return "dead";
    case REPLAY_END_TIMEOUT: return "timeout";
    default: return "input-end";
  }
}

void cReplayDeck::Rotate(uint32_t seed, const data::cPlayStatus& status) {
  previous = current;
  current.replay.ResetToDefaults();
  current.replay.m_nSeed = static_cast<int32_t>(seed);
  current.status = status;
}

void cReplayDeck::ClearRecorders() {
  current.Clear();
  previous.Clear();
}

}  // namespace m4::stage

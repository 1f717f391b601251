#pragma once
// Plays a merged MIDI song in sample time: every event is due at the sample
// that its tick falls on under the tempo in force, computed exactly from the
// last tempo change, so neither long songs nor loops drift. Time moves only
// when the mixer asks for samples.
#include <cstdint>
#include <functional>
#include <memory>

#include "audio/smf.h"

namespace m4::audio {

class cSequencer {
 public:
  // Renders `frames` frames of the instrument (at the position reached).
  using Render = std::function<void(int frames)>;
  // Hands over one event that is due.
  using Send = std::function<void(const cSmfEvent& e)>;

  cSequencer(std::shared_ptr<const cSmfSong> song, int rate, bool loop);

  // Advances `frames` frames: renders up to each due event, sends it, renders
  // the rest. At the end of the song the notes are released (`allNotesOff`)
  // and a looping song starts again from its first event at once.
  void Run(int frames, const Render& render, const Send& send, const std::function<void()>& allNotesOff);
  bool Ended() const { return m_bEnded; }
  // Samples from the start of the song's current pass.
  std::int64_t Position() const { return m_nSample - m_nPassStart; }
  int Passes() const { return m_nPasses; }
  const cSmfSong& Song() const { return *m_song; }

 private:
  std::int64_t SampleOf(std::uint32_t tick) const;
  void StartPass();

  std::shared_ptr<const cSmfSong> m_song;
  int m_nRate;
  bool m_bLoop;
  bool m_bEnded = false;
  std::size_t m_nNext = 0;
  std::uint32_t m_nTempo = kDefaultTempo;
  std::uint32_t m_nSegmentTick = 0;     // where the tempo in force began
  std::int64_t m_nSegmentSample = 0;
  std::int64_t m_nSample = 0;           // the position reached
  std::int64_t m_nPassStart = 0;
  int m_nPasses = 0;
};

}  // namespace m4::audio

/*
 * Plays a parsed song against a sample clock. Each Run advances m_nSample by exactly `frames` and
 * renders synthesizer audio in pieces, split at the samples where events fall due. Each non-meta
 * event is sent at its sample. Sample positions count from the last tempo change, and a loop
 * restarts the event list at the current sample.
 */
#include "audio/sequencer.h"

#include <algorithm>

namespace m4::audio {

namespace {
constexpr std::uint64_t kMicrosPerSecond = 1000000;
}

cSequencer::cSequencer(std::shared_ptr<const cSmfSong> song, int rate, bool loop)
    : m_song(std::move(song)), m_nRate(rate), m_bLoop(loop) {
  // A null song or division 0 ends the song at once; SampleOf divides by the division.
  m_bEnded = !m_song || m_song->division == 0;
  StartPass();
}

void cSequencer::StartPass() {
  m_nNext = 0;
  m_nTempo = kDefaultTempo;
  m_nSegmentTick = 0;
  m_nSegmentSample = m_nSample;
  m_nPassStart = m_nSample;
  ++m_nPasses;
}

// Exact in 128 bits: ticks × µs per quarter × rate / (10^6 × ticks per quarter).
std::int64_t cSequencer::SampleOf(std::uint32_t tick) const {
  // E.g. 480 ticks at 500000 µs per quarter, division 480 and 48000 Hz: 480 × 500000 × 48000 /
  // (10^6 × 480) = 24000 samples.
  const unsigned __int128 ticks = tick - m_nSegmentTick;
  const unsigned __int128 num = ticks * m_nTempo * static_cast<unsigned>(m_nRate);
  const unsigned __int128 den = static_cast<unsigned __int128>(kMicrosPerSecond) * m_song->division;
  return m_nSegmentSample + static_cast<std::int64_t>(num / den);
}

void cSequencer::Run(int frames, const Render& render, const Send& send, const std::function<void()>& allNotesOff) {
  const std::int64_t stop = m_nSample + frames;
  while (!m_bEnded && m_nSample < stop) {
    const cSmfSong& s = *m_song;
    if (m_nNext < s.events.size()) {
      const cSmfEvent& e = s.events[m_nNext];
      const std::int64_t due = SampleOf(e.tick);
      // An event beyond this block waits for the next Run, with m_nNext unchanged.
      if (due >= stop) break;
      if (due > m_nSample) {
        render(static_cast<int>(due - m_nSample));
        m_nSample = due;
      }
      if (e.status == kMetaEvent && e.data1 == kMetaTempo) {
        // A new segment starts here, so earlier ticks are not recomputed at the new tempo.
        m_nSegmentSample = due;
        m_nSegmentTick = e.tick;
        m_nTempo = TempoOf(s, e);
      } else if (e.status != kMetaEvent) {
        send(e);
      }
      ++m_nNext;
      continue;
    }
    // Every event sent: the song ends at its end marker.
    const std::int64_t end = SampleOf(s.endTick);
    if (end >= stop) break;
    if (end > m_nSample) {
      render(static_cast<int>(end - m_nSample));
      m_nSample = end;
    }
    // Sent at the end of every pass, whether the song then loops or ends.
    allNotesOff();
    // A pass of no length would loop for ever without moving on.
    if (!m_bLoop || m_nSample == m_nPassStart) {
      m_bEnded = true;
      break;
    }
    StartPass();
  }
  // Whatever remains of the block is rendered, even after the end, so each Run renders exactly
  // `frames` frames.
  if (m_nSample < stop) {
    render(static_cast<int>(stop - m_nSample));
    m_nSample = stop;
  }
}

}  // namespace m4::audio

#include "audio/music_sources.h"

#include <algorithm>

#include "platform/audio/midi_synth.h"
#include "platform/audio/ogg_file.h"

namespace m4::audio {

namespace {
constexpr int kChannelCount = 16;
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kAllNotesOff = 123;
}  // namespace

cOggMusic::cOggMusic(std::unique_ptr<platform::cOggFile> file, int rate, bool loop, float gain)
    : m_file(std::move(file)), m_resampler(m_file->Rate(), rate), m_bLoop(loop), m_gain(gain) {}

cOggMusic::~cOggMusic() = default;

int cOggMusic::Pull(float* buffer, int frames) {
  if (m_bEnded) return 0;
  int got = m_file->Read(buffer, frames);
  // A looping stream goes on from its first sample without a gap; a stream that
  // gives nothing even from its start has ended for good.
  if (got == 0 && m_bLoop && m_file->Rewind()) got = m_file->Read(buffer, frames);
  if (got == 0) m_bEnded = true;
  return got;
}

void cOggMusic::MixInto(float* out, int frames) {
  m_scratch.resize(static_cast<std::size_t>(frames) * 2);
  const int got = m_resampler.Render(m_scratch.data(), frames, [this](float* b, int n) { return Pull(b, n); });
  for (int i = 0; i < got * 2; ++i) out[i] += m_scratch[static_cast<std::size_t>(i)] * m_gain;
}

cMidiMusic::cMidiMusic(std::shared_ptr<const cSmfSong> song, platform::cMidiSynth* synth, int rate, bool loop,
                       float gain)
    : m_seq(std::move(song), rate, loop), m_synth(synth), m_gain(gain) {}

void cMidiMusic::MixInto(float* out, int frames) {
  // The synthesizer may still hold the previous song's voices and settings.
  if (!m_bStarted && m_synth) m_synth->Reset();
  m_bStarted = true;
  int at = 0;
  m_seq.Run(
      frames,
      [&](int n) {
        if (m_synth) m_synth->MixInto(out + at * 2, n, m_gain);
        at += n;
      },
      [&](const cSmfEvent& e) {
        if (!m_synth) return;
        if (e.status < kSysEx) {
          m_synth->Message(e.status, e.data1, e.data2);
        } else if (e.status == kSysEx && e.size > 0) {
          // The stored message runs to its closing F7, which the synthesizer does not take.
          const std::uint8_t* p = m_seq.Song().payload.data() + e.offset;
          std::size_t n = e.size;
          if (p[n - 1] == kSysExContinue) --n;
          m_synth->SysEx(p, n);
        }
      },
      [&] {
        if (!m_synth) return;
        for (int ch = 0; ch < kChannelCount; ++ch)
          m_synth->Message(static_cast<std::uint8_t>(kControlChange | ch), kAllNotesOff, 0);
      });
}

}  // namespace m4::audio

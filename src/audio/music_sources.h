#pragma once
// The two kinds of music the mixer plays: an Ogg Vorbis stream converted to the
// mixer's rate, and a MIDI song sequenced into the synthesizer.
#include <memory>
#include <vector>

#include "audio/mixer.h"
#include "audio/resampler.h"
#include "audio/sequencer.h"

namespace m4::platform {
class cOggFile;
class cMidiSynth;
}  // namespace m4::platform

namespace m4::audio {

class cOggMusic final : public cMusicSource {
 public:
  cOggMusic(std::unique_ptr<platform::cOggFile> file, int rate, bool loop, float gain);
  ~cOggMusic() override;
  void MixInto(float* out, int frames) override;

 private:
  int Pull(float* buffer, int frames);
  std::unique_ptr<platform::cOggFile> m_file;
  cResampler m_resampler;
  bool m_bLoop;
  bool m_bEnded = false;
  float m_gain;
  std::vector<float> m_scratch;
};

class cMidiMusic final : public cMusicSource {
 public:
  // `synth` null: the song runs its course in silence.
  cMidiMusic(std::shared_ptr<const cSmfSong> song, platform::cMidiSynth* synth, int rate, bool loop, float gain);
  void MixInto(float* out, int frames) override;
  const cSequencer& Sequencer() const { return m_seq; }

 private:
  cSequencer m_seq;
  platform::cMidiSynth* m_synth;
  float m_gain;
  bool m_bStarted = false;
};

}  // namespace m4::audio

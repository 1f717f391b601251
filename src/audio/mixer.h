#pragma once
// The mixer: effect voices and the two music channels (Ogg, MIDI) summed in
// floating point at the device's rate. Requests come from the main thread as
// commands; the device's thread takes them at the start of each block it mixes,
// under a lock held only to swap two short lists.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace m4::audio {

// A sound at the mixer's rate: interleaved stereo floats.
struct cPcm {
  std::vector<float> stereo;
  std::size_t Frames() const { return stereo.size() / 2; }
};

// Music that renders itself: adds `frames` frames to `out`.
class cMusicSource {
 public:
  virtual ~cMusicSource() = default;
  virtual void MixInto(float* out, int frames) = 0;
};

enum eMusicChannel { kMusicOgg = 0, kMusicMidi = 1, kMusicChannels = 2 };

class cMixer {
 public:
  explicit cMixer(int rate) : m_nRate(rate) {}
  int Rate() const { return m_nRate; }

  // Request side.
  // Starts voice `voice` from the beginning of `pcm` (cutting off what it played).
  void Play(int voice, std::shared_ptr<const cPcm> pcm, float gain);
  void SetGain(int voice, float gain);
  void StopVoice(int voice);
  // Replaces what a music channel plays; null silences it.
  void SetMusic(eMusicChannel channel, std::shared_ptr<cMusicSource> music);
  // Muted music keeps playing on, unheard (fast-forward).
  void MuteMusic(bool on) { m_bMusicMuted = on; }
  bool MusicMuted() const { return m_bMusicMuted.load(); }

  // Device side: adds `frames` mixed frames to `out`.
  void Render(float* out, int frames);

  // Voices sounding after the last block (for tests and the benchmark).
  int ActiveVoices() const;

 private:
  struct cCommand {
    enum eKind { kPlay, kGain, kStop, kMusic } kind;
    int voice = 0;
    float gain = 1.0f;
    std::shared_ptr<const cPcm> pcm;
    std::shared_ptr<cMusicSource> music;
  };
  struct cVoice {
    int id = 0;
    std::shared_ptr<const cPcm> pcm;
    std::size_t pos = 0;
    float gain = 1.0f;
  };
  void Push(cCommand c);
  void Apply(cCommand& c);

  int m_nRate;
  std::mutex m_mutex;  // guards m_pending and m_retired
  std::vector<cCommand> m_pending;
  // What the device thread let go of, freed by the request side, so that the
  // device thread never frees a song or a file.
  std::vector<std::shared_ptr<cMusicSource>> m_retired;
  std::atomic<int> m_nActive{0};
  std::atomic<bool> m_bMusicMuted{false};

  // Device thread only.
  std::vector<cCommand> m_work;
  std::vector<cVoice> m_voices;
  std::shared_ptr<cMusicSource> m_music[kMusicChannels];
  std::vector<std::shared_ptr<cMusicSource>> m_letGo;
  std::vector<float> m_mutedMusic;  // where muted music renders
};

}  // namespace m4::audio

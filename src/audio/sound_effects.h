#pragma once
// Sound effects: one slot per entry of the request table (the 17 system sounds,
// then the project's sounds from database entry 1 on), each a WAV file decoded
// and converted to the mixer's rate once at start-up. A slot's buffers are
// played round robin, so a request for a buffer still sounding restarts it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/resampler.h"

namespace m4::audio {

// Attenuations are in hundredths of a decibel, 0 = full, this = silence.
inline constexpr int kSilentAttenuation = -10000;
inline constexpr int kFullVolume = 0;
inline constexpr int kEffectVolumeLevels = 11;  // the option's levels 0..10

// The attenuation of the effect-volume option's level (0 for level 10, where
// each entry's own volume is used); levels outside 0..10 are clamped.
int EffectVolumeAttenuation(int level);
// The linear gain of an attenuation; silence is exactly 0.
float AttenuationGain(int hundredthsOfDb);

struct cSoundRequest {
  std::string path;  // project-relative, CP932
  int count = 1;     // buffers of the slot
  int volume = kFullVolume;
  int enabled = 1;
};

struct cSoundSlot {
  std::string name;
  std::shared_ptr<const cPcm> pcm;  // null: the slot is empty
  // The file's samples at their own rate, until the first play turns them into
  // the mixer's rate (most effects of a project are never heard in a session).
  std::vector<float> unconverted;
  int unconvertedRate = 0;
  std::vector<int> attenuation;     // per buffer
  int next = 0;
  int Count() const { return static_cast<int>(attenuation.size()); }
};

class cSoundEffects {
 public:
  struct cEnv {
    // Where a project path is on disk (empty when it cannot be).
    std::function<std::filesystem::path(const std::string& cp932)> resolve;
    std::function<std::string(const std::string& cp932)> display;  // the path as UTF-8, for messages
    std::function<void(const std::string& utf8)> log;
  };

  // `mixer` null: no sound device; every operation succeeds silently.
  cSoundEffects(cMixer* mixer, cEnv env);

  bool Enabled() const { return m_mixer != nullptr; }
  // Builds every slot of `table` that is not built yet; `attenuation` 0 takes
  // each entry's own volume.
  void LoadSounds(const std::vector<cSoundRequest>& table, int attenuation);
  bool CreateSoundSlot(int slot, const std::string& path, int count, int attenuation);
  // Plays the slot's next buffer from its start; an empty slot does nothing.
  void PlaySoundSlot(int slot);
  // Sets (or with `relative`, changes) one buffer's attenuation, clamped to
  // silence..full; returns the value set.
  int SetSoundVolume(int slot, int buffer, int value, bool relative);
  // The option screen's level applied to every buffer of every slot.
  void SetEffectVolumeLevel(int level);
  void ReleaseSound();

  int Slots() const { return static_cast<int>(m_slots.size()); }
  const cSoundSlot& Slot(int i) const { return m_slots[static_cast<std::size_t>(i)]; }

 private:
  // Turns a slot's samples into the mixer's rate (once, at its first play).
  void Convert(cSoundSlot& s);
  static int VoiceOf(int slot, int buffer) { return slot * kMaxBuffers + buffer; }
  static constexpr int kMaxBuffers = 64;

  cMixer* m_mixer;
  cEnv m_env;
  std::vector<cSoundSlot> m_slots;
  std::vector<cSoundRequest> m_table;
  // The filter of the last clip's rates: the project's clips mostly share one rate.
  std::unique_ptr<cResampler> m_clipResampler;
};

}  // namespace m4::audio

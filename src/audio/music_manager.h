#pragma once
// The background music manager: five slots, each naming an Ogg or a MIDI file
// with its volume, played one at a time on one channel. Ogg files are decoded
// by the Ogg player; MIDI files always go to the player's own sequencer.
#include <array>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "audio/mixer.h"

namespace m4::platform {
class cMidiSynth;
}

namespace m4::audio {

inline constexpr int kMusicSlots = 5;
inline constexpr int kFullMusicVolume = 100;

enum eSlotKind { kSlotUndecided = 0, kSlotOgg = 1, kSlotMidi = 2 };
enum ePlaying { kPlayingNothing = 0, kPlayingOgg = 1, kPlayingMidi = 2 };

// The Ogg player's volume for a slot volume: none (left as it is) at 100 and
// above, else volume / 100.
std::optional<float> OggVolume(int volume);
// The MIDI master volume of a slot volume: 0 at 100, -127 at 0.
int MidiMasterVolume(int volume);
// The gain of that master volume for the sequencer's output.
float MidiGain(int volume);

struct cMusicEntry {
  std::string path;  // project-relative, CP932
  int volume = 0;
};

class cMusicManager {
 public:
  struct cEnv {
    std::function<std::filesystem::path(const std::string& cp932)> resolve;
    std::function<std::string(const std::string& cp932)> display;  // UTF-8, for messages
    std::function<void(const std::string& utf8)> log;
    std::function<void(const std::string& utf8)> errorBox;
    bool oggAvailable = true;  // the Ogg player could be brought up
  };

  // `mixer` null: no sound device (music is followed but not heard); `synth`
  // null: MIDI songs run silent.
  cMusicManager(cMixer* mixer, platform::cMidiSynth* synth, cEnv env);
  ~cMusicManager();

  // 0 when the Ogg player cannot be brought up (the manager stays enabled).
  int InitMusic(int channels, int slots, int directMusic);
  // 1 for an Ogg or a MIDI path, 0 for any other.
  int SetMusicSlot(int slot, const std::string& path, int volume);
  // 1 when the slot plays (or goes on playing), 0 when it could not be started.
  int PlayMusic(int channel, int slot, int loop, int stopOption, int force);
  void StopMusic();
  void ReleaseMusic();

  bool Enabled() const { return m_bEnabled; }
  int CurrentSlot() const { return m_nCurrentSlot; }
  int Playing() const { return m_nPlaying; }
  eSlotKind Kind(int slot) const { return m_aKind[static_cast<std::size_t>(slot)]; }
  const cMusicEntry& OggEntry(int slot) const { return m_aOgg[static_cast<std::size_t>(slot)]; }
  const cMusicEntry& MidiEntry(int slot) const { return m_aMidi[static_cast<std::size_t>(slot)]; }
  // The file playing as the slot was given it, or nothing; any thread.
  std::optional<std::string> NowPlaying() const;

 private:
  bool StartOgg(const cMusicEntry& e, int loop);
  void StopOgg();
  bool StartMidi(const cMusicEntry& e, int loop);
  void StopMidi(int stopOption);
  void SetNowPlaying(std::optional<std::string> path);

  cMixer* m_mixer;
  platform::cMidiSynth* m_synth;
  cEnv m_env;
  bool m_bEnabled = false;
  int m_nCurrentSlot = -1;
  int m_nPlaying = kPlayingNothing;
  bool m_bOggPlaying = false;
  bool m_bMidiPlaying = false;
  std::array<cMusicEntry, kMusicSlots> m_aOgg{};
  std::array<cMusicEntry, kMusicSlots> m_aMidi{};
  std::array<eSlotKind, kMusicSlots> m_aKind{};
  std::array<std::string, kMusicSlots> m_aGiven{};
  mutable std::mutex m_nowMutex;
  std::optional<std::string> m_nowPlaying;
};

}  // namespace m4::audio

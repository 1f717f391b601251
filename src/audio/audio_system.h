#pragma once
// The sound of a run: the output device, the mixer that feeds it, the MIDI
// synthesizer, the sound effects and the music manager, brought up and torn
// down together.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "audio/mixer.h"
#include "audio/music_manager.h"
#include "audio/sound_effects.h"
#include "platform/audio_device.h"

namespace m4::platform {
class cMidiSynth;
}

namespace m4::audio {

// A headless device mixes this many frames for every frame the game shows
// (48,000 a second at 60 frames a second).
inline constexpr int kFramesPerGameFrame = platform::kAudioRate / 60;

// Where the General MIDI SoundFont comes from: the command line's file, the
// System.ini `Midi` path when it names an .sf2, then the one the Debian
// packages install. Nothing when none of them exists.
std::optional<std::filesystem::path> FindSoundFont(const std::string& commandLine, const std::string& iniMidi);

class cAudioSystem {
 public:
  struct cEnv {
    std::function<std::filesystem::path(const std::string& cp932)> resolve;
    std::function<std::string(const std::string& cp932)> display;
    std::function<void(const std::string& utf8)> log;
    std::function<void(const std::string& utf8)> errorBox;
  };

  // `device` null: no sound device, the run is silent. `soundfont` nothing: no
  // MIDI synthesizer (music from MIDI files is followed but silent).
  cAudioSystem(std::unique_ptr<platform::cAudioDevice> device, const std::optional<std::filesystem::path>& soundfont,
               cEnv env);
  ~cAudioSystem();

  bool HasDevice() const { return m_device != nullptr; }
  bool HasSynth() const { return m_synth != nullptr; }
  // The output device as the report log names it ("" without one), and the synthesizer's state.
  std::string DeviceDescription() const {
    if (!m_device) return std::string();
    return m_device->Describe() + (m_synth ? ", MIDI synthesizer" : ", no MIDI synthesizer");
  }
  cSoundEffects& Effects() { return *m_effects; }
  // Fast-forward: the music goes on unheard.
  void MuteMusic(bool on) {
    if (m_mixer) m_mixer->MuteMusic(on);
  }
  cMusicManager& Music() { return *m_music; }
  // The end of a shown frame: a headless device mixes the frame's samples.
  void EndOfGameFrame();

 private:
  std::unique_ptr<platform::cAudioDevice> m_device;
  std::unique_ptr<cMixer> m_mixer;
  std::unique_ptr<platform::cMidiSynth> m_synth;
  std::unique_ptr<cSoundEffects> m_effects;
  std::unique_ptr<cMusicManager> m_music;
};

}  // namespace m4::audio

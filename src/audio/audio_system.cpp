/*
 * Sets up sound: FindSoundFont picks the MIDI SoundFont, and cAudioSystem owns the output device,
 * a mixer at the device's rate, an optional MIDI synthesizer, and the effect and music managers
 * that feed the mixer. The device pulls samples from the mixer through a callback started last in
 * the constructor. EndOfGameFrame advances the device by one game frame.
 */
#include "audio/audio_system.h"

#include <algorithm>
#include <cctype>

#include "platform/audio/midi_synth.h"

namespace m4::audio {

namespace {
// The General MIDI SoundFonts of Debian's fluid-soundfont-gm package.
constexpr const char* kSystemSoundFonts[] = {"/usr/share/sounds/sf2/default-GM.sf2",
                                             "/usr/share/sounds/sf2/FluidR3_GM.sf2"};

bool IsSf2(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".sf2";
}

bool IsFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}
}  // namespace

std::optional<std::filesystem::path> FindSoundFont(const std::string& commandLine, const std::string& iniMidi) {
  // A command-line path overrides everything: if it names no regular file the result is empty, and
  // no other source is tried.
  if (!commandLine.empty()) return IsFile(commandLine) ? std::optional<std::filesystem::path>(commandLine) : std::nullopt;
  // The settings path must end in .sf2 in any letter case, so "music.SF2" qualifies.
  if (IsSf2(iniMidi) && IsFile(iniMidi)) return std::filesystem::path(iniMidi);
  for (const char* p : kSystemSoundFonts)
    if (IsFile(p)) return std::filesystem::path(p);
  return std::nullopt;
}

cAudioSystem::cAudioSystem(std::unique_ptr<platform::cAudioDevice> device,
                           const std::optional<std::filesystem::path>& soundfont, cEnv env)
    : m_device(std::move(device)) {
  auto log = [&](const std::string& text) {
    if (env.log) env.log(text);
  };
  if (m_device) {
    // Without a device there is no mixer, and the managers below get a null mixer pointer.
    m_mixer = std::make_unique<cMixer>(m_device->Rate());
    // A device that renders nothing needs no synthesizer.
    if (m_device->Renders()) {
      std::string error;
      if (!soundfont) {
        log("Midi : no General MIDI SoundFont found; MIDI music is silent");
      } else if (!(m_synth = platform::cMidiSynth::Create(*soundfont, m_device->Rate(), error))) {
        log("Midi : " + error + "; MIDI music is silent");
      }
    }
  }
  m_effects = std::make_unique<cSoundEffects>(m_mixer.get(), cSoundEffects::cEnv{env.resolve, env.display, env.log});
  m_music = std::make_unique<cMusicManager>(m_mixer.get(), m_synth.get(),
                                            cMusicManager::cEnv{env.resolve, env.display, env.log, env.errorBox, true});
  if (m_device) m_device->Start([m = m_mixer.get()](float* out, int frames) { m->Render(out, frames); });
}

cAudioSystem::~cAudioSystem() {
  // The device stops pulling before anything it pulls from goes.
  if (m_device) m_device->Stop();
  // Music goes before effects and the synthesizer goes last, since both managers hold raw mixer
  // pointers and music also holds the synthesizer's.
  m_music.reset();
  m_effects.reset();
  m_device.reset();
  m_mixer.reset();
  m_synth.reset();
}

void cAudioSystem::EndOfGameFrame() {
  if (m_device) m_device->Advance(kFramesPerGameFrame);
}

}  // namespace m4::audio

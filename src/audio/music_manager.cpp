/*
 * Holds five slots of Ogg and MIDI entries and plays at most one at a time through the mixer's two
 * music channels. SetMusicSlot decides a slot's kind from the file extension. PlayMusic tries Ogg,
 * then MIDI, as that kind allows, and stops the other channel. The m_bOggPlaying and
 * m_bMidiPlaying flags record what was handed to the mixer, so a stop sends a null source only
 * when something was started. InitMusic must run first, since a disabled manager answers PlayMusic
 * with 1 and plays nothing; only the now-playing name has a lock.
 */
#include "audio/music_manager.h"

#include <cmath>
#include <fstream>
#include <vector>

#include "audio/music_sources.h"
#include "audio/smf.h"
#include "platform/audio/ogg_file.h"

namespace m4::audio {

namespace {

// The master volume's range below full.
constexpr int kMidiVolumeSteps = 127;
// A song larger than this is not a song.
constexpr std::uintmax_t kMaxMidiBytes = 64u << 20;

// The extension of the file name (after its last dot), or nothing.
std::optional<std::string> Extension(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  // A dot before the last slash belongs to a directory: "bgm.d/song" gives nothing, "a/b.ogg"
  // gives "ogg".
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  return path.substr(dot + 1);
}

bool ValidSlot(int slot) { return slot >= 0 && slot < kMusicSlots; }

}  // namespace

std::optional<float> OggVolume(int volume) {
  if (volume >= kFullMusicVolume) return std::nullopt;
  return static_cast<float>(volume) * 0.01f;
}

int MidiMasterVolume(int volume) {
  // 100 gives trunc(127.0) - 127 = 0; 50 gives 63 - 127 = -64; 0 gives -127.
  return static_cast<int>(std::trunc(volume * 1.27)) - kMidiVolumeSteps;
}

float MidiGain(int volume) {
  // The clamp holds volumes outside 0..100 at the ends; for volume 50, (-64 + 127) / 127 = 63/127,
  // about 0.5.
  const int master = std::clamp(MidiMasterVolume(volume), -kMidiVolumeSteps, 0);
  return static_cast<float>(master + kMidiVolumeSteps) / kMidiVolumeSteps;
}

cMusicManager::cMusicManager(cMixer* mixer, platform::cMidiSynth* synth, cEnv env)
    : m_mixer(mixer), m_synth(synth), m_env(std::move(env)) {}

cMusicManager::~cMusicManager() { ReleaseMusic(); }

int cMusicManager::InitMusic(int channels, int slots, int directMusic) {
  (void)channels, (void)slots, (void)directMusic;  // one channel and five slots; no MIDI device to choose
  m_bEnabled = true;
  m_nCurrentSlot = -1;
  m_nPlaying = kPlayingNothing;
  // Slot kinds are reset to undecided only when the Ogg player is available.
  if (!m_env.oggAvailable) {
    if (m_env.errorBox) m_env.errorBox("oggの初期化に失敗！");
    return 0;
  }
  m_aKind.fill(kSlotUndecided);
  return 1;
}

int cMusicManager::SetMusicSlot(int slot, const std::string& path, int volume) {
  if (!ValidSlot(slot)) return 0;
  const std::size_t i = static_cast<std::size_t>(slot);
  // The path as given is kept for NowPlaying, even when the MIDI entry is rewritten below.
  m_aGiven[i] = path;
  const std::optional<std::string> ext = Extension(path);
  if (!ext) {
    // With no extension, both entries and the given name are cleared, so the slot plays nothing.
    m_aOgg[i] = m_aMidi[i] = cMusicEntry{};
    m_aGiven[i].clear();
    m_aKind[i] = kSlotUndecided;
    return 0;
  }
  if (*ext == "mid" || *ext == "MID") {
    // The extension is rewritten to lowercase ("A.MID" becomes "A.mid") because StartMidi accepts
    // only "mid".
    m_aMidi[i] = cMusicEntry{path.substr(0, path.size() - 3) + "mid", volume};
    m_aKind[i] = kSlotMidi;
    return 1;
  }
  if (*ext == "ogg" || *ext == "OGG") {
    m_aOgg[i] = cMusicEntry{path, volume};
    m_aKind[i] = kSlotOgg;
    return 1;
  }
  // Any other extension is stored as both kinds, undecided. StartMidi rejects it, so such a slot
  // plays only if it opens as Ogg.
  m_aOgg[i] = m_aMidi[i] = cMusicEntry{path, volume};
  m_aKind[i] = kSlotUndecided;
  return 0;
}

int cMusicManager::PlayMusic(int channel, int slot, int loop, int stopOption, int force) {
  (void)channel;  // the player has one channel
  // Repeating the current slot without force, or calling while disabled, reports success and
  // changes nothing.
  if (!m_bEnabled || (slot == m_nCurrentSlot && force == 0)) return 1;
  if (!ValidSlot(slot)) return 0;
  m_nCurrentSlot = slot;
  const std::size_t i = static_cast<std::size_t>(slot);
  const eSlotKind kind = m_aKind[i];
  if ((kind == kSlotUndecided || kind == kSlotOgg) && StartOgg(m_aOgg[i], loop)) {
    m_nPlaying = kPlayingOgg;
    StopMidi(kind == kSlotUndecided ? stopOption : 0);
    SetNowPlaying(m_aGiven[i]);
    return 1;
  }
  // An Ogg slot whose file fails to open does not fall back to MIDI; only undecided and MIDI slots
  // get here.
  if ((kind == kSlotUndecided || kind == kSlotMidi) && StartMidi(m_aMidi[i], loop)) {
    m_nPlaying = kPlayingMidi;
    StopOgg();
    SetNowPlaying(m_aGiven[i]);
    return 1;
  }
  m_nPlaying = kPlayingNothing;
  // Clearing the current slot keeps a retry of the same slot from being short-circuited by the
  // check at the top.
  m_nCurrentSlot = -1;
  StopOgg();
  StopMidi(0);
  SetNowPlaying(std::nullopt);
  return 0;
}

void cMusicManager::StopMusic() {
  if (!m_bEnabled) return;
  StopMidi(0);
  StopOgg();
  m_nPlaying = kPlayingNothing;
  SetNowPlaying(std::nullopt);
}

void cMusicManager::ReleaseMusic() {
  StopMidi(0);
  StopOgg();
  m_nPlaying = kPlayingNothing;
  m_nCurrentSlot = -1;
  // After release, PlayMusic returns 1 without playing until InitMusic enables the manager again.
  m_bEnabled = false;
  SetNowPlaying(std::nullopt);
}

bool cMusicManager::StartOgg(const cMusicEntry& e, int loop) {
  // Fails before stopping, so the Ogg already playing goes on.
  if (!m_env.oggAvailable || e.path.empty()) return false;
  StopOgg();
  // An empty resolved path counts as not found.
  const std::filesystem::path file = m_env.resolve ? m_env.resolve(e.path) : std::filesystem::path(e.path);
  std::string error;
  std::unique_ptr<platform::cOggFile> ogg = file.empty() ? nullptr : platform::cOggFile::Open(file, error);
  if (!ogg) return false;
  // Without a mixer the flag is still set: the music is followed but not heard.
  if (m_mixer) {
    // Volume 100 or more plays at full gain 1.0; volume 40 gives 0.4.
    const float gain = OggVolume(e.volume).value_or(1.0f);
    m_mixer->SetMusic(kMusicOgg, std::make_shared<cOggMusic>(std::move(ogg), m_mixer->Rate(), loop != 0, gain));
  }
  m_bOggPlaying = true;
  return true;
}

void cMusicManager::StopOgg() {
  if (!m_bOggPlaying) return;
  if (m_mixer) m_mixer->SetMusic(kMusicOgg, nullptr);
  m_bOggPlaying = false;
}

bool cMusicManager::StartMidi(const cMusicEntry& e, int loop) {
  // The current song stops before any check, so a failed start leaves MIDI silent, unlike
  // StartOgg.
  StopMidi(1);
  if (Extension(e.path) != std::optional<std::string>("mid")) return false;
  const std::string shown = m_env.display ? m_env.display(e.path) : e.path;
  auto log = [&](const std::string& text) {
    if (m_env.log) m_env.log(text);
  };
  const std::filesystem::path file = m_env.resolve ? m_env.resolve(e.path) : std::filesystem::path(e.path);
  std::error_code ec;
  // A size error, or a file over 64 MiB, leaves the stream closed and is logged as unopenable.
  const std::uintmax_t size = file.empty() ? 0 : std::filesystem::file_size(file, ec);
  std::ifstream in;
  if (!file.empty() && !ec && size <= kMaxMidiBytes) in.open(file, std::ios::binary);
  if (!in.is_open()) {
    log("Midi " + shown + " Create ファイルが開けません");
    return false;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // gcount trims the buffer when fewer bytes arrive than the size reported.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  auto song = std::make_shared<cSmfSong>();
  std::string message;
  if (!ReadSmf(bytes.data(), bytes.size(), shown, *song, message)) {
    log(message);
    return false;
  }
  if (m_mixer)
    m_mixer->SetMusic(kMusicMidi,
                      std::make_shared<cMidiMusic>(std::move(song), m_synth, m_mixer->Rate(), loop != 0, MidiGain(e.volume)));
  m_bMidiPlaying = true;
  return true;
}

void cMusicManager::StopMidi(int stopOption) {
  (void)stopOption;  // paused or stopped, a song is never resumed: the next start deletes it
  if (!m_bMidiPlaying) return;
  if (m_mixer) m_mixer->SetMusic(kMusicMidi, nullptr);
  m_bMidiPlaying = false;
}

void cMusicManager::SetNowPlaying(std::optional<std::string> path) {
  std::lock_guard lock(m_nowMutex);
  m_nowPlaying = std::move(path);
}

std::optional<std::string> cMusicManager::NowPlaying() const {
  std::lock_guard lock(m_nowMutex);
  return m_nowPlaying;
}

}  // namespace m4::audio

/*
 * Builds sound-effect slots from a request table and plays them through the mixer. CreateSoundSlot
 * reads a WAV file, decodes it into stereo floats at the file's own rate, and gives each of the
 * slot's buffers an attenuation. On a slot's first play, PlaySoundSlot converts the samples to the
 * mixer's rate, reusing one resampler while the clip rates match. It then starts the slot's next
 * buffer in round-robin order. Each buffer owns mixer voice slot * 64 + buffer, which volume
 * changes and release address.
 */
#include "audio/sound_effects.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "audio/resampler.h"
#include "audio/wav_reader.h"

namespace m4::audio {

namespace {

// The option's levels 0..10 as attenuations.
constexpr int kLevelAttenuation[kEffectVolumeLevels] = {kSilentAttenuation, -3000, -2000, -1300, -800, -500,
                                                        -300,               -150,  -80,   -30,   kFullVolume};
// A sound effect is a short clip; a larger file is not one.
constexpr std::uintmax_t kMaxWavBytes = 256u << 20;

// Refuses a file whose size cannot be read or exceeds the limit before allocating anything, then
// checks that every byte arrived.
bool ReadFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxWavBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.resize(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  return static_cast<std::uintmax_t>(in.gcount()) == size;
}

}  // namespace

// Out-of-range levels are clamped: -1 takes level 0 (silence), and 15 takes level 10 (0).
int EffectVolumeAttenuation(int level) { return kLevelAttenuation[std::clamp(level, 0, kEffectVolumeLevels - 1)]; }

// Converts hundredths of a decibel to amplitude as 10^(h / 2000), since dB / 20 = h / 2000. For
// example, -2000 gives 0.1 and -600 about 0.5; values above 0 are capped at a gain of 1.
float AttenuationGain(int hundredthsOfDb) {
  if (hundredthsOfDb <= kSilentAttenuation) return 0.0f;
  return static_cast<float>(std::pow(10.0, std::min(hundredthsOfDb, kFullVolume) / 2000.0));
}

cSoundEffects::cSoundEffects(cMixer* mixer, cEnv env) : m_mixer(mixer), m_env(std::move(env)) {}

void cSoundEffects::LoadSounds(const std::vector<cSoundRequest>& table, int attenuation) {
  // Kept so that SetEffectVolumeLevel can give each entry its own volume back.
  m_table = table;
  if (m_slots.size() < table.size()) m_slots.resize(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    // A slot that already has samples is kept. A slot that failed has null pcm, so it is tried
    // again on the next load.
    if (m_slots[i].pcm) continue;
    const cSoundRequest& r = table[i];
    CreateSoundSlot(static_cast<int>(i), r.path, r.count, attenuation != 0 ? attenuation : r.volume);
  }
}

bool cSoundEffects::CreateSoundSlot(int slot, const std::string& path, int count, int attenuation) {
  // Without a mixer nothing is built, yet the call reports success.
  if (!m_mixer) return true;
  if (slot < 0) return false;
  if (static_cast<std::size_t>(slot) >= m_slots.size()) m_slots.resize(static_cast<std::size_t>(slot) + 1);
  cSoundSlot& s = m_slots[static_cast<std::size_t>(slot)];
  // Reset first, so any failure below leaves an empty slot with null pcm.
  s = cSoundSlot{};
  const std::string shown = m_env.display ? m_env.display(path) : path;
  auto log = [&](const std::string& text) {
    if (m_env.log && !text.empty()) m_env.log(text);
  };
  // The upper bound keeps every buffer inside its slot's 64 voices, so voices of neighbouring
  // slots never overlap.
  if (count < 1 || count > kMaxBuffers) {
    log(shown + "のメモリ確保失敗！");
    return false;
  }
  // An entry without a file (the system sounds a project leaves unset) is an
  // empty slot, not a failure.
  if (path.empty()) return false;
  // Buffer 0: the file's samples. A file that cannot be read has no message of
  // the reader's own.
  cWavData wav;
  // A path that does not resolve, or a file that cannot be read, stays kNoFormat. Its refusal text
  // is empty and the log lambda drops empty text, so only the generic failure line is logged.
  eWavResult result = eWavResult::kNoFormat;
  std::vector<std::uint8_t> bytes;
  const std::filesystem::path file = m_env.resolve ? m_env.resolve(path) : std::filesystem::path(path);
  if (!file.empty() && ReadFile(file, bytes)) result = ReadWav(bytes.data(), bytes.size(), wav);
  if (result == eWavResult::kUnsupported) {
    log(WavRefusalText(result, shown));
    return false;
  }
  if (result != eWavResult::kOk) {
    log(WavRefusalText(result, shown));
    log(shown + " の読み込みに失敗しました！");
    return false;
  }
  s.unconverted = WavToStereo(wav);
  s.unconvertedRate = std::max(wav.rate, 1);
  // An empty cPcm marks the slot as built; its samples are made at the first play.
  s.pcm = std::make_shared<cPcm>();
  s.name = path;
  // Every buffer starts at full volume. A nonzero attenuation is then applied through
  // SetSoundVolume, which also passes the gain to the mixer.
  s.attenuation.assign(static_cast<std::size_t>(count), kFullVolume);
  if (attenuation != 0)
    for (int b = 0; b < count; ++b) SetSoundVolume(slot, b, attenuation, false);
  return true;
}

void cSoundEffects::Convert(cSoundSlot& s) {
  // Both rates are floored at 1, so the resampler is never made with a zero rate.
  const int rate = s.unconvertedRate, mixRate = std::max(m_mixer->Rate(), 1);
  if (!m_clipResampler || m_clipResampler->SrcRate() != rate || m_clipResampler->DstRate() != mixRate)
    m_clipResampler = std::make_unique<cResampler>(rate, mixRate);
  auto pcm = std::make_shared<cPcm>();
  // The interleaved buffer holds two floats per frame, hence size / 2 frames.
  pcm->stereo = ResampleClip(*m_clipResampler, s.unconverted.data(), s.unconverted.size() / 2);
  s.pcm = std::move(pcm);
  // Rate 0 marks the slot as converted, so later plays skip Convert.
  s.unconverted = {};
  s.unconvertedRate = 0;
}

void cSoundEffects::PlaySoundSlot(int slot) {
  if (!m_mixer || slot < 0 || static_cast<std::size_t>(slot) >= m_slots.size()) return;
  cSoundSlot& s = m_slots[static_cast<std::size_t>(slot)];
  // Without this check, a slot with no buffers would reach the modulo below with a divisor of
  // zero.
  if (!s.pcm || s.Count() == 0) return;
  if (s.unconvertedRate != 0) Convert(s);
  const int b = s.next;
  m_mixer->Play(VoiceOf(slot, b), s.pcm, AttenuationGain(s.attenuation[static_cast<std::size_t>(b)]));
  // Round robin: with three buffers, next goes 0, 1, 2, 0, …
  s.next = (s.next + 1) % s.Count();
}

int cSoundEffects::SetSoundVolume(int slot, int buffer, int value, bool relative) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= m_slots.size()) return 0;
  cSoundSlot& s = m_slots[static_cast<std::size_t>(slot)];
  if (buffer < 0 || buffer >= s.Count()) return 0;
  int& a = s.attenuation[static_cast<std::size_t>(buffer)];
  // With relative set, -500 changed by -700 gives -1200. Every result is clamped to -10000..0.
  a = std::clamp(relative ? a + value : value, kSilentAttenuation, kFullVolume);
  if (m_mixer) m_mixer->SetGain(VoiceOf(slot, buffer), AttenuationGain(a));
  return a;
}

void cSoundEffects::SetEffectVolumeLevel(int level) {
  const int attenuation = EffectVolumeAttenuation(level);
  for (int i = 0; i < Slots(); ++i) {
    // Level 10 gives each entry its own volume back.
    const int value = attenuation != kFullVolume || static_cast<std::size_t>(i) >= m_table.size()
                          ? attenuation
                          : m_table[static_cast<std::size_t>(i)].volume;
    // Slots beyond the table, made by CreateSoundSlot alone, get full volume at level 10. Level 3
    // sets every buffer to -1300, a gain of about 0.22.
    for (int b = 0; b < m_slots[static_cast<std::size_t>(i)].Count(); ++b) SetSoundVolume(i, b, value, false);
  }
}

void cSoundEffects::ReleaseSound() {
  // Every voice of every slot is stopped before the slots are cleared; the request table is kept.
  for (int i = 0; i < Slots(); ++i)
    for (int b = 0; b < m_slots[static_cast<std::size_t>(i)].Count(); ++b)
      if (m_mixer) m_mixer->StopVoice(VoiceOf(i, b));
  m_slots.clear();
}

}  // namespace m4::audio

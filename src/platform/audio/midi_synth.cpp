#include "platform/audio/midi_synth.h"

#include <fluidsynth.h>

#include <algorithm>

namespace m4::platform {

namespace {
constexpr int kMaxFramesPerCall = 1024;

// FluidSynth writes its warnings to standard error; the player reports its own
// failures instead.
void SilenceFluidLog() {
  static const bool done = [] {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
    return true;
  }();
  (void)done;
}
}  // namespace

constexpr int kPolyphony = 64;

std::unique_ptr<cMidiSynth> cMidiSynth::Create(const std::filesystem::path& soundfont, int rate, std::string& error) {
  SilenceFluidLog();
  std::unique_ptr<cMidiSynth> s(new cMidiSynth);
  s->m_settings = new_fluid_settings();
  if (!s->m_settings) {
    error = "the synthesizer's settings could not be created";
    return nullptr;
  }
  fluid_settings_setnum(s->m_settings, "synth.sample-rate", rate);
  // Rendering happens on the mixer's thread only: no worker threads, and the
  // samples of an instrument are loaded when a song first selects it.
  fluid_settings_setint(s->m_settings, "synth.cpu-cores", 1);
  fluid_settings_setint(s->m_settings, "synth.dynamic-sample-loading", 1);
  // Voices are most of the cost; songs written for desktop General MIDI
  // synthesizers stay well within this many, and a thick chord steals the oldest.
  fluid_settings_setint(s->m_settings, "synth.polyphony", kPolyphony);
  s->m_synth = new_fluid_synth(s->m_settings);
  if (!s->m_synth) {
    error = "the synthesizer could not be created";
    return nullptr;
  }
  if (fluid_synth_sfload(s->m_synth, soundfont.c_str(), 1) == FLUID_FAILED) {
    error = "the SoundFont '" + soundfont.string() + "' could not be loaded";
    return nullptr;
  }
  s->m_scratch.resize(kMaxFramesPerCall * 2);
  return s;
}

cMidiSynth::~cMidiSynth() {
  if (m_synth) delete_fluid_synth(m_synth);
  if (m_settings) delete_fluid_settings(m_settings);
}

void cMidiSynth::Message(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
  const int ch = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(m_synth, ch, d1); break;
    case 0x90: fluid_synth_noteon(m_synth, ch, d1, d2); break;
    case 0xA0: fluid_synth_key_pressure(m_synth, ch, d1, d2); break;
    case 0xB0: fluid_synth_cc(m_synth, ch, d1, d2); break;
    case 0xC0: fluid_synth_program_change(m_synth, ch, d1); break;
    case 0xD0: fluid_synth_channel_pressure(m_synth, ch, d1); break;
    case 0xE0: fluid_synth_pitch_bend(m_synth, ch, d1 | (d2 << 7)); break;
    default: break;
  }
}

void cMidiSynth::SysEx(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  fluid_synth_sysex(m_synth, reinterpret_cast<const char*>(data), static_cast<int>(size), nullptr, nullptr, nullptr, 0);
}

void cMidiSynth::Reset() { fluid_synth_system_reset(m_synth); }

void cMidiSynth::MixInto(float* out, int frames, float gain) {
  while (frames > 0) {
    const int n = std::min(frames, kMaxFramesPerCall);
    float* buf = m_scratch.data();
    fluid_synth_write_float(m_synth, n, buf, 0, 2, buf, 1, 2);
    for (int i = 0; i < n * 2; ++i) out[i] += buf[i] * gain;
    out += n * 2;
    frames -= n;
  }
}

}  // namespace m4::platform

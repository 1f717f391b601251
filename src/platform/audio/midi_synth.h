#pragma once
// The General MIDI synthesizer that MIDI music plays through: FluidSynth with a
// SoundFont, rendering into the mixer's buffers on demand (never on a thread of
// its own), so that the same events at the same sample positions give the same
// samples.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace m4::platform {

class cMidiSynth {
 public:
  // Null with the reason in `error` when the synthesizer or the SoundFont fails.
  static std::unique_ptr<cMidiSynth> Create(const std::filesystem::path& soundfont, int rate, std::string& error);
  ~cMidiSynth();
  cMidiSynth(const cMidiSynth&) = delete;
  cMidiSynth& operator=(const cMidiSynth&) = delete;

  // A channel message: status 0x80..0xEF and its data bytes.
  void Message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
  // A system exclusive message without its framing F0 and F7 bytes.
  void SysEx(const std::uint8_t* data, std::size_t size);
  // Every voice silenced and every channel back to its start state.
  void Reset();
  // Adds `frames` frames of the synthesizer's output, times `gain`, to the
  // interleaved stereo `out`.
  void MixInto(float* out, int frames, float gain);

 private:
  cMidiSynth() = default;
  _fluid_hashtable_t* m_settings = nullptr;
  _fluid_synth_t* m_synth = nullptr;
  std::vector<float> m_scratch;
};

}  // namespace m4::platform

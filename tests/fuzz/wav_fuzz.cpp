// Feeds arbitrary bytes to the sound-effect reader: it must refuse or read,
// never touch memory outside the file, and read only whole frames.
#include <cstddef>
#include <cstdint>

#include "audio/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  m4::audio::cWavData wav;
  if (m4::audio::ReadWav(data, size, wav) == m4::audio::eWavResult::kOk) {
    const std::size_t frameBytes = static_cast<std::size_t>(wav.channels * wav.bits / 8);
    if (wav.data.empty() || wav.data.size() % frameBytes != 0 || wav.data.size() > size) __builtin_trap();
    if (m4::audio::WavToStereo(wav).size() != wav.Frames() * 2) __builtin_trap();
  }
  return 0;
}

#pragma once
// The reader of sound-effect files: RIFF WAVE with PCM samples only, 8 or 16
// bits, mono or stereo, at any rate. Files are untrusted: every length is
// checked against the bytes that are there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace m4::audio {

enum class eWavResult {
  kOk,
  kNotWave,       // no RIFF chunk of form WAVE
  kNoFormat,      // no "fmt " chunk (refused without a message of its own)
  kBadFormat,     // a format chunk too short, too long or cut off
  kNotPcm,        // a compressed format tag
  kNoData,        // no "data" chunk, or an empty one (no message of its own)
  kUnsupported,   // PCM the output cannot take: other sample sizes, channel counts or rates
};

struct cWavData {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::vector<std::uint8_t> data;  // whole frames of samples as stored
  std::size_t Frames() const;
};

eWavResult ReadWav(const std::uint8_t* bytes, std::size_t size, cWavData& out);

// The report-log text of a refusal, naming `path` (UTF-8); empty for the
// refusals that have no message of their own.
std::string WavRefusalText(eWavResult result, const std::string& path);

// The samples as interleaved stereo floats in -1..1 (mono is doubled).
std::vector<float> WavToStereo(const cWavData& wav);

}  // namespace m4::audio

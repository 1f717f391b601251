#include "audio/wav_reader.h"

#include <cstring>

namespace m4::audio {

namespace {

constexpr std::size_t kChunkHeader = 8;
constexpr std::uint32_t kPcmTag = 1;
// The format block the reader takes: PCMWAVEFORMAT (16 bytes) up to
// WAVEFORMATEX (18); 19 bytes and more are an extended format.
constexpr std::uint32_t kMinFormatBytes = 16;
constexpr std::uint32_t kMaxFormatBytes = 18;
// The rates a sound buffer could be made at.
constexpr int kMinRate = 100;
constexpr int kMaxRate = 200000;

std::uint32_t Le(const std::uint8_t* p, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

struct cChunk {
  std::size_t body = 0;  // offset of the chunk's data
  std::uint32_t size = 0;
  bool whole = false;  // the data is all there
};

// Looks for chunk `id` among the chunks in [from, end); chunks are word aligned.
bool FindChunk(const std::uint8_t* b, std::size_t from, std::size_t end, const char* id, cChunk& out) {
  std::size_t at = from;
  while (at + kChunkHeader <= end) {
    const std::uint32_t size = Le(b + at + 4, 4);
    const std::size_t body = at + kChunkHeader;
    if (std::memcmp(b + at, id, 4) == 0) {
      out.body = body;
      out.size = size;
      out.whole = size <= end - body;
      return true;
    }
    if (size > end - body) return false;  // a chunk that runs past the end hides the rest
    at = body + size + (size & 1);
  }
  return false;
}

}  // namespace

std::size_t cWavData::Frames() const {
  const std::size_t frameBytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8);
  return frameBytes ? data.size() / frameBytes : 0;
}

eWavResult ReadWav(const std::uint8_t* b, std::size_t size, cWavData& out) {
  out = cWavData{};
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) return eWavResult::kNotWave;
  // A RIFF length beyond the file is common in files written by streaming tools;
  // the chunks inside are read as far as the file goes.
  const std::size_t end = std::min<std::size_t>(size, std::size_t{8} + Le(b + 4, 4));
  cChunk fmt;
  if (!FindChunk(b, 12, end, "fmt ", fmt)) return eWavResult::kNoFormat;
  if (!fmt.whole || fmt.size < kMinFormatBytes || fmt.size > kMaxFormatBytes) return eWavResult::kBadFormat;
  const std::uint8_t* f = b + fmt.body;
  if (Le(f, 2) != kPcmTag) return eWavResult::kNotPcm;
  const int channels = static_cast<int>(Le(f + 2, 2));
  const std::uint32_t rate = Le(f + 4, 4);
  const int bits = static_cast<int>(Le(f + 14, 2));
  cChunk data;
  if (!FindChunk(b, 12, end, "data", data) || data.size == 0) return eWavResult::kNoData;
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < kMinRate || rate > kMaxRate)
    return eWavResult::kUnsupported;
  // A data length beyond the file keeps the samples that are there, in whole frames.
  const std::size_t frameBytes = static_cast<std::size_t>(channels * bits / 8);
  std::size_t bytes = std::min<std::size_t>(data.size, end - data.body);
  bytes -= bytes % frameBytes;
  if (bytes == 0) return eWavResult::kNoData;
  out.channels = channels;
  out.rate = static_cast<int>(rate);
  out.bits = bits;
  out.data.assign(b + data.body, b + data.body + bytes);
  return eWavResult::kOk;
}

std::string WavRefusalText(eWavResult result, const std::string& path) {
  switch (result) {
    case eWavResult::kNotWave:
      return path + " の読み込みに失敗しました…\n不正なファイルです。";
    case eWavResult::kBadFormat:
      return path + " の読み込みに失敗しました…\n対応していない形式か、不正なwavファイルです。\n本ソフトではPCM形式のみ再生できます。";
    case eWavResult::kNotPcm:
      return path + " の読み込みに失敗しました…\nPCM形式以外の形式です。\n本ソフトではPCM形式のみ再生できます。";
    case eWavResult::kUnsupported:
      return path + "生成失敗！";
    case eWavResult::kOk:
    case eWavResult::kNoFormat:
    case eWavResult::kNoData:
      break;
  }
  return {};
}

std::vector<float> WavToStereo(const cWavData& wav) {
  const std::size_t frames = wav.Frames();
  std::vector<float> out(frames * 2);
  const int bytesPerSample = wav.bits / 8;
  for (std::size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      const int src = wav.channels == 2 ? c : 0;
      const std::uint8_t* p = &wav.data[(i * static_cast<std::size_t>(wav.channels) + static_cast<std::size_t>(src)) *
                                        static_cast<std::size_t>(bytesPerSample)];
      // 8-bit samples are unsigned around 128, 16-bit ones signed.
      const float v = bytesPerSample == 1 ? (static_cast<float>(p[0]) - 128.0f) / 128.0f
                                          : static_cast<float>(static_cast<std::int16_t>(p[0] | (p[1] << 8))) / 32768.0f;
      out[i * 2 + static_cast<std::size_t>(c)] = v;
    }
  }
  return out;
}

}  // namespace m4::audio

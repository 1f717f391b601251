/*
 * An audio device with no sound output. Each Advance call asks the render callback for a number of
 * frames, converts the float mix to 16-bit little-endian PCM and appends it to a WAV file. A
 * header with a zero data length is written when the device is made, and rewritten with the real
 * lengths when it is destroyed. Without a file, Advance does nothing and Renders reports false.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/audio_device.h"

namespace m4::platform {

namespace {

constexpr int kWavHeaderBytes = 44;
constexpr int kBytesPerSample = 2;

// Writes the low n bytes of v, least significant first.
void PutLe(std::uint8_t* p, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The canonical 44-byte header of a PCM file with `dataBytes` of samples.
void WavHeader(std::uint8_t* h, std::uint32_t dataBytes) {
  const std::uint32_t blockAlign = kAudioChannels * kBytesPerSample;
  std::copy_n("RIFF", 4, h);
  // The RIFF size counts everything after its own field: the 36 remaining header bytes plus the
  // samples.
  PutLe(h + 4, 36 + dataBytes, 4);
  std::copy_n("WAVEfmt ", 8, h + 8);
  PutLe(h + 16, 16, 4);
  PutLe(h + 20, 1, 2);  // PCM
  PutLe(h + 22, kAudioChannels, 2);
  PutLe(h + 24, kAudioRate, 4);
  // The byte rate is frames per second times bytes per frame.
  PutLe(h + 28, kAudioRate * blockAlign, 4);
  PutLe(h + 32, blockAlign, 2);
  PutLe(h + 34, kBytesPerSample * 8, 2);
  std::copy_n("data", 4, h + 36);
  PutLe(h + 40, dataBytes, 4);
}

class cHeadlessAudio final : public cAudioDevice {
 public:
  explicit cHeadlessAudio(std::FILE* file) : m_file(file) {
    if (m_file) {
      std::uint8_t header[kWavHeaderBytes];
      WavHeader(header, 0);
      std::fwrite(header, 1, sizeof header, m_file);
    }
  }
  ~cHeadlessAudio() override {
    // Stopping first, under the lock, drops the callback before the header is rewritten and the
    // file closed.
    Stop();
    if (!m_file) return;
    // The lengths are known only now; a run longer than a WAV can describe keeps
    // the largest size it can name.
    const std::uint64_t bytes = std::min<std::uint64_t>(m_dataBytes, 0xFFFFFFFFu - 36);
    std::uint8_t header[kWavHeaderBytes];
    WavHeader(header, static_cast<std::uint32_t>(bytes));
    std::fseek(m_file, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, m_file);
    std::fclose(m_file);
  }

  const char* Name() const override { return "headless"; }
  int Rate() const override { return kAudioRate; }
  bool Renders() const override { return m_file != nullptr; }
  void Start(AudioRenderFn render) override {
    std::lock_guard lock(m_mutex);
    m_render = std::move(render);
  }
  void Stop() override {
    std::lock_guard lock(m_mutex);
    m_render = nullptr;
  }

  void Advance(int frames) override {
    std::lock_guard lock(m_mutex);
    if (!m_file || frames <= 0) return;
    // The mix starts silent, so with no render callback the frames are written as zero samples.
    m_mix.assign(static_cast<size_t>(frames) * kAudioChannels, 0.0f);
    if (m_render) m_render(m_mix.data(), frames);
    m_pcm.resize(m_mix.size() * kBytesPerSample);
    for (size_t i = 0; i < m_mix.size(); ++i) {
      // Samples are clipped to -1..1 before scaling; e.g. 0.25 becomes lrint(8191.75) = 8192.
      const float v = std::clamp(m_mix[i], -1.0f, 1.0f);
      const auto s = static_cast<std::int16_t>(std::lrint(v * 32767.0f));
      PutLe(&m_pcm[i * kBytesPerSample], static_cast<std::uint16_t>(s), kBytesPerSample);
    }
    // Adds the byte count fwrite reports, so the final header matches what reached the file.
    m_dataBytes += std::fwrite(m_pcm.data(), 1, m_pcm.size(), m_file);
  }

 private:
  std::mutex m_mutex;
  std::FILE* m_file;
  AudioRenderFn m_render;
  std::vector<float> m_mix;
  std::vector<std::uint8_t> m_pcm;
  std::uint64_t m_dataBytes = 0;
};

}  // namespace

std::unique_ptr<cAudioDevice> MakeHeadlessAudio(const std::filesystem::path& wavOut, std::string& error) {
  std::FILE* file = nullptr;
  // An empty path gives a device with no file, which accepts calls but writes nothing.
  if (!wavOut.empty()) {
    file = std::fopen(wavOut.c_str(), "wb");
    if (!file) {
      error = "cannot create '" + wavOut.string() + "'";
      return nullptr;
    }
  }
  return std::make_unique<cHeadlessAudio>(file);
}

}  // namespace m4::platform

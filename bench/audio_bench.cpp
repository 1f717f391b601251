// Sound: mixing 16 effects and a 16-channel MIDI song through FluidSynth, as
// processor time per second of sound (the share of one core; the aim is 5 % or
// less), and loading and merging a 1 MB standard MIDI file against reading it.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "audio/audio_system.h"
#include "audio/mixer.h"
#include "audio/music_sources.h"
#include "audio/smf.h"
#include "platform/audio/midi_synth.h"
#include "support/temp_dir.h"

namespace {

using namespace m4;
// Sample rate in frames per second, used for the synth, the music and the mixer alike.
constexpr int kRate = 48000;
// Frames per Render call; the output buffer holds this many interleaved stereo frames.
constexpr int kBlock = 512;
constexpr int kEffects = 16;
constexpr int kChannels = 16;

// Reads the process-wide processor clock, so time spent on any of the process's threads during
// rendering is counted.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Appends v as a standard MIDI variable-length quantity, seven bits per byte with the high bit set
// on every byte but the last. Low groups are gathered first and pushed in reverse; for 240 buf
// holds 0x70 then 0x81, giving 0x81 0x70. A 32-bit value needs at most five bytes.
void Quantity(std::vector<std::uint8_t>& b, std::uint32_t v) {
  std::uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while (v >>= 7) buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
  while (n) b.push_back(buf[--n]);
}

// A format-1 song: a tempo track, then one track per channel of `notes` notes
// (a program change first; channel 10 plays drums), an eighth note each.
std::vector<std::uint8_t> MakeSong(int notes) {
  // Header chunk: format 1 and a track count of kChannels + 1, which covers the tempo track plus
  // one track per channel.
  std::vector<std::uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, kChannels + 1, 0x01, 0xE0};
  // Wraps events in an MTrk chunk with a big-endian 32-bit length taken from events.size(), so
  // each caller must already include its end-of-track event.
  auto track = [&](const std::vector<std::uint8_t>& events) {
    f.insert(f.end(), {'M', 'T', 'r', 'k'});
    const std::uint32_t n = static_cast<std::uint32_t>(events.size());
    f.insert(f.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
    f.insert(f.end(), events.begin(), events.end());
  };
  // The tempo track: one meta event at delta 0, then end-of-track (FF 2F 00).
  track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00});
  for (int ch = 0; ch < kChannels; ++ch) {
    // Program change at delta 0, with program ch * 7 % 128; channel 3 gets program 21.
    std::vector<std::uint8_t> e = {0x00, std::uint8_t(0xC0 | ch), std::uint8_t(ch * 7 % 128)};
    for (int i = 0; i < notes; ++i) {
      // Channel index 9 cycles keys 36 to 47. Others use 48 + (i * 5 + ch * 3) % 24, which stays
      // in 48 to 71; for ch 2 and i 4 that is 48 + 26 % 24 = 50.
      const std::uint8_t key = static_cast<std::uint8_t>(ch == 9 ? 36 + i % 12 : 48 + (i * 5 + ch * 3) % 24);
      // Each note costs nine bytes: a note-on at delta 0, a two-byte delta of 240, and a note-off
      // with a full status byte.
      e.insert(e.end(), {0x00, std::uint8_t(0x90 | ch), key, 0x50});
      Quantity(e, 240);
      e.insert(e.end(), {std::uint8_t(0x80 | ch), key, 0x00});
    }
    e.insert(e.end(), {0x00, 0xFF, 0x2F, 0x00});
    track(e);
  }
  return f;
}

void BM_Mix16EffectsAndMidiSong(benchmark::State& state) {
  const auto soundfont = audio::FindSoundFont("", "");
  std::string error;
  std::unique_ptr<platform::cMidiSynth> synth;
  if (soundfont) synth = platform::cMidiSynth::Create(*soundfont, kRate, error);
  // A missing SoundFont or a synth that fails to start skips the case instead of failing it.
  if (!synth) {
    state.SkipWithError("no General MIDI SoundFont");
    return;
  }
  const std::vector<std::uint8_t> file = MakeSong(2000);
  auto song = std::make_shared<audio::cSmfSong>();
  std::string message;
  // The song is parsed once outside the timed loop, so only playback is measured.
  if (!audio::ReadSmf(file.data(), file.size(), "bench", *song, message)) {
    state.SkipWithError(message.c_str());
    return;
  }
  audio::cMixer mixer(kRate);
  // The music gets only a raw pointer to the synth, so synth must stay declared before mixer and
  // be destroyed after it.
  mixer.SetMusic(audio::kMusicMidi, std::make_shared<audio::cMidiMusic>(song, synth.get(), kRate, true, 1.0f));
  // Sixteen effects of 0.1 s each, started again whenever they end.
  std::vector<std::shared_ptr<audio::cPcm>> clips;
  for (int v = 0; v < kEffects; ++v) {
    auto pcm = std::make_shared<audio::cPcm>();
    // 4800 frames is 0.1 s at kRate, stored as interleaved left and right floats.
    pcm->stereo.resize(4800 * 2);
    // A ramp of period 97 samples scaled into 0 to 0.24, its step differing per effect (v + 3).
    for (std::size_t i = 0; i < pcm->stereo.size(); ++i) pcm->stereo[i] = static_cast<float>((i * (v + 3)) % 97) / 400.0f;
    clips.push_back(pcm);
  }
  std::vector<float> out(kBlock * 2);
  double cpu = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    // One timed iteration renders blocks until at least kRate frames, roughly one second of sound,
    // which the core-share counter assumes.
    for (int done = 0; done < kRate; done += kBlock) {
      // Exactly one multiple of 512 falls in each 4800-frame window, so all sixteen effects
      // restart once per window: at done 0, then 5120 (5120 % 4800 = 320), and so on.
      if (done % 4800 < kBlock)
        for (int v = 0; v < kEffects; ++v) mixer.Play(v, clips[static_cast<std::size_t>(v)], 0.5f);
      // Clearing keeps samples from the previous block out of out before Render writes into it.
      std::fill(out.begin(), out.end(), 0.0f);
      mixer.Render(out.data(), kBlock);
      benchmark::DoNotOptimize(out.data());
    }
    // Only rendering time counts; the SoundFont, parsing and clip setup stay outside the sum.
    cpu += CpuSeconds() - start;
  }
  // Processor seconds per second of sound.
  state.counters["core_share_%"] = 100.0 * cpu / static_cast<double>(state.iterations());
}
// Wall time sets the iteration count and the reported time, while the counter uses processor time.
BENCHMARK(BM_Mix16EffectsAndMidiSong)->Unit(benchmark::kMillisecond)->UseRealTime();

// Member order matters: dir is declared before path, so it exists when path is built from it.
struct cMegabyteSong {
  test::cTempDir dir;
  std::filesystem::path path = dir / "big.mid";
  cMegabyteSong() {
    const std::vector<std::uint8_t> song = MakeSong(9000);  // about 1.1 MB
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // any Read.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(song.data()), std::streamsize(song.size()));
  }
  std::vector<std::uint8_t> Read() const {
    std::ifstream in(path, std::ios::binary);
    // Stream-buffer iterators copy the raw bytes without skipping whitespace.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
};

void BM_SmfPlainRead(benchmark::State& state) {
  cMegabyteSong s;
  for (auto _ : state) benchmark::DoNotOptimize(s.Read());
  // Bytes per second uses the file size, so this baseline and the load case report comparable
  // rates.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(std::filesystem::file_size(s.path)));
}
BENCHMARK(BM_SmfPlainRead)->Unit(benchmark::kMillisecond);

void BM_SmfLoadAndMerge(benchmark::State& state) {
  cMegabyteSong s;
  for (auto _ : state) {
    const std::vector<std::uint8_t> bytes = s.Read();
    audio::cSmfSong song;
    std::string message;
    if (!audio::ReadSmf(bytes.data(), bytes.size(), "big.mid", song, message)) state.SkipWithError(message.c_str());
    // SmfImage is the merge step; keeping its result stops the compiler from dropping the work.
    benchmark::DoNotOptimize(audio::SmfImage(song));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(std::filesystem::file_size(s.path)));
}
BENCHMARK(BM_SmfLoadAndMerge)->Unit(benchmark::kMillisecond);

}  // namespace

// Playing: the sequencer's sample timing and loops, the mixer's effect voices,
// the effect volume levels, and the music manager's slots and rules.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "audio/mixer.h"
#include "audio/music_manager.h"
#include "audio/resampler.h"
#include "audio/sequencer.h"
#include "audio/smf.h"
#include "audio/sound_effects.h"
#include "audio/wav_reader.h"
#include "audio_bytes.h"
#include "support/temp_dir.h"

namespace m4::audio {
namespace {

using test::Cat;
using test::tBytes;

constexpr int kRate = 48000;

cSmfSong Song(const tBytes& events, int division = 480) {
  const tBytes file = Cat({test::Mthd(0, 1, division), test::Mtrk(events)});
  cSmfSong song;
  std::string message;
  EXPECT_TRUE(ReadSmf(file.data(), file.size(), "song", song, message)) << message;
  return song;
}

// The sample positions at which events are sent, over `frames` frames run in
// blocks of `block`.
struct cSent {
  std::int64_t sample;
  std::uint8_t status, data1;
};
std::vector<cSent> RunSong(cSequencer& seq, int frames, int block, int* notesOff = nullptr) {
  std::vector<cSent> sent;
  std::int64_t at = 0;
  for (int done = 0; done < frames; done += block) {
    seq.Run(
        block, [&](int n) { at += n; }, [&](const cSmfEvent& e) { sent.push_back({at, e.status, e.data1}); },
        [&] {
          if (notesOff) ++*notesOff;
        });
  }
  return sent;
}

TEST(Sequencer, SendsEachEventAtItsSampleUnderTheTempoInForce) {
  // 480 ticks a quarter: 480 ticks at 120 bpm are 0.5 s (24000 samples); after
  // the change to 60 bpm, 240 ticks are another 0.5 s.
  const auto song = std::make_shared<cSmfSong>(Song({0x00, 0x90, 0x3C, 0x64,                    // t=0
                                                     0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // t=480 60 bpm
                                                     0x00, 0x80, 0x3C, 0x00,                    // t=480
                                                     0x81, 0x70, 0x90, 0x3E, 0x64,              // t=720
                                                     0x01, 0xFF, 0x2F, 0x00}));                 // end t=721
  for (int block : {1, 333, 512, 4800}) {
    cSequencer seq(song, kRate, false);
    int notesOff = 0;
    const auto sent = RunSong(seq, 96000, block, &notesOff);
    ASSERT_EQ(sent.size(), 3u) << block;
    EXPECT_EQ(sent[0].sample, 0) << block;
    EXPECT_EQ(sent[1].sample, 24000) << block;
    EXPECT_EQ(sent[2].sample, 48000) << block;
    EXPECT_TRUE(seq.Ended()) << block;
    EXPECT_EQ(notesOff, 1) << block;
  }
}

TEST(Sequencer, ALoopingSongRestartsAtItsFirstEventWithoutDrift) {
  // One pass: a note at t=0 and t=1, end at t=7 ticks of 96 a quarter at 120
  // bpm: 7 × 500000 × 48000 / (10^6 × 96) = 1750 samples exactly, with the
  // second note at 250.
  const auto song = std::make_shared<cSmfSong>(
      Song({0x00, 0x90, 0x3C, 0x64, 0x01, 0x90, 0x3E, 0x64, 0x06, 0xFF, 0x2F, 0x00}, 96));
  cSequencer seq(song, kRate, true);
  int notesOff = 0;
  const int passes = 1000;
  const auto sent = RunSong(seq, 1750 * passes, 700, &notesOff);  // blocks across the passes
  ASSERT_EQ(sent.size(), 2u * passes);
  for (int p = 0; p < passes; ++p) {
    EXPECT_EQ(sent[2 * p].sample, 1750LL * p) << p;
    EXPECT_EQ(sent[2 * p + 1].sample, 1750LL * p + 250) << p;
  }
  EXPECT_FALSE(seq.Ended());
  // Every pass but the last ends with the notes released; the last one's end
  // falls on the first sample after the run.
  EXPECT_EQ(notesOff, passes - 1);
}

TEST(Sequencer, ASongOfNoLengthEndsInsteadOfLoopingForEver) {
  const auto song = std::make_shared<cSmfSong>(Song({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}));
  cSequencer seq(song, kRate, true);
  EXPECT_EQ(RunSong(seq, 4800, 4800).size(), 1u);
  EXPECT_TRUE(seq.Ended());
}

std::shared_ptr<cPcm> Ramp(int frames) {
  auto pcm = std::make_shared<cPcm>();
  for (int i = 0; i < frames; ++i) pcm->stereo.insert(pcm->stereo.end(), {float(i + 1), -float(i + 1)});
  return pcm;
}

std::vector<float> Mix(cMixer& m, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.0f);
  m.Render(out.data(), frames);
  return out;
}

TEST(Mixer, ASecondPlayOfABusyVoiceRestartsItAndVoicesAdd) {
  cMixer m(kRate);
  m.Play(1, Ramp(10), 1.0f);
  EXPECT_EQ(Mix(m, 3), (std::vector<float>{1, -1, 2, -2, 3, -3}));
  m.Play(1, Ramp(10), 0.5f);  // cuts the first off
  m.Play(2, Ramp(2), 1.0f);
  EXPECT_EQ(Mix(m, 3), (std::vector<float>{0.5f + 1, -0.5f - 1, 1 + 2, -1 - 2, 1.5f, -1.5f}));
  EXPECT_EQ(m.ActiveVoices(), 1);
}

TEST(EffectVolume, LevelsGiveTheAttenuationTableAsGains) {
  const int expected[] = {-10000, -3000, -2000, -1300, -800, -500, -300, -150, -80, -30, 0};
  for (int level = 0; level <= 10; ++level) EXPECT_EQ(EffectVolumeAttenuation(level), expected[level]) << level;
  EXPECT_EQ(AttenuationGain(kSilentAttenuation), 0.0f);
  EXPECT_EQ(AttenuationGain(0), 1.0f);
  EXPECT_NEAR(AttenuationGain(-2000), 0.1f, 1e-6);
  EXPECT_NEAR(AttenuationGain(-600), 0.501187f, 1e-5);
}

// Sound effects on a mixer, from files in a temporary project folder.
struct cEffectsFixture {
  test::cTempDir dir;
  std::vector<std::string> log;
  cMixer mixer{kRate};
  cSoundEffects effects{&mixer, {[this](const std::string& p) { return dir.path() / p; },
                                 [](const std::string& p) { return p; },
                                 [this](const std::string& line) { log.push_back(line); }}};
  void Write(const std::string& name, const tBytes& b) { dir.Write(name, std::string(b.begin(), b.end())); }
};

TEST(SoundEffects, SlotsLoadPlayAtTheLevelAndBadFilesStaySilent) {
  cEffectsFixture f;
  tBytes loud;
  for (int i = 0; i < 480; ++i) test::Le(loud, 0x4000, 2);  // 16-bit mono, half scale, 10 ms at 48 kHz
  f.Write("ok.wav", test::Wav(1, kRate, 16, loud));
  f.Write("adpcm.wav", test::Riff(Cat({test::Chunk("fmt ", test::Fmt(2, 1, 8000, 4, 18)), test::Chunk("data", {1})})));
  f.effects.LoadSounds({{"ok.wav"}, {"adpcm.wav"}, {"missing.wav"}, {""}}, EffectVolumeAttenuation(5));
  EXPECT_EQ(f.log, (std::vector<std::string>{
                       "adpcm.wav の読み込みに失敗しました…\nPCM形式以外の形式です。\n本ソフトではPCM形式のみ再生できます。",
                       "adpcm.wav の読み込みに失敗しました！", "missing.wav の読み込みに失敗しました！"}));
  for (int slot = 1; slot < 4; ++slot) {
    f.effects.PlaySoundSlot(slot);
    EXPECT_EQ(Mix(f.mixer, 4), std::vector<float>(8, 0.0f)) << slot;
  }
  f.effects.PlaySoundSlot(0);
  EXPECT_NEAR(Mix(f.mixer, 1)[0], 0.5f * AttenuationGain(-500), 1e-6);
  f.effects.SetEffectVolumeLevel(0);
  EXPECT_EQ(Mix(f.mixer, 1)[0], 0.0f);
  f.effects.SetEffectVolumeLevel(10);
  EXPECT_NEAR(Mix(f.mixer, 1)[0], 0.5f, 1e-6);
}

// An effect recorded at another rate than the mixer's is heard converted to
// the mixer's rate, whole, and the same at every play.
TEST(SoundEffects, AnEffectAtAnotherRatePlaysConvertedToTheMixersRate) {
  cEffectsFixture f;
  tBytes wave;
  for (int i = 0; i < 240; ++i) test::Le(wave, static_cast<std::uint32_t>((i * 97) % 4000) & 0xFFFF, 2);
  const tBytes file = test::Wav(1, kRate / 2, 16, wave);
  f.Write("half.wav", file);
  f.effects.LoadSounds({{"half.wav"}}, 0);
  cWavData wav;
  ASSERT_EQ(ReadWav(file.data(), file.size(), wav), eWavResult::kOk);
  const std::vector<float> stereo = WavToStereo(wav);
  std::vector<float> want = ResampleClip(stereo.data(), stereo.size() / 2, kRate / 2, kRate);
  ASSERT_EQ(want.size(), 480u * 2);
  want.resize(want.size() + 8, 0.0f);  // then silence
  for (int play = 0; play < 2; ++play) {
    f.effects.PlaySoundSlot(0);
    EXPECT_EQ(Mix(f.mixer, 484), want) << "play " << play;
  }
}

TEST(MusicVolume, SlotVolumesMapToTheOggAndMidiVolumes) {
  EXPECT_EQ(OggVolume(100), std::nullopt);
  EXPECT_EQ(OggVolume(50), 0.5f);
  EXPECT_EQ(OggVolume(0), 0.0f);
  EXPECT_EQ(MidiMasterVolume(100), 0);
  EXPECT_EQ(MidiMasterVolume(0), -127);
  EXPECT_EQ(MidiMasterVolume(50), -64);
  EXPECT_EQ(MidiGain(100), 1.0f);
  EXPECT_EQ(MidiGain(0), 0.0f);
}

struct cMusicFixture {
  test::cTempDir dir;
  std::vector<std::string> log, boxes;
  cMixer mixer{kRate};
  cMusicManager music{&mixer, nullptr, Env(true)};
  cMusicManager::cEnv Env(bool ogg) {
    return {[this](const std::string& p) { return dir.path() / p; }, [](const std::string& p) { return p; },
            [this](const std::string& line) { log.push_back(line); },
            [this](const std::string& text) { boxes.push_back(text); }, ogg};
  }
  void WriteSong(const std::string& name) {
    const tBytes b = Cat({test::Mthd(0, 1, 96), test::Mtrk({0x00, 0x90, 0x3C, 0x64, 0x60, 0xFF, 0x2F, 0x00})});
    dir.Write(name, std::string(b.begin(), b.end()));
  }
};

TEST(MusicManager, SetMusicSlotSortsPathsByExtension) {
  cMusicFixture f;
  struct Case {
    const char* path;
    int result;
    eSlotKind kind;
    const char* ogg;
    const char* midi;
  } cases[] = {
      {"bgm\\a.ogg", 1, kSlotOgg, "bgm\\a.ogg", ""},
      {"bgm\\a.OGG", 1, kSlotOgg, "bgm\\a.OGG", ""},
      {"bgm\\a.mid", 1, kSlotMidi, "", "bgm\\a.mid"},
      {"bgm\\a.MID", 1, kSlotMidi, "", "bgm\\a.mid"},
      {"bgm\\a.wav", 0, kSlotUndecided, "bgm\\a.wav", "bgm\\a.wav"},
      {"bgm.d\\noext", 0, kSlotUndecided, "", ""},
  };
  for (const Case& c : cases) {
    cMusicManager m(nullptr, nullptr, {});
    EXPECT_EQ(m.SetMusicSlot(2, c.path, 70), c.result) << c.path;
    EXPECT_EQ(m.Kind(2), c.kind) << c.path;
    EXPECT_EQ(m.OggEntry(2).path, c.ogg) << c.path;
    EXPECT_EQ(m.MidiEntry(2).path, c.midi) << c.path;
  }
}

TEST(MusicManager, ForceAndTheCurrentSlotDecideWhetherMusicRestarts) {
  cMusicFixture f;
  f.WriteSong("bgm/a.mid");
  f.music.InitMusic(1, kMusicSlots, 0);
  f.music.SetMusicSlot(0, "bgm/a.MID", 100);
  EXPECT_EQ(f.music.PlayMusic(0, 0, 1, 0, 0), 1);
  EXPECT_EQ(f.music.Playing(), kPlayingMidi);
  EXPECT_EQ(f.music.NowPlaying(), "bgm/a.MID");
  // The slot playing is not started again without force, so a file gone since
  // does not matter; forced, the start fails and leaves the channel silent.
  std::filesystem::remove(f.dir / "bgm/a.mid");
  EXPECT_EQ(f.music.PlayMusic(0, 0, 1, 0, 0), 1);
  EXPECT_EQ(f.music.NowPlaying(), "bgm/a.MID");
  EXPECT_EQ(f.music.PlayMusic(0, 0, 1, 0, 1), 0);
  EXPECT_EQ(f.music.CurrentSlot(), -1);
  EXPECT_EQ(f.music.NowPlaying(), std::nullopt);
  EXPECT_EQ(f.log, std::vector<std::string>{"Midi bgm/a.mid Create ファイルが開けません"});
  // The next request for any slot tries again.
  f.WriteSong("bgm/a.mid");
  EXPECT_EQ(f.music.PlayMusic(0, 0, 1, 0, 0), 1);
  EXPECT_EQ(f.music.NowPlaying(), "bgm/a.MID");
  f.music.StopMusic();
  EXPECT_EQ(f.music.NowPlaying(), std::nullopt);
}

TEST(MusicManager, OtherExtensionsAreTriedAsOggThenMidiAndFailBoth) {
  cMusicFixture f;
  f.WriteSong("bgm/a.wav");  // even a MIDI file: the own player takes only .mid
  f.music.InitMusic(1, kMusicSlots, 0);
  EXPECT_EQ(f.music.SetMusicSlot(4, "bgm/a.wav", 100), 0);
  EXPECT_EQ(f.music.PlayMusic(0, 4, 1, 0, 1), 0);
  EXPECT_EQ(f.music.Playing(), kPlayingNothing);
}

TEST(MusicManager, WithoutTheOggPlayerInitSaysSoAndMidiStillPlays) {
  cMusicFixture f;
  cMusicManager music(&f.mixer, nullptr, f.Env(false));
  EXPECT_EQ(music.InitMusic(1, kMusicSlots, 0), 0);
  EXPECT_EQ(f.boxes, std::vector<std::string>{"oggの初期化に失敗！"});
  EXPECT_TRUE(music.Enabled());
  f.WriteSong("bgm/a.mid");
  music.SetMusicSlot(1, "bgm/a.mid", 100);
  EXPECT_EQ(music.PlayMusic(0, 1, 1, 0, 1), 1);
  // Released, the manager does nothing at all.
  music.ReleaseMusic();
  EXPECT_EQ(music.PlayMusic(0, 1, 1, 0, 1), 1);
  EXPECT_EQ(music.NowPlaying(), std::nullopt);
}

}  // namespace
}  // namespace m4::audio

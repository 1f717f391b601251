// The WAV and standard MIDI file readers: what they take, what they refuse and
// with which words, and the merge of a format-1 file into one track.
#include <gtest/gtest.h>

#include "audio/smf.h"
#include "audio/wav_reader.h"
#include "audio_bytes.h"

namespace m4::audio {
namespace {

using test::Cat;
using test::Chunk;
using test::Fmt;
using test::Riff;
using test::tBytes;

// Each case builds a file image with the helpers, reads it into a fresh cWavData and checks three
// things: the result code, the log text WavRefusalText builds for that code and a path, and how
// many frames were kept, which is 0 for every refused file.
TEST(WavReader, TakesPcmAndRefusesTheRestWithItsMessage) {
  // Two channels of 16 bits make 4 bytes a frame, so these 8 little-endian bytes are two frames:
  // 0x0001 and 0x7FFF, then 0x0002 and 0x8000.
  const tBytes stereo16 = {0x01, 0x00, 0xFF, 0x7F, 0x02, 0x00, 0x00, 0x80};  // two frames
  struct Case {
    const char* name;
    tBytes file;
    eWavResult result;
    const char* message;  // the part of the log text after the path; "" for none
    // Only whole frames of the stored data are counted: in the beyond-the-file case the chunk
    // claims 4000 bytes but only 6 follow, and at 4 bytes a frame that keeps 1 frame and drops the
    // last 2 bytes.
    std::size_t frames;
  } cases[] = {
      {"stereo 16-bit at 44.1 kHz", test::Wav(2, 44100, 16, stereo16), eWavResult::kOk, "", 2},
      {"mono 8-bit at 8 kHz", test::Wav(1, 8000, 8, {0x80, 0xFF, 0x00}), eWavResult::kOk, "", 3},
      {"a format block of 18 bytes", Riff(Cat({Chunk("fmt ", Fmt(1, 1, 22050, 8, 18)), Chunk("data", {1, 2})})),
       eWavResult::kOk, "", 2},
      {"a data length beyond the file keeps whole frames",
       Riff(Cat({Chunk("fmt ", Fmt(1, 2, 22050, 16)), Chunk("data", {1, 2, 3, 4, 5, 6}, 4000)})), eWavResult::kOk, "", 1},
      {"0 bytes", {}, eWavResult::kNotWave, " の読み込みに失敗しました…\n不正なファイルです。", 0},
      {"RIFF of another form", [] { tBytes b = test::Wav(1, 8000, 8, {1}); b[8] = 'A'; return b; }(),
       eWavResult::kNotWave, " の読み込みに失敗しました…\n不正なファイルです。", 0},
      {"no format chunk", Riff(Chunk("data", {1, 2})), eWavResult::kNoFormat, "", 0},
      {"a format block of 20 bytes",
       Riff(Cat({Chunk("fmt ", Fmt(1, 1, 8000, 8, 20)), Chunk("data", {1})})), eWavResult::kBadFormat,
       " の読み込みに失敗しました…\n対応していない形式か、不正なwavファイルです。\n本ソフトではPCM形式のみ再生できます。", 0},
      {"a format block cut off", Riff(Chunk("fmt ", Fmt(1, 1, 8000, 8, 16), 30)), eWavResult::kBadFormat,
       " の読み込みに失敗しました…\n対応していない形式か、不正なwavファイルです。\n本ソフトではPCM形式のみ再生できます。", 0},
      {"compressed (ADPCM)", Riff(Cat({Chunk("fmt ", Fmt(2, 1, 8000, 4, 18)), Chunk("data", {1})})),
       eWavResult::kNotPcm, " の読み込みに失敗しました…\nPCM形式以外の形式です。\n本ソフトではPCM形式のみ再生できます。", 0},
      {"no data chunk", Riff(Chunk("fmt ", Fmt(1, 1, 8000, 8))), eWavResult::kNoData, "", 0},
      {"an empty data chunk", test::Wav(1, 8000, 8, {}), eWavResult::kNoData, "", 0},
      {"24-bit samples", test::Wav(1, 8000, 24, {1, 2, 3}), eWavResult::kUnsupported, "生成失敗！", 0},
      {"three channels", test::Wav(3, 8000, 8, {1, 2, 3}), eWavResult::kUnsupported, "生成失敗！", 0},
      {"a rate of 0", test::Wav(1, 0, 8, {1}), eWavResult::kUnsupported, "生成失敗！", 0},
  };
  for (const Case& c : cases) {
    cWavData wav;
    EXPECT_EQ(ReadWav(c.file.data(), c.file.size(), wav), c.result) << c.name;
    // A case with a suffix expects the path followed by it; a case with none expects no text at
    // all, as for the missing format chunk, the missing data chunk and the empty data chunk.
    EXPECT_EQ(WavRefusalText(c.result, "wave\\a.wav"), *c.message ? std::string("wave\\a.wav") + c.message : "")
        << c.name;
    EXPECT_EQ(wav.Frames(), c.frames) << c.name;
  }
}

TEST(WavReader, SamplesBecomeStereoFloats) {
  // 8-bit samples are unsigned around 0x80 and scaled by 1/128, so 0x80 gives 0, 0xFF gives
  // 127/128 and 0x00 gives -1; a mono sample fills both channels of its frame.
  cWavData mono8;
  const tBytes m = test::Wav(1, 8000, 8, {0x80, 0xFF, 0x00});
  ASSERT_EQ(ReadWav(m.data(), m.size(), mono8), eWavResult::kOk);
  EXPECT_EQ(WavToStereo(mono8), (std::vector<float>{0, 0, 127 / 128.0f, 127 / 128.0f, -1, -1}));
  // 16-bit samples are signed and scaled by 1/32768, so 0x8000 gives -1 and 0x7FFF gives
  // 32767/32768.
  cWavData stereo16;
  const tBytes s = test::Wav(2, 8000, 16, {0x00, 0x80, 0xFF, 0x7F});
  ASSERT_EQ(ReadWav(s.data(), s.size(), stereo16), eWavResult::kOk);
  EXPECT_EQ(WavToStereo(stereo16), (std::vector<float>{-1, 32767 / 32768.0f}));
}

// A format-1 file of three tracks: a conductor track that ends early with two
// tempo changes, a melody with running status, and a bass line. The absolute
// times are worked by hand from the delta times.
tBytes ThreeTrackSong() {
  // Delta times are variable-length quantities of 7 bits a byte, the top bit marking that more
  // bytes follow: 0x83 0x60 is 3 × 128 + 0x60 = 480.
  const tBytes conductor = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,   // t=0 tempo 500000
                            0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // t=480 tempo 1000000
                            0x00, 0xFF, 0x2F, 0x00};                       // ends at 480
  // 0x87 0x40 is 7 × 128 + 64 = 960 ticks, which puts the second note's off at 480 + 960 = 1440.
  const tBytes melody = {0x00, 0xC0, 0x05,               // t=0 program 5
                         0x00, 0x90, 0x3C, 0x64,         // t=0 note on 60
                         0x83, 0x60, 0x3C, 0x00,         // t=480 (running status) note 60 off
                         0x00, 0x3E, 0x64,               // t=480 note on 62
                         0x87, 0x40, 0x80, 0x3E, 0x00,   // t=1440 note off 62
                         0x00, 0xFF, 0x2F, 0x00};        // ends at 1440
  // 0x81 0x70 is 240 and 0x89 0x30 is 1200, so the note off falls at 1440, and the last delta of
  // 0x60 = 96 puts this track's end at 1536, the latest of the three.
  const tBytes bass = {0x81, 0x70, 0x91, 0x24, 0x50,          // t=240 note on 36 on channel 2
                       0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7,    // t=240 system exclusive
                       0x89, 0x30, 0x81, 0x24, 0x00,          // t=1440 note off
                       0x60, 0xFF, 0x2F, 0x00};               // ends at 1536
  // Each track chunk's length is taken from its event bytes, so every chunk is exactly as long as
  // what it holds.
  return Cat({test::Mthd(1, 3, 480), test::Mtrk(conductor), test::Mtrk(melody), test::Mtrk(bass)});
}

TEST(SmfReader, MergesAFormatOneFileInTimeOrder) {
  const tBytes file = ThreeTrackSong();
  cSmfSong song;
  std::string message;
  ASSERT_TRUE(ReadSmf(file.data(), file.size(), "bgm\\a.mid", song, message)) << message;
  struct Expected {
    std::uint32_t tick;
    std::uint8_t status, data1;
  } expected[] = {
      {0, 0xFF, 0x51}, {0, 0xC0, 5}, {0, 0x90, 60},       // equal times keep track order
      {240, 0x91, 36}, {240, 0xF0, 0},                   //
      {480, 0xFF, 0x51}, {480, 0x90, 60}, {480, 0x90, 62},  //
      {1440, 0x80, 62}, {1440, 0x81, 36},
  };
  // None of the three end markers is among the merged events; the song's end is kept apart in
  // endTick.
  ASSERT_EQ(song.events.size(), std::size(expected));
  for (std::size_t i = 0; i < song.events.size(); ++i) {
    EXPECT_EQ(song.events[i].tick, expected[i].tick) << i;
    EXPECT_EQ(song.events[i].status, expected[i].status) << i;
    // data1 is not compared for the system exclusive event, so only its tick and status are held
    // fixed.
    if (expected[i].status != 0xF0) {
      EXPECT_EQ(song.events[i].data1, expected[i].data1) << i;
    }
  }
  // Index 5 is the conductor's second tempo event at tick 480, and TempoOf gives that event's
  // 1000000.
  EXPECT_EQ(TempoOf(song, song.events[5]), 1000000u);
  // The early end of the conductor track does not end the song.
  EXPECT_EQ(song.endTick, 1536u);
  EXPECT_EQ(song.division, 480);

  // The merged image is a format-0 file that reads back as the same song.
  const std::vector<std::uint8_t> image = SmfImage(song);
  // The header chunk is 14 bytes: tag, 4-byte length and the 6 bytes of format, track count and
  // division, here format 0 with one track.
  EXPECT_EQ(tBytes(image.begin(), image.begin() + 14), test::Mthd(0, 1, 480));
  cSmfSong again;
  ASSERT_TRUE(ReadSmf(image.data(), image.size(), "image", again, message)) << message;
  ASSERT_EQ(again.events.size(), song.events.size());
  for (std::size_t i = 0; i < song.events.size(); ++i) {
    EXPECT_EQ(again.events[i].tick, song.events[i].tick) << i;
    EXPECT_EQ(again.events[i].status, song.events[i].status) << i;
    // Comparing sizes as well checks that each event, the system exclusive one included, keeps its
    // byte length through the image.
    EXPECT_EQ(again.events[i].size, song.events[i].size) << i;
  }
  EXPECT_EQ(again.endTick, song.endTick);
}

// The message is "Midi", the path and "Init", then the reason, and a refused file must leave the
// song with no events.
TEST(SmfReader, RefusesBadFilesWithAMessageNamingThem) {
  using test::kEndOfTrack;
  using test::Mthd;
  using test::Mtrk;
  const tBytes note = {0x00, 0x90, 0x3C, 0x64};
  // In the five-byte quantity case four bytes with the top bit set come before 0x01, one past the
  // four-byte limit; in the SMPTE case the division has its top bit set.
  struct Case {
    const char* name;
    tBytes file;
    const char* message;  // after "Midi bgm\a.mid Init "
  } cases[] = {
      {"0 bytes", {}, "標準MIDIでない(4)"},
      {"not MThd", Cat({{'R', 'I', 'F', 'F', 0, 0, 0, 6}, Mtrk(kEndOfTrack)}), "標準MIDIでない(4)"},
      {"header length 7", Cat({Mthd(0, 1, 96, 7), Mtrk(kEndOfTrack)}), "標準MIDIでない(6)"},
      {"format 2", Cat({Mthd(2, 1, 96), Mtrk(kEndOfTrack)}), "対応フォーマットが2でない"},
      {"format 3", Cat({Mthd(3, 1, 96), Mtrk(kEndOfTrack)}), "対応フォーマットが0または1でない"},
      {"no track chunk after the header", Cat({Mthd(0, 1, 96), {'X', 'T', 'r', 'k', 0, 0, 0, 0}}),
       "標準MIDIでない(4)"},
      {"division 0", Cat({Mthd(0, 1, 0), Mtrk(kEndOfTrack)}), "a time division of 0"},
      {"SMPTE division", Cat({Mthd(0, 1, 0xE728), Mtrk(kEndOfTrack)}), "SMPTE time division is not played"},
      {"a track longer than the file", Cat({Mthd(0, 1, 96), Mtrk(kEndOfTrack, 1000)}),
       "track 1 is longer than the file"},
      {"65535 tracks claimed, one there", Cat({Mthd(1, 65535, 96), Mtrk(kEndOfTrack)}),
       "track 2 of 65535 is missing"},
      {"a quantity of 5 bytes", Cat({Mthd(0, 1, 96), Mtrk({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x64})}),
       "track 1: a variable-length quantity of more than 4 bytes"},
      {"running status at the start of a track", Cat({Mthd(0, 1, 96), Mtrk({0x00, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00})}),
       "track 1: running status without a status byte before it"},
      {"no end marker", Cat({Mthd(0, 1, 96), Mtrk(note)}), "track 1: a track without an end marker"},
      {"a note cut off", Cat({Mthd(0, 1, 96), Mtrk({0x00, 0x90, 0x3C})}), "track 1: cut off"},
      {"a meta event longer than its track", Cat({Mthd(0, 1, 96), Mtrk({0x00, 0xFF, 0x01, 0x7F, 0x41})}),
       "track 1: an event longer than its track"},
      {"zero tempo", Cat({Mthd(0, 1, 96), Mtrk(Cat({{0x00, 0xFF, 0x51, 0x03, 0, 0, 0}, kEndOfTrack}))}),
       "track 1: a tempo of zero"},
      {"no tracks", Cat({Mthd(0, 0, 96), Mtrk(kEndOfTrack)}), "no tracks"},
  };
  for (const Case& c : cases) {
    cSmfSong song;
    std::string message;
    EXPECT_FALSE(ReadSmf(c.file.data(), c.file.size(), "bgm\\a.mid", song, message)) << c.name;
    EXPECT_EQ(message, std::string("Midi bgm\\a.mid Init ") + c.message) << c.name;
    // This holds even where a track's events were read before the refusal, as with the note that
    // has no end marker after it.
    EXPECT_TRUE(song.events.empty()) << c.name;
  }
}

}  // namespace
}  // namespace m4::audio

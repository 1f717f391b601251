/*
 * Renders the sample game's sound effects and music into the output folder: tone glides become
 * 8-bit mono WAV files, two songs become two-track MIDI files, and one song is synthesised and
 * encoded as Ogg Vorbis. Render produces float samples in -1..1, which WriteWav quantises. Track
 * builds one MIDI track chunk, and WriteMidi joins two of them under a header. Perform mixes
 * melody and bass at 44,100 Hz for WriteOgg. Every file goes through WriteBytes, and
 * WriteSampleSounds tries each writer even after one fails.
 */
#include "sounds.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 22050;  // the player mixes effects at 22,050 Hz, 8 bits, mono

// Errors from creating the folder are ignored, because fopen then fails and reports them. The
// function returns false if opening, a short write or closing fails, and it closes the file in
// each of those cases.
bool WriteBytes(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}
// Appends the low n bytes of v, least significant first, as RIFF needs. Be below does the reverse
// for MIDI, so Be(s, 0x0102, 2) appends 01 02.
void Le(std::string& s, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Be(std::string& s, std::uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// ---- effects: a few tones, each a pitch glide with a wave shape and decay ----
enum class eWave { Square, Triangle, Noise };
struct cTone {
  double fromHz, toHz, seconds;
  eWave wave;
};

// Tones are concatenated in order. Each lasts seconds * 22050 samples, truncated, so 0.04 s gives
// 882 samples. The noise seed is set once per call, so two noise tones in one call continue the
// same sequence.
std::vector<float> Render(std::initializer_list<cTone> tones) {
  std::vector<float> out;
  std::uint32_t noise = 0x12345678u;  // fixed seed: the same hiss on every run
  for (const cTone& t : tones) {
    const int n = static_cast<int>(t.seconds * kRate);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
      // k runs from 0 to just under 1 through the tone. It drives both the linear glide from
      // fromHz to toHz and the linear fade to zero.
      const double k = static_cast<double>(i) / n;
      // Phase is counted in cycles and accumulated rather than computed as f * t, so a gliding
      // pitch has no jumps in the wave.
      phase += (t.fromHz + (t.toHz - t.fromHz) * k) / kRate;
      double v = 0;
      switch (t.wave) {
        case eWave::Square: v = std::fmod(phase, 1.0) < 0.5 ? 0.6 : -0.6; break;
        case eWave::Triangle: v = 4 * std::fabs(std::fmod(phase, 1.0) - 0.5) - 1; break;
        case eWave::Noise:
          noise = noise * 1664525u + 1013904223u;
          // The top 16 bits of the generator, 0..65535, map to -1..just under 1.
          v = static_cast<double>(noise >> 16) / 32768.0 - 1.0;
          break;
      }
      // The final level is the wave times a 40-sample ramp-in times the fade times 0.8. A square
      // wave therefore peaks at 0.48, while triangle and noise can reach 0.8.
      const double attack = std::min(1.0, i / 40.0);  // no click at the start
      out.push_back(static_cast<float>(v * attack * (1 - k) * 0.8));
    }
  }
  return out;
}

bool WriteWav(const fs::path& path, const std::vector<float>& samples) {
  std::string s = "RIFF";
  // Writes the RIFF size as 36 header bytes after this field plus one byte per sample, since the
  // data is mono and 8-bit.
  Le(s, 36 + static_cast<std::uint32_t>(samples.size()), 4);
  s += "WAVEfmt ";
  // Writes the fmt chunk: size 16, PCM format 1, one channel, the rate, a byte rate equal to the
  // rate, block align 1 and 8 bits per sample.
  Le(s, 16, 4), Le(s, 1, 2), Le(s, 1, 2), Le(s, kRate, 4), Le(s, kRate, 4), Le(s, 1, 2), Le(s, 8, 2);
  s += "data";
  Le(s, static_cast<std::uint32_t>(samples.size()), 4);
  // 8-bit WAV samples are unsigned and centred on 128, so a peak of 0.48 becomes 128 + 61 = 189
  // and -1..1 maps to 1..255.
  for (float v : samples) s.push_back(static_cast<char>(static_cast<std::uint8_t>(128 + std::lround(v * 127))));
  return WriteBytes(path, s);
}

// ---- music: melodies as note lists (MIDI note, length in eighths; 0 is a rest) ----
struct cNote {
  // note is a MIDI note number, where 0 means a rest of the given length.
  int note, eighths;
};
struct cSong {
  int tempo;  // quarter notes per minute
  // The General MIDI program for the melody channel. WriteMidi always gives the bass program 33.
  int program;
  std::vector<cNote> melody, bass;
};

const cSong kTitle = {
    132, 80,
    {{72, 2}, {76, 2}, {79, 3}, {77, 1}, {76, 2}, {74, 2}, {72, 4}, {74, 2}, {76, 2}, {77, 2}, {79, 2}, {81, 4},
     {79, 4}, {77, 2}, {76, 2}, {74, 2}, {72, 2}, {71, 2}, {72, 2}, {74, 4}, {72, 8}},
    {{48, 4}, {48, 4}, {53, 4}, {55, 4}, {48, 4}, {53, 4}, {57, 4}, {55, 4}, {53, 4}, {52, 4}, {50, 4}, {55, 4},
     {48, 8}}};
const cSong kStage = {
    150, 81,
    {{67, 1}, {0, 1}, {67, 1}, {69, 1}, {71, 2}, {67, 2}, {72, 2}, {71, 1}, {69, 1}, {67, 4}, {64, 1}, {0, 1},
     {64, 1}, {65, 1}, {67, 2}, {64, 2}, {69, 2}, {67, 1}, {65, 1}, {64, 4}, {62, 2}, {64, 2}, {65, 2}, {67, 2},
     {69, 2}, {71, 2}, {72, 4}},
    {{43, 2}, {50, 2}, {43, 2}, {50, 2}, {48, 2}, {55, 2}, {43, 4}, {36, 2}, {43, 2}, {36, 2}, {43, 2}, {41, 2},
     {48, 2}, {36, 4}, {38, 2}, {45, 2}, {43, 2}, {50, 2}, {48, 8}}};
const cSong kMap = {
    112, 0,
    {{64, 3}, {67, 1}, {72, 4}, {71, 2}, {69, 2}, {67, 4}, {65, 3}, {69, 1}, {72, 4}, {71, 2}, {67, 2}, {69, 4},
     {64, 3}, {67, 1}, {72, 4}, {74, 2}, {76, 2}, {72, 8}},
    {{48, 8}, {43, 8}, {41, 8}, {43, 8}, {48, 8}, {43, 8}, {48, 8}}};

// Gives 480 ticks per quarter note in the MIDI header.
constexpr int kTicksPerEighth = 240;

std::string Track(const std::vector<cNote>& notes, int channel, int program, int tempo) {
  std::string t;
  // Delta times use the MIDI variable-length form: 7 bits per byte, most significant group first,
  // with the high bit set on every byte but the last. For example, 240 (0xF0) is written as 81 70.
  auto delta = [&t](std::uint32_t d) {
    std::uint8_t buf[4];
    int n = 0;
    buf[n++] = d & 0x7F;
    while (d >>= 7) buf[n++] = static_cast<std::uint8_t>(0x80 | (d & 0x7F));
    while (n) t.push_back(static_cast<char>(buf[--n]));
  };
  // Only the melody track passes a tempo. The value is microseconds per quarter note, so 132 gives
  // 454545.
  if (tempo) {
    delta(0);
    t += "\xFF\x51\x03";
    Be(t, 60000000u / static_cast<std::uint32_t>(tempo), 3);
  }
  delta(0);
  t.push_back(static_cast<char>(0xC0 | channel)), t.push_back(static_cast<char>(program));
  // rest holds the silence owed before the next note-on. Rests add to it, and after each note it
  // starts at 20 ticks. A note therefore sounds for len - 20 ticks but still takes len ticks in
  // total.
  std::uint32_t rest = 0;
  for (const cNote& n : notes) {
    const std::uint32_t len = static_cast<std::uint32_t>(n.eighths * kTicksPerEighth);
    if (n.note == 0) {
      rest += len;
      continue;
    }
    delta(rest);
    t.push_back(static_cast<char>(0x90 | channel)), t.push_back(static_cast<char>(n.note)), t.push_back(100);
    delta(len - 20);  // a short gap between notes keeps them apart
    t.push_back(static_cast<char>(0x80 | channel)), t.push_back(static_cast<char>(n.note)), t.push_back(0);
    rest = 20;
  }
  // Flushes any trailing rest, then writes the end-of-track meta event FF 2F 00.
  delta(rest);
  t += "\xFF\x2F";
  t.push_back('\0');
  std::string chunk = "MTrk";
  // The chunk length counts only the event bytes after the MTrk header.
  Be(chunk, static_cast<std::uint32_t>(t.size()), 4);
  return chunk + t;
}

bool WriteMidi(const fs::path& path, const cSong& song) {
  std::string s = "MThd";
  // Writes the header: length 6, format 1 with simultaneous tracks, two tracks, and 480 ticks per
  // quarter.
  Be(s, 6, 4), Be(s, 1, 2), Be(s, 2, 2), Be(s, kTicksPerEighth * 2, 2);
  s += Track(song.melody, 0, song.program, song.tempo);
  s += Track(song.bass, 1, 33, 0);
  return WriteBytes(path, s);
}

// The song played by a small two-voice synthesiser, for the Ogg track.
std::vector<float> Perform(const cSong& song) {
  // An eighth note in seconds, so kMap at 112 gives about 0.268 s, or 11,812 samples once
  // truncated.
  const double eighth = 60.0 / song.tempo / 2;
  std::vector<float> out;
  // Both voices start at sample 0 and are added into one buffer, which grows to fit the longer
  // voice.
  for (int voice = 0; voice < 2; ++voice) {
    size_t at = 0;
    for (const cNote& n : voice ? song.bass : song.melody) {
      const size_t len = static_cast<size_t>(n.eighths * eighth * 44100);
      if (out.size() < at + len) out.resize(at + len, 0.f);
      if (n.note) {
        // Equal temperament, where note 69 is 440 Hz, so note 72 is about 523 Hz.
        const double hz = 440.0 * std::pow(2.0, (n.note - 69) / 12.0);
        for (size_t i = 0; i < len; ++i) {
          const double t = static_cast<double>(i) / 44100;
          // The envelope combines a 200-sample rise, exponential decay, and a linear fade over the
          // last 400 samples, so each note ends at zero.
          const double env = std::min(1.0, i / 200.0) * std::exp(-3.0 * t) * (i + 400 < len ? 1.0 : (len - i) / 400.0);
          // The bass is a triangle wave. The melody is a sine plus its octave at 0.3, so the two
          // voices together peak below 0.64.
          const double v = voice ? 4 * std::fabs(std::fmod(t * hz, 1.0) - 0.5) - 1 : std::sin(2 * M_PI * hz * t) +
                                                                                       0.3 * std::sin(4 * M_PI * hz * t);
          out[at + i] += static_cast<float>(v * env * (voice ? 0.25 : 0.3));
        }
      }
      at += len;
    }
  }
  return out;
}

// Encodes mono 44,100 Hz audio at VBR quality 0.3. It returns false only when encoder setup or the
// file write fails.
bool WriteOgg(const fs::path& path, const std::vector<float>& pcm) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, 44100, 0.3f) != 0) return false;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 4);  // a fixed serial number keeps the file the same on every run
  std::string bytes;
  ogg_page og;
  ogg_packet op, header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header), ogg_stream_packetin(&os, &comment), ogg_stream_packetin(&os, &code);
  // The three header packets are flushed onto their own pages before any audio, as an Ogg Vorbis
  // stream begins.
  while (ogg_stream_flush(&os, &og)) bytes.append(reinterpret_cast<char*>(og.header), og.header_len),
      bytes.append(reinterpret_cast<char*>(og.body), og.body_len);
  size_t at = 0;
  for (bool eos = false; !eos;) {
    // at never passes pcm.size(), so this subtraction cannot wrap. Input is fed 4096 samples at a
    // time.
    const size_t n = std::min<size_t>(4096, pcm.size() - at);
    // Writing zero samples tells the encoder the input has ended, so it emits its last blocks and
    // an end-of-stream page.
    if (n == 0) vorbis_analysis_wrote(&vd, 0);
    else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) buf[0][i] = pcm[at + i];
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          bytes.append(reinterpret_cast<char*>(og.header), og.header_len);
          bytes.append(reinterpret_cast<char*>(og.body), og.body_len);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    // Stops after the end-of-input round even if no page was marked end of stream.
    if (n == 0 && !eos) eos = true;
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return WriteBytes(path, bytes);
}

}  // namespace

// All effects are rendered while the array is built, before any file is written.
bool WriteSampleSounds(const fs::path& out) {
  using W = eWave;
  // The seventeen system sounds, in slot order, then the game's own effects.
  const struct {
    const char* file;
    std::vector<float> pcm;
  } effects[] = {
      {"wave/sys00_cursor.wav", Render({{880, 880, 0.04, W::Square}})},
      {"wave/sys01_confirm.wav", Render({{660, 660, 0.05, W::Square}, {990, 990, 0.08, W::Square}})},
      {"wave/sys02_cancel.wav", Render({{660, 440, 0.1, W::Square}})},
      {"wave/sys03_buzzer.wav", Render({{110, 100, 0.2, W::Square}})},
      {"wave/sys04_menu.wav", Render({{523, 523, 0.05, W::Triangle}, {784, 784, 0.08, W::Triangle}})},
      {"wave/sys05_save.wav", Render({{523, 523, 0.06, W::Square}, {659, 659, 0.06, W::Square}, {784, 784, 0.12, W::Square}})},
      {"wave/sys06_ranking.wav", Render({{392, 784, 0.15, W::Triangle}})},
      {"wave/sys07_hit.wav", Render({{200, 80, 0.1, W::Noise}})},
      {"wave/sys08_hero_down.wav", Render({{784, 196, 0.5, W::Square}})},
      {"wave/sys09_enemy_down.wav", Render({{400, 60, 0.2, W::Noise}})},
      {"wave/sys10_spring.wav", Render({{220, 880, 0.18, W::Triangle}})},
      {"wave/sys11_message.wav", Render({{1046, 1046, 0.03, W::Triangle}})},
      {"wave/sys12_message_close.wav", Render({{784, 784, 0.03, W::Triangle}})},
      {"wave/sys13_hurry.wav", Render({{988, 988, 0.08, W::Square}, {0, 0, 0.04, W::Square}, {988, 988, 0.08, W::Square}})},
      {"wave/sys14_clear.wav", Render({{523, 523, 0.1, W::Square}, {659, 659, 0.1, W::Square}, {784, 784, 0.1, W::Square}, {1046, 1046, 0.3, W::Square}})},
      {"wave/sys15_extra_life.wav", Render({{659, 659, 0.08, W::Triangle}, {784, 784, 0.08, W::Triangle}, {1318, 1318, 0.2, W::Triangle}})},
      {"wave/sys16_entry.wav", Render({{523, 1046, 0.2, W::Triangle}})},
      {"wave/jump.wav", Render({{300, 700, 0.12, W::Square}})},
      {"wave/coin.wav", Render({{988, 988, 0.05, W::Square}, {1318, 1318, 0.15, W::Square}})},
      {"wave/shot.wav", Render({{900, 300, 0.08, W::Noise}})},
      {"wave/sword.wav", Render({{1400, 500, 0.09, W::Noise}})},
      {"wave/power_up.wav", Render({{392, 392, 0.06, W::Square}, {523, 523, 0.06, W::Square}, {784, 1568, 0.2, W::Square}})},
      {"wave/summon.wav", Render({{110, 440, 0.3, W::Triangle}})},
  };
  bool ok = true;
  // The writer is called before ok is tested, so a failed file does not skip the rest.
  for (const auto& e : effects) ok = WriteWav(out / e.file, e.pcm) && ok;
  ok = WriteMidi(out / "bgm/title.mid", kTitle) && ok;
  ok = WriteMidi(out / "bgm/stage1.mid", kStage) && ok;
  ok = WriteOgg(out / "bgm/map.ogg", Perform(kMap)) && ok;
  return ok;
}

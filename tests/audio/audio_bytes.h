#pragma once
// Builders of small WAV and standard MIDI file images for the audio tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace m4::test {

using tBytes = std::vector<std::uint8_t>;

inline void Le(tBytes& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void Be(tBytes& b, std::uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Byte by byte: GCC 12 mistakes a four-byte insert into an empty vector for an overflow.
inline void Tag(tBytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(id[i]));
}
inline tBytes Cat(std::initializer_list<tBytes> parts) {
  tBytes out;
  for (const tBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A chunk: id, little-endian length (or `claimed` when not ~0), body.
inline tBytes Chunk(const char* id, const tBytes& body, std::uint32_t claimed = ~0u) {
  tBytes b;
  Tag(b, id);
  Le(b, claimed == ~0u ? static_cast<std::uint32_t>(body.size()) : claimed, 4);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
  return b;
}

// A format block of `size` bytes (16..18 for the ones the reader takes).
inline tBytes Fmt(int tag, int channels, int rate, int bits, int size = 16) {
  tBytes f;
  Le(f, static_cast<std::uint32_t>(tag), 2);
  Le(f, static_cast<std::uint32_t>(channels), 2);
  Le(f, static_cast<std::uint32_t>(rate), 4);
  Le(f, static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
  Le(f, static_cast<std::uint32_t>(channels * bits / 8), 2);
  Le(f, static_cast<std::uint32_t>(bits), 2);
  f.resize(static_cast<std::size_t>(size), 0);
  return f;
}

inline tBytes Riff(const tBytes& chunks) {
  tBytes b;
  Tag(b, "RIFF");
  Le(b, static_cast<std::uint32_t>(chunks.size() + 4), 4);
  Tag(b, "WAVE");
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}

// A whole PCM file of `samples` (bytes as stored).
inline tBytes Wav(int channels, int rate, int bits, const tBytes& samples) {
  return Riff(Cat({Chunk("fmt ", Fmt(1, channels, rate, bits)), Chunk("data", samples)}));
}

// Standard MIDI file pieces: a header and a track of raw event bytes.
inline tBytes Mthd(int format, int tracks, int division, std::uint32_t length = 6) {
  tBytes b;
  Tag(b, "MThd");
  Be(b, length, 4);
  Be(b, static_cast<std::uint32_t>(format), 2);
  Be(b, static_cast<std::uint32_t>(tracks), 2);
  Be(b, static_cast<std::uint32_t>(division), 2);
  return b;
}
inline tBytes Mtrk(const tBytes& events, std::uint32_t claimed = ~0u) {
  tBytes b;
  Tag(b, "MTrk");
  Be(b, claimed == ~0u ? static_cast<std::uint32_t>(events.size()) : claimed, 4);
  b.insert(b.end(), events.begin(), events.end());
  return b;
}
inline const tBytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

}  // namespace m4::test

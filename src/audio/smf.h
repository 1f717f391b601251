#pragma once
// Standard MIDI files (format 0 or 1): read, every track merged into one
// time-ordered track, and written back as a format-0 image. Files are
// untrusted: lengths, counts and quantities are checked against the bytes that
// are there, and nothing is allocated that the file's size does not justify.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace m4::audio {

inline constexpr std::uint8_t kMetaEvent = 0xFF;
inline constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
inline constexpr std::uint8_t kMetaTempo = 0x51;
inline constexpr std::uint8_t kSysEx = 0xF0;
inline constexpr std::uint8_t kSysExContinue = 0xF7;
// Microseconds per quarter note until a song sets its own (120 beats a minute).
inline constexpr std::uint32_t kDefaultTempo = 500000;

struct cSmfEvent {
  std::uint32_t tick = 0;  // absolute time in ticks
  std::uint8_t status = 0;  // 0x80..0xEF channel message, 0xF0/0xF7 system exclusive, 0xFF meta
  std::uint8_t data1 = 0;   // channel data, or the meta type
  std::uint8_t data2 = 0;
  std::uint32_t offset = 0;  // system exclusive and meta payload in cSmfSong::payload
  std::uint32_t size = 0;
};

struct cSmfSong {
  std::uint16_t division = 0;  // ticks per quarter note
  std::vector<cSmfEvent> events;  // merged; the tracks' end markers left out
  std::uint32_t endTick = 0;      // the latest end of track of all tracks
  std::vector<std::uint8_t> payload;
};

// Reads `bytes` into `song`. False with the report-log text in `message`
// (naming `path`, UTF-8) when the file is refused.
bool ReadSmf(const std::uint8_t* bytes, std::size_t size, const std::string& path, cSmfSong& song,
             std::string& message);

// The merged song as a format-0 file image: a 14-byte header, one track of
// every event with its delta time, closed by an end of track at `endTick`.
std::vector<std::uint8_t> SmfImage(const cSmfSong& song);

// The tempo of a tempo meta event (microseconds per quarter note).
std::uint32_t TempoOf(const cSmfSong& song, const cSmfEvent& e);

}  // namespace m4::audio

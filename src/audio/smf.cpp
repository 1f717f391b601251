/*
 * Turns a standard MIDI file's bytes into one merged, time-sorted event list, and that list back
 * into a single-track byte image. ReadSmf checks the header, walks the chunks and hands each track
 * to ReadTrack. ReadTrack decodes delta times, running status and system or meta events through a
 * cTrackReader cursor. It copies every variable-length payload into the song's shared payload
 * buffer and records the payload's offset and size. SmfImage reverses this: it writes each event's
 * delta from the one before, always with its status byte, and closes the track at the song's end
 * tick.
 */
#include "audio/smf.h"

#include <algorithm>
#include <cstring>

namespace m4::audio {

namespace {

// 14 is the 4-byte "MThd" tag, the 4-byte length, and the three 2-byte fields for format, track
// count and division.
constexpr std::size_t kHeaderBytes = 14;
constexpr std::uint32_t kHeaderLength = 6;
// With the division's top bit set, the division counts frames and ticks per frame rather than
// ticks per quarter note.
constexpr std::uint16_t kSmpteDivision = 0x8000;
// Four 7-bit groups give at most 28 bits, so any delta or length read stays below 2^28.
constexpr int kMaxQuantityBytes = 4;

// Reads n bytes big-endian: {0x07, 0xA1, 0x20} gives 0x07A120 = 500000.
std::uint32_t Be(const std::uint8_t* p, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// Bytes a channel message carries after its status.
int DataBytes(std::uint8_t status) { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2; }

// A cursor over one track's body [at, end) inside the file. `error` keeps only the first failure
// reason, because Fail never overwrites it.
struct cTrackReader {
  const std::uint8_t* p;
  std::size_t at = 0, end = 0;
  std::string error;

  bool Byte(std::uint8_t& out) {
    if (at >= end) return Fail("cut off");
    out = p[at++];
    return true;
  }
  // Variable-length quantity: 7 bits per byte, most significant group first, and a byte with a
  // clear top bit ends it. For example, 0x81 0x48 gives (1 << 7) | 0x48 = 200.
  bool Quantity(std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < kMaxQuantityBytes; ++i) {
      std::uint8_t b = 0;
      if (!Byte(b)) return false;
      out = (out << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) return true;
    }
    return Fail("a variable-length quantity of more than 4 bytes");
  }
  bool Fail(const char* why) {
    if (error.empty()) error = why;
    return false;
  }
};

// One track's events (absolute times) appended to `out`; its end time in `trackEnd`.
bool ReadTrack(cTrackReader& r, cSmfSong& song, std::vector<cSmfEvent>& out, std::uint32_t& trackEnd) {
  // Kept in 64 bits so that the sum of the deltas can be checked against the 32-bit tick field
  // before it would wrap.
  std::uint64_t tick = 0;
  // 0 means no running status is in force; 0 is never a valid status byte.
  std::uint8_t running = 0;
  while (r.at < r.end) {
    std::uint32_t delta = 0;
    if (!r.Quantity(delta)) return false;
    tick += delta;
    if (tick > 0xFFFFFFFFu) return r.Fail("a track longer than 2^32 ticks");
    cSmfEvent e;
    e.tick = static_cast<std::uint32_t>(tick);
    std::uint8_t b = 0;
    if (!r.Byte(b)) return false;
    // A data byte where a status is expected reuses the last channel status, and this byte is
    // already data1.
    if (b < 0x80) {
      if (running == 0) return r.Fail("running status without a status byte before it");
      e.status = running;
      e.data1 = b;
      if (DataBytes(running) == 2 && !r.Byte(e.data2)) return false;
    } else if (b < 0xF0) {
      running = b;
      e.status = b;
      if (!r.Byte(e.data1)) return false;
      if (DataBytes(b) == 2 && !r.Byte(e.data2)) return false;
    } else if (b == kSysEx || b == kSysExContinue || b == kMetaEvent) {
      running = 0;  // system messages cancel running status
      e.status = b;
      if (b == kMetaEvent && !r.Byte(e.data1)) return false;
      std::uint32_t len = 0;
      if (!r.Quantity(len)) return false;
      // Checked before the copy, so a length taken from the file can never read past the track's
      // end.
      if (len > r.end - r.at) return r.Fail("an event longer than its track");
      // The offset is taken before appending, so it indexes this event's first payload byte.
      e.offset = static_cast<std::uint32_t>(song.payload.size());
      e.size = len;
      song.payload.insert(song.payload.end(), r.p + r.at, r.p + r.at + len);
      r.at += len;
      if (b == kMetaEvent && e.data1 == kMetaEndOfTrack) {
        trackEnd = e.tick;
        return true;  // anything after the end marker is not part of the track
      }
      if (b == kMetaEvent && e.data1 == kMetaTempo) {
        // Checked here so that TempoOf returns a nonzero value for every tempo event that is kept.
        if (len < 3) return r.Fail("a tempo event without its three bytes");
        if (TempoOf(song, e) == 0) return r.Fail("a tempo of zero");
      }
    } else {
      return r.Fail("a status byte that a file may not hold");
    }
    // End-of-track events return before this point, so the merged list never holds an end marker.
    out.push_back(e);
  }
  // The body ran out before an end-of-track meta event.
  return r.Fail("a track without an end marker");
}

}  // namespace

// Returns 0 when the payload is shorter than three bytes or would run past the buffer; only the
// first three bytes are used.
std::uint32_t TempoOf(const cSmfSong& song, const cSmfEvent& e) {
  if (e.size < 3 || e.offset + 3u > song.payload.size()) return 0;
  return Be(&song.payload[e.offset], 3);
}

bool ReadSmf(const std::uint8_t* b, std::size_t size, const std::string& path, cSmfSong& song, std::string& message) {
  // Cleared first and again on every refusal, so a failed read never leaves a partial song.
  song = cSmfSong{};
  const std::string head = "Midi " + path + " Init ";
  auto refuse = [&](const std::string& why) {
    message = head + why;
    song = cSmfSong{};
    return false;
  };
  // The header must be exactly "MThd" with length 6; a longer header is refused, not skipped.
  if (size < 4 || std::memcmp(b, "MThd", 4) != 0) return refuse("標準MIDIでない(4)");
  if (size < 8 || Be(b + 4, 4) != kHeaderLength) return refuse("標準MIDIでない(6)");
  if (size < kHeaderBytes) return refuse("the header is cut off");
  const std::uint32_t format = Be(b + 8, 2);
  if (format == 2) return refuse("対応フォーマットが2でない");
  if (format > 2) return refuse("対応フォーマットが0または1でない");
  // The chunk right after the header must be a track, even though the loop below skips chunks of
  // other kinds later on.
  if (size < kHeaderBytes + 4 || std::memcmp(b + kHeaderBytes, "MTrk", 4) != 0) return refuse("標準MIDIでない(4)");
  const std::uint32_t tracks = Be(b + 10, 2);
  const std::uint32_t division = Be(b + 12, 2);
  if (division & kSmpteDivision) return refuse("SMPTE time division is not played");
  if (division == 0) return refuse("a time division of 0");
  if (tracks == 0) return refuse("no tracks");

  song.division = static_cast<std::uint16_t>(division);
  std::vector<cSmfEvent> all;
  std::size_t at = kHeaderBytes;
  // t counts only track chunks, so other chunks in between do not use up the header's track count;
  // any chunks after the counted tracks are ignored.
  for (std::uint32_t t = 0; t < tracks;) {
    // at never exceeds size here: it starts at 14 with at least 18 bytes present, and each step
    // moves to body + len, which was checked against the bytes remaining.
    if (size - at < 8) return refuse("track " + std::to_string(t + 1) + " of " + std::to_string(tracks) + " is missing");
    const std::uint32_t len = Be(b + at + 4, 4);
    const std::size_t body = at + 8;
    // Written as len > size - body so that the comparison itself cannot overflow.
    if (len > size - body) return refuse("track " + std::to_string(t + 1) + " is longer than the file");
    if (std::memcmp(b + at, "MTrk", 4) == 0) {
      cTrackReader r{b, body, body + len, {}};
      std::uint32_t trackEnd = 0;
      if (!ReadTrack(r, song, all, trackEnd)) return refuse("track " + std::to_string(t + 1) + ": " + r.error);
      // The song ends at the latest track end. Each track's end marker is its last event, so
      // endTick is at or after every event's tick.
      song.endTick = std::max(song.endTick, trackEnd);
      ++t;
    }
    at = body + len;  // chunks of other kinds are skipped
  }
  // Tracks follow each other in file order, so a stable sort keeps equal times
  // in track order, and each track's own order.
  std::stable_sort(all.begin(), all.end(), [](const cSmfEvent& x, const cSmfEvent& y) { return x.tick < y.tick; });
  song.events = std::move(all);
  return true;
}

namespace {
// Puts the low 7 bits first without the continuation bit, then the higher groups with it, and
// emits them in reverse order; 200 becomes 0x81 0x48.
void PutQuantity(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while (v >>= 7) buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
  while (n) out.push_back(buf[--n]);
}
void PutBe(std::vector<std::uint8_t>& out, std::uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
}  // namespace

std::vector<std::uint8_t> SmfImage(const cSmfSong& song) {
  std::vector<std::uint8_t> out;
  // 22 is the 14-byte header plus the 8-byte track chunk header. About four bytes per event is
  // only a reservation; the vector grows if more is needed.
  out.reserve(22 + song.events.size() * 4 + song.payload.size());
  out.insert(out.end(), {'M', 'T', 'h', 'd'});
  PutBe(out, kHeaderLength, 4);
  PutBe(out, 0, 2);  // format 0
  PutBe(out, 1, 2);  // one track
  PutBe(out, song.division, 2);
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  // The track length is unknown until every event is written, so four zero bytes hold its place
  // and are patched at the end.
  const std::size_t lengthAt = out.size();
  PutBe(out, 0, 4);
  std::uint32_t last = 0;
  for (const cSmfEvent& e : song.events) {
    // Events are sorted by tick, so the delta is never negative.
    PutQuantity(out, e.tick - last);
    last = e.tick;
    // Every event is written with its status byte; running status is never used in the image.
    out.push_back(e.status);
    if (e.status < kSysEx) {
      out.push_back(e.data1);
      if (DataBytes(e.status) == 2) out.push_back(e.data2);
      continue;
    }
    if (e.status == kMetaEvent) out.push_back(e.data1);
    PutQuantity(out, e.size);
    out.insert(out.end(), song.payload.begin() + e.offset, song.payload.begin() + e.offset + e.size);
  }
  // endTick is at or after the last event's tick, so this delta is not negative either.
  PutQuantity(out, song.endTick - last);
  out.insert(out.end(), {kMetaEvent, kMetaEndOfTrack, 0x00});
  // The length counts the bytes after the 4-byte length field and is written big-endian into the
  // placeholder.
  const std::uint32_t length = static_cast<std::uint32_t>(out.size() - lengthAt - 4);
  for (int i = 0; i < 4; ++i) out[lengthAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  return out;
}

}  // namespace m4::audio

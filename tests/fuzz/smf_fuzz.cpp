// Feeds arbitrary bytes to the standard MIDI file reader: it must refuse or
// read, never touch memory outside the file, and a song it reads must merge in
// time order and write an image that reads back as the same song.
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/smf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  m4::audio::cSmfSong song;
  std::string message;
  if (!m4::audio::ReadSmf(data, size, "fuzz.mid", song, message)) {
    if (message.empty()) __builtin_trap();
    return 0;
  }
  for (std::size_t i = 1; i < song.events.size(); ++i)
    if (song.events[i].tick < song.events[i - 1].tick || song.events[i].tick > song.endTick) __builtin_trap();
  if (song.payload.size() > size) __builtin_trap();
  const std::vector<std::uint8_t> image = m4::audio::SmfImage(song);
  m4::audio::cSmfSong again;
  if (!m4::audio::ReadSmf(image.data(), image.size(), "image", again, message)) __builtin_trap();
  if (again.events.size() != song.events.size() || again.endTick != song.endTick) __builtin_trap();
  return 0;
}

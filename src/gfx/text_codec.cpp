/*
 * Converts text between CP932 and UTF-8 or UTF-32 with iconv, through one routine that puts a
 * replacement in place of each unconvertible character and carries on instead of stopping.
 * Converter keeps one iconv descriptor per direction for each thread; it is opened on first use
 * and closed when the thread ends. Convert resets that descriptor before each call and after each
 * bad character, so shift state left by earlier input never carries over. A width callback tells
 * Convert how many input bytes to skip for a bad character.
 */
#include "gfx/text_codec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

namespace m4::gfx {
namespace {

// One converter per direction and thread, kept open while the thread lives
// (text is converted every frame).
struct cConverters {
  // Keyed by (to, from). A failed iconv_open is cached too, as -1, so a direction that cannot open
  // is not retried on every call; the destructor closes only real descriptors.
  std::map<std::pair<std::string, std::string>, iconv_t> open;
  ~cConverters() {
    for (auto& [key, cd] : open)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

iconv_t Converter(const char* to, const char* from) {
  // thread_local gives each thread its own descriptors, since one iconv_t holds conversion state
  // and cannot be shared.
  thread_local cConverters converters;
  auto key = std::make_pair(std::string(to), std::string(from));
  auto it = converters.open.find(key);
  if (it == converters.open.end()) it = converters.open.emplace(key, iconv_open(to, from)).first;
  return it->second;
}

// Converts with iconv; an unconvertible character is replaced and skipped (one
// or two bytes, as `width` says) so one bad character never loses the rest.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
                    size_t (*width)(const char*, size_t)) {
  iconv_t cd = Converter(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  // Null arguments reset the descriptor to its initial state.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  // Four output bytes per input byte plus slack is usually enough for one pass; if not, E2BIG
  // makes the loop run again with the buffer emptied.
  std::vector<char> buf(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* dst = buf.data();
    size_t room = buf.size();
    const size_t rc = iconv(cd, &src, &left, &dst, &room);
    // Whatever iconv wrote before stopping is kept, both on success and on error.
    out.append(buf.data(), static_cast<size_t>(dst - buf.data()));
    // Success means all input was consumed, so the loop ends.
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    out.append(replacement);
    // The skip is bounded by the bytes left, so a truncated lead byte at the end cannot step past
    // the input.
    const size_t n = std::min(left, width(src, left));
    src += n;
    left -= n;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

// For example "\x82\xA0" gives 2 because 0x82 is a lead byte; a lead byte that is the last byte
// gives 1.
size_t Cp932Width(const char* s, size_t left) {
  return IsCp932Lead(static_cast<unsigned char>(*s)) && left > 1 ? 2 : 1;
}
// Used for UTF-8 input, so each failure skips a single byte and any rest of a multi-byte sequence
// is met again as input.
size_t OneByte(const char*, size_t) { return 1; }

}  // namespace

std::u32string Cp932ToUtf32(std::string_view cp932) {
  // The replacement is four little-endian bytes, so each bad character yields exactly one code
  // unit.
  const std::string u = Convert("UTF-32LE", "CP932", cp932, std::string("\xFD\xFF\0\0", 4), Cp932Width);
  std::u32string out(u.size() / 4, U'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    const auto* b = reinterpret_cast<const unsigned char*>(u.data() + i * 4);
    // Each unit is reassembled little-endian; b[3] is widened to uint32 before the shift by 24 so
    // the top bit does not land in a signed int.
    out[i] = static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
  }
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, "?", OneByte); }
// Uses Cp932Width so a bad double-byte character is skipped whole and gives one replacement.
std::string Cp932ToUtf8(std::string_view cp932) { return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", Cp932Width); }

}  // namespace m4::gfx

#pragma once
// CP932 text for the graphics code. A small private helper over iconv until the
// platform's shared encoding helper takes its place.
#include <string>
#include <string_view>

namespace m4::gfx {

// CP932 bytes to UTF-32; bytes that do not convert become U+FFFD.
std::u32string Cp932ToUtf32(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
std::string Cp932ToUtf8(std::string_view cp932);

// True for a CP932 lead byte (the first byte of a double-byte character).
inline bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The bytes of the CP932 character at `i`: 2 for a lead byte with a byte
// after it; a lead byte at the very end stands alone.
inline std::size_t Cp932CharBytes(std::string_view s, std::size_t i) {
  return IsCp932Lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// The characters of CP932 text (a double-byte character counts once).
inline int Cp932Chars(std::string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) i += Cp932CharBytes(s, i);
  return n;
}

}  // namespace m4::gfx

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

}  // namespace m4::gfx

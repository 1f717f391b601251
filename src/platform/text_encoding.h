#pragma once
// Game texts live in memory as CP932 bytes, exactly as the project files hold
// them; they are converted only where they leave the game: file names, glyph
// look-up, logs and dialogs.
#include <string>
#include <string_view>

namespace m4::platform {

// Strict conversions: false (and `out` unspecified) when the input holds a
// sequence that has no counterpart in the other encoding.
bool Cp932ToUtf8(std::string_view cp932, std::string& out);
bool Utf8ToCp932(std::string_view utf8, std::string& out);

// Lenient conversions for display: an unconvertible byte becomes U+FFFD
// (towards UTF-8) or '?' (towards CP932).
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// True when the bytes form valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

}  // namespace m4::platform

// Feeds arbitrary bytes to the bitmap reader: it must refuse or read, never
// touch memory outside the file or the picture it makes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "gfx/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  m4::gfx::cBitmap bmp;
  if (m4::gfx::ReadBmp(std::span(data, size), bmp)) {
    // A picture that reads must be whole.
    if (bmp.pixels.size() != static_cast<std::size_t>(bmp.width) * bmp.height) __builtin_trap();
    if (bmp.bitCount <= 8 && bmp.indices.size() != bmp.pixels.size()) __builtin_trap();
  }
  return 0;
}

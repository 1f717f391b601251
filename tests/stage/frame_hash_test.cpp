// The frame hash: the wide path must give the plain loop's value for every run
// of bytes, and whole frames must hash as their pictures' bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/frame_handoff.h"
#include "stage/frame_hash.h"
#include "stage/stage_runner.h"

namespace m4::test {
namespace {

using stage::eHashPath;

// One byte a step over the bytes as the mask leaves them: nothing clever.
uint64_t Naive(uint64_t h, const uint8_t* p, size_t n, uint32_t keep) {
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i] & ((keep >> (8 * (i % 4))) & 0xFF);
    h *= stage::kFnvPrime;
  }
  return h;
}

TEST(FrameHash, PlainLoopIsFnv1a64) {
  const std::string foobar = "foobar";
  EXPECT_EQ(stage::FnvPlain(stage::kFnvBasis, reinterpret_cast<const uint8_t*>(foobar.data()), foobar.size()),
            0x85944171f73967e8ULL);
  EXPECT_EQ(stage::FnvPlain(stage::kFnvBasis, nullptr, 0), stage::kFnvBasis);
}

enum class eFill { kRandom, kZero, kOnes, kOneColour, kFewValues, kSparse };

std::vector<uint8_t> Fill(eFill fill, size_t n, std::mt19937_64& rng) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    switch (fill) {
      case eFill::kRandom: v[i] = static_cast<uint8_t>(rng()); break;
      case eFill::kZero: v[i] = 0; break;
      case eFill::kOnes: v[i] = 0xFF; break;
      case eFill::kOneColour: v[i] = static_cast<uint8_t>(0x3C7A11F0u >> (8 * (i % 4))); break;
      case eFill::kFewValues: v[i] = static_cast<uint8_t>(rng() % 3); break;
      case eFill::kSparse: v[i] = rng() % 97 == 0 ? static_cast<uint8_t>(rng()) : 0; break;
    }
  }
  return v;
}

// Lengths around the wide path's 512-byte blocks, its tiles of eight blocks, and
// (for 32-bit pixels) its units of 2048 bytes taken two at a time, an odd count too;
// starts at the basis and mid-hash; every byte kept, and 32-bit pixels whose top
// byte (garbage here) reads as 0; the run starting off a 64-byte boundary.
TEST(FrameHash, EveryPathGivesThePlainValue) {
  const size_t lengths[] = {0, 1, 3, 511, 512, 513, 4096, 4096 + 512, 2 * 4096 + 3 * 512 + 5, 3 * 2048 + 512 + 7, 640 * 4 * 7};
  const eFill fills[] = {eFill::kRandom, eFill::kZero, eFill::kOnes, eFill::kOneColour, eFill::kFewValues, eFill::kSparse};
  const uint32_t keeps[] = {stage::kKeepAll, stage::kKeepXrgb};
  const eHashPath paths[] = {eHashPath::kPlain, eHashPath::kAvx512};
  std::mt19937_64 rng(14);
  for (const eHashPath path : paths) {
    uint64_t probe = 0;
    if (!stage::FnvWith(path, probe, nullptr, 0)) {
      std::printf("hash path %d not on this processor\n", static_cast<int>(path));
      continue;
    }
    for (const size_t n : lengths)
      for (const eFill fill : fills)
        for (const uint32_t keep : keeps)
          for (const size_t offset : {size_t{0}, size_t{4}}) {
            std::vector<uint8_t> bytes = Fill(fill, n + offset, rng);
            const uint8_t* p = bytes.data() + offset;
            for (const uint64_t start : {stage::kFnvBasis, static_cast<uint64_t>(rng())}) {
              uint64_t h = start;
              ASSERT_TRUE(stage::FnvWith(path, h, p, n, keep));
              EXPECT_EQ(h, Naive(start, p, n, keep))
                  << "path " << static_cast<int>(path) << " n " << n << " fill " << static_cast<int>(fill)
                  << " keep " << std::hex << keep << " offset " << offset << " start " << start;
            }
          }
  }
}

// Whole frames through the trace's entry: rows one after another with padding
// left out, 32-bit pixels with their top byte as 0, an indexed frame with its
// palette. Widths around the 512-byte block, pitches with and without padding.
TEST(FrameHash, FramesHashAsTheirPictures) {
  struct cCase {
    int bits, width, height, padBytes;
  };
  const cCase cases[] = {
      {32, 1, 3, 0},   {32, 127, 3, 4},  {32, 128, 3, 0},  {32, 129, 2, 60}, {32, 640, 480, 0},
      {32, 640, 9, 512}, {8, 1, 2, 3},   {8, 512, 3, 0},   {8, 513, 3, 7},   {8, 640, 480, 0},
  };
  std::mt19937_64 rng(480);
  for (const cCase& c : cases) {
    const int bpp = c.bits / 8;
    const int pitch = c.width * bpp + c.padBytes;
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * c.height);
    for (auto& b : pixels) b = static_cast<uint8_t>(rng());
    std::vector<uint32_t> palette(256);
    for (auto& e : palette) e = static_cast<uint32_t>(rng());
    std::vector<uint8_t> picture;
    for (int y = 0; y < c.height; ++y)
      for (int i = 0; i < c.width * bpp; ++i)
        picture.push_back(static_cast<uint8_t>(pixels[static_cast<size_t>(y) * pitch + i] & (i % 4 == 3 && bpp == 4 ? 0 : 0xFF)));
    uint64_t want = Naive(stage::kFnvBasis, picture.data(), picture.size(), stage::kKeepAll);
    if (c.bits == 8)
      want ^= Naive(stage::kFnvBasis, reinterpret_cast<const uint8_t*>(palette.data()), 256 * 4, stage::kKeepAll);

    platform::cFrameView v;
    v.pixels = pixels.data();
    v.width = c.width;
    v.height = c.height;
    v.pitchBytes = pitch;
    v.bitsPerPixel = c.bits;
    v.topByteUnused = c.bits == 32;
    if (c.bits == 8) v.palette = palette.data();
    EXPECT_EQ(stage::HashFrameView(v), want) << c.bits << " bits, " << c.width << "x" << c.height << " pad " << c.padBytes;
  }
}

}  // namespace
}  // namespace m4::test

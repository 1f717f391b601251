#include <gtest/gtest.h>

#include "gfx/bmp_reader.h"
#include "gfx_fixture.h"

namespace m4::gfx::test {
namespace {

std::vector<std::uint32_t> GreyRamp(int n) {
  std::vector<std::uint32_t> p;
  for (int i = 0; i < n; ++i) p.push_back(static_cast<std::uint32_t>(i * 0x010203) & 0xFFFFFF);
  return p;
}

struct cReadCase {
  const char* name;
  int bpp, compression, paletteSize;
  bool topDown;
};

// Each depth and compression: the picture read back is the picture written.
TEST(BmpReader, ReadsEveryDepthAndLayout) {
  const cReadCase cases[] = {
      {"1bpp", 1, 0, 2, false},       {"4bpp", 4, 0, 16, false},     {"4bpp small palette", 4, 0, 5, false},
      {"8bpp", 8, 0, 256, false},     {"8bpp top-down", 8, 0, 256, true}, {"8bpp 20 colours", 8, 0, 20, false},
      {"rle8", 8, 1, 256, false},     {"rle4", 4, 2, 16, false},     {"16bpp", 16, 0, 0, false},
      {"24bpp", 24, 0, 0, false},     {"24bpp top-down", 24, 0, 0, true}, {"32bpp", 32, 0, 0, false},
  };
  for (const cReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    cBmpLayout s;
    s.w = 13;  // odd width exercises row padding
    s.h = 7;
    s.bpp = c.bpp;
    s.topDown = c.topDown;
    s.compression = c.compression;
    s.palette = GreyRamp(c.paletteSize);
    const int n = c.paletteSize;
    s.px = [&](int x, int y) -> std::uint32_t {
      if (n) return static_cast<std::uint32_t>((x / 3 + y * 2) % n);
      // 16-bit keeps 5 bits per component: use values that survive it.
      return c.bpp == 16 ? ((x * 8) << 16 | (y * 8) << 8 | 0xF8) : (x * 19) << 16 | (y * 31) << 8 | (x ^ y);
    };
    cBitmap b;
    std::string why;
    ASSERT_TRUE(ReadBmp(WriteBmp(s), b, &why)) << why;
    ASSERT_EQ(b.width, 13);
    ASSERT_EQ(b.height, 7);
    EXPECT_EQ(b.bitCount, c.bpp);
    EXPECT_EQ(b.colorTable.size(), static_cast<size_t>(n));
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) {
        std::uint32_t want = n ? s.palette[s.px(x, y)] : s.px(x, y);
        if (c.bpp == 16) {  // 5-bit components widen to the full 8-bit range
          std::uint32_t w = 0;
          for (int sh = 0; sh < 24; sh += 8) w |= (((want >> sh) & 255) >> 3) * 255 / 31 << sh;
          want = w;
        }
        ASSERT_EQ(b.At(x, y), want) << x << "," << y;
        if (n) {
          ASSERT_EQ(b.indices[y * 13 + x], s.px(x, y));
        }
      }
  }
}

// Absolute runs (with padding) and deltas; skipped pixels stay index 0.
TEST(BmpReader, Rle8AbsoluteRunsAndDelta) {
  cBmpLayout s;
  s.w = 6;
  s.h = 2;
  s.bpp = 8;
  s.compression = 1;
  s.palette = GreyRamp(8);
  s.px = [](int, int) { return 0u; };
  auto f = WriteBmp(s);
  const std::uint32_t off = f[10] | f[11] << 8;
  f.resize(off);
  // Bottom row: absolute run 1,2,3 (padded), then delta (+1, 0), then 2 x 7, EOL;
  // top row skipped by a delta to the next line and the end mark.
  const std::uint8_t rle[] = {0, 3, 1, 2, 3, 0, 0, 2, 1, 0, 2, 7, 0, 0, 0, 1};
  f.insert(f.end(), std::begin(rle), std::end(rle));
  cBitmap b;
  std::string why;
  ASSERT_TRUE(ReadBmp(f, b, &why)) << why;
  const std::vector<std::uint8_t> want = {0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 7, 7};
  EXPECT_EQ(b.indices, want);
}

// Truncated files and lying headers fail with a reason and never read past the data.
TEST(BmpReader, RefusesBadFiles) {
  cBmpLayout s;
  s.w = 8;
  s.h = 8;
  s.bpp = 8;
  s.palette = GreyRamp(256);
  s.px = [](int x, int y) { return static_cast<std::uint32_t>(x + y); };
  const auto good = WriteBmp(s);
  cBitmap b;
  ASSERT_TRUE(ReadBmp(good, b));
  for (size_t len : {size_t{0}, size_t{2}, size_t{20}, size_t{53}, size_t{100}, good.size() - 1}) {
    SCOPED_TRACE(len);
    std::string why;
    EXPECT_FALSE(ReadBmp(std::span(good.data(), len), b, &why));
    EXPECT_FALSE(why.empty());
  }
  struct cLie {
    const char* name;
    size_t at;
    std::uint32_t value;
    int bytes;
  };
  const cLie lies[] = {
      {"magic", 0, 'X', 1},          {"offset past end", 10, 0x7FFFFFFF, 4}, {"offset inside header", 10, 20, 4},
      {"header size", 14, 39, 4},    {"header size 44", 14, 44, 4},    {"header size past end", 14, 5000, 4},  {"width 0", 18, 0, 4},
      {"negative width", 18, 0xFFFFFFF0u, 4}, {"huge", 18, 0x100000, 4},     {"height 0", 22, 0, 4},
      {"planes", 26, 2, 2},          {"bpp 7", 28, 7, 2},                    {"compression 9", 30, 9, 4},
      {"RLE4 at 8 bits", 30, 2, 4},  {"300 colours", 46, 300, 4},
  };
  for (const cLie& l : lies) {
    SCOPED_TRACE(l.name);
    auto f = good;
    for (int i = 0; i < l.bytes; ++i) f[l.at + i] = static_cast<std::uint8_t>(l.value >> (8 * i));
    EXPECT_FALSE(ReadBmp(f, b));
  }
  // A compressed picture cannot be top-down; RLE without its end mark is cut short.
  s.compression = 1;
  auto rle = WriteBmp(s);
  auto topDown = rle;
  topDown[22] = 0xF8, topDown[23] = 0xFF, topDown[24] = 0xFF, topDown[25] = 0xFF;
  EXPECT_FALSE(ReadBmp(topDown, b));
  rle.resize(rle.size() - 2);
  EXPECT_FALSE(ReadBmp(rle, b));
}

// An index past a short colour table reads black, not memory beyond the table.
TEST(BmpReader, IndexPastColourTableIsBlack) {
  cBmpLayout s;
  s.w = 2;
  s.h = 1;
  s.bpp = 8;
  s.palette = {0x112233, 0x445566};
  s.px = [](int x, int) { return x ? 200u : 1u; };
  cBitmap b;
  ASSERT_TRUE(ReadBmp(WriteBmp(s), b));
  EXPECT_EQ(b.At(0, 0), 0x445566u);
  EXPECT_EQ(b.At(1, 0), 0u);
}

}  // namespace
}  // namespace m4::gfx::test

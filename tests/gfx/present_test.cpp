#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>

#include "gfx/png_writer.h"
#include "gfx/present_geometry.h"
#include "gfx_fixture.h"

namespace m4::gfx::test {
namespace {

TEST(PresentGeometry, ScaleMenuFactors) {
  struct cCase {
    int right, bottom;
    std::vector<int> want;
  };
  const cCase cases[] = {
      {1920, 1040, {1, 2}},
      {1280, 960, {1, 2}},
      {1279, 960, {1}},
      {639, 480, {}},
      {3200, 2400, {1, 2, 3, 4, 5}},
      {3840, 2100, {1, 2, 3, 4}},
  };
  for (const cCase& c : cases) EXPECT_EQ(ScaleMenuFactors(c.right, c.bottom), c.want) << c.right << "x" << c.bottom;
}

TEST(PresentGeometry, ScaleWindowStaysCentredAndInsideTheWorkArea) {
  struct cCase {
    int n, left, top, clientW, right, bottom;
    cRect want;
  };
  const cCase cases[] = {
      {2, 500, 40, 640, 1920, 1040, {180, 40, 1280, 960}},     // centre and top kept
      {2, 1200, 100, 640, 1920, 1040, {640, 80, 1280, 960}},   // pulled left and up
      {2, 10, -30, 640, 1920, 1040, {0, 0, 1280, 960}},        // negative x and y become 0
      {1, 500, 100, 1280, 1920, 1040, {820, 100, 640, 480}},   // shrinking keeps the centre too
      {3, 0, 0, 640, 1920, 1040, {0, -400, 1920, 1440}},       // too tall: bottom wins, as the rule is ordered
  };
  for (const cCase& c : cases) EXPECT_EQ(ScaleWindowRect(c.n, c.left, c.top, c.clientW, c.right, c.bottom), c.want);
}

TEST(PresentGeometry, PlanPresentation) {
  struct cCase {
    int w, h;
    eFitMode mode;
    eScaleFilter nonInteger;
    cRect dst;
    eScaleFilter filter;
    int prescale;
  };
  const auto N = eScaleFilter::kNearest, B = eScaleFilter::kBilinear, S = eScaleFilter::kSharpBilinear;
  const cCase cases[] = {
      {1280, 960, eFitMode::kStretch, B, {0, 0, 1280, 960}, N, 2},
      {1000, 700, eFitMode::kStretch, B, {0, 0, 1000, 700}, B, 1},
      {1920, 1080, eFitMode::kInteger, S, {320, 60, 1280, 960}, N, 2},
      {600, 400, eFitMode::kInteger, S, {-20, -40, 640, 480}, N, 1},  // never below 100 %
      {1920, 1080, eFitMode::kAspect, S, {240, 0, 1440, 1080}, S, 2},
      {1000, 1000, eFitMode::kAspect, B, {0, 125, 1000, 750}, B, 1},
      {1920, 1440, eFitMode::kAspect, B, {0, 0, 1920, 1440}, N, 3},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " mode " << int(c.mode));
    const cPresentPlan p = PlanPresentation(c.w, c.h, c.mode, c.nonInteger);
    EXPECT_EQ(p.dst, c.dst);
    EXPECT_EQ(p.filter, c.filter);
    EXPECT_EQ(p.prescale, c.prescale);
  }
}

// Sharp bilinear keeps the inside of each source pixel flat and blends only at
// the edges; nearest never blends; letterbox bars are black.
TEST(PresentGeometry, ScalePictureFilters) {
  std::vector<std::uint32_t> src(640 * 480, 0xFFFFFF);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 320; ++x) src[y * 640 + x] = 0;
  const int w = 1440, h = 1080;
  std::vector<std::uint32_t> out(static_cast<size_t>(w + 200) * h);
  cPresentPlan p = PlanPresentation(w + 200, h, eFitMode::kAspect, eScaleFilter::kSharpBilinear);
  ScalePicture(src.data(), 640, 480, out.data(), w + 200, h, p);
  auto at = [&](int x, int y) { return out[static_cast<size_t>(y) * (w + 200) + x]; };
  EXPECT_EQ(at(0, 500), 0u);  // bar
  EXPECT_EQ(at(100 + 5, 500), 0u);
  EXPECT_EQ(at(100 + 700, 500), 0u);          // inside black pixels: flat
  EXPECT_EQ(at(100 + 730, 500), 0xFFFFFFu);   // inside white pixels: flat
  int blended = 0;
  for (int x = 100 + 710; x < 100 + 730; ++x) blended += at(x, 500) != 0 && at(x, 500) != 0xFFFFFF;
  EXPECT_GE(blended, 1);
  EXPECT_LE(blended, 2);  // one prescaled pixel wide at 2.25x: at most two output pixels
  p.filter = eScaleFilter::kNearest;
  ScalePicture(src.data(), 640, 480, out.data(), w + 200, h, p);
  for (int x = 100; x < 100 + w; ++x) ASSERT_TRUE(at(x, 500) == 0 || at(x, 500) == 0xFFFFFF);
}

TEST(PngWriter, WritesAReadablePictureAtomically) {
  const auto dir = std::filesystem::temp_directory_path() / ("m4png_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "shot.png";
  std::vector<std::uint32_t> px = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203};
  ASSERT_TRUE(SavePng(path, px.data(), 3, 2));
  EXPECT_FALSE(std::filesystem::exists(dir / "shot.png.tmp"));

  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
  img.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
  ASSERT_EQ(img.width, 3u);
  ASSERT_EQ(img.height, 2u);
  for (size_t i = 0; i < px.size(); ++i)
    EXPECT_EQ(static_cast<std::uint32_t>(rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2]), px[i]);

  // A folder that cannot be written leaves nothing behind and says so.
  EXPECT_FALSE(SavePng(dir / "missing" / "shot.png", px.data(), 3, 2));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace m4::gfx::test

namespace m4::gfx::test {
namespace {

// The fast palette conversion agrees with a plain table lookup, every index and
// every byte of the entries, whatever the width.
TEST(FrameConvert, MatchesTableLookup) {
  std::uint32_t pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = 0x01000193u * static_cast<std::uint32_t>(i + 7) ^ 0x00A5C3E1u;
  for (int w : {640, 67, 5}) {
    const int h = 3;
    std::vector<std::uint8_t> idx(static_cast<size_t>(w + 3) * h);
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<std::uint8_t>(i * 151 + 13);
    m4::platform::cFrameView v;
    v.pixels = idx.data();
    v.width = w;
    v.height = h;
    v.pitchBytes = w + 3;
    v.bitsPerPixel = 8;
    v.palette = pal;
    std::vector<std::uint32_t> out(static_cast<size_t>(w) * h);
    m4::platform::ConvertIndexedToXrgb(v, out.data(), w);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(out[y * w + x], pal[idx[y * (w + 3) + x]]) << w << ": " << x << "," << y;
  }
}

}  // namespace
}  // namespace m4::gfx::test

/*
 * Tests the hand-off of rendered frames: a cFrameHandoff takes submitted frame views and is
 * expected to turn 8-bit indexed pixels into 32-bit values through a 256-entry palette, with the
 * row padding dropped from the output. TakeNewest hands out a frame only once, while CopyNewest
 * can still read it afterwards. Every conversion path is checked against a plain palette lookup,
 * and views that lack their pixels or their palette must not count as submitted.
 */
#include "platform/frame_handoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace m4::platform {
namespace {

TEST(FrameHandoff, IndexedFramesConvertThroughThePaletteAtAnyWidthAndPitch) {
  std::uint32_t palette[256];
  // Every entry is distinct, so a wrong index shows up as a wrong value: entry i is 0xFFFFFF minus
  // i times 0x010101, so entry 1 is 0xFEFEFE.
  for (int i = 0; i < 256; ++i) palette[i] = 0x00FFFFFFu - static_cast<std::uint32_t>(i) * 0x010101u;
  // The widths lie just below, at and just above multiples of 8 and 16, plus a full 640, so a
  // conversion that works in blocks must also handle leftover pixels.
  for (int width : {1, 7, 8, 9, 17, 640}) {
    const int height = 3, pitch = width + 5;  // rows padded, as surfaces are
    // The padding bytes hold 0xEE, so reading padding in place of a real pixel gives a wrong
    // colour.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * height, 0xEE);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y * pitch + x)] = static_cast<std::uint8_t>(x * 13 + y);
    cFrameHandoff handoff;
    handoff.Submit(cFrameView{pixels.data(), width, height, pitch, 8, palette});
    std::vector<std::uint32_t> out;
    int w = 0, h = 0;
    ASSERT_TRUE(handoff.TakeNewest(out, w, h));
    // The output is packed: its row stride is the width, not the pitch.
    ASSERT_EQ(out.size(), static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(out[static_cast<std::size_t>(y * width + x)], palette[static_cast<std::uint8_t>(x * 13 + y)])
            << "width " << width << " at " << x << "," << y;
    EXPECT_FALSE(handoff.TakeNewest(out, w, h)) << "a frame is taken once";
    EXPECT_TRUE(handoff.CopyNewest(out, w, h)) << "but stays available for screenshots";
  }
}

TEST(FrameHandoff, EveryConversionPathAgreesWithThePalette) {
  std::uint32_t palette[256];
  // Multiplying by 0x01000193 and xoring scatters the bits, so neighbouring entries differ in most
  // bytes.
  for (int i = 0; i < 256; ++i) palette[i] = 0x01000193u * static_cast<std::uint32_t>(i + 7) ^ 0x00A5C3E1u;
  for (int width : {5, 67, 130, 640}) {
    const int height = 2, pitch = width + 3;
    std::vector<std::uint8_t> idx(static_cast<std::size_t>(pitch) * height);
    // The padding gets index bytes too; 151 is odd, so i*151+13 steps through all 256 byte values.
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<std::uint8_t>(i * 151 + 13);
    const cFrameView view{idx.data(), width, height, pitch, 8, palette};
    for (eConvertPath path : {eConvertPath::kPlain, eConvertPath::kAvx2, eConvertPath::kAvx512Vbmi}) {
      // Prefilled with 0xDEADBEEF, so any pixel a path fails to write is caught.
      std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0xDEADBEEF);
      if (!ConvertIndexedToXrgbWith(path, view, out.data(), width)) continue;  // not on this processor
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(out[static_cast<std::size_t>(y * width + x)], palette[idx[static_cast<std::size_t>(y * pitch + x)]])
              << "path " << static_cast<int>(path) << " width " << width << " at " << x << "," << y;
    }
  }
}

TEST(FrameHandoff, IncompleteFramesAreIgnored) {
  cFrameHandoff handoff;
  std::uint8_t px[4] = {};
  // This 8-bit view has no palette and the next 32-bit view has no pixels, so neither may count as
  // a submitted frame.
  handoff.Submit(cFrameView{px, 2, 2, 2, 8, nullptr});  // indexed without a palette
  handoff.Submit(cFrameView{nullptr, 2, 2, 8, 32, nullptr});
  EXPECT_EQ(handoff.FramesSubmitted(), 0u);
}

}  // namespace
}  // namespace m4::platform

// Graphics timings in one run: the 8-bit frame conversion beside a plain copy of
// a 32-bit frame, a frame of 1,000 keyed sprites, and a frame of text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/frame_view.h"
#include "gfx/gfx_sink.h"
#include "gfx/surface.h"

namespace {
using namespace m4::gfx;

struct cQuiet : cGfxSink {
  void Trace(const std::string&) override {}
  void Report(const std::string&) override {}
};
cQuiet g_quiet;

// Releases any display left by an earlier benchmark before initialising a 640 x 480 one, so runs
// start from the same state in any order; it then fills all 256 palette entries and pushes them.
void Start(bool d3d, int bpp) {
  SetGfxSink(&g_quiet);
  DDRelease();
  DDInit(d3d, nullptr, 640, 480, bpp, false, bpp == 8 ? 0 : 1, 1, 60, true, nullptr, nullptr, 0);
  // Entry i becomes {i, 255 - i, 77, 0}; for example, entry 10 is {10, 245, 77, 0}.
  for (int i = 0; i < 256; ++i) DDPalette()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 77, 0};
  DDSetHardwareEntries(0, 256);
  DDSetTransmit(255, 0, 255);
}

// A 256 x 256 sheet of 32 x 32 sprites, each with a transparent border.
void SpriteSheet(DDSURFACEDATA& sd) {
  DDCreateSurface(&sd, 256, 256, true, 0, 0);
  DDFillRect(&sd, 0, 0, 256, 256, 0);
  // Clears the sheet to 0, then paints 64 cells in an 8 x 8 grid, each a 24 x 24 square inset by 4
  // pixels; for example, cell 9 starts at (36, 36) with colour 25.
  for (int c = 0; c < 64; ++c) DDFillRect(&sd, (c % 8) * 32 + 4, (c / 8) * 32 + 4, 24, 24, static_cast<std::uint32_t>(16 + c));
}

void BM_Memcpy640x480x4(benchmark::State& state) {
  std::vector<std::uint32_t> a(640 * 480, 1), b(640 * 480);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
    // With DoNotOptimize, this keeps the copy from being removed or merged across iterations.
    benchmark::ClobberMemory();
  }
  // 640 * 480 * 4 = 1,228,800 bytes an iteration, the same figure the conversion reports, so the
  // two throughputs compare directly.
  state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_Memcpy640x480x4);

void BM_Convert8To32(benchmark::State& state) {
  Start(false, 8);
  std::vector<std::uint32_t> out(640 * 480);
  for (auto _ : state) {
    const auto v = DDGetFrameView();
    // The 640 is the output's row width in pixels; bytes are counted as 32-bit output, like the
    // copy.
    m4::platform::ConvertIndexedToXrgb(v, out.data(), 640);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
  DDRelease();
}
BENCHMARK(BM_Convert8To32);

void BM_FrameView32(benchmark::State& state) {
  Start(true, 32);
  // Each iteration only fetches the view; no pixels are copied.
  for (auto _ : state) benchmark::DoNotOptimize(DDGetFrameView().pixels);
  state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
  DDRelease();
}
BENCHMARK(BM_FrameView32);

// Arguments: personality (0 DirectDraw, 1 Direct3D), bits per pixel.
void BM_1000KeyedSprites(benchmark::State& state) {
  Start(state.range(0) != 0, static_cast<int>(state.range(1)));
  DDSURFACEDATA sheet;
  SpriteSheet(sheet);
  for (auto _ : state) {
    // Positions spread by 37 and 53 and shifted by 16, so some sprites hang off the left or top
    // edge; for example, i = 20 draws at (84, 84) from the source cell at (128, 64).
    for (int i = 0; i < 1000; ++i)
      DDBlt(DDBackBuffer(), (i * 37) % 640 - 16, (i * 53) % 480 - 16, 32, 32, &sheet, (i % 8) * 32, ((i / 8) % 8) * 32,
            DDBLT_KEYSRC);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  DDReleaseSurface(&sheet);
  DDRelease();
}
// The three runs are DirectDraw 8-bit, DirectDraw 32-bit and Direct3D 32-bit.
BENCHMARK(BM_1000KeyedSprites)->Args({0, 8})->Args({0, 32})->Args({1, 32})->Unit(benchmark::kMicrosecond);

void BM_TextFrame20Lines(benchmark::State& state) {
  Start(state.range(0) != 0, 32);
  cFont font;
  font.Create("ＭＳ ゴシック", 0, 16, 8, 16, 20, true);
  const std::string line = "SCORE 0123456789 STAGE 12 TIME 345 LIFE 3";
  for (auto _ : state) {
    // Twenty lines, 20 pixels apart, from y = 8 to y = 388.
    for (int i = 0; i < 20; ++i) font.Draw(DDBackBuffer(), 8, 8 + i * 20, line);
    benchmark::ClobberMemory();
  }
  // The font is released before the display it drew to.
  font.Release();
  DDRelease();
}
BENCHMARK(BM_TextFrame20Lines)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

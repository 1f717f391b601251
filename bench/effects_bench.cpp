// Effects per frame, each as a share of the 1/60 s frame budget (counter
// "budget", the aim is 0.10 or less): the heaviest screen effect (the picture
// turned and zoomed through bilinear sampling, and the rotation as each
// personality draws it), and the heaviest character effects on 200 characters.
//
// Wall and processor times swing on a shared machine; instruction counts do
// not. Per frame: run one case under
//   valgrind --tool=callgrind m4bench_effects_bench --benchmark_filter=CASE --benchmark_min_time=0.3
// and divide the inclusive count of DrawQuad / DrawScreenEffect /
// DrawCharaEffect (callgrind_annotate --inclusive=yes) by its calls (x 200 for
// the character cases). As a share of the frame: instructions / (clock x 1/60 s),
// taking one instruction per cycle at the clock /proc/cpuinfo reports.
#include <benchmark/benchmark.h>

#include <string>

#include "gfx/blit.h"
#include "gfx/chara_effects.h"
#include "gfx/gfx_sink.h"
#include "gfx/quad_raster.h"
#include "gfx/screen_effects.h"
#include "gfx/surface.h"

namespace {
using namespace m4::gfx;

constexpr double kFrameSeconds = 1.0 / 60;
constexpr int kCharacters = 200;

struct cQuiet : cGfxSink {
  void Trace(const std::string&) override {}
  void Report(const std::string&) override {}
};
cQuiet g_quiet;

void Start(bool d3d, int bpp) {
  SetGfxSink(&g_quiet);
  DDRelease();
  DDInit(d3d, nullptr, 640, 480, bpp, false, bpp == 8 ? 0 : 1, 1, 60, true, nullptr, nullptr, 0);
  for (int i = 0; i < 256; ++i) DDPalette()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 77, 0};
  DDSetHardwareEntries(0, 256);
  DDSetTransmit(255, 0, 255);
}

void Scene() {
  for (int i = 0; i < 16; ++i) DDFillRect(DDBackBuffer(), i * 40, 0, 40, 480, static_cast<std::uint32_t>(20 + i * 11));
}

void Budget(benchmark::State& state) {
  state.counters["budget"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The picture turned by 30 degrees and zoomed by 1.5 about the centre, bilinear (Direct3D 32).
void BM_ScreenRotateZoomBilinear(benchmark::State& state) {
  Start(true, 32);
  DDSURFACEDATA work;
  DDCreateSurface(&work, 640, 480, true, 1, DTMEMORYTYPE_SYSTEM);
  Scene();
  DDBlt(&work, 0, 0, 640, 480, DDBackBuffer(), 0, 0, 0);
  cQuadJob j;
  j.dst = DDBackBuffer();
  j.src = &work;
  j.sw = 640, j.sh = 480, j.clipW = 640, j.clipH = 480;
  j.map = RotateAbout(320, 240, 30, 1.5);
  j.sample = eSample::kBilinear;
  j.transparent = false;
  for (auto _ : state) {
    DrawQuad(j);
    benchmark::ClobberMemory();
  }
  Budget(state);
  DDReleaseSurface(&work);
  DDRelease();
}
BENCHMARK(BM_ScreenRotateZoomBilinear)->Unit(benchmark::kMillisecond);

// The whole screen effect frame (copy, clear, transform) of 回転 and 拡大 under
// each personality. Arguments: personality (0 DirectDraw, 1 Direct3D), bits, type.
void BM_ScreenEffectFrame(benchmark::State& state) {
  Start(state.range(0) != 0, static_cast<int>(state.range(1)));
  DDSURFACEDATA work;
  DDCreateSurface(&work, 640, 480, true, 1, DTMEMORYTYPE_SYSTEM);
  cScreenEffect e;
  const int type = static_cast<int>(state.range(2));
  e.Start(1, cEffectDef{type, {10, type == SFX_ZOOM ? 640 : 0, type == SFX_ZOOM ? 1280 : 1440, 0, 0}}, PLAY_REPEAT);
  for (int i = 0; i < 20; ++i) e.Advance();
  for (auto _ : state) {
    Scene();
    DrawScreenEffect(e, DDBackBuffer(), &work, {});
    benchmark::ClobberMemory();
  }
  Budget(state);
  DDReleaseSurface(&work);
  DDRelease();
}
BENCHMARK(BM_ScreenEffectFrame)
    ->Args({0, 8, SFX_ROTATE})
    ->Args({1, 32, SFX_ROTATE})
    ->Args({0, 8, SFX_ZOOM})
    ->Args({1, 32, SFX_ZOOM})
    ->Args({1, 32, SFX_LENS})
    ->Unit(benchmark::kMillisecond);

// 200 characters, each drawn with the character effect. Arguments:
// personality, bits, type (ぼかし at strength 4, レンズ, 回転B).
void BM_CharaEffect200(benchmark::State& state) {
  Start(state.range(0) != 0, static_cast<int>(state.range(1)));
  DDSURFACEDATA sheet;
  DDCreateSurface(&sheet, 256, 256, true, 0, 0);
  DDFillRect(&sheet, 0, 0, 256, 256, 0);
  for (int c = 0; c < 64; ++c) DDFillRect(&sheet, (c % 8) * 32 + 4, (c / 8) * 32 + 4, 24, 24, static_cast<std::uint32_t>(16 + c));
  const int type = static_cast<int>(state.range(2));
  cCharaEffectRun e;
  cEffectDef d{type, {10, 4, 4, 0, 0}};
  if (type == CFX_LENS) d.p = {10, 100, 5, 4, 4};
  if (type == CFX_ROTATE_B) d.p = {10, 0, 1440, 0, 0};
  e.Start(1, d, PLAY_REPEAT);
  for (int i = 0; i < 30; ++i) e.Advance();
  cCharaEffectScratch scratch;
  cSpriteDraw s;
  s.sheet = &sheet;
  for (auto _ : state) {
    for (int i = 0; i < kCharacters; ++i) {
      s.x = (i * 37) % 640 - 16, s.y = (i * 53) % 480 - 16;
      s.sx = (i % 8) * 32, s.sy = ((i / 8) % 8) * 32;
      DrawCharaEffect(e, DDBackBuffer(), s, scratch);
    }
    benchmark::ClobberMemory();
  }
  Budget(state);
  scratch.Release();
  DDReleaseSurface(&sheet);
  DDRelease();
}
BENCHMARK(BM_CharaEffect200)
    ->Args({0, 8, CFX_BLUR})
    ->Args({1, 32, CFX_BLUR})
    ->Args({0, 8, CFX_LENS})
    ->Args({1, 32, CFX_LENS})
    ->Args({1, 32, CFX_ROTATE_B})
    ->Unit(benchmark::kMillisecond);

}  // namespace

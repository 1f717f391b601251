// Screen effects, character effects, their timer and the scene fades, under
// the 8-bit DirectDraw and the 32-bit Direct3D personalities.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "data/database.h"
#include "gfx/chara_effects.h"
#include "gfx/png_writer.h"
#include "gfx/quad_raster.h"
#include "gfx/screen_effects.h"
#include "gfx_fixture.h"
#include "stage/stage_runner.h"

namespace m4::gfx::test {
namespace {

// ---- the timer -------------------------------------------------------------

// Draws (values) of a timer until it ends, at most `limit`.
std::vector<double> Draws(cEffectTimer& t, int limit) {
  std::vector<double> v;
  while (t.Running() && static_cast<int>(v.size()) < limit) {
    v.push_back(t.Value());
    t.Advance();
  }
  return v;
}

TEST(EffectTimer, OnceThereAndBackAndRepeat) {
  struct cCase {
    const char* name;
    cTimerSetup setup;
    int mode;
    size_t draws;  // 0: never ends
    double first, last;
  } cases[] = {
      // 移動 over 10 tenths: 60 frames from 0 to 10 tenths, the end drawn once.
      {"elapsed once", {eTimerKind::kElapsed, 10, 0, 10}, PLAY_ONCE, 61, 0, 10},
      {"range once", {eTimerKind::kRange, 10, 640, 1280}, PLAY_ONCE, 61, 640, 1280},
      // There and back: up, then down again, then the end.
      {"there and back", {eTimerKind::kRange, 10, 640, 1280}, PLAY_THERE_AND_BACK, 122, 640, 640},
      {"repeat", {eTimerKind::kRange, 10, 640, 1280}, PLAY_REPEAT, 0, 640, 0},
      {"there and back repeated", {eTimerKind::kRange, 10, 640, 1280}, PLAY_THERE_AND_BACK_REPEAT, 0, 640, 0},
      // Equal ends: the value stays for the duration.
      {"fixed", {eTimerKind::kRange, 5, 7, 7}, PLAY_ONCE, 31, 7, 7},
      // A duration of 0 from a file is one tenth.
      {"zero duration", {eTimerKind::kRange, 0, 0, 6}, PLAY_ONCE, 7, 0, 6},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    cEffectTimer t;
    t.Start(c.setup, c.mode);
    const int left = t.FramesLeft();
    const auto v = Draws(t, 1000);
    if (c.draws == 0) {
      EXPECT_EQ(v.size(), 1000u);
      EXPECT_TRUE(t.Running());
      EXPECT_EQ(left, -1);
      EXPECT_DOUBLE_EQ(v[60], 1280);  // the far end of the first run
      EXPECT_DOUBLE_EQ(v[61], c.mode == PLAY_REPEAT ? 640 : 1280);
      continue;
    }
    ASSERT_EQ(v.size(), c.draws);
    EXPECT_EQ(left, static_cast<int>(c.draws));
    EXPECT_DOUBLE_EQ(v.front(), c.first);
    EXPECT_DOUBLE_EQ(v.back(), c.last);
    EXPECT_FALSE(t.Running());
  }
}

// ---- hand-checkable values ---------------------------------------------------

TEST(ScreenEffectValues, StripsIrisAndShake) {
  EXPECT_EQ(StripSize(480, 15), 32);
  EXPECT_EQ(StripSize(480, 7), 69);
  EXPECT_EQ(480 - 6 * StripSize(480, 7), 66);  // the last of 7 strips
  EXPECT_EQ(StripSize(480, 0), 480);            // no strips from a file: one strip
  // Iris r = 10, bands of 2: the band at y = -1 is centred on the row y + 1.
  EXPECT_EQ(IrisHalfWidth(10, 0, 2), 9);   // sqrt(100 - 1)
  EXPECT_EQ(IrisHalfWidth(10, 8, 2), 4);   // sqrt(100 - 81)
  EXPECT_EQ(IrisHalfWidth(10, -11, 2), 0);  // outside the disc
  EXPECT_EQ(IrisHalfWidth(0, -2, 2), 0);

  // 振動（横）: width 4, count 4 over 10 tenths moves 4*4*4/60 dots a frame,
  // turning exactly at +-4.
  cScreenEffect e;
  ASSERT_TRUE(e.Start(1, cEffectDef{SFX_SHAKE_X, {10, 4, 4, 0, 0}}, PLAY_ONCE));
  std::vector<int> d;
  for (int i = 0; i < 10; ++i) {
    d.push_back(ShakeOffset(e));
    e.Advance();
  }
  EXPECT_EQ(d, (std::vector<int>{0, 1, 2, 3, 4, 2, 1, 0, 0, -1}));  // 0.8 - 1.07 truncates to 0
  // Unknown types and the none entry start nothing.
  EXPECT_FALSE(e.Start(2, cEffectDef{SFX_TYPES, {}}, PLAY_ONCE));
  EXPECT_EQ(e.number, 0);
  EXPECT_FALSE(e.Start(3, cEffectDef{SFX_NONE, {}}, PLAY_ONCE));
}

TEST(QuadRaster, QuarterTurnMapsCornersAround) {
  // A quarter turn clockwise on the screen (y down) about the origin: a source
  // point to the right of the pivot lands below it.
  const cAffine m = RotateAbout(0, 0, 90);
  EXPECT_NEAR(m.ux * 0 + m.uy * 1 + m.u0, 1, 1e-9);  // destination (0, 1) reads source (1, 0)
  EXPECT_NEAR(m.vx * 0 + m.vy * 1 + m.v0, 0, 1e-9);
}

// ---- pictures: a fixed scene under both personalities ----------------------

constexpr cMode kModes[] = {kDD8, kD3D32};

class EffectPictures : public GfxFixture {
 protected:
  DDSURFACEDATA m_work, m_sheet;
  void TearDown() override {
    DDReleaseSurface(&m_work);
    DDReleaseSurface(&m_sheet);
    GfxFixture::TearDown();
  }

  // The test palette, a sprite sheet with a keyed border, and the back buffer
  // as a scene: bands of colours, a grid, a block where the hero would stand.
  void Start(const cMode& m) {
    InitMode(m);
    cBmpLayout sprite;
    sprite.w = 64;
    sprite.h = 32;
    sprite.bpp = 8;
    for (int i = 0; i < 256; ++i) sprite.palette.push_back(TestPaletteColour(i));
    sprite.px = [](int x, int y) -> std::uint32_t {
      const int cx = x % 32;
      if (cx < 4 || cx >= 28 || y < 2 || y >= 30) return 0;  // transparent
      return static_cast<std::uint32_t>(40 + (cx / 4) * 16 + y / 4 + (x >= 32 ? 100 : 0));
    };
    WriteBitmap("bmp\\Sprite.bmp", sprite);
    ASSERT_EQ(DDCreateSurfaceFromFile(&m_sheet, "bmp\\Sprite.bmp", true, m.bpp, 0, 0, false, false, 0, 0), DDCSFF_OK);
    ASSERT_TRUE(DDCreateSurface(&m_work, 640, 480, true, 1, DTMEMORYTYPE_SYSTEM));
  }
  void Scene() {
    DDSURFACEDATA* back = DDBackBuffer();
    for (int i = 0; i < 16; ++i) DDFillRect(back, i * 40, 0, 40, 480, static_cast<std::uint32_t>(20 + i * 11));
    for (int y = 0; y < 480; y += 60) DDFillRect(back, 0, y, 640, 6, 200);
    DDFillRect(back, 280, 200, 80, 80, 250);
  }
  static std::uint64_t FrameHash() { return stage::HashFrameView(DDGetFrameView()); }
  // With M4_EFFECT_PNG set, the frame is kept there as NAME.png for a look.
  static void Keep(const std::string& name) {
    const char* dir = std::getenv("M4_EFFECT_PNG");
    if (!dir) return;
    const auto px = FramePixels();
    SavePng(std::filesystem::path(dir) / (name + ".png"), px.data(), 640, 480);
  }
};

cEffectDef Defaults(const data::cEffectTypeInfo* info, int type) {
  cEffectDef d;
  d.type = type;
  for (size_t i = 0; i < 5; ++i) d.p[i] = info->params[i].def;
  return d;
}

// Golden frame hashes: each screen effect a third and five sixths of the way
// (the iris at two thirds, where it is smaller than the screen), each
// character effect two thirds of the way (its 5-tenth runs: 30 frames), under 8- and 16-bit DirectDraw
// and 16- and 32-bit Direct3D. Made from frames looked at (M4_EFFECT_PNG); a change here is a
// change of the picture.
// The 16-bit personalities: DirectDraw's full screen (R5G6B5) and Direct3D's
// window (A1R5G5B5).
constexpr cMode kGoldenModes[] = {kDD8, kD3D32, kDD16, kD3D16};
constexpr size_t kGoldenModeCount = std::size(kGoldenModes);
struct cGolden {
  int type;
  int frame;  // timer frame drawn
  std::uint64_t hash[kGoldenModeCount];  // in the order of kGoldenModes
};

const cGolden kScreenGolden[] = {
    {1, 50, {0x58505029ad1c435dull, 0x36b5697c2d05a365ull, 0x95ad0daf097b9ac5ull, 0x55209466c39fe305ull}},
    {1, 20, {0xaecc18350594174dull, 0x6836105094ef34e5ull, 0x55e1a94e3d27a7e5ull, 0x8377aa2dd46acf65ull}},
    {2, 50, {0x8c836c892cd965edull, 0xa553e4824bab6da5ull, 0xc1c470262f4c00c5ull, 0x4aaeb3801eff6aa5ull}},
    {2, 20, {0x3ca2c37e6953f1edull, 0xbc75de0a280bf2a5ull, 0x1266ba9815c2e405ull, 0x6e5ce8726fb36aa5ull}},
    {3, 50, {0xb5afdf521aa34bedull, 0x1b715da3142a85c5ull, 0x804abf2f223101c5ull, 0x0d5b6d358db5fe85ull}},
    {3, 20, {0x8b97f6d38ed2d5edull, 0x7ce35a5f9c1710c5ull, 0x33cb50c46e7c9925ull, 0x884bacc6838e2765ull}},
    {4, 50, {0x413ec205faed6fddull, 0xa7e7a175669c9155ull, 0x93e5a866873bcfa5ull, 0x107e77816fb27615ull}},
    {4, 20, {0x94a70db439bc332dull, 0x6e2cb41686e5d895ull, 0x81c89be872170e75ull, 0x825a4bbc3fac4515ull}},
    {5, 50, {0xcbdeb860fe25351dull, 0x91f0e1516646d8e5ull, 0x6904909305500145ull, 0x69030f47b7d64b85ull}},
    {5, 20, {0x3a8717378b69488dull, 0x2bc78e4b66206fc5ull, 0x254703a002e7ed85ull, 0xd57c7c1ae0bb8105ull}},
    {6, 50, {0x56e9e8878687508dull, 0xb4af2362f350cfc5ull, 0xcee662064331df65ull, 0x2891a7963b405705ull}},
    {6, 20, {0xb6db493de0f9210dull, 0x2aad0ad232417b05ull, 0x6f592833dfd20df5ull, 0x6230161f62e17295ull}},
    {7, 50, {0x6e49eed732a0a719ull, 0xe576030022eb3975ull, 0x75fc584c95ad420dull, 0xc37517c8f29936bdull}},
    {7, 20, {0xb41351cb1eaf7fadull, 0x5f42c4304da852d5ull, 0x5ca1c25a3cf7b8f9ull, 0x38aa04bafcb65b39ull}},
    {8, 50, {0x5e048a08250d125dull, 0x93d4633ccbdb4325ull, 0xeb26271dc8cd2325ull, 0x95335b6c7749a325ull}},
    {8, 20, {0x2708063e68b241edull, 0xc2fe5a68ee784ec5ull, 0x1e0e5e127618e065ull, 0x5ca2398f0df99725ull}},
    {9, 50, {0x1251f85dc0f9ea70ull, 0x781a7badd99c29bdull, 0x808bec11491ba1e2ull, 0x48e1d7b24f839246ull}},
    {9, 20, {0x11083ce35495c0c3ull, 0x7d4234c528c4bd81ull, 0xcdd007cd7eb2fb7eull, 0x31c64f3c96866213ull}},
    {10, 50, {0x589614ada0cdf2fdull, 0x932b966c3fc79c1dull, 0x1c5f594567d83755ull, 0xc775573ec14c9355ull}},
    {10, 40, {0x177fc32363f72cf5ull, 0xa957016fd7ab392dull, 0x78a72300782d2c7dull, 0x9b01a0e80243864eull}},
    {11, 50, {0xb21e0cc9b29ba3ecull, 0x909469af0b825ad0ull, 0xb50295ccdbd126a2ull, 0x41e3c01ccbd92331ull}},
    {11, 20, {0x878df6bba9e2b8e1ull, 0xebb3186319e68e91ull, 0xd3513c3d66f83f7dull, 0xc138f43e31020db5ull}},
    {12, 50, {0xaa73b09f5b1074a8ull, 0x4dc537366f21b87bull, 0xf49738f92af1c75aull, 0xe293f1ad82d1c830ull}},
    {12, 20, {0x5229163ad7b7ca47ull, 0x78d9095966999c35ull, 0xe729ef0b0bbb0413ull, 0xc68dcbadd0d762a4ull}},
    {13, 50, {0x7cbf769384d824f9ull, 0xea2e1510ff382a7dull, 0x7f094d9171131a7dull, 0xad8f613396918c15ull}},
    {13, 20, {0xe2ca7e827c6bcb9dull, 0x0d983827c3d88265ull, 0x08fcb86ad8900f65ull, 0xe87f13a96cd695a5ull}},
};
const cGolden kCharaGolden[] = {
    {1, 20, {0xd97cc6ecd61ce26dull, 0xd6fbfa284e069c95ull, 0x2ef79928056024c5ull, 0x1aebadc624fcbf25ull}},
    {2, 20, {0x93aef1a6503a11cdull, 0x952077a614103225ull, 0xe3cd2c3c4f4cd88dull, 0x246d59dd29b99fd5ull}},
    {3, 20, {0xc7a2ebd3963b15ddull, 0xd4ba05b27cd2aa25ull, 0x79cce741ae77f585ull, 0x662d64db143059c5ull}},
    {4, 20, {0xe5192fd6940fe8bdull, 0xedc5b6ade96812a9ull, 0x31258acd8c2d248dull, 0x2d40da52f3bf35c9ull}},
    {5, 20, {0xd095d9e9fe851c3bull, 0x308beac297db64e9ull, 0xc6faddd8bb403909ull, 0xc62b564e298d3f6dull}},
    {6, 20, {0x3a065d576542934dull, 0xa7f1f9aad4eab351ull, 0xee2696b95e0b44c5ull, 0xc5d08654ce3f2a13ull}},
    {7, 20, {0xf3add695df2ccfa4ull, 0xd9d9be3fe9f3ac65ull, 0x34c8b2276b67a085ull, 0x3415dcae4254e407ull}},
    {8, 20, {0x52d36583058b2240ull, 0xd9d9be3fe9f3ac65ull, 0xdf14b13a4c873c21ull, 0x3415dcae4254e407ull}},
    {9, 20, {0x656867904650cfcdull, 0xf1776180172231c9ull, 0x28c0d3a752b7ff11ull, 0xd0e4a333634cd1a5ull}},
    {10, 20, {0xc5ed04a1598aee65ull, 0xeed24845e2ab3a29ull, 0xf7c5bc23fbd3c731ull, 0x4a96cdbf36e121b1ull}},
    {11, 20, {0xd620467859b9e775ull, 0x1aac335ebabc9041ull, 0x4ba399ceefb8d84aull, 0xc8a4eec987f050acull}},
    {12, 20, {0x6317e05d84c699ebull, 0x542f7525f9c72e39ull, 0xd39dff60888c2a0full, 0xac5eafdb65087cdfull}},
    {13, 20, {0xbc10ff5fff8d376dull, 0x8f58a81c3072bb05ull, 0xa062f60d7cc47aa5ull, 0x40aa3d1a4263bda5ull}},
    {14, 20, {0x27ddb3015db257e5ull, 0xa690d702e0210ae5ull, 0xc10f6b0b0696e7f5ull, 0xc182fc3943569b95ull}},
    {15, 20, {0x585729aedde41867ull, 0x896de20cb81640c1ull, 0xdbe9078a085b93c1ull, 0xc687ca2e570d696dull}},
    {16, 20, {0xcb02b597f461eec0ull, 0xee5a586becc07d3eull, 0x5817ba65d3a8edfeull, 0x16561d06951eb84full}},
};

bool Printing() { return std::getenv("M4_EFFECT_GOLDEN") != nullptr; }

void PrintRow(const cGolden& g, const std::uint64_t (&got)[kGoldenModeCount]) {
  if (!Printing()) return;
  std::printf("    {%d, %d, {", g.type, g.frame);
  for (size_t i = 0; i < kGoldenModeCount; ++i)
    std::printf("%s0x%016llxull", i ? ", " : "", static_cast<unsigned long long>(got[i]));
  std::printf("}},\n");
}

std::string ModeTag(size_t mi) {
  static const char* const kTags[] = {"_dd8", "_d3d", "_dd16", "_d3d16"};
  return kTags[mi];
}

TEST_F(EffectPictures, ScreenEffectsMatchTheirGoldenFrames) {
  for (const cGolden& g : kScreenGolden) {
    std::uint64_t got[kGoldenModeCount]{};
    for (size_t mi = 0; mi < kGoldenModeCount; ++mi) {
      const cMode& m = kGoldenModes[mi];
      SCOPED_TRACE(std::string(m.name) + " type " + std::to_string(g.type) + " frame " + std::to_string(g.frame));
      Start(m);
      cScreenEffect e;
      ASSERT_TRUE(e.Start(1, Defaults(data::ScrEffectType(g.type), g.type), PLAY_ONCE));
      for (int i = 0; i < g.frame; ++i) e.Advance();
      Scene();
      cScreenEffectInputs in;
      in.heroCx = 320, in.heroCy = 240;
      in.drawBackground = [] { DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 30); };
      DrawScreenEffect(e, DDBackBuffer(), &m_work, in);
      got[mi] = FrameHash();
      Keep("screen_" + std::to_string(g.type) + "_" + std::to_string(g.frame) + ModeTag(mi));
      DDReleaseSurface(&m_work);
      DDReleaseSurface(&m_sheet);
      DDRelease();
    }
    PrintRow(g, got);
    for (size_t mi = 0; mi < kGoldenModeCount; ++mi)
      EXPECT_EQ(got[mi], g.hash[mi]) << kGoldenModes[mi].name << ", type " << g.type << " frame " << g.frame;
  }
}

TEST_F(EffectPictures, CharacterEffectsMatchTheirGoldenFrames) {
  for (const cGolden& g : kCharaGolden) {
    std::uint64_t got[kGoldenModeCount]{};
    for (size_t mi = 0; mi < kGoldenModeCount; ++mi) {
      const cMode& m = kGoldenModes[mi];
      SCOPED_TRACE(std::string(m.name) + " type " + std::to_string(g.type));
      Start(m);
      cCharaEffectRun e;
      ASSERT_TRUE(e.Start(1, Defaults(data::CharaEffectType(g.type), g.type), PLAY_ONCE));
      for (int i = 0; i < g.frame; ++i) e.Advance();
      Scene();
      cSpriteDraw s;
      s.sheet = &m_sheet;
      s.sx = 0, s.sy = 0, s.x = 304, s.y = 224;
      cCharaEffectScratch scratch;
      DrawCharaEffect(e, DDBackBuffer(), s, scratch);
      // A giant (size 3) beside it.
      s.giant = 3, s.x = 440, s.y = 100;
      DrawCharaEffect(e, DDBackBuffer(), s, scratch);
      got[mi] = FrameHash();
      Keep("chara_" + std::to_string(g.type) + ModeTag(mi));
      scratch.Release();
      DDReleaseSurface(&m_work);
      DDReleaseSurface(&m_sheet);
      DDRelease();
    }
    PrintRow(g, got);
    for (size_t mi = 0; mi < kGoldenModeCount; ++mi)
      EXPECT_EQ(got[mi], g.hash[mi]) << kGoldenModes[mi].name << ", type " << g.type;
  }
}

// A blurred or lensed sprite cut by each edge of the screen shows the same
// pixels as the whole one: both read the sprite, never what lies beyond the screen.
TEST_F(EffectPictures, ABlurCutByTheScreenEdgesShowsThePixelsOfTheWholeOne) {
  for (const cMode& m : kModes)
  for (const int type : {CFX_BLUR, CFX_LENS}) {
    SCOPED_TRACE(std::string(m.name) + " type " + std::to_string(type));
    Start(m);
    cCharaEffectRun e;
    ASSERT_TRUE(e.Start(1, Defaults(data::CharaEffectType(type), type), PLAY_ONCE));
    for (int i = 0; i < 20; ++i) e.Advance();
    cCharaEffectScratch scratch;
    auto draw = [&](int x, int y) {
      DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 16);
      cSpriteDraw s;
      s.sheet = &m_sheet;
      s.x = x, s.y = y;
      DrawCharaEffect(e, DDBackBuffer(), s, scratch);
      return FramePixels();
    };
    const int wx = 100, wy = 100;
    const auto whole = draw(wx, wy);
    for (auto [x, y] : {std::pair{-11, -7}, std::pair{625, 459}, std::pair{-20, 470}}) {
      const auto cut = draw(x, y);
      int shown = 0;
      for (int py = 0; py < 480; ++py)
        for (int px = 0; px < 640; ++px) {
          const int sx = px - x, sy = py - y;
          const bool in = sx >= 0 && sx < 32 && sy >= 0 && sy < 32;
          const std::uint32_t want = in ? whole[static_cast<size_t>((wy + sy) * 640 + wx + sx)] : whole[0];
          ASSERT_EQ(cut[static_cast<size_t>(py * 640 + px)], want) << "at " << x << "," << y << ": " << px << "," << py;
          shown += in;
        }
      EXPECT_GT(shown, 0);
    }
    scratch.Release();
    DDReleaseSurface(&m_work);
    DDReleaseSurface(&m_sheet);
    DDRelease();
  }
}

// The screen lens about centres on, near and off the screen's edges against
// the pixel-by-pixel rule: squared distance d2 from the centre, pull
// s / sqrt(s^2 + R^2 - d2) inside the radius R, the picture read at the point
// pulled in (halves away from zero).
TEST_F(EffectPictures, ScreenLensAboutAnyCentreReadsWhereTheRuleSays) {
  for (const cMode& m : kModes) {
    SCOPED_TRACE(m.name);
    Start(m);
    const cEffectDef def = Defaults(data::ScrEffectType(SFX_LENS), SFX_LENS);
    cScreenEffect e;
    ASSERT_TRUE(e.Start(1, def, PLAY_ONCE));
    for (int i = 0; i < 20; ++i) e.Advance();
    const struct {
      int x, y;
    } kCentres[] = {{320, 240}, {3, 477}, {639, 0}, {-40, 200}, {700, 530}};
    for (const auto& c : kCentres) {
      SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
      Scene();
      const auto before = FramePixels();
      cScreenEffectInputs in;
      in.heroCx = c.x, in.heroCy = c.y;
      DrawScreenEffect(e, DDBackBuffer(), &m_work, in);
      const auto got = FramePixels();
      const double cx = c.x + def.p[3], cy = c.y + def.p[4];
      const double far = std::max({std::abs(cx), std::abs(640 - cx), std::abs(cy), std::abs(480 - cy)});
      const double R = std::sqrt(2.0) * far, R2 = R * R, sv = std::max(0.0, e.timer.Value());
      int pulled = 0;
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
          const double dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
          if (d2 > R2) continue;
          const double den = std::sqrt(sv * sv + R2 - d2);
          const double k = den > 1e-9 ? sv / den : 0.0;
          const long sx = std::lround(cx + dx * k), sy = std::lround(cy + dy * k);
          if (sx < 0 || sy < 0 || sx >= 640 || sy >= 480) continue;
          ASSERT_EQ(got[static_cast<size_t>(y * 640 + x)], before[static_cast<size_t>(sy * 640 + sx)])
              << "at " << x << "," << y;
          pulled += sx != x || sy != y;
        }
      EXPECT_GT(pulled, 0);
    }
    DDReleaseSurface(&m_work);
    DDReleaseSurface(&m_sheet);
    DDRelease();
  }
}

// The lens kept from one character to the next follows the lens asked for: a
// character drawn after others with another strength or size shows what it
// shows with a scratch of its own.
TEST_F(EffectPictures, ALensDrawnAfterOthersShowsWhatItShowsAlone) {
  for (const cMode& m : kModes) {
    SCOPED_TRACE(m.name);
    Start(m);
    cCharaEffectRun early, late;
    ASSERT_TRUE(early.Start(1, Defaults(data::CharaEffectType(CFX_LENS), CFX_LENS), PLAY_ONCE));
    ASSERT_TRUE(late.Start(1, Defaults(data::CharaEffectType(CFX_LENS), CFX_LENS), PLAY_ONCE));
    for (int i = 0; i < 5; ++i) early.Advance();
    for (int i = 0; i < 25; ++i) late.Advance();
    ASSERT_NE(early.timer.Value(), late.timer.Value());
    auto draw = [&](const cCharaEffectRun& e, int giant, cCharaEffectScratch& scratch) {
      DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 16);
      cSpriteDraw s;
      s.sheet = &m_sheet;
      s.x = 200, s.y = 150, s.giant = giant;
      DrawCharaEffect(e, DDBackBuffer(), s, scratch);
      return FramePixels();
    };
    cCharaEffectScratch shared;
    const struct {
      const cCharaEffectRun* run;
      int giant;
    } kOrder[] = {{&early, 1}, {&late, 1}, {&late, 2}, {&early, 2}, {&early, 1}};
    for (const auto& c : kOrder) {
      cCharaEffectScratch own;
      const auto alone = draw(*c.run, c.giant, own);
      EXPECT_EQ(draw(*c.run, c.giant, shared), alone) << "giant " << c.giant << " value " << c.run->timer.Value();
      own.Release();
    }
    shared.Release();
    DDReleaseSurface(&m_work);
    DDReleaseSurface(&m_sheet);
    DDRelease();
  }
}

// Hand-checked pixels: 破裂 at 0 draws the sprite whole, 拡大 at 32 draws it
// at its size and at 64 grows it by 32 dots centred.
TEST_F(EffectPictures, BurstAndGrowLandWhereThePartSays) {
  for (const cMode& m : kModes) {
    SCOPED_TRACE(m.name);
    Start(m);
    cSpriteDraw s;
    s.sheet = &m_sheet;
    s.x = 100, s.y = 100;
    cCharaEffectScratch scratch;
    cCharaEffectRun none;
    DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 16);
    DrawCharaEffect(none, DDBackBuffer(), s, scratch);
    const auto plain = FramePixels();
    for (const cEffectDef& d : {cEffectDef{CFX_BURST, {5, 0, 32, 0, 0}}, cEffectDef{CFX_GROW, {5, 32, 64, 0, 0}}}) {
      cCharaEffectRun e;
      ASSERT_TRUE(e.Start(1, d, PLAY_ONCE));
      DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 16);
      DrawCharaEffect(e, DDBackBuffer(), s, scratch);
      EXPECT_TRUE(FrameIs(plain)) << "type " << d.type << " at its start";
    }
    // 拡大 at its end (64): the sprite's opaque part (x 4..27, y 2..29) spans
    // twice its size around the same centre.
    cCharaEffectRun grow;
    ASSERT_TRUE(grow.Start(1, cEffectDef{CFX_GROW, {1, 32, 64, 0, 0}}, PLAY_ONCE));
    while (grow.timer.Frame() < grow.timer.Frames()) grow.Advance();
    DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 16);
    DrawCharaEffect(grow, DDBackBuffer(), s, scratch);
    const auto px = FramePixels();
    const std::uint32_t bg = Shown(m, 16);
    EXPECT_EQ(px[(100 + 16) * 640 + 84 + 6], bg);  // left of the grown opaque part (starts at 84 + 8; filtering may touch 84 + 7)
    EXPECT_NE(px[(100 + 16) * 640 + 84 + 9], bg);
    EXPECT_NE(px[(100 + 16) * 640 + 84 + 54], bg);
    EXPECT_EQ(px[(100 + 16) * 640 + 84 + 57], bg);  // right of it (ends at 84 + 56)
    scratch.Release();
    DDReleaseSurface(&m_work);
    DDReleaseSurface(&m_sheet);
    DDRelease();
  }
}

// Iris radius 0 leaves the whole screen in the background colour; blink with
// interval 2 shows the character two frames out of four.
TEST_F(EffectPictures, ClosedIrisAndBlink) {
  for (const cMode& m : kModes) {
    SCOPED_TRACE(m.name);
    Start(m);
    cScreenEffect iris;
    ASSERT_TRUE(iris.Start(1, cEffectDef{SFX_IRIS, {10, 0, 0, 8, 0}}, PLAY_ONCE));
    Scene();
    DrawScreenEffect(iris, DDBackBuffer(), &m_work, {});
    EXPECT_TRUE(FrameIs(std::vector<std::uint32_t>(640 * 480, Shown(m, kEffectBackColour))));

    cCharaEffectRun blink;
    ASSERT_TRUE(blink.Start(1, cEffectDef{CFX_BLINK, {10, 2, 0, 0, 0}}, PLAY_ONCE));
    cSpriteDraw s;
    s.sheet = &m_sheet;
    s.x = 10, s.y = 10;
    cCharaEffectScratch scratch;
    std::string shown;
    for (int i = 0; i < 8; ++i) {
      DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 16);
      DrawCharaEffect(blink, DDBackBuffer(), s, scratch);
      shown += FramePixels()[(10 + 16) * 640 + 26] != Shown(m, 16) ? 'o' : '.';
      blink.Advance();
    }
    EXPECT_EQ(shown, "oo..oo..");
    scratch.Release();
    DDReleaseSurface(&m_work);
    DDReleaseSurface(&m_sheet);
    DDRelease();
  }
}

TEST_F(EffectPictures, FadesTakeTenCallsOrOneWithTheFinishFlag) {
  for (const cMode& m : kModes) {
    SCOPED_TRACE(m.name);
    Start(m);
    DDResetFades();
    int calls = 0;
    bool done = false;
    while (!done && calls < 20) {
      Scene();
      done = DDFadeOut(0, 255, 0, 10, false);
      ++calls;
    }
    EXPECT_EQ(calls, 10);
    // The last call drew the plain colour (black).
    EXPECT_TRUE(FrameIs(std::vector<std::uint32_t>(640 * 480, 0)));
    // A following fade starts from the full picture again.
    DDSetHardwareEntries(0, 256);
    Scene();
    const auto full = FramePixels();
    EXPECT_FALSE(DDFadeOut(0, 255, 0, 10, false));
    EXPECT_TRUE(FrameIs(full));
    DDResetFades();
    Scene();
    EXPECT_TRUE(DDFadeIn(0, 255, 0, 10, true));
    EXPECT_TRUE(FrameIs(full));
    DDResetFades();
    DDReleaseSurface(&m_work);
    DDReleaseSurface(&m_sheet);
    DDRelease();
  }
}

}  // namespace
}  // namespace m4::gfx::test

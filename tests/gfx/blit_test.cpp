#include <gtest/gtest.h>

#include "gfx/blit_kernels.h"
#include "gfx/pixel_format.h"
#include "gfx_fixture.h"

namespace m4::gfx::test {
namespace {

class BlitTest : public GfxFixture {
 protected:
  DDSURFACEDATA m_sd[4];

  void TearDown() override {
    DDReleaseSurfaces(m_sd, 4);
    GfxFixture::TearDown();
  }

  // An 8-bit sheet whose column x has palette number 16 + x (wrapping), key 0 where `hole`.
  void Sheet(const std::string& name, int w, int h, std::function<bool(int, int)> hole = nullptr) {
    cBmpLayout s;
    s.w = w;
    s.h = h;
    s.bpp = 8;
    for (int i = 0; i < 256; ++i) s.palette.push_back(TestPaletteColour(i));
    s.px = [hole](int x, int y) { return hole && hole(x, y) ? 0u : static_cast<std::uint32_t>(16 + x % 200); };
    WriteBitmap(name, s);
  }

  std::vector<std::uint32_t> Filled(const cMode& m, int n) { return std::vector<std::uint32_t>(640 * 480, Shown(m, n)); }
  static void Set(std::vector<std::uint32_t>& f, int x, int y, std::uint32_t c) { f[static_cast<size_t>(y) * 640 + x] = c; }
};

const cMode kAllModes[] = {kDD8, kDD16, kDD32, kD3D16, kD3D32};

// x = -10 of a 32-dot cell draws the cell's right 22 columns at x = 0.
TEST_F(BlitTest, NegativeXClipsTheLeftOfTheCell) {
  for (const cMode& m : kAllModes) {
    SCOPED_TRACE(m.name);
    InitMode(m);
    Sheet("bmp\\Sprite.bmp", 32, 32);
    ASSERT_EQ(DDCreateSurfaceFromFile(&m_sd[0], "bmp\\Sprite.bmp", true, m.bpp, 0, 0, false, false, 0, 0), 0);
    DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
    DDBlt(DDBackBuffer(), -10, 5, 32, 32, &m_sd[0], 0, 0, DDBLT_KEYSRC);
    auto want = Filled(m, 1);
    for (int y = 5; y < 37; ++y)
      for (int x = 0; x < 22; ++x) Set(want, x, y, Shown(m, 16 + x + 10));
    EXPECT_TRUE(FrameIs(want));
    DDRelease();
  }
}

// The character sheet keyed, and its copy mirrored by cells 32 dots wide.
void MirroredSheetInfos(DDSURFACEINFO (&infos)[2]) {
  infos[0].szFile = infos[1].szFile = "bmp\\Character1.bmp";
  infos[0].bColorKey = infos[1].bColorKey = 1;
  infos[1].bMirrorX = 1;
  infos[1].nCellW = 32;
}

// Mirrored copies by cells: a whole cell reads flipped in place under both
// personalities; Direct3D flips spans inside cells of the shared texture.
TEST_F(BlitTest, MirroredCells) {
  DDSURFACEINFO infos[2];
  MirroredSheetInfos(infos);
  struct cCase {
    int sx, w;
    bool d3dOnly;
    std::function<int(int)> srcCol;  // destination column -> sheet column
  };
  const cCase cases[] = {
      {32, 32, false, [](int i) { return 63 - i; }},  // whole cell 1, flipped in place
      {40, 16, false, [](int i) { return 55 - i; }},  // part of cell 1: its mirror position
      {40, 32, true, [](int i) { return 71 - i; }},   // a span across two cells reverses as one (x + w, -w)
  };
  for (const cMode& m : {kDD8, kDD32, kD3D32}) {
    SCOPED_TRACE(m.name);
    DDSURFACEDATA table[2];
    InitMode(m, table, infos, 2);
    Sheet("bmp\\Character1.bmp", 96, 8);
    const int idx[] = {0, 1};
    ASSERT_TRUE(DDLoadSurfaces(table, idx, 2));
    EXPECT_EQ(table[1].lpMirrorSrc != nullptr, m.d3d);
    for (const cCase& c : cases) {
      if (c.d3dOnly && !m.d3d) continue;
      SCOPED_TRACE(c.sx);
      DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
      DDBlt(DDBackBuffer(), 100, 0, c.w, 8, &table[1], c.sx, 0, DDBLT_KEYSRC);
      auto want = Filled(m, 1);
      for (int y = 0; y < 8; ++y)
        for (int i = 0; i < c.w; ++i) Set(want, 100 + i, y, Shown(m, 16 + c.srcCol(i)));
      EXPECT_TRUE(FrameIs(want));
    }
    DDReleaseSurfaces(table, 2);
    DDRelease();
  }
}

// A mirrored cell cut by the screen's left or right edge shows the same
// columns it shows uncut, holes (skipped or filled) included: drawn from the
// mirrored sheet (cut before it is mirrored) or with a negative source width
// (cut after).
TEST_F(BlitTest, MirroredCellsCutByTheEdges) {
  DDSURFACEINFO infos[2];
  MirroredSheetInfos(infos);
  DDSURFACEDATA table[2];
  InitMode(kD3D32, table, infos, 2);
  Sheet("bmp\\Character1.bmp", 96, 8, [](int x, int y) { return (x + 2 * y) % 5 == 0; });
  const int idx[] = {0, 1};
  ASSERT_TRUE(DDLoadSurfaces(table, idx, 2));
  ASSERT_NE(table[1].lpMirrorSrc, nullptr);
  struct cCut {
    int x;         // where the cell is drawn
    int from, to;  // its columns that stay on the screen
  };
  const cCut cuts[] = {{-10, 10, 32}, {-31, 31, 32}, {620, 0, 20}, {639, 0, 1}};
  for (const bool stretch : {false, true}) {
    for (const std::uint32_t flags : {0u, DDBLT_KEYSRC}) {
      auto draw = [&](int x) {
        DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
        if (stretch)
          DDBltStretch(DDBackBuffer(), x, 0, 32, 8, &table[0], 64, 0, -32, 8, flags);
        else
          DDBlt(DDBackBuffer(), x, 0, 32, 8, &table[1], 32, 0, flags);
        return FramePixels();
      };
      const auto whole = draw(100);
      for (const cCut& c : cuts) {
        SCOPED_TRACE(::testing::Message() << (stretch ? "negative width" : "mirrored sheet") << ", flags " << flags
                                          << ", x " << c.x);
        auto want = Filled(kD3D32, 1);
        for (int y = 0; y < 8; ++y)
          for (int i = c.from; i < c.to; ++i) Set(want, c.x + i, y, whole[static_cast<size_t>(y) * 640 + 100 + i]);
        draw(c.x);
        EXPECT_TRUE(FrameIs(want));
      }
    }
  }
  DDReleaseSurfaces(table, 2);
  DDRelease();
}

// Transparent pixels of a keyed source: skipped by a transparent blit; an opaque
// blit leaves the transparent colour, not the old destination.
TEST_F(BlitTest, OpaqueBlitOfKeyedSourceLeavesTheKeyColour) {
  for (const cMode& m : kAllModes) {
    SCOPED_TRACE(m.name);
    InitMode(m);
    Sheet("bmp\\Sprite.bmp", 8, 8, [](int x, int) { return x < 4; });
    ASSERT_EQ(DDCreateSurfaceFromFile(&m_sd[0], "bmp\\Sprite.bmp", true, m.bpp, 0, 0, false, false, 0, 0), 0);
    for (std::uint32_t flags : {0u, DDBLT_KEYSRC}) {
      DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
      DDBlt(DDBackBuffer(), 0, 0, 8, 8, &m_sd[0], 0, 0, flags);
      auto want = Filled(m, 1);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) Set(want, x, y, x < 4 ? (flags ? Shown(m, 1) : Shown(m, 0)) : Shown(m, 16 + x));
      EXPECT_TRUE(FrameIs(want)) << "flags " << flags;
    }
    DDReleaseSurface(&m_sd[0]);
    DDRelease();
  }
}

// At 16 bits DirectDraw compares the key in the display format, so a colour that
// meets the key in 5 bits per component is transparent too; Direct3D keys the
// picture as it loads, at full precision.
TEST_F(BlitTest, SixteenBitKeyCollision) {
  for (const cMode& m : {kDD16, kD3D16}) {
    SCOPED_TRACE(m.name);
    InitMode(m);
    cBmpLayout s;
    s.w = 2;
    s.h = 1;
    s.px = [](int x, int) { return x == 0 ? 0xFF00FFu : 0xFA02FCu; };
    WriteBitmap("bmp\\Near.bmp", s);
    ASSERT_EQ(DDCreateSurfaceFromFile(&m_sd[0], "bmp\\Near.bmp", true, 16, 0, 0, false, false, 0, 0), 0);
    DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
    DDBlt(DDBackBuffer(), 0, 0, 2, 1, &m_sd[0], 0, 0, DDBLT_KEYSRC);
    auto want = Filled(m, 1);
    if (m.d3d) Set(want, 1, 0, 0xFF00FF);  // drawn: 0xFA02FC cut to 5 bits shows as magenta
    EXPECT_TRUE(FrameIs(want));
    DDReleaseSurface(&m_sd[0]);
    DDRelease();
  }
}

// Scaling takes the source pixel at (offset x source size / destination size),
// truncated; a negative source width counts from the far edge.
TEST_F(BlitTest, StretchIndexRule) {
  for (const cMode& m : {kDD8, kDD32, kD3D32}) {
    SCOPED_TRACE(m.name);
    InitMode(m);
    Sheet("bmp\\Four.bmp", 4, 1);
    ASSERT_EQ(DDCreateSurfaceFromFile(&m_sd[0], "bmp\\Four.bmp", true, m.bpp, 0, 0, false, false, 0, 0), 0);
    DDSetTextureFilter(kFilterPoint);
    DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
    DDBltStretch(DDBackBuffer(), 0, 0, 10, 1, &m_sd[0], 0, 0, 4, 1, 0);
    DDBltStretch(DDBackBuffer(), 0, 1, 10, 1, &m_sd[0], 4, 0, -4, 1, 0);
    // Source cut: asking for 8 columns from x = 2 keeps 2 of them on half the width.
    DDBltStretch(DDBackBuffer(), 0, 2, 16, 1, &m_sd[0], 2, 0, 8, 1, 0);
    DDResetTextureFilter();
    auto want = Filled(m, 1);
    const int fwd[10] = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3};
    for (int i = 0; i < 10; ++i) {
      Set(want, i, 0, Shown(m, 16 + fwd[i]));
      Set(want, i, 1, Shown(m, 16 + 3 - fwd[i]));
    }
    for (int i = 0; i < 4; ++i) Set(want, i, 2, Shown(m, 16 + 2 + i / 2));
    EXPECT_TRUE(FrameIs(want));
    DDReleaseSurface(&m_sd[0]);
    DDRelease();
  }
}

// Direct3D stretches through the texture filter: between two source colours a
// filtered picture shows a blend that neither has.
TEST_F(BlitTest, Direct3DFiltersStretchedBlits) {
  InitMode(kD3D32);
  cBmpLayout s;
  s.w = 2;
  s.h = 1;
  s.px = [](int x, int) { return x ? 0xFFFFFFu : 0x000000u; };
  WriteBitmap("bmp\\Two.bmp", s);
  ASSERT_EQ(DDCreateSurfaceFromFile(&m_sd[0], "bmp\\Two.bmp", false, 32, 0, 0, false, false, 0, 0), 0);
  DDBltStretch(DDBackBuffer(), 0, 0, 8, 1, &m_sd[0], 0, 0, 2, 1, 0);
  const auto f = FramePixels();
  EXPECT_EQ(f[0], 0u);
  EXPECT_EQ(f[7], 0xFFFFFFu);
  const std::uint32_t mid = f[4] & 255;
  EXPECT_GT(mid, 0u);
  EXPECT_LT(mid, 255u);
}

TEST_F(BlitTest, PalNumToRGBOutOfRangeIsNumberZero) {
  for (const cMode& m : kAllModes) {
    SCOPED_TRACE(m.name);
    InitMode(m);
    m_sink.traces.clear();
    EXPECT_EQ(PalNumToRGB(256), PalNumToRGB(0));
    EXPECT_TRUE(m_sink.Traced("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = 256"));
    const std::uint32_t want = m.bpp == 8    ? 5u
                               : m.bpp == 32 ? TestPaletteColour(5)
                                             : PackDisplay(m.d3d ? ePixFmt::kArgb1555 : ePixFmt::kRgb565,
                                                           Quantise(m.d3d ? ePixFmt::kArgb1555 : ePixFmt::kRgb565,
                                                                    TestPaletteColour(5)));
    EXPECT_EQ(PalNumToRGB(5), want);
    DDRelease();
  }
}

// Fills clip to the surface; under Direct3D number 0 clears a keyed target to the
// transparent colour and leaves an unkeyed one as it was.
TEST_F(BlitTest, FillRules) {
  for (const cMode& m : kAllModes) {
    SCOPED_TRACE(m.name);
    InitMode(m);
    DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
    DDFillRect(DDBackBuffer(), -5, -5, 10, 10, 7);
    DDFillRect(DDBackBuffer(), 630, 470, 50, 50, 0);
    auto want = Filled(m, 1);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) Set(want, x, y, Shown(m, 7));
    for (int y = 470; y < 480; ++y)
      for (int x = 630; x < 640; ++x) Set(want, x, y, Shown(m, 0));
    EXPECT_TRUE(FrameIs(want));
    if (m.d3d) {
      ASSERT_TRUE(DDCreateSurface(&m_sd[0], 4, 4, false, 0, 0));
      DDFillRect(&m_sd[0], 0, 0, 4, 4, 9);
      DDFillRect(&m_sd[0], 0, 0, 4, 4, 0);
      DDBlt(DDBackBuffer(), 0, 100, 4, 4, &m_sd[0], 0, 0, 0);
      EXPECT_EQ(FramePixels()[100 * 640], Shown(m, 9));
      DDReleaseSurface(&m_sd[0]);
    }
    DDRelease();
  }
}

// The batch draws its records sorted by key: a keyed texture goes after the
// unkeyed records of the batch whatever the call order.
TEST_F(BlitTest, BatchSortsByTextureKey) {
  InitMode(kD3D32);
  Sheet("bmp\\A.bmp", 4, 4);
  Sheet("bmp\\B.bmp", 8, 4);
  ASSERT_EQ(DDCreateSurfaceFromFile(&m_sd[0], "bmp\\A.bmp", false, 32, 0, 0, false, false, 0, 0), 0);
  ASSERT_EQ(DDCreateSurfaceFromFile(&m_sd[1], "bmp\\B.bmp", false, 32, 0, 0, false, false, 0, 0), 0);
  DDBatchBegin(0);
  DDBatchKeyTexture(&m_sd[0]);
  DDBlt(DDBackBuffer(), 0, 0, 4, 4, &m_sd[0], 0, 0, 0);
  DDBlt(DDBackBuffer(), 0, 0, 4, 4, &m_sd[1], 4, 0, 0);
  EXPECT_EQ(FramePixels()[0], 0u) << "nothing drawn before the batch ends";
  DDBatchEnd();
  EXPECT_EQ(FramePixels()[0], Shown(kD3D32, 16)) << "A's key sorts it after B";
  EXPECT_EQ(DDBatchOpenCount(), 0);

  // An offset moves unkeyed records of a cell behind later ones.
  DDBatchBegin(0);
  DDBatchKeyOffset(&m_sd[1], true, 4, 0, 50);
  DDBlt(DDBackBuffer(), 0, 0, 4, 4, &m_sd[1], 4, 0, 0);
  DDBlt(DDBackBuffer(), 0, 0, 4, 4, &m_sd[0], 0, 0, 0);
  DDBatchEnd();
  EXPECT_EQ(FramePixels()[0], Shown(kD3D32, 20));
  // Under DirectDraw there are no batches: blits draw at once, in call order.
  DDRelease();
  InitMode(kDD32);
  DDBatchBegin(0);
  EXPECT_EQ(DDBatchOpenCount(), 0);
}

// Entries 208-239 rotate in groups of four on every sixth frame (8-bit
// DirectDraw with the project switch on), and nowhere else.
TEST_F(BlitTest, PaletteAnimationRotatesGroupsEverySixthFrame) {
  for (const cMode& m : {kDD8, kD3D32}) {
    SCOPED_TRACE(m.name);
    InitMode(m);
    cPaletteAnimator anim;
    const auto before = DDHardwarePalette();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(anim.Frame(true));
    EXPECT_EQ(DDHardwarePalette(), before);
    EXPECT_EQ(anim.Frame(true), !m.d3d);
    const auto& after = DDHardwarePalette();
    if (m.d3d) {
      EXPECT_EQ(after, before);
    } else {
      for (int g = 208; g < 240; g += 4) {
        EXPECT_EQ(after[g], before[g + 1]);
        EXPECT_EQ(after[g + 2], before[g + 3]);
        EXPECT_EQ(after[g + 3], before[g]);
      }
      EXPECT_EQ(after[207], before[207]);
      EXPECT_EQ(after[240], before[240]);
      EXPECT_EQ(DDGetFrameView().palette[208], before[209]);
    }
    cPaletteAnimator off;
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(off.Frame(false));
    EXPECT_EQ(off.Cycle(), 12);
    DDRelease();
  }
}

// At 16 and 32 bits the palette is read from the 16 x 16 block; under Direct3D a
// transparent pixel of the block keeps the colour-table entry.
TEST_F(BlitTest, PaletteBlockWithTransparentPixels) {
  cBmpLayout s = PaletteBitmap();
  s.palette[201] = 0x010203;
  auto base = s.px;
  // Entry 5's pixel has the transparent colour (entry 0), entry 6's another colour.
  s.px = [base](int x, int y) { return y == 8 && x == 5 ? 0u : (y == 8 && x == 6 ? 201u : base(x, y)); };
  for (const cMode& m : {kDD32, kD3D32}) {
    SCOPED_TRACE(m.name);
    InitMode(m);
    WriteBitmap("bmp\\plt\\P2.bmp", s);
    cPalette pal{};
    ASSERT_TRUE(DDLoadPaletteFromFile(&pal, "bmp\\plt\\P2.bmp", true));
    EXPECT_EQ(pal[5].r | pal[5].g << 8 | pal[5].b << 16, m.d3d ? 5 | 250 << 8 | 184 << 16 : 255 | 255 << 16);
    EXPECT_EQ(pal[6].r | pal[6].g << 8 | pal[6].b << 16, 1 | 2 << 8 | 3 << 16);
    DDRelease();
  }
}

// The screen level rotates the twelve colour rows (levels 0-11) or repeats one
// row (12-23); a missing or short blend table is an error naming the file.
TEST_F(BlitTest, ScreenLevel) {
  InitMode(kDD8);
  EXPECT_FALSE(DDApplyScreenLevel(3, "bmp\\plt\\Palette.bmp"));
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  EXPECT_EQ(m_sink.boxes[0], "bmp\\hbt\\hbt03.dat の読み込みに失敗！");
  WriteFile("bmp\\hbt\\hbt03.dat", std::vector<std::uint8_t>(65535, 1));
  EXPECT_FALSE(DDApplyScreenLevel(3, "bmp\\plt\\Palette.bmp"));
  EXPECT_EQ(m_sink.boxes.size(), 2u);
  EXPECT_EQ(DDBlendTable(), nullptr);
  EXPECT_FALSE(DDApplyScreenLevel(24, "bmp\\plt\\Palette.bmp"));

  const auto colour = [](int i) { return TestPaletteColour(i); };
  for (int level : {3, 13}) {
    SCOPED_TRACE(level);
    char name[32];
    std::snprintf(name, sizeof name, "bmp\\hbt\\hbt%02d.dat", level);
    WriteFile(name, std::vector<std::uint8_t>(65536, 7));
    DDSetHardwareEntries(255, 1);
    ASSERT_TRUE(DDApplyScreenLevel(level, "bmp\\plt\\Palette.bmp"));
    ASSERT_NE(DDBlendTable(), nullptr);
    EXPECT_EQ(DDBlendTable()[65535], 7);
    const auto& hw = DDHardwarePalette();
    for (int r = 0; r < 12; ++r) {
      const int from = level < 12 ? (r + level) % 12 : level - 12;
      EXPECT_EQ(hw[16 + r * 16 + 5], colour(16 + from * 16 + 5)) << "row " << r;
    }
    EXPECT_EQ(hw[15], colour(15));
    EXPECT_EQ(DDPaletteCopy()[16].r, DDPalette()[16].r);
  }
}

// Pictures loaded from files copy their alpha-tested rows run by run (whole runs
// of drawn pixels, holes skipped or filled): every kind of picture and span
// gives the pixels of the per-pixel rule, which the same picture without its
// runs takes.
TEST_F(BlitTest, RunsOfDrawnPixelsGiveWhatThePerPixelRuleGives) {
  struct cCase {
    const char* name;
    std::function<bool(int, int)> hole;
    bool indexed;  // whether the picture keeps runs
  };
  const cCase cases[] = {
      {"opaque", nullptr, true},
      {"keyed blob", [](int x, int y) { return (x - 20) * (x - 20) + (y - 12) * (y - 12) > 100; }, true},
      {"holes at the sides and a clear row", [](int x, int y) { return x < 3 || x > 36 || y == 3; }, true},
      {"runs from the second word to the row's end", [](int x, int y) { return y % 2 == 1 && x < 70; }, true},
      {"a clear word between runs", [](int x, int y) { return y > 2 && x >= 64 && x < 190; }, true},
      {"speckled", [](int x, int y) { return (x + y) % 2 == 0; }, false},  // too many runs to pay off
  };
  struct cSpan {
    int x, y, w, h, sx, sy;
  };
  const cSpan spans[] = {
      {100, 50, 256, 24, 0, 0},   // the whole picture
      {10, 10, 8, 8, 8, 8},       // one cell inside the sheet (short: tested pixel by pixel)
      {10, 30, 150, 4, 1, 2},     // a span starting and ending inside runs
      {-5, 470, 200, 16, 3, 5},   // cut by the left and bottom edges
      {500, 0, 256, 24, 17, 0},   // cut by the right edge
  };
  InitMode(kD3D32);
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet("bmp\\Runs.bmp", 256, 24, c.hole);  // four words of a row's clear bits
    ASSERT_EQ(DDCreateSurfaceFromFile(&m_sd[0], "bmp\\Runs.bmp", true, 32, 0, 0, false, false, 0, 0), 0);
    cPixels& pic = *m_sd[0].lpPixels;
    EXPECT_EQ(pic.alphaRuns.Known(), c.indexed);
    const cAlphaRuns runs = pic.alphaRuns;
    for (const std::uint32_t flags : {0u, DDBLT_KEYSRC}) {
      for (const cSpan& s : spans) {
        auto draw = [&] {
          DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
          DDBlt(DDBackBuffer(), s.x, s.y, s.w, s.h, &m_sd[0], s.sx, s.sy, flags);
          return FramePixels();
        };
        pic.alphaRuns = runs;
        const auto byRuns = draw();
        pic.alphaRuns.Drop();
        const auto perPixel = draw();
        EXPECT_TRUE(byRuns == perPixel) << "flags " << flags << ", span at " << s.x << "," << s.y;
      }
    }
    DDReleaseSurface(&m_sd[0]);
  }
}

// A picture written after it was loaded forgets its runs: the new hole shows.
TEST_F(BlitTest, WritingAPictureForgetsItsRuns) {
  InitMode(kD3D32);
  Sheet("bmp\\Runs.bmp", 256, 4);
  ASSERT_EQ(DDCreateSurfaceFromFile(&m_sd[0], "bmp\\Runs.bmp", true, 32, 0, 0, false, false, 0, 0), 0);
  ASSERT_TRUE(m_sd[0].lpPixels->alphaRuns.Known());
  m_sd[0].lpPixels->Row32(2)[5] = 0x00123456;  // no alpha: not drawn
  DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
  DDBlt(DDBackBuffer(), 0, 0, 256, 4, &m_sd[0], 0, 0, DDBLT_KEYSRC);
  auto want = Filled(kD3D32, 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 256; ++x)
      if (x != 5 || y != 2) Set(want, x, y, TestPaletteColour(16 + x % 200));
  EXPECT_TRUE(FrameIs(want));
}

}  // namespace
}  // namespace m4::gfx::test

namespace m4::gfx {
namespace {

// Every way of the alpha-tested row gives what the plain rule gives: a pixel
// with alpha is copied, one without leaves the destination (or the hole), and
// nothing past the row's end is touched, at every length around the vector width.
TEST(RowKernels, AlphaRowPathsAgreeWithThePlainRule) {
  constexpr std::uint32_t kHole = 0x00ABCDEF, kGuard = 0x5A5A5A5A;
  std::uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (const detail::eRowPath path : {detail::eRowPath::kSse2, detail::eRowPath::kAvx512}) {
    for (const int n : {0, 1, 3, 4, 15, 16, 17, 31, 33, 640}) {
      for (const bool hole : {false, true}) {
        std::vector<std::uint32_t> src(static_cast<size_t>(n)), dst(static_cast<size_t>(n) + 1);
        for (auto& p : src) p = next() & (next() & 1 ? 0xFFFFFFFFu : 0x00FFFFFFu);
        for (auto& p : dst) p = next();
        dst[static_cast<size_t>(n)] = kGuard;
        std::vector<std::uint32_t> want = dst;
        for (int i = 0; i < n; ++i)
          if (src[static_cast<size_t>(i)] >> 24) want[static_cast<size_t>(i)] = src[static_cast<size_t>(i)];
          else if (hole) want[static_cast<size_t>(i)] = kHole;
        if (!detail::RowAlphaWith(path, dst.data(), src.data(), n, hole, kHole)) continue;  // not on this processor
        EXPECT_EQ(dst, want) << "path " << static_cast<int>(path) << ", length " << n << ", hole " << hole;
      }
    }
  }
}

// The whole-blit form gives each row what the row kernel gives, and leaves the
// pixels between rows (the rest of a pitch) alone.
TEST(RowKernels, AlphaRectsAgreeRowByRow) {
  constexpr std::uint32_t kHole = 0x00ABCDEF;
  constexpr int kRows = 3, kGap = 5;
  std::uint32_t seed = 9;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (const detail::eRowPath path : {detail::eRowPath::kSse2, detail::eRowPath::kAvx512}) {
    for (const int n : {1, 3, 16, 17, 32, 33}) {
      for (const bool hole : {false, true}) {
        const int srcPitch = n + kGap + 2, dstPitch = n + kGap;
        std::vector<std::uint32_t> src(static_cast<size_t>(srcPitch) * kRows), dst(static_cast<size_t>(dstPitch) * kRows);
        for (auto& p : src) p = next() & (next() & 1 ? 0xFFFFFFFFu : 0x00FFFFFFu);
        for (auto& p : dst) p = next();
        std::vector<std::uint32_t> want = dst;
        for (int r = 0; r < kRows; ++r)
          detail::RowAlphaWith(detail::eRowPath::kSse2, want.data() + r * dstPitch, src.data() + r * srcPitch, n, hole,
                               kHole);
        if (!detail::RectAlphaWith(path, dst.data(), dstPitch, src.data(), srcPitch, n, kRows, hole, kHole)) continue;
        EXPECT_EQ(dst, want) << "path " << static_cast<int>(path) << ", length " << n << ", hole " << hole;
      }
    }
  }
}

// The clear bits of a row: set where alpha is 0 and past the row's end, at
// lengths around the vector width and the 64-bit word.
TEST(RowKernels, ClearBitsFollowTheAlphaAndFillTheLastWord) {
  std::uint32_t seed = 11;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (const int n : {1, 3, 4, 5, 63, 64, 65, 130}) {
    std::vector<std::uint32_t> row(static_cast<size_t>(n));
    for (auto& p : row) p = (next() >> 8) & (next() & 1 ? 0xFFFFFFFFu : 0x00FFFFFFu);
    std::vector<std::uint64_t> bits((static_cast<size_t>(n) + 63) / 64, 0x5A5A5A5A5A5A5A5Aull), want(bits.size());
    for (int i = 0; i < static_cast<int>(want.size()) * 64; ++i)
      if (i >= n || (row[static_cast<size_t>(i)] >> 24) == 0) want[static_cast<size_t>(i) / 64] |= std::uint64_t{1} << (i % 64);
    detail::RowClearBits(row.data(), n, bits.data());
    EXPECT_EQ(bits, want) << "length " << n;
  }
}

}  // namespace
}  // namespace m4::gfx

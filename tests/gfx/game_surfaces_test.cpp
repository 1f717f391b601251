/*
 * Checks the generated game surface table and its loader entry lists, then loads the whole table
 * from generated bitmaps. The first test reads fixed fields of chosen rows. The second writes one
 * 64 x 32 8-bit bitmap for each distinct required file. It then loads the start-up and game
 * entries together under the DirectDraw 8-bit and Direct3D 32-bit personalities, and checks the
 * empty, optional, resized and mirrored entries.
 */
#include <gtest/gtest.h>

#include <set>

#include "gfx/game_surfaces.h"
#include "gfx_fixture.h"

namespace m4::gfx::test {
namespace {

using GameSurfacesTest = GfxFixture;

TEST(GameSurfaces, TableAndLoaderLists) {
  const auto t = MakeGameSurfaceInfos();
  ASSERT_EQ(t.size(), static_cast<size_t>(kGameSurfaceCount));
  EXPECT_EQ(t[0].szFile, "bmp\\plt\\Palette.bmp");
  EXPECT_EQ(t[5].szFile, "bmp\\Character1.bmp");
  EXPECT_EQ(t[5].nCellW, 32);
  EXPECT_EQ(t[19].szFile, "bmp\\Character8.bmp");
  EXPECT_EQ(t[19].bOptional, 1);
  EXPECT_EQ(t[21].szFile, "bmp\\Shot.bmp");
  EXPECT_EQ(t[21].nCellW, 16);
  EXPECT_EQ(t[22].bMirrorX, 1);
  EXPECT_EQ(t[22].nCellW, 0);
  EXPECT_EQ(t[22].nDDMemory, 1);
  EXPECT_EQ(t[48].bColorKey, 0);
  EXPECT_EQ(t[56].szFile, "背景その1.bmp");
  EXPECT_EQ(t[63].szFile, "背景その8.bmp");
  EXPECT_EQ(t[64].nHeight, 960);
  EXPECT_EQ(t[69].bMirrorX, 1);
  EXPECT_EQ(t[70].nD3DMemory, 2);
  EXPECT_EQ(t[71].nD3DMemory, 1);
  EXPECT_EQ(GameSurfaceEntries().size(), 64u);
  EXPECT_EQ(StageBackgroundEntries().front(), 56);
}

// A whole project's table loads under both personalities; Direct3D shares the
// texture of a mirrored copy with the entry before it when that holds the same file.
TEST_F(GameSurfacesTest, LoadsTheGameTable) {
  auto infos = MakeGameSurfaceInfos();
  std::set<std::string> written;
  for (const auto& i : infos) {
    // Skips entries named "E" and optional entries, so entry 58 stays missing. It also skips any
    // file already written, since insert's second member is false for a duplicate name.
    if (i.szFile == "E" || i.bOptional || !written.insert(i.szFile).second) continue;
    cBmpLayout b;
    b.w = 64;
    b.h = 32;
    b.bpp = 8;
    for (int c = 0; c < 256; ++c) b.palette.push_back(TestPaletteColour(c));
    b.px = [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 256); };
    // InitMode writes the palette bitmap itself, so it is left out here.
    if (i.szFile != "bmp\\plt\\Palette.bmp") WriteBitmap(i.szFile, b);
  }
  // Overwrites the 64 x 32 copy of entry 57's file with a 4 x 4 24-bit picture, so nWidth == 4
  // proves the entry read this file.
  WriteBitmap("背景その2.bmp", cBmpLayout{4, 4, 24, false, 0, {}, [](int, int) { return 0x123456u; }});
  infos[56].szFile.clear();  // a stage layer without a picture
  // Start-up entries come first, then game entries, and DDLoadSurfaces gets them in that order.
  const std::vector<int> all = [] {
    std::vector<int> v = StartUpSurfaceEntries();
    for (int i : GameSurfaceEntries()) v.push_back(i);
    return v;
  }();
  for (const cMode& m : {kDD8, kD3D32}) {
    SCOPED_TRACE(m.name);
    std::vector<DDSURFACEDATA> table(kGameSurfaceCount);
    InitMode(m, table.data(), infos.data(), kGameSurfaceCount);
    ASSERT_TRUE(DDLoadSurfaces(table.data(), all.data(), static_cast<int>(all.size())));
    EXPECT_TRUE(m_sink.boxes.empty());
    EXPECT_EQ(table[56].lpPixels, nullptr);
    EXPECT_EQ(table[57].nWidth, 4);
    EXPECT_EQ(table[58].lpPixels, nullptr);  // optional and missing
    EXPECT_EQ(table[70].nWidth, 1024);
    // These entries point at the entry before them only under Direct3D; under DirectDraw they do
    // not.
    for (int i : {3, 5, 21, 23, 39, 41, 44}) EXPECT_EQ(table[i].lpMirrorSrc == &table[i - 1], m.d3d) << i;
    EXPECT_EQ(table[22].lpMirrorSrc, nullptr) << "the entry before 22 holds another file";
    DDRelease();
  }
}

}  // namespace
}  // namespace m4::gfx::test

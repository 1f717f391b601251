// World map: grid resizing, and the validation and chip upgrade of a load.
#include <gtest/gtest.h>

#include "data/world_map.h"
#include "support/data_test_util.h"

namespace m4::data {
namespace {

TEST(WorldMap, SetSizeChoosesThePowerOfTwoPitch) {
  struct Case {
    int32_t w, h, pitch, shift;
  } cases[] = {{20, 15, 32, 5}, {32, 15, 32, 5}, {33, 15, 64, 6}, {1, 1, 1, 0}, {2, 1, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    cWorldMap m;
    ASSERT_TRUE(m.SetSize(c.w, c.h));
    EXPECT_EQ(m.m_nPitch, c.pitch);
    EXPECT_EQ(m.m_nPitchShift, c.shift);
    EXPECT_EQ(m.m_Grid.size(), static_cast<size_t>(c.h * c.pitch));
  }
  cWorldMap m;
  ASSERT_TRUE(m.SetSize(3, 3));
  EXPECT_FALSE(m.SetSize(0, 15));
  EXPECT_FALSE(m.SetSize(20, -1));
  EXPECT_EQ(m.m_nWidth, 3);
  EXPECT_EQ(m.m_Grid.size(), 12u);
}

TEST(WorldMap, ResizingKeepsTheOverlappingTopLeftCells) {
  cWorldMap m;
  ASSERT_TRUE(m.SetSize(40, 30));
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) m.m_Grid[(static_cast<size_t>(y) << m.m_nPitchShift) + x] = y * 100 + x;
  ASSERT_TRUE(m.SetSize(20, 15));
  EXPECT_EQ(m.Cell(0, 0), 0);
  EXPECT_EQ(m.Cell(19, 14), 1419);
  EXPECT_EQ(m.Cell(7, 3), 307);
  EXPECT_EQ(m.Cell(20, 0), 0);  // outside: no read past the grid
  ASSERT_TRUE(m.SetSize(40, 30));
  EXPECT_EQ(m.Cell(19, 14), 1419);
  EXPECT_EQ(m.Cell(25, 20), 0);
}

cWorldMap SmallMap() {
  cWorldMap m;
  m.SetSize(40, 30);
  m.m_Chips.resize(3);
  for (int i = 0; i < 3; ++i) m.m_Chips[static_cast<size_t>(i)].m_strMemo = "memo";
  m.m_Points.resize(3);
  m.m_Points[0].m_nX = 39;
  m.m_Points[0].m_nY = 29;
  m.m_Points[1].m_nX = 50;  // off the map
  m.m_Points[2].m_nY = 30;  // off the map
  m.m_Points2.resize(1);
  m.m_Points2[0].m_nX = 99;  // the second list is kept as it is
  m.m_Points[0].m_Links.resize(2);
  m.m_Points[0].m_Links[1].m_strStageFile = "data\\stg4\\c01.stg4_001";
  m.m_Grid[5] = 2;
  m.m_Grid[6] = 3;   // no such chip type
  m.m_Grid[7] = -4;  // no such chip type
  m.m_nStartX = 45;
  m.m_nStartY = 2;
  return m;
}

TEST(WorldMap, LoadValidatesPositionsCellsAndPoints) {
  cWorldMap stored = SmallMap();
  cWorldMap m;
  ASSERT_TRUE(test::LoadImage(m, test::SaveImage(stored)));
  EXPECT_EQ(m.m_nStartX, 39);
  EXPECT_EQ(m.m_nStartY, 2);
  EXPECT_EQ(m.m_Grid[5], 2);
  EXPECT_EQ(m.m_Grid[6], 0);
  EXPECT_EQ(m.m_Grid[7], 0);
  ASSERT_EQ(m.m_Points.size(), 1u);
  EXPECT_EQ(m.m_Points[0].m_Links[1].m_strStageFile, "data\\stg4\\c01.stg4_001");
  EXPECT_EQ(m.m_Points2.size(), 1u);
  EXPECT_EQ(m.m_Chips.size(), 3u);
  EXPECT_EQ(m.m_Chips[2].m_strMemo, "memo");

  // Any stated size, however absurd, gives a start position on the map's first cell at worst.
  stored.m_nWidth = INT32_MIN;
  ASSERT_TRUE(test::LoadImage(m, test::SaveImage(stored)));
  EXPECT_EQ(m.m_nStartX, 0);
  EXPECT_TRUE(m.m_Points.empty());
}

TEST(WorldMap, FilesBefore812GetTenFixedChipTypes) {
  cWorldMap stored = SmallMap();
  cWorldMap m;
  ASSERT_TRUE(test::LoadImage(m, test::SaveImage(stored, 811)));
  ASSERT_EQ(m.m_Chips.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    const cMapChip& c = m.m_Chips[static_cast<size_t>(i)];
    EXPECT_EQ(c.m_nIndex, i);
    EXPECT_EQ(c.m_nBlocked, i < 5 ? 1 : 0);
    EXPECT_EQ(c.m_strName, test::Sj(i < 5 ? "移動不可" : "移動可"));
    EXPECT_EQ(c.m_strMemo, "");
  }
  EXPECT_EQ(m.m_Grid[6], 3);  // valid once there are ten types
}

}  // namespace
}  // namespace m4::data

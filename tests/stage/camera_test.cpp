// Camera axes and the block map they size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stage/world_fixture.h"

namespace m4::stage {
namespace {

TEST(Camera, RowStrideIsTheSmallestPowerOfTwoAboveThePaddedWidth) {
  struct Case {
    int width, shift;
  } cases[] = {{1, 5}, {12, 5}, {13, 6}, {30, 6}, {44, 6}, {45, 7}, {0, 5}, {-19, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(StrideShiftFor(c.width), c.shift) << c.width;
    cScrollAxis ax;
    ax.Setup({0, c.width});
    EXPECT_EQ(ax.m_nStride, 1 << c.shift) << c.width;
    cBlockMap map;
    ASSERT_TRUE(map.Resize(c.width, 3));
    EXPECT_EQ(map.Stride(), 1 << c.shift);
    EXPECT_EQ(map.size(), static_cast<size_t>((1 << c.shift) * 23));
  }
}

TEST(Camera, BlockMapCellsAreIndexedPastTheBorderAndClampedIntoTheField) {
  cBlockMap map;
  ASSERT_TRUE(map.Resize(13, 5));  // stride 64, 25 rows
  cBlockCell* cell = map.StageCell(3, 2);
  ASSERT_NE(cell, nullptr);
  cell->block.m_nPicture = 7;
  EXPECT_EQ(map.IndexOf(cell), (2 + 10) * 64 + (3 + 10));
  EXPECT_EQ(&map.CellAt((3 + 10) * 32 + 31, (2 + 10) * 32), cell);
  EXPECT_EQ(map.StageCell(13, 0), nullptr);
  EXPECT_EQ(map.StageCell(-1, 0), nullptr);
  // Points outside the field land on its edge cells; never outside the map.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (auto [x, y] : {std::pair{-5.0, -5.0}, {1e12, 1e12}, {nan, nan}, {-1e300, 1e300}}) {
    const long long i = map.IndexOf(&map.CellAt(x, y));
    EXPECT_GE(i, 0);
    EXPECT_LT(i, static_cast<long long>(map.size()));
  }
  // The stride's spare columns are never read as part of the next row.
  const cBlockCell& right = map.CellAt(1e9, (2 + 10) * 32);
  EXPECT_EQ(map.IndexOf(&right) % 64, 13 + 20 - 1);
  cBlockMap empty;
  EXPECT_TRUE(empty.CellAt(100, 100).Empty());
}

struct cAxisCase {
  const char* name;
  cScrollSetup setup;
  double follow;  // hero x to follow (width 24)
  double pos;     // camera position afterwards
};

TEST(Camera, LimitsKeepTheCameraInsideTheStage) {
  const cAxisCase cases[] = {
      {"20 wide, no limits", {0, 20}, 2000, 320},
      {"20 wide, far left", {0, 20}, 0, 320},
      {"40 wide follows", {0, 40}, 1000, 1000 - 320 + 12},
      {"40 wide right end", {0, 40}, 5000, (40 + 10) * 32 - 640},
      {"end limited at 29", {0, 40, false, 0, true, 29}, 5000, 320 + 30 * 32 - 640},
      {"start limited at 5", {0, 40, true, 5}, 0, 320 + 5 * 32},
      {"limits narrower than a screen", {0, 40, true, 5, true, 8}, 1000, 320 + 5 * 32},
      {"end before start", {0, 40, true, 10, true, 2}, 1000, 320 + 10 * 32},
      {"Y 15 high", {1, 15}, 1000, 320},
      {"Y 30 high follows", {1, 30}, 700, 700 - 240 + 12},
  };
  for (const cAxisCase& c : cases) {
    cScrollAxis ax;
    ax.Setup(c.setup);
    ax.Follow(c.follow, 24);
    EXPECT_EQ(ax.m_dPos, c.pos) << c.name;
    EXPECT_GE(ax.m_dPos, ax.m_nMin) << c.name;
  }
}

TEST(Camera, AutoScrollMovesOneDotPerFrameAtSettingTenAndStopsAtTheEnd) {
  for (int subSteps : {1, 3, 4}) {
    cScrollAxis ax;
    ax.Setup({0, 40, false, 0, false, 0, true, 10, subSteps});
    for (int i = 0; i < subSteps; ++i) ax.Advance();
    EXPECT_NEAR(ax.m_dPos, 321.0, 1e-9) << subSteps;
  }
  cScrollAxis ax;
  ax.Setup({0, 21, false, 0, false, 0, true, 50, 1});  // 32 dots of travel at 5 per frame
  int frames = 0;
  while (!ax.m_nAtLimit && frames < 100) ax.Advance(), ++frames;
  EXPECT_EQ(ax.m_dPos, 352);
  EXPECT_EQ(frames, 7);
  ax.Advance();
  EXPECT_EQ(ax.m_dPos, 352);
  // Off: no speed.
  cScrollAxis off;
  off.Setup({0, 40, false, 0, false, 0, false, 50, 1});
  EXPECT_EQ(off.m_dAutoSpeed, 0);
}

TEST(Camera, SyncedCharacterKeepsPaceWithTheScreenAndStopsWithIt) {
  test::cWorldFixture f(2);
  f.stage.Field(17) = 1;   // X auto-scroll
  f.stage.Field(19) = 20;  // 2 dots per frame
  f.stage.Field(1) = 22;   // 64 dots of travel
  f.Build();
  cNpc& synced = f.MakeNpc(5, 8, [](data::cCharaDef& d) {
    d.m_nMoveType = 2;
    d.m_nAutoScrollSync = 1;
  });
  cNpc& still = f.MakeNpc(5, 10, [](data::cCharaDef& d) { d.m_nMoveType = 2; });
  cScrollAxis& ax = f.world.m_scroll[0];
  const double offset = synced.m_dX - ax.m_dPos;
  const double stillX = still.m_dX;
  for (int i = 0; i < 100; ++i) {
    ax.Advance();
    f.Step(synced);
    f.Step(still);
  }
  EXPECT_EQ(ax.m_dPos, 320 + 64);
  // The sub-step in which the axis reaches its end already finds it at its
  // limit: the synced character stops one sub-step's travel (1 dot) early.
  EXPECT_NEAR(synced.m_dX - ax.m_dPos, offset - 1, 1e-9);
  EXPECT_EQ(still.m_dX, stillX);
  // The hero-only option leaves the others behind.
  f.world.SetSwitch(32, 1);
  ax.Setup({0, 40, false, 0, false, 0, true, 20, 2});
  const double x = synced.m_dX;
  ax.Advance();
  f.Step(synced);
  EXPECT_EQ(synced.m_dX, x);
}

TEST(Camera, ScreenEdgesPushTheHeroUnderAutoScrollAndTheBottomKillsAWalker) {
  test::cWorldFixture f;
  f.stage.Field(17) = 1;
  f.stage.Field(19) = 10;
  f.stage.Field(18) = 1;
  f.Build();
  cHero& h = f.MakeHero(2, 14);
  cScrollAxis& ax = f.world.m_scroll[0];
  ax.m_dPos = h.m_dX + 10;  // the screen's left edge passed the hero
  h.StepStart();
  h.ScreenEdgesX();
  EXPECT_EQ(h.m_dX, ax.m_dPos);
  EXPECT_TRUE(h.m_bPushedL);
  cScrollAxis& ay = f.world.m_scroll[1];
  ay.m_dPos = h.m_dBottom - 490;
  EXPECT_EQ(h.ScreenEdgesY(), MOVE_DIES);
  EXPECT_EQ(h.m_dBottom, ay.m_dPos + 480 - 2);
}

}  // namespace
}  // namespace m4::stage

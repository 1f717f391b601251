// Field clamps: the padded field, the stage proper and the camera's limits.
#include <gtest/gtest.h>

#include "stage/world_fixture.h"

namespace m4::stage {
namespace {

// The 30 x 20 stage: field 1600 x 1280 dots, stage proper 320..1279 x 320..959.
TEST(FieldClamp, ModesAndResults) {
  // Each case places an NPC, sets one coordinate, clamps it with the given mode, and checks the
  // code and the corrected coordinate; mode 2 moves the box only when it lies outside the field,
  // while modes 1 and 0 can pull it into the stage or into the camera limits.
  struct Case {
    const char* name;
    int axis, mode;
    double pos;
    int min, maxExtent;  // camera limits on that axis (0: as set up)
    double after;
    int result;
  } cases[] = {
      {"x inside", 0, 2, 500, 0, 0, 500, CLAMP_IN},
      {"x left of the field", 0, 2, -5, 0, 0, 0, CLAMP_FIELD},
      {"x right of the field", 0, 2, 1590, 0, 0, 1600 - 24, CLAMP_FIELD},
      {"x in the left border", 0, 2, 300, 0, 0, 300, CLAMP_BORDER},
      {"x in the right border", 0, 2, 1270, 0, 0, 1270, CLAMP_BORDER},
      {"x left of the camera limit", 0, 2, 350, 400, 0, 350, CLAMP_SCROLL},
      {"x beyond the camera limit", 0, 2, 1000, 0, 1010, 1000, CLAMP_SCROLL},
      {"walking hero kept in the stage", 0, 1, 300, 0, 0, 320, CLAMP_IN},
      {"walking hero past the camera limit", 0, 1, 350, 400, 0, 350, CLAMP_SCROLL},
      {"flying hero kept in the camera limits", 0, 0, 350, 400, 0, 400, CLAMP_IN},
      {"flying hero at the far limit", 0, 0, 1270, 0, 0, 1280 - 24, CLAMP_IN},
      {"y inside", 1, 2, 500, 0, 0, 500, CLAMP_IN},
      {"y above the field", 1, 2, -3, 0, 0, 0, CLAMP_FIELD},
      {"y below the field", 1, 2, 1260, 0, 0, 1280 - 30, CLAMP_FIELD_BOTTOM},
      {"y in the top border", 1, 2, 300, 0, 0, 300, CLAMP_BORDER},
      {"y past the last row", 1, 2, 940, 0, 0, 940, CLAMP_BOTTOM_ROW},
      {"y above the camera limit", 1, 2, 350, 400, 0, 350, CLAMP_SCROLL},
      {"y below the camera limit", 1, 2, 790, 0, 800, 790, CLAMP_BELOW},
      {"walking hero kept below the stage top", 1, 1, 300, 0, 0, 320, CLAMP_IN},
      {"walking hero below the camera limit", 1, 1, 790, 0, 800, 790, CLAMP_BELOW},
  };
  for (const Case& c : cases) {
    test::cWorldFixture f;
    f.Build();
    cNpc& n = f.MakeNpc(5, 5);
    cScrollAxis& ax = f.world.m_scroll[c.axis];
    // A zero in the table keeps the set-up limit, so a limit of 0 itself is never set here.
    if (c.min) ax.m_nMin = c.min;
    if (c.maxExtent) ax.m_nMaxExtent = c.maxExtent;
    double& pos = c.axis == 0 ? n.m_dX : n.m_dY;
    pos = c.pos;
    // UpdateEdges recomputes the edges from the new coordinate before the clamp reads them, and
    // the last check shows that after a move the right edge is again x + 23.
    n.UpdateEdges();
    // At 1590 the 24-dot box is pulled to 1600 - 24 = 1576, so its inclusive right edge is 1599,
    // the field's last dot; below the field, the 30-dot box goes to 1280 - 30 = 1250.
    const int r = c.axis == 0 ? FieldClampX(n, c.mode) : FieldClampY(n, c.mode);
    EXPECT_EQ(r, c.result) << c.name;
    EXPECT_EQ(pos, c.after) << c.name;
    EXPECT_EQ(n.m_dRight, n.m_dX + 23) << c.name;
  }
}

TEST(FieldClamp, VeryTallCharacterIsLeftAloneVertically) {
  test::cWorldFixture f;
  f.Build();
  // At giant scale 11 the box is 330 dots tall; FieldClampY in mode 2 then leaves a top of -50,
  // above the field, where it is and reports CLAMP_IN.
  cNpc& n = f.MakeNpc(5, 5, [](data::cCharaDef& d) { d.m_nGiant = 11; });  // 330 dots
  n.m_dY = -50;
  n.UpdateEdges();
  EXPECT_EQ(FieldClampY(n, 2), CLAMP_IN);
  EXPECT_EQ(n.m_dY, -50);
}

TEST(FieldClamp, CeilingStopsARiseAndALethalOneKillsOnlyTheHero) {
  test::cWorldFixture f;
  f.Build();
  f.Block(2, 12);
  cHero& h = f.MakeHero(2, 14);
  // The hero settles for three steps under a block two rows up, then rises at -6 a step until
  // pushed up; its top ends on dot (12 + 10) × 32 + 32 = 736, the impact is zeroed and TRG_CEILING
  // fires.
  for (int i = 0; i < 3; ++i) f.Step(h);
  auto rise = [](cChara& c) { c.m_dSpeedY = -6; };
  for (int i = 0; i < 10 && !h.m_bPushedU; ++i) {
    h.m_dImpactY = -0.5;
    ASSERT_EQ(f.Step(h, rise), 0);
  }
  EXPECT_EQ(h.m_dY, (12 + 10) * 32 + 32);  // its top on the first dot under the block
  EXPECT_TRUE(h.m_bPushedU);
  EXPECT_EQ(h.m_dImpactY, 0);
  EXPECT_TRUE(f.Fired(h.m_nSerial, TRG_CEILING));

  // With solidity 2 the same ceiling makes the hero's step return MOVE_DIES, while an NPC under it
  // is only pushed back, and each of its steps returns 0.
  f.Block(2, 12, [](data::cBlock& b) { b.m_nSolidity = 2; });
  EXPECT_EQ(f.Step(h, rise), MOVE_DIES);
  cNpc& n = f.MakeNpc(2, 14);
  for (int i = 0; i < 3; ++i) f.Step(n);
  for (int i = 0; i < 10 && !n.m_bPushedU; ++i) ASSERT_EQ(f.Step(n, rise), 0);
  EXPECT_TRUE(n.m_bPushedU);
}

}  // namespace
}  // namespace m4::stage

// Block characters: riding, pushing and crushing.
#include <gtest/gtest.h>

#include "stage/world_fixture.h"

namespace m4::stage {
namespace {

using test::cWorldFixture;

// Platform makes an NPC with the block-character flag and move type 2 at cell (bx, by). The first
// test relies on it being 32 dots wide with an empty hit box, so it meets others only as a block
// and not through body hits.
cNpc& Platform(cWorldFixture& f, int bx, int by) {
  return f.MakeNpc(bx, by, [](data::cCharaDef& d) {
    d.m_nBlockChara = 1;
    d.m_nMoveType = 2;
  });
}

// Moves a block character as its own flows would, before the others move.
void Shift(cChara& b, double dx, double dy) {
  // StepStart comes before the move so the step starts from the old position. UpdateEdges comes
  // after it so the character stepped next meets the platform's new edges.
  b.StepStart();
  b.m_dX += dx;
  b.m_dY += dy;
  b.UpdateEdges();
}

TEST(BlockChara, HeroRidesAPlatformAndMovesWithIt) {
  cWorldFixture f;
  f.Build();
  cNpc& p = Platform(f, 6, 12);
  EXPECT_EQ(p.Width(), 32);
  EXPECT_TRUE(p.m_hitBox.Empty());
  cHero& h = f.MakeHero(6, 9);
  // Thirty steps with the platform at rest let the hero, made three rows higher, fall and settle
  // on its top.
  for (int i = 0; i < 30; ++i) {
    Shift(p, 0, 0);
    ASSERT_EQ(f.Step(h), 0);
  }
  ASSERT_TRUE(h.m_bRiding);
  // Riding keeps the hero's bottom edge one dot above the platform's top, so the two never
  // overlap.
  EXPECT_EQ(h.m_dBottom, p.m_dY - 1);
  EXPECT_EQ(h.m_nRideSerial, p.m_nSerial);
  EXPECT_FALSE(h.m_bAirborne);
  for (int t : {TRG_TOUCH_BLOCK_CHARA, TRG_RIDING}) EXPECT_TRUE(f.Fired(h.m_nSerial, t)) << t;
  // Neither carries another object: a flow that targets the other party keeps its slot.
  int withOther = 0;
  // A trigger whose other is 0 was raised without a partner.
  for (const test::cTrigger& t : f.triggers)
    if ((t.trigger == TRG_TOUCH_BLOCK_CHARA || t.trigger == TRG_RIDING) && t.other != 0) ++withOther;
  EXPECT_EQ(withOther, 0);

  f.triggers.clear();
  const double x = h.m_dX;
  // Ten shifts of (2, -1) must carry the hero 2 dots a step, 20 in all, and lift it with the
  // platform so it stays one dot above.
  for (int i = 0; i < 10; ++i) {
    Shift(p, 2, -1);
    ASSERT_EQ(f.Step(h), 0);
  }
  EXPECT_EQ(h.m_dX - x, 20);
  EXPECT_EQ(h.m_dBottom, p.m_dY - 1);
  EXPECT_TRUE(h.m_bRiding);
  EXPECT_TRUE(f.Fired(p.m_nSerial, TRG_RIDDEN_BY_HERO));
  EXPECT_TRUE(f.Fired(p.m_nSerial, TRG_RIDDEN));

  // The platform goes away: riding ends, the hero falls.
  f.world.RemoveChara(&p);
  // A single step after the removal is enough for riding to end.
  f.Step(h);
  EXPECT_FALSE(h.m_bRiding);
}

TEST(BlockChara, HeadUnderAPlatformBumpsAsUnderABlock) {
  cWorldFixture f;
  f.Build();
  cNpc& p = Platform(f, 6, 11);
  cHero& h = f.MakeHero(6, 14);
  for (int i = 0; i < 5; ++i) Shift(p, 0, 0), f.Step(h);
  f.triggers.clear();
  // Each step forces a speed of -4 upwards until the head is pushed from above, at most 40 steps.
  for (int i = 0; i < 40 && !h.m_bPushedU; ++i) Shift(p, 0, 0), f.Step(h, [](cChara& c) { c.m_dSpeedY = -4; });
  ASSERT_TRUE(h.m_bPushedU);
  // The hero ends one dot below the platform's bottom edge with its speed zeroed, yet still counts
  // as jumping.
  EXPECT_EQ(h.m_dY, p.m_dBottom + 1);
  EXPECT_EQ(h.m_dSpeedY, 0);
  EXPECT_TRUE(h.m_bJumping);
  for (int t : {TRG_TOUCH_BLOCK, TRG_TOUCH_BLOCK_VERT, TRG_CEILING}) EXPECT_TRUE(f.Fired(h.m_nSerial, t)) << t;
}

TEST(BlockChara, RidingHeroJumpsOnlyInTheFramesLastSubStep) {
  cWorldFixture f(2);
  f.Build();
  cNpc& p = Platform(f, 6, 12);
  cHero& h = f.MakeHero(6, 9);
  for (int i = 0; i < 60; ++i) Shift(p, 0, 0), f.Step(h);
  ASSERT_TRUE(h.m_bRiding);
  cChara::cJump cmd;
  cmd.v = h.JumpSpeed(64);
  // Both attempts clear m_bJumpedThisSubStep so that mainly the sub-step index differs. Only
  // sub-step 2 completes the jump and ends riding.
  f.world.m_nCurrentSubStep = 1;
  h.m_bJumpedThisSubStep = 0;
  h.Jump(cmd);
  EXPECT_FALSE(cmd.done);
  f.world.m_nCurrentSubStep = 2;
  h.m_bJumpedThisSubStep = 0;
  h.m_nJumpHold = 0;
  h.Jump(cmd);
  EXPECT_TRUE(cmd.done);
  EXPECT_FALSE(h.m_bRiding);
  EXPECT_EQ(h.m_dSpeedY, cmd.v);
}

TEST(BlockChara, PushesACharacterAlongAndCrushesItAgainstAWall) {
  cWorldFixture f;
  f.Build();
  // The platform two columns left of the character on the same row meets its left side when moving
  // right.
  cNpc& p = Platform(f, 4, 14);
  cNpc& c = f.MakeNpc(6, 14);
  for (int i = 0; i < 5; ++i) Shift(p, 0, 0), f.Step(c);
  const double x = c.m_dX;
  int r = 0;
  // The platform is pushed 3 dots a step until Step reports something or 20 steps pass. The
  // character is shoved along alive and ends one dot right of the platform's right edge.
  for (int i = 0; i < 20 && r == 0; ++i) Shift(p, 3, 0), r = f.Step(c);
  EXPECT_EQ(r, 0);
  EXPECT_GT(c.m_dX, x);
  EXPECT_EQ(c.m_dX, p.m_dRight + 1);
  EXPECT_TRUE(c.m_bPushedL);
  EXPECT_TRUE(c.m_bPushedByBlockChara);

  // The block at column 9 closes the way, so further pushes squeeze the character and Step returns
  // MOVE_DIES.
  f.Block(9, 14);
  for (int i = 0; i < 40 && r == 0; ++i) Shift(p, 3, 0), r = f.Step(c);
  EXPECT_EQ(r, MOVE_DIES);
  EXPECT_TRUE(c.Squeezed());
}

TEST(BlockChara, PushedIntoAWallItBacksOutByTenthsOfADotUnlessTheOptionIsSet) {
  for (bool option : {false, true}) {
    cWorldFixture f;
    f.Build();
    f.world.SetSwitch(63, option);
    cNpc& p = Platform(f, 4, 14);
    cNpc& c = f.MakeNpc(6, 14);
    for (int i = 0; i < 5; ++i) Shift(p, 0, 0), f.Step(c);
    f.Block(7, 14);
    // The wall starts at (7 + 10) * 32 = 544. Afterwards m_dRight is expected to be 544 with the
    // option, or 543.9 without it.
    c.m_dX = (7 + 10) * 32 - c.Width();  // its right edge on the last dot before the wall
    c.UpdateEdges();
    c.StepStart();
    Shift(p, 0, 0);
    // The platform's one-dot overlap makes BlockCharacters push the character one dot further,
    // into the wall.
    p.m_dX = c.m_dX - 31;  // the block character's right edge one dot into it from the left
    p.UpdateEdges();
    // BlockCharacters is called alone, without a full step, so only the push and the backing out
    // are measured.
    ASSERT_EQ(BlockCharacters(c), 0);
    const double wallLeft = (7 + 10) * 32;
    if (option)
      EXPECT_EQ(c.m_dRight, wallLeft) << "stays one dot in the wall";
    else
      EXPECT_NEAR(c.m_dRight, wallLeft - 0.1, 1e-9) << "backed out";
  }
}

TEST(BlockChara, FlyerThatDiesOnBlocksDiesOnABlockCharacter) {
  cWorldFixture f;
  f.Build();
  cNpc& p = Platform(f, 6, 10);
  // Move type 3 starts one column left of the platform and is driven right at 2 dots a step until
  // Step reports its death.
  cNpc& c = f.MakeNpc(5, 10, [](data::cCharaDef& d) { d.m_nMoveType = 3; });
  int r = 0;
  for (int i = 0; i < 20 && r == 0; ++i) Shift(p, 0, 0), r = f.Step(c, [](cChara& ch) { ch.m_dSpeedX = 2; });
  EXPECT_EQ(r, MOVE_DIES);
}

}  // namespace
}  // namespace m4::stage

// Kinds 5-7: status flags, states and distances.
#include "cond_fixture.h"

namespace m4::test {
namespace {

data::cCond Kind(int kind, int whose, int status, int op, int index = 0) {
  return Cond(kind, [=](data::cCond& c) {
    c.m_nWhose = static_cast<uint8_t>(whose);
    c.m_nStatus = static_cast<uint8_t>(status);
    c.m_nOperator = static_cast<uint8_t>(op);
    c.m_nIndex = static_cast<int16_t>(index);
  });
}

struct StatesTest : CondTest {
  StatesTest() : hero(fx.MakeHero()), npc(fx.MakeNpc(5, 14)) { hero.SetTarget(0, &npc); }
  stage::cHero& hero;
  stage::cNpc& npc;
};

TEST_F(StatesTest, StatusFlagsCompareTheirValueWithTheIndexField) {
  npc.m_def.m_nTransparent = 1;
  npc.SetMoveType(2);
  npc.m_def.m_nGiant = 3;
  EXPECT_TRUE(Check(Kind(5, 1, 1, 0, 1), &hero)) << "transparent";
  EXPECT_TRUE(Check(Kind(5, 0, 1, 0, 0), &hero)) << "the hero is not";
  EXPECT_TRUE(Check(Kind(5, 1, 3, 0, 2), &hero)) << "flying reads the movement type";
  EXPECT_TRUE(Check(Kind(5, 1, 5, 2, 3), &hero)) << "giant";
  EXPECT_TRUE(Check(Kind(5, 0, 5, 0, 1), &hero)) << "size factor 0 in the definition is 1";
  EXPECT_FALSE(Check(Kind(5, 1, 0, 1, 99), &hero)) << "vanish never holds";
  EXPECT_FALSE(Check(Kind(5, 1, 7, 1, 99), &hero));
  EXPECT_FALSE(Check(Kind(5, 2, 1, 1, 99), &hero)) << "empty slot";
  // The system's flags are the two axes' auto-scroll.
  world.m_scroll[1].m_nAutoScroll = 1;
  EXPECT_TRUE(Check(Kind(5, 5, 0, 0, 0), nullptr));
  EXPECT_TRUE(Check(Kind(5, 5, 1, 0, 1), nullptr));
  EXPECT_FALSE(Check(Kind(5, 5, 2, 1, 9), nullptr));
}

TEST_F(StatesTest, StatesAndTheirFailures) {
  hero.m_nDirection = 1;
  npc.m_nDirection = 0;
  npc.m_bAirborne = 0;
  hero.m_bAirborne = 1;
  struct {
    int whose, state, op;
    bool holds;
  } cases[] = {
      {1, 0, 0, true},  {1, 1, 0, false}, {0, 1, 0, true}, {0, 0, 1, true},
      {1, 2, 0, true},  {0, 2, 1, true},  // on a block: not airborne
      {2, 0, 1, false}, {2, 3, 1, false},  // empty slot fails whatever the operator
      {2, 4, 1, true},  {2, 4, 0, false},  // existence of an empty slot
      {1, 4, 0, true},  {0, 4, 0, true},
      {1, 5, 0, false}, {1, 5, 1, false},  // no such state
      {1, 0, 2, false}, {5, 4, 1, false},  // no such operator; the system has no states
  };
  for (const auto& k : cases)
    EXPECT_EQ(Check(Kind(6, k.whose, k.state, k.op), &hero), k.holds)
        << "whose " << k.whose << " state " << k.state << " op " << k.op;

  npc.m_bRemoveMark = 1;
  EXPECT_FALSE(Check(Kind(6, 1, 4, 0), &hero)) << "being removed";
  EXPECT_TRUE(Check(Kind(6, 0, 4, 0), nullptr)) << "self always exists";
  EXPECT_FALSE(Check(Kind(6, 0, 0, 1), nullptr)) << "no evaluated character";
}

TEST_F(StatesTest, OnScreenByFlagForTheHeroAndByTheCameraForOthers) {
  world.m_scroll[0].m_dPos = 320;
  world.m_scroll[1].m_dPos = 320;
  hero.m_bOnScreen = 1;
  hero.m_dX = 5000;  // the flag decides for the hero
  hero.UpdateEdges();
  npc.m_bOnScreen = 0;  // the camera decides for others
  npc.m_dX = 959.5;     // its left edge still in the last column of the screen (320..959)
  npc.m_dY = 400;
  npc.UpdateEdges();
  EXPECT_TRUE(Check(Kind(6, 0, 3, 0), &hero));
  EXPECT_TRUE(Check(Kind(6, 1, 3, 0), &hero));
  npc.m_dX = 960;
  npc.UpdateEdges();
  EXPECT_TRUE(Check(Kind(6, 1, 3, 1), &hero));
}

// Kind 7: `halfBlocks` x 16 + `dots` around the evaluated character.
data::cCond Distance(int whose, int dir, int op, int halfBlocks, int dots = 0) {
  return Cond(7, [=](data::cCond& c) {
    c.m_nWhose = static_cast<uint8_t>(whose);
    c.m_nDirection = static_cast<uint8_t>(dir);
    c.m_nOperator = static_cast<uint8_t>(op);
    c.m_nValue = halfBlocks;
    c.m_nRightIndex = static_cast<int16_t>(dots);
  });
}

struct DistanceTest : StatesTest {
  // Two 24 x 30 boxes: the other's left edge 41 dots right of the own right
  // edge, its top 71 dots below the own bottom edge.
  DistanceTest() {
    Move(npc, 500, 300);   // own: 500..523 x 300..329, centre (512, 315)
    Move(hero, 564, 400);  // other: 564..587 x 400..429, centre (576, 415)
  }
  static void Move(stage::cChara& c, double x, double y) {
    c.m_dX = x, c.m_dY = y;
    c.UpdateEdges();
  }
};

TEST_F(DistanceTest, BandsAlongOneAxisAndTheCircle) {
  npc.m_nDirection = 1;  // facing right, towards the hero
  struct {
    int dir, halfBlocks, dots;
    bool inside;
  } cases[] = {
      {0, 2, 9, true},  {0, 2, 8, false},   // sideways: the band reaches 523 + D
      {1, 2, 9, true},  {1, 2, 8, false},   // in front: centre to the right edge + D
      {2, 20, 0, false},                    // behind
      {3, 4, 7, true},  {3, 4, 6, false},   // vertically: 329 + D
      {4, 4, 7, true},  {4, 4, 6, false},   // front-Y, facing right: downwards
      {5, 20, 0, false},                    // back-Y, facing right: upwards
      {6, 7, 7, true},  {6, 7, 6, false},   // circle: centres 118.7 dots apart
  };
  for (const auto& k : cases) {
    EXPECT_EQ(Check(Distance(0, k.dir, 0, k.halfBlocks, k.dots), &npc), k.inside)
        << "dir " << k.dir << " distance " << k.halfBlocks * 16 + k.dots;
    EXPECT_EQ(Check(Distance(0, k.dir, 1, k.halfBlocks, k.dots), &npc), !k.inside) << "outside, dir " << k.dir;
  }

  npc.m_nDirection = 0;  // facing away: front and back change places
  EXPECT_FALSE(Check(Distance(0, 1, 0, 20), &npc));
  EXPECT_TRUE(Check(Distance(0, 2, 0, 2, 9), &npc));
  EXPECT_FALSE(Check(Distance(0, 4, 0, 20), &npc));
  EXPECT_TRUE(Check(Distance(0, 5, 0, 4, 7), &npc));
}

TEST_F(DistanceTest, FailuresAndTargets) {
  EXPECT_FALSE(Check(Distance(0, 6, 1, 0), nullptr)) << "no evaluated character";
  EXPECT_FALSE(Check(Distance(1, 6, 1, 0), &npc)) << "empty target slot";
  EXPECT_FALSE(Check(Distance(5, 6, 1, 0), &npc));
  EXPECT_FALSE(Check(Distance(0, 7, 1, 0), &npc)) << "no such direction";
  EXPECT_FALSE(Check(Distance(0, 6, 2, 0), &npc)) << "no such operator";
  npc.SetTarget(2, &hero);
  EXPECT_TRUE(Check(Distance(3, 0, 0, 2, 9), &npc)) << "target slot 3";
  EXPECT_TRUE(Check(Distance(0, 6, 0, 0), &hero)) << "the hero to itself";
}

TEST_F(DistanceTest, BoxesMovedByACommandAreRefreshedFirst) {
  // Moved without its edges recomputed: the own box is always refreshed.
  npc.m_dX = 560;  // 560..583 once refreshed; its stale right edge is 523
  EXPECT_TRUE(Check(Distance(0, 0, 0, 1), &npc));

  // The other's box is refreshed too, unless System.dat field 58 is set.
  Move(npc, 500, 300);
  hero.m_dX = 300;  // 300..323 once refreshed; its stale right edge is 587
  EXPECT_FALSE(Check(Distance(0, 0, 0, 1), &npc)) << "the band 484..539 misses 300..323";
  hero.m_dRight = 587;
  world.SetSwitch(58, 1);
  EXPECT_TRUE(Check(Distance(0, 0, 0, 1), &npc)) << "taken as it stands: 300..587";
}

}  // namespace
}  // namespace m4::test

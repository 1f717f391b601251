// Shots and swords: flights worked by hand from their formulas, the range and
// the lifetime, swords, piercing, breaking and knock-back.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "stage/shot.h"
#include "world_fixture.h"

namespace m4::test {
namespace {

using stage::cShot;
using stage::cShotDef;
using stage::cShotLaunch;

// One sub-step per frame, gravity 1, shots of 10 x 10 for everyone.
struct cShotFixture : cWorldFixture {
  cShotFixture(int level = 1) : cWorldFixture(level) {
    for (int f : {76, 77, 80, 81}) stage.Field(f) = 10;
    Build();
    world.m_phys.maxSpeed = 100;  // the flights below are not clipped
    hero.m_nGroup = 0;  // the others are of group 1
    MakeHero();  // centre (400.5, 657)
  }
  cShot& Launch(const cShotDef& d, const cShotLaunch& l, stage::cChara* owner = nullptr) {
    auto s = std::make_unique<cShot>(world);
    s->m_nSerial = world.NextShotSerial();
    s->Launch(owner, d, l);
    return *world.AddShot(std::move(s));
  }
  // Puts the hero's centre at the given offset from the shot's centre.
  void HeroAt(const cShot& s, double dx, double dy) {
    stage::cHero& h = *world.Hero();
    h.m_dX = s.CentreX() + dx - h.Width() / 2.0;
    h.m_dY = s.CentreY() + dy - h.Height() / 2.0;
    h.UpdateEdges();
  }
};

struct cStepPos {
  int step;       // sub-steps advanced so far
  double cx, cy;  // the shot's centre relative to its launch point
};

void ExpectFlight(cShot& s, const std::vector<cStepPos>& table, double x0, double y0) {
  int done = s.m_nStep;  // sub-steps flown so far
  for (const cStepPos& row : table) {
    while (done < row.step) s.Advance(), ++done;
    SCOPED_TRACE(row.step);
    EXPECT_NEAR(s.CentreX() - x0, row.cx, 1e-9);
    EXPECT_NEAR(s.CentreY() - y0, row.cy, 1e-9);
  }
}

TEST(ShotFlight, StraightRangeAndLifetime) {
  struct cCase {
    const char* name;
    bool range, vanish, life;
    int lifetime;
    std::vector<cStepPos> table;
    int finishedAfter;  // sub-steps after which Finished() holds; 0 never (within 20)
  };
  // 2 dots per sub-step; range 2 hbl less the 10-dot width = 22 dots = 11 sub-steps.
  const cCase cases[] = {
      {"straight", false, false, false, 0, {{1, 2, 0}, {5, 10, 0}, {20, 40, 0}}, 0},
      {"range, stops", true, false, false, 0, {{10, 20, 0}, {11, 22, 0}, {12, 22, 0}, {20, 22, 0}}, 0},
      {"range, vanishes", true, true, false, 0, {{11, 22, 0}}, 11},
      // 1 tenth = 6 sub-steps: it moves six times and is finished on the seventh.
      {"lifetime", false, false, true, 1, {{6, 12, 0}, {7, 12, 0}}, 7},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    cShotFixture f;
    cShotDef d;
    d.rangeOn = c.range, d.rangeVanishes = c.vanish, d.lifeOn = c.life;
    cShot& s = f.Launch(d, {500, 400, 2, 0, 2, c.lifetime});
    ExpectFlight(s, c.table, 500, 400);
    cShotFixture g;
    cShot& t = g.Launch(d, {500, 400, 2, 0, 2, c.lifetime});
    int finished = 0;
    for (int i = 1; i <= 20 && !finished; ++i) {
      t.Advance();
      if (t.Finished()) finished = i;
    }
    EXPECT_EQ(finished, c.finishedAfter);
  }
}

TEST(ShotFlight, RangeShorterThanAFrameIsCoveredInOneFrame) {
  cShotFixture f(2);  // two sub-steps per frame
  cShotDef d;
  d.rangeOn = true;
  // 20 dots per frame would cover 1 hbl - 10 = 6 dots in one sub-step: it
  // takes the whole frame instead, 3 dots per sub-step, then stands.
  cShot& s = f.Launch(d, {500, 400, 20, 0, 1, 0});
  ExpectFlight(s, {{1, 3, 0}, {2, 6, 0}, {3, 6, 0}}, 500, 400);
}

TEST(ShotFlight, AimedShotTurnsOnceAtItsTrajectoryChange) {
  cShotFixture f;
  cShotDef d;
  d.flight = stage::FLIGHT_AIM_HERO;
  d.speedBase = 30;     // s = 3 dots per sub-step
  d.distance[0] = 1;    // 16 dots / 3 = turn at sub-step 5
  cShot& s = f.Launch(d, {392.5, 500, 2, 0, 0, 0});
  // Flies right 2 a step; at step 5 the hero is straight below it and it
  // turns to (0, 3); moving the hero later changes nothing.
  ExpectFlight(s, {{4, 8, 0}}, 392.5, 500);
  f.HeroAt(s, 0, 100);
  ExpectFlight(s, {{5, 8, 3}}, 392.5, 500);
  f.HeroAt(s, -100, 0);
  ExpectFlight(s, {{6, 8, 6}, {8, 8, 12}}, 392.5, 500);
}

TEST(ShotFlight, HomingReaimsOnlyBetweenStartAndEnd) {
  cShotFixture f;
  cShotDef d;
  d.flight = stage::FLIGHT_HOME_HERO;
  d.speedBase = 50;   // s = 5
  d.distance[0] = 0;  // homing from the first sub-step
  d.distance[1] = 1;  // to 16 / 5 = 3
  cShot& s = f.Launch(d, {500, 400, 0, 0, 0, 0});
  struct cRow {
    double hx, hy;  // the hero's centre from the shot's before the step
    double mx, my;  // the move made in the step
  };
  const cRow rows[] = {{30, 40, 3, 4}, {-40, 30, -4, 3}, {0, -10, 0, -5}, {50, 0, 0, -5}, {0, 50, 0, -5}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i + 1);
    f.HeroAt(s, rows[i].hx, rows[i].hy);
    const double x = s.CentreX(), y = s.CentreY();
    s.Advance();
    EXPECT_NEAR(s.CentreX() - x, rows[i].mx, 1e-9);
    EXPECT_NEAR(s.CentreY() - y, rows[i].my, 1e-9);
  }
}

TEST(ShotFlight, WaveOscillatesAcrossItsLine) {
  cShotFixture f;
  cShotDef d;
  d.flight = stage::FLIGHT_WAVE;
  d.distance[2] = 1;  // amplitude 16
  d.waveSpeed = 90;
  cShot& s = f.Launch(d, {500, 400, 2, 0, 0, 0});
  // Offset 16 sin(90 k) across (0, 1) of a launch to the right.
  ExpectFlight(s, {{1, 2, 16}, {2, 4, 0}, {3, 6, -16}, {4, 8, 0}, {5, 10, 16}}, 500, 400);
}

TEST(ShotFlight, FallingShotFliesStraightThenFalls) {
  cShotFixture f;
  cShotDef d;
  d.flight = stage::FLIGHT_FALL;
  d.speedBase = 20;   // s = 2
  d.distance[0] = 1;  // 16 / 2 = step 8
  cShot& s = f.Launch(d, {500, 400, 2, 0, 0, 0});
  // From step 8 gravity (1 a sub-step) builds its Y speed: 1, 2, 3.
  ExpectFlight(s, {{7, 14, 0}, {8, 16, 1}, {9, 18, 3}, {10, 20, 6}}, 500, 400);
}

TEST(ShotFlight, TargetKindsFollowTheirTargetBySerial) {
  cShotFixture f;
  stage::cNpc& owner = f.MakeNpc(5, 10);
  stage::cNpc& target = f.MakeNpc(9, 10, [](data::cCharaDef& c) { c.m_nGroup = 2; });
  owner.SetTarget(0, &target);
  cShotDef d;
  d.flight = stage::FLIGHT_AIM_TARGET;
  d.speedBase = 30;
  d.distance[0] = 1;  // turn at step 5
  cShot& s = f.Launch(d, {500, 400, 2, 0, 0, 0}, &owner);
  EXPECT_EQ(s.m_nTarget, target.m_nSerial);
  // The target is removed before the turn: the shot flies straight on.
  f.world.RemoveChara(&target);
  ExpectFlight(s, {{8, 16, 0}}, 500, 400);
}

TEST(ShotFlight, NearestKindPrefersCharactersOnScreen) {
  cShotFixture f;
  stage::cNpc& far = f.MakeNpc(14, 10, [](data::cCharaDef& c) { c.m_nGroup = 3; });
  stage::cNpc& offScreen = f.MakeNpc(29, 10, [](data::cCharaDef& c) { c.m_nGroup = 3; });
  offScreen.m_dX = 5000;  // beyond the screen but nearer to the shot below
  offScreen.UpdateEdges();
  cShotDef d;
  d.flight = stage::FLIGHT_AIM_NEAREST;
  d.aimGroup = 3;
  d.speedBase = 30;
  cShot& s = f.Launch(d, {4990, far.CentreY(), 0, 0, 0, 0});
  s.Advance();
  EXPECT_LT(s.m_dVX, 0) << "turned toward the character on screen";
  EXPECT_NEAR(s.m_dVY, 0, 1e-9);
}

TEST(ShotFlight, ZeroSpeedAndZeroDistancesDoNotDivide) {
  cShotFixture f;
  for (int flight = 0; flight < stage::FLIGHT_KINDS; ++flight) {
    SCOPED_TRACE(flight);
    cShotDef d;
    d.flight = flight;
    d.rangeOn = true;
    d.accelOn = true;
    cShot& s = f.Launch(d, {500, 400, 0, 0, 0, 0});
    for (int i = 0; i < 5; ++i) s.Advance();
    EXPECT_TRUE(std::isfinite(s.m_dX) && std::isfinite(s.m_dY));
  }
  EXPECT_EQ(stage::StepsFor(16, 0), INT_MAX);
  EXPECT_EQ(stage::StepsFor(0, 0), 0);
}

// ---- hits ----

struct cHitFixture : cShotFixture {
  cHitFixture() {
    stage.Field(97) = 0, stage.Field(98) = 0;  // no cool-down between hits
    a = &MakeNpc(8, 10);
    b = &MakeNpc(8, 10);
    a->m_nHp = b->m_nHp = 10;
  }
  cShot& ShotAt(const stage::cChara& c, cShotDef d, double vx = 2) {
    d.power = d.power ? d.power : 1;
    return Launch(d, {c.CentreX(), c.CentreY(), vx, 0, 0, 0}, world.Hero());
  }
  stage::cNpc* a = nullptr;
  stage::cNpc* b = nullptr;
};

TEST(ShotHits, PiercingHitsEveryCharacterOnceOthersOnlyTheFirst) {
  for (bool pierce : {false, true}) {
    SCOPED_TRACE(pierce);
    cHitFixture f;
    cShotDef d;
    d.pierceCharas = pierce;
    f.ShotAt(*f.a, d);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stage::ShotHits(f.world), 0);
    EXPECT_EQ(f.a->m_nHp, 9);
    EXPECT_EQ(f.b->m_nHp, pierce ? 9 : 10);
    EXPECT_EQ(f.world.m_shots.size(), pierce ? 1u : 0u);
    EXPECT_TRUE(f.Fired(f.a->m_nSerial, stage::TRG_SHOT_HIT));
  }
}

TEST(ShotHits, KnockBackFollowsTheShotOrItsFacing) {
  struct cCase {
    double vx;
    int facing;
    int sign;
  };
  for (const cCase& c : {cCase{2, 0, 1}, cCase{-2, 1, -1}, cCase{0, 0, -1}, cCase{0, 1, 1}}) {
    SCOPED_TRACE(c.vx + c.facing * 10);
    cHitFixture f;
    f.world.RemoveChara(f.b);
    cShotDef d;
    d.impact = 5;
    cShot& s = f.ShotAt(*f.a, d, c.vx);
    s.m_nDirection = c.facing;
    stage::ShotHits(f.world);
    EXPECT_EQ(f.a->m_dImpactX > 0 ? 1 : f.a->m_dImpactX < 0 ? -1 : 0, c.sign);
    EXPECT_TRUE(f.Fired(f.a->m_nSerial, stage::TRG_KNOCKED_BACK));
  }
}

TEST(ShotHits, ShotImmuneAndCooledDownCharactersAreLeftOut) {
  cHitFixture f;
  f.a->m_def.m_nInvincible = 2;
  f.b->m_nHitCooldown = 5;
  cShotDef d;
  d.pierceCharas = true;
  f.ShotAt(*f.a, d);
  stage::ShotHits(f.world);
  EXPECT_EQ(f.a->m_nHp, 10);
  EXPECT_EQ(f.b->m_nHp, 10);
  // A harmless shot ignores the cool-down: it touches (trigger 9) and does nothing else.
  cShotDef harmless;
  harmless.pierceCharas = true;
  cShot& h = f.Launch(harmless, {f.b->CentreX(), f.b->CentreY(), 2, 0, 0, 0}, f.world.Hero());
  (void)h;
  stage::ShotHits(f.world);
  EXPECT_TRUE(f.Fired(f.b->m_nSerial, stage::TRG_SHOT_HIT));
}

TEST(ShotHits, AShotKillsAndTheDeadCharacterIsLeftAlone) {
  cHitFixture f;
  f.a->m_nHp = 1;
  cShotDef d;
  d.pierceCharas = true;
  f.ShotAt(*f.a, d);
  stage::ShotHits(f.world);
  EXPECT_TRUE(f.a->m_bVanished);
  EXPECT_TRUE(f.Fired(f.a->m_nSerial, stage::TRG_DIED));
  ASSERT_FALSE(f.world.m_frameSounds.empty());
  EXPECT_EQ(f.world.m_frameSounds.front(), 9);
}

TEST(ShotBreaks, WeakerBreakableShotsBreak) {
  struct cCase {
    bool pBreaks;
    int pStrength;
    bool qBreaks;
    int qStrength;
    bool pLeft, qLeft;
  };
  const cCase cases[] = {
      {false, 0, false, 0, true, true},  // neither breakable: both fly on
      {true, 3, true, 5, false, true},   {true, 5, true, 3, true, false},
      {true, 4, true, 4, false, false},  // equal strengths break both
      {true, 9, false, 0, false, true},  // only the breakable one goes
      {false, 0, true, 1, true, false},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.pStrength * 10 + c.qStrength);
    cShotFixture f;
    stage::cNpc& enemy = f.MakeNpc(20, 5);
    cShotDef p, q;
    p.breakable = c.pBreaks, p.strength = c.pStrength;
    q.breakable = c.qBreaks, q.strength = c.qStrength;
    cShot& ps = f.Launch(p, {600, 400, 0, 0, 0, 0}, f.world.Hero());
    const int pSerial = ps.m_nSerial;
    f.Launch(q, {604, 400, 0, 0, 0, 0}, &enemy);
    stage::ShotBreaks(f.world);
    bool pLeft = false, qLeft = false;
    for (auto& s : f.world.m_shots) (s->m_nSerial == pSerial ? pLeft : qLeft) = true;
    EXPECT_EQ(pLeft, c.pLeft);
    EXPECT_EQ(qLeft, c.qLeft);
  }
}

TEST(Sword, HitsEachCharacterOnceDuringItsSwing) {
  cHitFixture f;
  // Two frames of 1 tenth (6 sub-steps each), 20 x 10, in front of the owner.
  data::cSwordType type;
  for (int i = 0; i < 2; ++i) {
    data::cSwordFrame fr;
    fr.m_aValue[0] = 20, fr.m_aValue[1] = 10, fr.m_aValue[5] = 1;
    type.m_Frames.push_back(fr);
  }
  f.database.m_SwordTypes = {data::cSwordType{}, type};
  stage::cHero& hero = *f.world.Hero();
  hero.m_nDirection = 1;
  for (stage::cNpc* c : {f.a, f.b}) {
    c->m_dX = hero.m_dX + hero.Width() + 4;
    c->m_dY = hero.m_dY;
    c->UpdateEdges();
  }
  cShotDef d;
  d.sword = true;
  d.swordNumber = 1;
  d.power = 1;
  cShot& s = f.Launch(d, {hero.CentreX(), hero.CentreY(), 0, 0, 0, 0}, &hero);
  int steps = 0;
  while (!s.Finished() && steps < 100) {
    s.Advance();
    stage::ShotHits(f.world);
    ++steps;
  }
  EXPECT_EQ(steps, 13);  // 12 sub-steps of frames, then finished
  EXPECT_EQ(f.a->m_nHp, 9);
  EXPECT_EQ(f.b->m_nHp, 9);
  EXPECT_DOUBLE_EQ(s.m_dX, hero.m_dX + hero.Width());
  // Facing left it is on the other side.
  cShot& left = f.Launch(d, {hero.CentreX(), hero.CentreY(), 0, 0, 0, 0}, &hero);
  hero.m_nDirection = 0;
  left.Advance();
  EXPECT_DOUBLE_EQ(left.m_dX, hero.m_dX - 20);
}

TEST(Sword, EndsWhenItsOwnerIsRemoved) {
  cHitFixture f;
  data::cSwordType type;
  type.m_Frames.resize(1);
  type.m_Frames[0].m_aValue[0] = 20, type.m_Frames[0].m_aValue[5] = 9;
  f.database.m_SwordTypes = {data::cSwordType{}, type};
  cShotDef d;
  d.sword = true;
  d.swordNumber = 1;
  cShot& s = f.Launch(d, {0, 0, 0, 0, 0, 0}, f.a);
  s.Advance();
  EXPECT_FALSE(s.Finished());
  f.world.RemoveChara(f.a);
  s.Advance();
  EXPECT_TRUE(s.Finished());
}

}  // namespace
}  // namespace m4::test

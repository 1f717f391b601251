// Body hits between characters: groups, cool-downs, damage, knock-back, death.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "stage/world_fixture.h"

namespace m4::stage {
namespace {

using test::cWorldFixture;

// cPair puts the hero and one enemy in the same cell. The hero's group is set before Build, and
// the characters are made after it.
struct cPair {
  cWorldFixture f;
  cHero* hero = nullptr;
  cNpc* enemy = nullptr;
  explicit cPair(const std::function<void(data::cCharaDef&)>& enemyDef, int level = 1) : f(level) {
    f.hero.m_nGroup = 0;
    f.Build();
    hero = &f.MakeHero(5, 14);
    enemy = &f.MakeNpc(5, 14, enemyDef);  // the same cell: the boxes overlap
  }
};

TEST(BodyHits, SameGroupNeverHitsAndDifferentGroupsHitOncePerCoolDown) {
  cPair same([](data::cCharaDef& d) {
    d.m_nGroup = 0;
    d.m_nPower = 3;
  });
  // Group 0 on both sides: no damage and no trigger at all.
  EXPECT_EQ(BodyHits(same.f.world), 0);
  EXPECT_EQ(same.hero->m_nHp, 10);
  EXPECT_TRUE(same.f.triggers.empty());

  cPair p([](data::cCharaDef& d) { d.m_nPower = 3; });
  p.f.stage.Field(96) = 2;  // the hero's cool-down, frames
  EXPECT_EQ(BodyHits(p.f.world), 0);
  // The enemy's power of 3 takes the hero from 10 to 7.
  EXPECT_EQ(p.hero->m_nHp, 7);
  EXPECT_EQ(p.enemy->m_nHp, 10);  // the hero has no power
  EXPECT_EQ(p.f.world.m_frameSounds, std::vector<int>{7});
  for (int t : {TRG_TOUCH_CHARA, TRG_BODY_HIT_POWER, TRG_DAMAGED}) EXPECT_TRUE(p.f.Fired(p.hero->m_nSerial, t)) << t;
  EXPECT_TRUE(p.f.Fired(p.enemy->m_nSerial, TRG_TOUCH_CHARA));
  // With a cool-down of 2, a second call in the same frame does nothing. Two StepStart calls count
  // it down, and the next hit takes hp from 7 to 4.
  EXPECT_EQ(p.hero->m_nHitCooldown, 2);
  BodyHits(p.f.world);
  EXPECT_EQ(p.hero->m_nHp, 7);
  p.hero->StepStart();
  p.hero->StepStart();
  BodyHits(p.f.world);
  EXPECT_EQ(p.hero->m_nHp, 4);
}

TEST(BodyHits, RecentHitListBlocksTheSamePartnerOnly) {
  cPair p([](data::cCharaDef& d) { d.m_nPower = 1; });
  p.f.stage.Field(95) = 3;
  cNpc& second = p.f.MakeNpc(5, 14, [](data::cCharaDef& d) {
    d.m_nPower = 1;
    d.m_nGroup = 2;
  });
  // Two enemies in different groups each land one point (10 to 8). A second call lands nothing,
  // and the recent-hit list holds both partners in hit order.
  BodyHits(p.f.world);
  EXPECT_EQ(p.hero->m_nHp, 8);  // one from each
  BodyHits(p.f.world);
  EXPECT_EQ(p.hero->m_nHp, 8);
  ASSERT_EQ(p.hero->m_recentHits.size(), 2u);
  EXPECT_EQ(p.hero->m_recentHits[1].serial, second.m_nSerial);
}

TEST(BodyHits, DamageTable) {
  struct Case {
    const char* name;
    int power, def, invincible, hpBefore, hpAfter;
  } cases[] = {
      {"plain", 4, 0, 0, 10, 6},
      {"defence", 4, 3, 0, 10, 9},
      {"defence above power", 4, 9, 0, 10, 10},
      {"invincible", 4, 0, 1, 10, 10},
      {"heals", -4, 3, 0, 5, 9},
      {"heals up to max", -4, 0, 1, 8, 10},
      {"never below 0", 999999, 0, 0, 10, 0},
  };
  // Defence is taken off power: 4 - 3 leaves 1 damage. Negative power heals by its full size
  // whatever the defence or invincibility (5 + 4 = 9), capped at max hp. Hp never drops below 0,
  // and reaching 0 makes BodyHits return 2.
  for (const Case& c : cases) {
    cPair p([&](data::cCharaDef& d) { d.m_nPower = c.power; });
    p.hero->m_def.m_nDef = c.def;
    p.hero->m_def.m_nInvincible = static_cast<uint8_t>(c.invincible);
    p.hero->m_nHp = c.hpBefore;
    const int r = BodyHits(p.f.world);
    EXPECT_EQ(p.hero->m_nHp, c.hpAfter) << c.name;
    EXPECT_EQ(r, c.hpAfter == 0 ? 2 : 0) << c.name;
  }
}

TEST(BodyHits, KnockBackTravelsTheImpactInHalfBlocks) {
  for (int level : {1, 4}) {
    // Each case is (imp, impd, hbl): an imp of 3 with an impd of 1 still travels 2 half-blocks,
    // and a negative imp travels 2 half-blocks the other way.
    for (auto [imp, impd, hbl] : {std::tuple{2, 0, 2}, {3, 1, 2}, {-2, 0, -2}}) {
      cPair p(
          [&](data::cCharaDef& d) {
            d.m_nImp = static_cast<int8_t>(imp);
            d.m_nMoveType = 2;
          },
          level);
      p.hero->m_def.m_nImpd = static_cast<uint8_t>(impd);
      for (int i = 0; i < 5; ++i) p.f.Step(*p.hero);
      // The enemy moves right, so a positive imp knocks the hero to the right and a negative one
      // to the left.
      p.enemy->m_dSpeedX = 1;  // moving right
      ASSERT_EQ(BodyHits(p.f.world), 0);
      EXPECT_TRUE(p.f.Fired(p.hero->m_nSerial, TRG_KNOCKED_BACK));
      const double v = p.hero->m_dImpactX;
      const double s = level == 1 ? 1 : 4;
      // At level 1 with hbl 2, v = (sqrt(257) - 1) / 2, about 7.52. At level 4, s = 4 gives
      // (sqrt(1025) - 1) / 8, about 3.88.
      EXPECT_DOUBLE_EQ(std::abs(v), (std::sqrt(1 + 128 * std::abs(hbl) * s) - 1) / (2 * s));
      const double x = p.hero->m_dX;
      for (int i = 0; i < 200; ++i) p.f.Step(*p.hero);
      // Travels d x 16 dots, give or take the last partial step.
      EXPECT_NEAR(p.hero->m_dX - x, hbl * 16, std::abs(v)) << level << " " << imp;
      EXPECT_EQ(p.hero->m_dImpactX, 0);
    }
  }
}

// An enemy at rest pushes along the line between centres. The hero's centre is left of it, so the
// impact is negative and not vertical.
TEST(BodyHits, StandingAttackerPushesAwayFromItself) {
  cPair p([](data::cCharaDef& d) { d.m_nImp = 2; });
  p.hero->m_dX -= 8;  // the hero's centre left of the enemy's
  p.hero->UpdateEdges();
  BodyHits(p.f.world);
  EXPECT_LT(p.hero->m_dImpactX, 0);
  EXPECT_EQ(p.hero->m_dImpactY, 0);
}

TEST(BodyHits, TriggerOrderOption) {
  for (bool option : {false, true}) {
    cPair p([](data::cCharaDef& d) { d.m_nPower = 2; });
    p.hero->m_def.m_nPower = 3;
    // Switch 53 picks whether the hero's damage triggers fire before or after the enemy takes its
    // 3 points (10 to 7).
    p.f.world.SetSwitch(53, option);
    int enemyHpAtHeroTrigger = -1;
    p.f.world.hooks.raiseTrigger = [&](cChara& c, int t, cChara*) {
      if (c.IsHero() && t == TRG_DAMAGED) enemyHpAtHeroTrigger = p.enemy->m_nHp;
    };
    BodyHits(p.f.world);
    EXPECT_EQ(p.hero->m_nHp, 8);
    EXPECT_EQ(p.enemy->m_nHp, 7);
    // With the option the hero's triggers fire before the enemy is damaged.
    EXPECT_EQ(enemyHpAtHeroTrigger, option ? 10 : 7) << option;
  }
}

TEST(BodyHits, DefeatedCharacterGoesToTheDeathRoutine) {
  cPair p([](data::cCharaDef& d) {
    d.m_nMaxHp = 2;
    d.m_nScore = 150;
  });
  // The hero's power of 5 beats the enemy's max hp of 2, so the enemy dies in one call. Its death
  // flows run once, its score of 150 is added, and sound 9 follows hit sound 7.
  p.hero->m_def.m_nPower = 5;
  int deathFlows = 0;
  p.f.world.hooks.runFlows = [&](cChara& c, bool dying) {
    if (dying && &c == p.enemy) ++deathFlows;
    return true;
  };
  EXPECT_EQ(BodyHits(p.f.world), 0);
  EXPECT_TRUE(p.enemy->m_bVanished);
  EXPECT_EQ(deathFlows, 1);
  EXPECT_TRUE(p.f.Fired(p.enemy->m_nSerial, TRG_DIED));
  EXPECT_EQ(p.f.world.m_nStageScore, 150);
  EXPECT_EQ(p.f.world.m_frameSounds, (std::vector<int>{7, 9}));
  // A vanished character takes no part any more.
  p.f.triggers.clear();
  EXPECT_EQ(BodyHits(p.f.world), 0);
  EXPECT_TRUE(p.f.triggers.empty());
}

TEST(BodyHits, ChildReportsTouchesAndHitsToItsParentInTheOrderOfOneHit) {
  cPair p([](data::cCharaDef& d) {
    d.m_nPower = 1;
    d.m_nImp = 2;
  });
  cNpc& parent = p.f.MakeNpc(20, 14);
  // The child reports to the parent through kParentSlot. The hero's touch names the parent, and
  // each power and impact trigger of the hero is mirrored to the parent right after it.
  p.enemy->SetTarget(kParentSlot, &parent);
  p.enemy->m_bReportToParent = 1;
  BodyHits(p.f.world);
  const int hero = p.hero->m_nSerial, child = p.enemy->m_nSerial, boss = parent.m_nSerial;
  // The hero touches the parent (not the child as well); power triggers of the
  // victim and the parent come before the impact triggers of both.
  const std::vector<test::cTrigger> expected = {
      {hero, TRG_TOUCH_CHARA, boss},      {boss, TRG_CHILD_TOUCHED, hero},   {child, TRG_TOUCH_CHARA, hero},
      {hero, TRG_BODY_HIT_POWER, child},  {hero, TRG_DAMAGED, child},        {boss, TRG_PARENT_BODY_HIT, hero},
      {boss, TRG_PARENT_DAMAGED, hero},   {hero, TRG_IMPACT, child},         {hero, TRG_KNOCKED_BACK, child},
      {boss, TRG_PARENT_IMPACT, hero},    {boss, TRG_PARENT_KNOCKED, hero},
  };
  EXPECT_EQ(p.f.triggers, expected);
}

}  // namespace
}  // namespace m4::stage

namespace m4::stage {
namespace {

TEST(BodyHits, TheAttackersHitEffectStartsAtTheMiddleOfTheOverlap) {
  cPair p([](data::cCharaDef& d) {
    d.m_nPower = 1;
    d.m_nHitEffect = 4;
  });
  // The enemy 10 dots to the right of the hero: the boxes overlap by 14 dots.
  p.enemy->m_dX += 10;
  p.enemy->UpdateEdges();
  p.enemy->UpdateBoxesX();
  std::vector<std::array<double, 3>> started;
  // The effect's x is the middle of the overlap, between the enemy's left edge and the hero's
  // right edge. Its y is the middle of the hero's box.
  p.f.world.hooks.hitEffect = [&](int n, double x, double y) { started.push_back({double(n), x, y}); };
  BodyHits(p.f.world);
  ASSERT_EQ(started.size(), 1u);  // the hero has no power: only the enemy's hit lands
  const cBox& h = p.hero->m_hitBox;
  const cBox& e = p.enemy->m_hitBox;
  ASSERT_LT(e.left, h.right);
  EXPECT_EQ(started[0][0], 4);
  EXPECT_DOUBLE_EQ(started[0][1], (e.left + h.right) / 2);
  EXPECT_DOUBLE_EQ(started[0][2], (h.top + h.bottom) / 2);
}

}  // namespace
}  // namespace m4::stage

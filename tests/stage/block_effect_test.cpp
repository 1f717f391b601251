// The block under the hero's feet: effects, the step-down rule and block items.
#include <gtest/gtest.h>

#include "stage/world_fixture.h"

namespace m4::stage {
namespace {

using test::cWorldFixture;

void FloorEffect(cWorldFixture& f, int effect, int value) {
  for (int x = 0; x < 30; ++x)
    f.Block(x, 15, [&](data::cBlock& b) {
      b.m_nEffect = static_cast<uint8_t>(effect);
      b.m_nEffectValue = value;
    });
}

TEST(BlockEffect, WalkingSpeedOnEachKindOfFloor) {
  struct Case {
    const char* name;
    int effect, value;
    double inertia;  // before the sub-step (stop 10: friction 0.1)
    double dx;       // the sub-step's move with a walking speed of 2
  } cases[] = {
      {"plain", 0, 0, 0.5, 2 + 0.4},
      {"slippery 50", 3, 50, 0.5, 2 * 0.5 + (0.4 + 4 * (0.5 - 1) / 60)},
      {"slippery 150", 3, 150, 0.5, 2 * 1.5 + (0.4 + 4 * (1.5 - 1) / 60)},
      {"conveyor left", 4, 10, 0.5, 2 - 1},           // its inertia to the right stops
      {"conveyor right", 5, 10, 0.5, 2 + 1 + 0.4},    // inertia the same way stays
      {"conveyor right against", 5, 10, -0.5, 2 + 1},
  };
  for (const Case& c : cases) {
    cWorldFixture f;
    f.Build();
    FloorEffect(f, c.effect, c.value);
    cHero& h = f.MakeHero(2, 14);
    for (int i = 0; i < 3; ++i) f.Step(h);
    h.m_nEffectLeft = 0;
    h.m_dInertiaX = c.inertia;
    const double x = h.m_dX;
    f.Step(h, [](cChara& ch) { ch.m_dSpeedX = 2; });
    EXPECT_NEAR(h.m_dX - x, c.dx, 1e-12) << c.name;
  }
}

TEST(BlockEffect, SpringLaunchesTheHeroWithItsSound) {
  cWorldFixture f(4);
  f.Build();
  FloorEffect(f, 1, 3);
  cHero& h = f.MakeHero(2, 14);
  int r = 0;
  for (int i = 0; i < 10 && !h.m_bJumping; ++i) {
    h.StepStart();
    r = BlockEffect(h);
    if (!h.m_bJumping) f.Step(h);
  }
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(h.m_bJumping);
  EXPECT_DOUBLE_EQ(h.m_dSpeedY, h.JumpSpeedHbl(3));
  EXPECT_EQ(f.world.m_frameSounds, std::vector<int>{10});
}

TEST(BlockEffect, StepDownKeepsAWalkerOnTheGroundAndItsOptionReplacesIt) {
  for (bool option : {false, true}) {
    cWorldFixture f(4);
    f.Build();
    f.world.SetSwitch(60, option);
    cHero& h = f.MakeHero(2, 14);
    for (int i = 0; i < 40; ++i) f.Step(h);
    ASSERT_FALSE(h.m_bAirborne);
    h.m_dSpeedY = 0;
    BlockEffect(h);
    EXPECT_DOUBLE_EQ(h.m_dSpeedY, option ? 1.0 : 7.0 / 4) << option;
    // Nothing to stick to beside a ledge (the rule), the option does not look.
    f.Clear(2, 15);
    f.Clear(3, 15);
    h.m_dSpeedY = 0;
    BlockEffect(h);
    EXPECT_DOUBLE_EQ(h.m_dSpeedY, option ? 1.0 : 0.0) << option;
  }
}

TEST(BlockEffect, BlockItemIsGivenOncePerSecondWhileStandingOnIt) {
  cWorldFixture f;
  f.Build();
  for (int x = 0; x < 30; ++x)
    f.Block(x, 15, [](data::cBlock& b) {
      b.m_nItemSource = 2;
      b.m_nItemNumber = 1;
    });
  int given = 0;
  f.world.hooks.blockItem = [&](cHero&, const cBlockCell& cell) {
    EXPECT_EQ(cell.block.m_nItemNumber, 1);
    ++given;
    return 0;
  };
  cHero& h = f.MakeHero(2, 14);
  for (int i = 0; i < 3; ++i) f.Step(h);
  for (int i = 0; i <= 120; ++i) {
    f.Step(h);
    ASSERT_EQ(BlockItem(h), 0);
  }
  EXPECT_EQ(given, 3);
  // Stepping onto another block gives it again at once.
  for (int i = 0; i < 5; ++i) {
    f.Step(h, [](cChara& c) { c.m_dSpeedX = 6; });
    BlockItem(h);
  }
  EXPECT_EQ(given, 4);
  // An item that ends the stage says so.
  f.world.hooks.blockItem = [](cHero&, const cBlockCell&) { return 1; };
  h.m_bAirborne = 1;
  EXPECT_EQ(BlockItem(h), 1);
}

}  // namespace
}  // namespace m4::stage

// Items: the take modes of the pick-up, what makes an item give nothing, held
// items handed on by a defeated character, and shot drops.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "stage/item.h"
#include "stage/shot.h"
#include "world_fixture.h"

namespace m4::test {
namespace {

// Items of 24 x 24; the item commands are counted instead of run.
struct cItemFixture : cWorldFixture {
  // Items are 24 by 24 and the hero is made in group 0. The itemCommands hook counts every command
  // hand-over in given, and a non-empty list sets the hero's HP to 0.
  cItemFixture() {
    stage.Field(74) = stage.Field(75) = 24;
    for (int f : {76, 77, 80, 81}) stage.Field(f) = 10;
    Build();
    hero.m_nGroup = 0;  // the others are of group 1
    MakeHero();
    world.hooks.itemCommands = [this](stage::cHero& hero, std::vector<data::cFlowCmd>& cmds) {
      ++given;
      if (!cmds.empty()) hero.m_nHp = 0;  // a command list stands for one that kills the hero
      return 0;
    };
  }
  // A picture of 0 makes the empty entry that the take-mode cases expect to vanish without effect.
  static data::cItemDef Entry(int mode, int picture = 1) {
    data::cItemDef d;
    d.m_nPicture = static_cast<int16_t>(picture);
    d.m_nTakeMode = static_cast<uint8_t>(mode);
    d.m_nGiant = 1;
    return d;
  }
  // The item takes the next item serial and goes through ItemActivation once added, before any
  // PickUp.
  stage::cItem& Place(const data::cItemDef& d, int bx, int by) {
    auto it = std::make_unique<stage::cItem>(world);
    it->Init(d, ++world.m_nItemSerial, 0, 0);
    it->Place(bx, by);
    stage::cItem* p = world.AddItem(std::move(it));
    stage::ItemActivation(world);
    return *p;
  }
  int given = 0;
};

// PickUp is called three times while standing on the item, then once after moving 200 dots away
// and once after coming back. Only TAKE_ANY_TIME gives again after leaving.
TEST(Items, TakeModes) {
  struct cCase {
    const char* name;
    int mode, picture;
    int givenTouching, givenAfterStepOn;  // while standing on it; after leaving and coming back
    bool stays;
  };
  const cCase cases[] = {
      {"once", stage::TAKE_ONCE, 1, 1, 1, false},
      {"any time", stage::TAKE_ANY_TIME, 1, 1, 2, true},
      {"never", stage::TAKE_NEVER, 1, 0, 0, true},
      {"empty entry", stage::TAKE_ONCE, 0, 0, 0, false},  // picked up and gone, without effect
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    cItemFixture f;
    stage::cHero& hero = *f.world.Hero();
    f.Place(cItemFixture::Entry(c.mode, c.picture), 2, 10);  // under the hero
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stage::PickUp(hero), 0);
    EXPECT_EQ(f.given, c.givenTouching);
    const double x = hero.m_dX;
    hero.m_dX += 200, hero.UpdateEdges();
    stage::PickUp(hero);
    hero.m_dX = x, hero.UpdateEdges();
    stage::PickUp(hero);
    EXPECT_EQ(f.given, c.givenAfterStepOn);
    EXPECT_EQ(f.world.m_items.size(), c.stays ? 1u : 0u);
    // The touch trigger fires for every mode but TAKE_NEVER, even for the empty entry.
    EXPECT_EQ(f.Fired(hero.m_nSerial, stage::TRG_TOUCH_ITEM), c.mode != stage::TAKE_NEVER);
  }
}

// One command makes the hook kill the hero, so PickUp answers 2. Sound 3 is queued as 3 + 16, the
// same offset the jump sounds get.
TEST(Items, CommandsThatKillTheHeroAnswerTwo) {
  cItemFixture f;
  data::cItemDef d = cItemFixture::Entry(stage::TAKE_ONCE);
  d.m_Cmds.resize(1);
  d.m_nSound = 3;
  f.Place(d, 2, 10);
  EXPECT_EQ(stage::PickUp(*f.world.Hero()), 2);
  ASSERT_EQ(f.world.m_frameSounds.size(), 1u);
  EXPECT_EQ(f.world.m_frameSounds[0], 3 + 16);
}

// A shot of power 5 downs a holder with 1 HP. Its held item reaches the hero only if it can be
// taken and is activated, and the holder's pointer is cleared in all three cases.
TEST(Items, HeldItemReachesTheHeroWhenItsHolderIsShotDown) {
  struct cCase {
    const char* name;
    int mode;
    bool activated;
    int given;
  };
  const cCase cases[] = {{"held item", stage::TAKE_ONCE, true, 1},
                         {"cannot be taken", stage::TAKE_NEVER, true, 0},
                         {"not activated", stage::TAKE_ONCE, false, 0}};
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    cItemFixture f;
    stage::cNpc& holder = f.MakeNpc(8, 10);
    holder.m_nHp = 1;
    holder.m_pHeldItem = stage::BuildItem(f.world, cItemFixture::Entry(c.mode));
    holder.m_pHeldItem->m_bHeld = true;
    holder.m_pHeldItem->m_bActivated = c.activated;
    stage::cShotDef d;
    d.power = 5;
    auto shot = std::make_unique<stage::cShot>(f.world);
    // The shot starts at the holder's centre, so one ShotHits pass hits it.
    shot->Launch(f.world.Hero(), d, {holder.CentreX(), holder.CentreY(), 1, 0, 0, 0});
    f.world.AddShot(std::move(shot));
    EXPECT_EQ(stage::ShotHits(f.world), 0);
    EXPECT_TRUE(holder.m_bVanished);
    EXPECT_EQ(f.given, c.given);
    EXPECT_EQ(holder.m_pHeldItem, nullptr);
  }
}

// Palette entry 0 is left default and entry 1 is the drop, which the hit gives at once. Number 7
// lies past the two-entry palette and calls no hook.
TEST(Items, ShotDropsAreGivenAtTheHit) {
  cItemFixture f;
  f.stage.m_Items = {data::cItemDef{}, cItemFixture::Entry(stage::TAKE_ONCE)};
  stage::cNpc& enemy = f.MakeNpc(8, 10);
  stage::cShotDef d;
  d.dropKind = stage::ITEM_PALETTE_STAGE;
  d.dropNumber = 1;
  auto shot = std::make_unique<stage::cShot>(f.world);
  shot->Launch(f.world.Hero(), d, {enemy.CentreX(), enemy.CentreY(), 1, 0, 0, 0});
  f.world.AddShot(std::move(shot));
  stage::ShotHits(f.world);
  EXPECT_EQ(f.given, 1);
  // A number past the palette gives nothing.
  EXPECT_EQ(stage::GiveEntry(*f.world.Hero(), stage::ITEM_PALETTE_STAGE, 7), 0);
  EXPECT_EQ(f.given, 1);
}

}  // namespace
}  // namespace m4::test

// "ショット", the summons and "ソード" as commands: formations, acting once,
// bad numbers from files, list limits and blocks placed under a character.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "behaviour/shot_cmds.h"
#include "core/report_log.h"
#include "engine_fixture.h"
#include "stage/item.h"
#include "support/temp_dir.h"

namespace m4::test {
namespace {

using behaviour::cLaunchBase;
using behaviour::cPlacement;

// Builds a command of the given type and time that carries a shot record with one copy, so a test
// passing no adjust still launches something. adjust then overrides any field, the count included.
data::cFlowCmd ShotCmd(int type, int time, const std::function<void(data::cEdShot&)>& adjust) {
  data::cFlowCmd c = Cmd(type, time);
  c.m_Shot.emplace();
  c.m_Shot->m_nCount = 1;
  if (adjust) adjust(*c.m_Shot);
  return c;
}

// Gives a velocity's direction in degrees counted from straight left, because negating both
// components before atan2 makes (-2, 0) read 0. Values below -1e-9 are wrapped into 0..360, so
// (vx, vy) = (-2, 0.0001) gives just under 360. A tiny negative such as atan2(-0.0, 2) is left
// alone, so a straight-left shot reads 0, not 360.
double AngleOf(double vx, double vy) {
  double a = std::atan2(-vy, -vx) * 180.0 / 3.14159265358979323846;
  return a < -1e-9 ? a + 360 : a;
}

TEST(Formation, LaunchPositionsAndVelocities) {
  struct cCase {
    const char* name;
    int formation, count, f1, f2, f3;
    std::vector<cPlacement> expected;  // around (100, 200), angle 0 (left), speed 2, target (300, 200)
  };
  // These are speed 2 split at 15 degrees: the spread row expects its outer copies at (-c15,
  // ±s15), 15 degrees either side of straight left.
  const double c15 = 2 * std::cos(15 * 3.14159265358979323846 / 180), s15 = 2 * std::sin(15 * 3.14159265358979323846 / 180);
  // In this table, 直進A with f1 1 spaces its copies 16 px apart along x. 落雷 puts them 32 apart
  // around the target's x, moving down. 包囲 rings the target at 32 px, each copy moving toward it.
  const cCase cases[] = {
      {"直進A", 0, 3, 1, 0, 0, {{100, 200, -2, 0}, {116, 200, -2, 0}, {132, 200, -2, 0}}},
      {"直進B", 1, 4, 2, 1, 2, {{100, 208, -2, 0}, {100, 192, -2, 0}, {132, 208, -2, 0}, {132, 192, -2, 0}}},
      {"拡散", 2, 3, 15, 0, 0, {{100, 200, -c15, s15}, {100, 200, -2, 0}, {100, 200, -c15, -s15}}},
      {"落雷", 3, 3, 2, 0, 0, {{268, 92, 0, 2}, {300, 92, 0, 2}, {332, 92, 0, 2}}},
      {"包囲", 5, 4, 2, 0, 0, {{332, 200, -2, 0}, {300, 232, 0, -2}, {268, 200, 2, 0}, {300, 168, 0, 2}}},
  };
  cLaunchBase base;
  base.x = 100, base.y = 200, base.speed = 2, base.hasTarget = true, base.targetX = 300, base.targetY = 200;
  base.screenTop = 100;
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    data::cEdShot r;
    r.m_nFormation = static_cast<uint8_t>(c.formation);
    r.m_nCount = static_cast<uint8_t>(c.count);
    r.m_aFormation[0] = static_cast<int16_t>(c.f1), r.m_aFormation[1] = static_cast<int16_t>(c.f2);
    r.m_aFormation[2] = static_cast<int16_t>(c.f3);
    const std::vector<cPlacement> got = behaviour::Formation(r, base);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-9);
      EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-9);
      EXPECT_NEAR(got[i].vx, c.expected[i].vx, 1e-9);
      EXPECT_NEAR(got[i].vy, c.expected[i].vy, 1e-9);
    }
    r.m_nCount = 0;  // no copies: nothing, and no division by zero
    EXPECT_TRUE(behaviour::Formation(r, base).empty());
  }
}

// Burst spreads its copies evenly over the whole circle, so 8 copies step 360 / 8 = 45 degrees
// from straight left. Spread with a total of 15 and 2 copies puts them at -7.5 and +7.5, which
// AngleOf reports as 352.5 and 7.5.
TEST(Formation, BurstAndSpreadAngles) {
  cLaunchBase base;
  base.speed = 2;
  data::cEdShot r;
  r.m_nFormation = behaviour::FORM_BURST;
  r.m_nCount = 8;
  std::vector<cPlacement> got = behaviour::Formation(r, base);
  ASSERT_EQ(got.size(), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(AngleOf(got[i].vx, got[i].vy), 45.0 * i, 1e-9);
  r.m_nFormation = behaviour::FORM_SPREAD;
  r.m_nCount = 2;
  r.m_aFormation[0] = 15;
  got = behaviour::Formation(r, base);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(AngleOf(got[0].vx, got[0].vy), 360 - 7.5, 1e-9);
  EXPECT_NEAR(AngleOf(got[1].vx, got[1].vy), 7.5, 1e-9);
}

class ShotCommandTest : public EngineTest {
 protected:
  ShotCommandTest() {
    for (int f : {76, 77, 80, 81}) fx.stage.Field(f) = 10;
    fx.stage.Field(74) = fx.stage.Field(75) = 24;
  }
};

// One shot command with repeat 2 and 10 degrees per launch must leave three shots at 0, 10 and 20
// degrees, all owned by the NPC. The frames must report no sound, since no start sound is set.
TEST_F(ShotCommandTest, RepeatLaunchesEachAngleInTheSameFrameOnce) {
  Hero({});
  stage::cNpc& c = Npc({Flow(0, {ShotCmd(behaviour::CMD_SHOT, 5, [](data::cEdShot& s) {
                                    s.m_nRepeat = 2;
                                    s.m_nAnglePerLaunch = 10;
                                    s.m_nSpeed = 20;
                                  }),
                                  Wait(50)},
                            [](data::cFlow& f) { f.m_nRule = 0; })},
                       [](data::cCharaDef& d) { d.m_nGroup = 1; });
  // Facing direction 0 is what the expected angles 0, 10, 20 assume.
  c.m_nDirection = 0;
  int sounds = 0;
  fx.world.m_pStage->m_PlacedCharas.clear();
  // Frame() returns that frame's sounds, so summing their counts checks that launching alone plays
  // none.
  for (int i = 0; i < 6; ++i) sounds += static_cast<int>(Frame().size());
  ASSERT_EQ(fx.world.m_shots.size(), 3u);
  int k = 0;
  for (auto& s : fx.world.m_shots) {
    EXPECT_NEAR(AngleOf(s->m_dVX, s->m_dVY), 10.0 * k++, 1e-9);
    EXPECT_EQ(s->m_nOwner, c.m_nSerial);
  }
  EXPECT_EQ(sounds, 0);
}

// The same command runs on one NPC on screen and one off screen. With m_nSoundOnScreen set, start
// sound 4 (reported as 4 + 16) must play once on screen and never off it.
TEST_F(ShotCommandTest, StartSoundOnceAndNotOffScreenWhenAsked) {
  Hero({});
  for (bool onScreen : {true, false}) {
    SCOPED_TRACE(onScreen);
    data::cFlowCmd cmd = ShotCmd(behaviour::CMD_SHOT, 3, nullptr);
    cmd.m_nStartSound = 4;
    cmd.m_nSoundOnScreen = 1;
    stage::cNpc& c = Npc({Flow(0, {cmd, Wait(50)})});
    c.m_bOnScreen = onScreen ? 1 : 0;
    std::vector<int> all;
    for (int i = 0; i < 4; ++i)
      for (int s : Frame()) all.push_back(s);
    EXPECT_EQ(std::count(all.begin(), all.end(), 4 + 16), onScreen ? 1 : 0);
    // Removing the NPC before the next round stops its flow from firing again, so the final check
    // sees exactly one shot per round.
    fx.world.RemoveChara(&c);
  }
  EXPECT_EQ(fx.world.m_shots.size(), 2u);  // shots fly whether the sound plays or not
}

// Summons two copies of stage entry `entry`. Each child must hold the boss in its parent slot, get
// clone numbers 0 and 1 in creation order, start at the entry's max HP of 4, and be listed in
// group 2, the entry's group.
TEST_F(ShotCommandTest, SummonedCharactersAreChildrenWithCloneValues) {
  Hero({});
  data::cCharaDef kid;
  // m_n50 is 1 here; the next test's entry with m_n50 0 is refused.
  kid.m_nKind = 1, kid.m_nPicture = 1, kid.m_nMaxHp = 4, kid.m_nGroup = 2, kid.m_n50 = 1;
  fx.stage.m_Charas.push_back(kid);  // entry 2
  const int entry = static_cast<int>(fx.stage.m_Charas.size()) - 1;
  stage::cNpc& boss = Npc({Flow(0, {ShotCmd(behaviour::CMD_SUMMON_CHARA, 0, [&](data::cEdShot& s) {
                                     s.m_nCount = 2;
                                     s.m_nPalette = 1;
                                     s.m_nNumber = static_cast<int16_t>(entry);
                                     s.m_nFormation = behaviour::FORM_STRAIGHT_A;
                                     s.m_aFormation[0] = 2;
                                   })})});
  Frame();
  ASSERT_EQ(fx.world.m_charas.size(), 3u);
  int clone = 0;
  // The list holds three characters, so starting after the first skips the summoner and visits
  // exactly the two children.
  for (auto it = std::next(fx.world.m_charas.begin()); it != fx.world.m_charas.end(); ++it) {
    stage::cNpc& child = **it;
    EXPECT_EQ(child.Target(stage::kParentSlot), &boss);
    EXPECT_EQ(behaviour::Flows(child).clone, clone++);
    EXPECT_EQ(child.m_nHp, 4);
  }
  EXPECT_EQ(fx.world.m_groups[2].size(), 2u);
}

// Every bad summon and the bad sword must create nothing, and each must be logged once per kind.
// Counting the prefix "summoned character 9" covers both 999 and 998, so the expected 1 means the
// second bad character number adds no line.
TEST_F(ShotCommandTest, BadNumbersDoNothingAndAreReportedOncePerKind) {
  cTempDir dir;
  core::ReportOpen(dir / "Report_Game.txt");
  Hero({});
  data::cCharaDef unsummonable;
  unsummonable.m_nKind = 1, unsummonable.m_nPicture = 1, unsummonable.m_n50 = 0;
  fx.stage.m_Charas.push_back(unsummonable);
  auto summon = [](int type, int number) {
    return ShotCmd(type, 0, [number](data::cEdShot& s) {
      s.m_nPalette = 1;
      s.m_nNumber = static_cast<int16_t>(number);
    });
  };
  const int unsummonableEntry = static_cast<int>(fx.stage.m_Charas.size()) - 1;
  Npc({Flow(0, {summon(behaviour::CMD_SUMMON_CHARA, 999), summon(behaviour::CMD_SUMMON_CHARA, 998),
                summon(behaviour::CMD_SUMMON_CHARA, unsummonableEntry), summon(behaviour::CMD_SUMMON_ITEM, 999),
                summon(behaviour::CMD_SUMMON_BLOCK, -5), ShotCmd(behaviour::CMD_SWORD, 0, [](data::cEdShot& s) {
                  s.m_n20 = 77;
                })})});
  for (int i = 0; i < 8; ++i) Frame();  // one command a frame
  // Only the summoner is left in the character list.
  EXPECT_EQ(fx.world.m_charas.size(), 1u);
  EXPECT_TRUE(fx.world.m_items.empty());
  EXPECT_TRUE(fx.world.m_shots.empty());
  std::ifstream in(dir / "Report_Game.txt");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto count = [&](const std::string& what) {
    size_t n = 0;
    // Restarts the search one character after each hit, so every occurrence is counted,
    // overlapping ones included.
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("summoned character 9"), 1u) << log;
  EXPECT_EQ(count("summoned item 999"), 1u) << log;
  EXPECT_EQ(count("summoned block -5"), 1u) << log;
  EXPECT_EQ(count("sword 77"), 1u) << log;
}

// With the list filled to two short of kMaxCharas, a summon of five copies may add only two, so
// the list ends exactly at the limit.
TEST_F(ShotCommandTest, SummonsBeyondTheListLimitAreRefused) {
  Hero({});
  data::cCharaDef kid;
  kid.m_nKind = 1, kid.m_nPicture = 1, kid.m_n50 = 1;
  fx.stage.m_Charas.push_back(kid);
  const int entry = static_cast<int>(fx.stage.m_Charas.size()) - 1;
  Npc({Flow(0, {ShotCmd(behaviour::CMD_SUMMON_CHARA, 0, [&](data::cEdShot& s) {
        s.m_nCount = 5;
        s.m_nPalette = 1;
        s.m_nNumber = static_cast<int16_t>(entry);
      })})});
  while (fx.world.m_charas.size() < stage::kMaxCharas - 2) fx.world.m_charas.push_back(std::make_unique<stage::cNpc>(fx.world));
  // Only the flows of the first character run: the fillers have none.
  Frame();
  EXPECT_EQ(fx.world.m_charas.size(), stage::kMaxCharas);
}

// Three block summons run one per frame. The first places a block 64 px below the summoner's cell,
// the second toggles the floor block 5 * 32 px below so it disappears, and the third places one
// 4000 px down, outside the map, which must change nothing.
TEST_F(ShotCommandTest, BlockSummonedUnderACharacterIsStoodOn) {
  Hero({});
  // Two blocks below the summoner's cell, then a toggle on the floor and one outside the map.
  auto blocks = [](int mode, int dy) {
    return ShotCmd(behaviour::CMD_SUMMON_BLOCK, 0, [=](data::cEdShot& s) {
      s.m_nPalette = 1;
      s.m_nNumber = 1;
      s.m_nBlockMode = static_cast<uint8_t>(mode);
      // The vertical offset in pixels goes in m_aShot[2] for both block modes.
      s.m_aShot[2] = static_cast<int16_t>(dy);
    });
  };
  stage::cNpc& c = Npc({Flow(0, {blocks(behaviour::BLOCK_PLACE, 64), blocks(behaviour::BLOCK_TOGGLE, 5 * 32),
                                 blocks(behaviour::BLOCK_PLACE, 4000), Wait(100)})});
  for (int i = 0; i < 3; ++i) PhysicsFrame(c);  // one command a frame
  // Stage row 12 gains the placed block; row 15 held the floor and is now empty.
  EXPECT_FALSE(fx.world.m_map.StageCell(5, 12)->Empty());
  EXPECT_TRUE(fx.world.m_map.StageCell(5, 15)->Empty());  // the floor block toggled away
  for (int i = 0; i < 30; ++i) PhysicsFrame(c);
  EXPECT_FALSE(c.m_bAirborne);
  // After landing, the bottom is (12 + 10) * 32 - 1 = 703, the last pixel row above the block at
  // stage row 12.
  EXPECT_DOUBLE_EQ(c.m_dBottom, (12 + 10) * 32.0 - 1);
}

// Summons item 1 with a lifetime value of 2 (0.2 s). The item must be centred horizontally on the
// summoner with m_nLife 12, which is 0.2 s at 60 frames a second.
TEST_F(ShotCommandTest, SummonedItemsGoOnTheMapWithTheirLifetime) {
  Hero({});
  data::cItemDef coin;
  coin.m_nPicture = 1;
  // Entry 0 is left empty so that number 1 refers to the coin.
  fx.stage.m_Items = {data::cItemDef{}, coin};
  stage::cNpc& c = Npc({Flow(0, {ShotCmd(behaviour::CMD_SUMMON_ITEM, 0, [](data::cEdShot& s) {
                                  s.m_nPalette = 1;
                                  s.m_nNumber = 1;
                                  s.m_n38a = 1;
                                  s.m_nValueB = 2;  // 0.2 s
                                })})});
  Frame();
  ASSERT_EQ(fx.world.m_items.size(), 1u);
  const stage::cItem& item = *fx.world.m_items.front();
  EXPECT_DOUBLE_EQ(item.m_dX + item.m_nWidth / 2.0, c.CentreX());
  EXPECT_EQ(item.m_nLife, 12);
}

}  // namespace
}  // namespace m4::test

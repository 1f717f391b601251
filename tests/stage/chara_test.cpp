// Characters: set-up from a definition, placement and scale, references by
// serial, death, the movement-type switch and waking up.
#include <gtest/gtest.h>

#include "data/system_data.h"
#include "stage/world_fixture.h"

namespace m4::stage {
namespace {

using test::cWorldFixture;

// A stage whose derived fields were never computed must still give one sub-step, a friction
// divisor of 1 and a positive top speed, so nothing later divides by zero; the landing delay then
// reads 8.
TEST(Chara, PhysicsNeverDividesByZeroFromStageValues) {
  data::cStage raw;  // derived fields never computed
  const cPhysics p = cPhysics::From(raw);
  EXPECT_EQ(p.subSteps, 1);
  EXPECT_EQ(p.dSubSteps, 1);
  EXPECT_EQ(p.frictionDivisor, 1);
  EXPECT_GT(p.maxSpeed, 0);
  EXPECT_EQ(p.landDelay, 8);

  data::cStage s;
  // With field 22 at 14 and RecomputeDerived run, the expectations pair four sub-steps with a
  // friction divisor of 16, so gravity is Real(21) over that divisor, 2.0 / 16 = 0.125, while the
  // constant keeps the raw 2.0.
  s.Field(22) = 14;
  s.Real(21) = 2.0;
  s.RecomputeDerived();
  const cPhysics q = cPhysics::From(s);
  EXPECT_EQ(q.subSteps, 4);
  EXPECT_EQ(q.frictionDivisor, 16);
  EXPECT_EQ(q.gravity, 2.0 / 16);
  EXPECT_EQ(q.maxSpeed, 15);
  EXPECT_EQ(q.landDelay, 32);
  EXPECT_EQ(q.constant, 2.0);
}

// Switch 53, set in the system data, reads true after loading; switch 0 and the one past
// kSystemSwitches read false.
TEST(Chara, WorldTakesTheProjectSwitchesAndCollectsSoundsAndLogLines) {
  data::cSystemData sys;
  sys.SetField(53, 1);
  cStageWorld w;
  w.LoadSwitchesFrom(sys);
  EXPECT_TRUE(w.Switch(53));
  EXPECT_FALSE(w.Switch(0));
  EXPECT_FALSE(w.Switch(kSystemSwitches + 1));

  std::vector<int> heard;
  std::vector<std::string> logged;
  w.hooks.playSound = [&](int n) { heard.push_back(n); };
  w.hooks.debugLog = [&](const std::string& l) { logged.push_back(l); };
  // Sound 0 reaches neither the hook nor m_frameSounds, while sound 7 and the log line go both to
  // their hooks and to the world's per-frame lists.
  w.PlaySound(0);  // no sound
  w.PlaySound(7);
  w.DebugLog("Dead 1");
  EXPECT_EQ(heard, std::vector<int>{7});
  EXPECT_EQ(w.m_frameSounds, std::vector<int>{7});
  EXPECT_EQ(logged, std::vector<std::string>{"Dead 1"});
  EXPECT_EQ(w.m_frameLog, logged);
}

TEST(Chara, PlacementCentresTheBoxInItsCellAndBoxesComeFromTheStage) {
  cWorldFixture f;
  f.Build();
  cNpc& c = f.MakeNpc(3, 4, [](data::cCharaDef& d) { d.m_nHitRange = 1; });
  // The 10-cell border puts cell (3, 4) at dot 416 across; the 24-dot box is centred with (32 -
  // 24) / 2 = 4 dots on each side, giving 420.5, and its bottom sits on dot 479, the cell's last
  // row.
  EXPECT_EQ(c.m_dX, (3 + 10) * 32 + 4 + 0.5);
  EXPECT_EQ(c.m_dY, (4 + 10) * 32 + 2);  // bottom flag: on the cell's bottom
  EXPECT_EQ(c.m_dBottom, (4 + 10) * 32 + 31);
  EXPECT_EQ(c.m_dPlaceX, c.m_dX);
  // Hit range 1: the character-against-shot box, 16 x 16 centred in the cell.
  EXPECT_EQ(c.m_hitBox.left, (3 + 10) * 32 + 8 + 0.5);
  EXPECT_EQ(c.m_hitBox.right, c.m_hitBox.left + 15);
  EXPECT_EQ(c.m_hitBox.top, (4 + 10) * 32 + 8);

  cHero& h = f.MakeHero(3, 4);
  // Edges are inclusive: a difference of 23 is a box 24 dots wide.
  EXPECT_EQ(h.m_itemBox.right - h.m_itemBox.left, 23);
  EXPECT_EQ(h.m_hitBox.bottom, h.m_dBottom);  // bottom-aligned 20 x 26

  // Giant scale 3: three times the size, centred on the cell, feet kept.
  cNpc& g = f.MakeNpc(10, 10, [](data::cCharaDef& d) { d.m_nGiant = 3; });
  // Scale 3 makes the 24-dot box 72 wide; its centre stays on the cell's middle at 656.5 and its
  // bottom on dot 671, the same last row an unscaled box uses.
  EXPECT_EQ(g.Width(), 72);
  EXPECT_EQ(g.CentreX(), (10 + 10) * 32 + 16 + 0.5);
  EXPECT_EQ(g.m_dBottom, (10 + 10) * 32 + 31);
  EXPECT_EQ(g.m_hitBox.right - g.m_hitBox.left + 1, 60);
}

TEST(Chara, CopyOffsetsMoveThePlacementUnlessNotRemembered) {
  cWorldFixture f;
  f.Build();
  cNpc& c = f.MakeNpc(3, 4);
  const double x = c.m_dX, px = c.m_dPlaceX;
  // Passing true moves the position, the right edge and the placement together; passing false, as
  // below, leaves the placement where it was.
  c.AddCopyOffset(-40, 8, true);
  EXPECT_EQ(c.m_dX, x - 40);
  EXPECT_EQ(c.m_dRight, x - 40 + 23);
  EXPECT_EQ(c.m_dPlaceX, px - 40);
  c.AddCopyOffset(-40, 0, false);
  EXPECT_EQ(c.m_dPlaceX, px - 40);
}

// Copy i is offset by i times the spacing across, and by the Y offset plus i times its spacing
// down, so copy 0 already sits 5 dots lower; with direction 1 a set mirror flag negates that axis,
// and with direction 0 it does not.
TEST(Chara, CopyOffsetsFollowSpacingAndMirrorWhenFacingRight) {
  struct Case {
    int direction, mirrorX, mirrorY;
    double dx[3], dy[3];
  } cases[] = {
      {1, 1, 0, {0, -40, -80}, {5, 15, 25}},
      {0, 1, 1, {0, 40, 80}, {5, 15, 25}},
      {1, 0, 1, {0, 40, 80}, {-5, -15, -25}},
  };
  for (const Case& c : cases) {
    data::cCharaDef d;
    d.m_nCopies = 2;
    d.m_nSpacingX = 40;
    d.m_nOffsetY = 5;
    d.m_nSpacingY = 10;
    d.m_nDirection = static_cast<uint8_t>(c.direction);
    d.m_nMirrorX = static_cast<uint8_t>(c.mirrorX);
    d.m_nMirrorY = static_cast<uint8_t>(c.mirrorY);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(CopyOffset(d, i).dx, c.dx[i]) << c.direction << c.mirrorX << i;
      EXPECT_EQ(CopyOffset(d, i).dy, c.dy[i]) << c.direction << c.mirrorY << i;
    }
  }
}

TEST(Chara, InitialisationFromTheDefinition) {
  cWorldFixture f(2);
  f.Build();
  cNpc& c = f.MakeNpc(3, 4, [](data::cCharaDef& d) {
    d.m_nMaxHp = 25;
    d.m_nMaxSp = 7;
    d.m_nStop = 50;
    d.m_nSight = 3;
    d.m_nDirection = 1;
    d.m_nGroup = 200;  // beyond the eight groups
  });
  // Stop 50 becomes 50 × 0.01 = 0.5, divided by 4 per the expectation; sight 3 is expected as 48
  // dots; group 200 lands in the last group, index 7, where RebuildGroups files it.
  EXPECT_EQ(c.m_nHp, 25);
  EXPECT_EQ(c.m_nSp, 7);
  EXPECT_DOUBLE_EQ(c.m_dFriction, 50 * 0.01 / 4);
  EXPECT_EQ(c.m_nSightDots, 48);
  EXPECT_EQ(c.m_nDirection, 1);
  EXPECT_EQ(c.m_nLife, kLifeUnlimited);
  EXPECT_TRUE(c.m_bAirborne);
  EXPECT_EQ(c.m_nGroup, 7);
  f.world.RebuildGroups();
  EXPECT_EQ(f.world.m_groups[7].size(), 1u);
}

TEST(Chara, BasicAnimationFollowsTheMovementTypeUnlessInertiaOrACommandHoldsIt) {
  cWorldFixture f;
  f.database.m_AnimeSets.resize(1);
  f.database.m_AnimeSets[0].m_Animes.resize(4);
  // Animation a holds one frame of value 10 × a followed by an end frame of -2, so Current() tells
  // which animation plays: a value of 20 means animation 2.
  for (int a = 0; a < 4; ++a) {
    data::cAnimeFrame fr;
    fr.m_nValue = 10 * a;
    fr.m_nDuration = 5;
    data::cAnimeFrame end;
    end.m_nValue = -2;
    f.database.m_AnimeSets[0].m_Animes[static_cast<size_t>(a)].m_Frames = {fr, end};
  }
  f.Build();
  cNpc& walker = f.MakeNpc(3, 4);
  EXPECT_EQ(walker.m_anim.Current(), 0);
  walker.m_anim.Set(ANIM_STAND_MOVE, true);
  // Non-zero inertia keeps the moving animation through RunFlows; with inertia back at 0 it falls
  // to ANIM_STAND.
  walker.m_dInertiaX = 1;
  walker.RunFlows(false);
  EXPECT_EQ(walker.m_anim.Animation(), ANIM_STAND_MOVE);
  walker.m_dInertiaX = 0;
  walker.RunFlows(false);
  EXPECT_EQ(walker.m_anim.Animation(), ANIM_STAND);
  // Once the flow hook reports a command animation of 3, that animation plays, and its single
  // frame has the value 30.
  f.world.hooks.runFlows = [](cChara& c, bool) {
    c.m_nCommandAnim = 3;
    return true;
  };
  walker.RunFlows(false);
  EXPECT_EQ(walker.m_anim.Current(), 30);
  // A flyer, movement type 2, starts on the animation whose frame value is 20.
  cNpc& flyer = f.MakeNpc(5, 4, [](data::cCharaDef& d) { d.m_nMoveType = 2; });
  EXPECT_EQ(flyer.m_anim.Current(), 20);
}

TEST(Chara, ReferencesToARemovedOrDeadCharacterAreCleared) {
  cWorldFixture f;
  f.Build();
  cHero& h = f.MakeHero();
  cNpc& a = f.MakeNpc(3, 4);
  cNpc& b = f.MakeNpc(5, 4);
  // Slots 0 and 2 of a point at b and at the hero, and b's parent slot points back at a, so each
  // side holds a reference to the other.
  a.SetTarget(0, &b);
  a.SetTarget(2, &h);
  b.SetTarget(kParentSlot, &a);
  h.SetTarget(1, &b);
  EXPECT_EQ(a.Target(0), &b);
  EXPECT_EQ(b.Target(kParentSlot), &a);

  // An NPC's Die returns 0 and marks it vanished; every slot pointing at b, in a and in the hero,
  // is cleared, and so is b's own parent slot, which leaves a with no back-references.
  EXPECT_EQ(b.Die(), 0);
  EXPECT_TRUE(b.m_bVanished);
  EXPECT_EQ(a.Target(0), nullptr);
  EXPECT_EQ(h.Target(1), nullptr);
  EXPECT_EQ(b.Target(kParentSlot), nullptr);
  EXPECT_TRUE(a.m_backRefs.empty());

  const int serial = a.m_nSerial;
  // Removing a also drops it from the serial lookup, from the hero's back-references and from
  // every group; serial 0 finds nothing.
  f.world.RemoveChara(&a);
  EXPECT_EQ(f.world.FindChara(serial), nullptr);
  EXPECT_TRUE(h.m_backRefs.empty());
  for (auto& g : f.world.m_groups)
    for (cChara* c : g) EXPECT_NE(c->m_nSerial, serial);
  EXPECT_EQ(f.world.FindChara(0), nullptr);
}

TEST(Chara, DeathSettlesScoreAndHeldItem) {
  cWorldFixture f;
  f.Build();
  f.MakeHero();
  // Starting at 999990, a score of 50 is capped at 999999, and the held item goes to the hook
  // once, for this character.
  f.world.m_nStageScore = 999990;
  cNpc& c = f.MakeNpc(3, 4, [](data::cCharaDef& d) { d.m_nScore = 50; });
  c.m_nHeldItem = 0;
  int given = 0;
  f.world.hooks.giveHeldItem = [&](cHero&, cNpc& holder) {
    EXPECT_EQ(&holder, &c);
    ++given;
    return 0;
  };
  EXPECT_EQ(c.Die(), 0);
  EXPECT_EQ(f.world.m_nStageScore, 999999);
  EXPECT_EQ(given, 1);

  // A score of -2000000 floors the stage score at 0; when the item hook returns 1, Die returns
  // that 1, and the hero's own death returns 2.
  cNpc& d = f.MakeNpc(5, 4, [](data::cCharaDef& def) { def.m_nScore = -2000000; });
  d.m_nHeldItem = 0;
  f.world.hooks.giveHeldItem = [](cHero&, cNpc&) { return 1; };  // the item ends the stage
  EXPECT_EQ(d.Die(), 1);
  EXPECT_EQ(f.world.m_nStageScore, 0);
  EXPECT_EQ(f.world.Hero()->Die(), 2);
}

TEST(Chara, MovementTypeSwitchRebuildsTheBoxAndGivesTwoSubStepsOfGrace) {
  cWorldFixture f;
  f.Build();
  cHero& h = f.MakeHero(2, 14);
  for (int i = 0; i < 3; ++i) f.Step(h);
  const double bottom = h.m_dBottom;
  // Type 2 gives a 24-dot box centred in the same cell: the cell's top is bottom + 1 - 32, plus
  // (32 - 24) / 2 = 4; the character is airborne, with m_nNoGround at the landing delay and two
  // sub-steps of grace.
  h.SwitchMoveType(2, true, true);
  EXPECT_FALSE(h.IsWalker());
  EXPECT_EQ(h.Height(), 24);
  EXPECT_EQ(h.m_dY, bottom + 1 - 32 + 4);  // the flyer box, centred in the same cell
  EXPECT_TRUE(h.m_bAirborne);
  EXPECT_EQ(h.m_nNoGround, f.world.m_phys.landDelay);
  EXPECT_EQ(h.m_nGrace, 2);

  // The first death check within the grace puts it back at the saved rectangle.
  const double savedY = h.m_adSaved[1];
  h.m_dY += 50;
  h.UpdateEdges();
  EXPECT_TRUE(h.GraceCheck());
  EXPECT_EQ(h.m_dY, savedY);
  h.RunFlows(false);
  h.RunFlows(false);
  EXPECT_FALSE(h.GraceCheck());

  h.m_dSpeedX = h.m_dInertiaX = h.m_dInertiaY = 2;
  // Switching back to type 0 with both flags false zeroes speed and inertia on both axes and
  // restores the 30-dot walker height.
  h.SwitchMoveType(0, false, false);
  EXPECT_EQ(h.m_dSpeedX, 0);
  EXPECT_EQ(h.m_dInertiaX, 0);
  EXPECT_EQ(h.m_dInertiaY, 0);
  EXPECT_EQ(h.Height(), 30);
}

TEST(Chara, WakeUpByRangeByLinkAndForGood) {
  cWorldFixture f;
  f.stage.Field(1) = 100;
  f.Build();
  // The character at cell 5 is on screen and wakes by range; its wake link with number 7 also
  // wakes the linked one at cell 60, off screen, while the unlinked one at 61 stays asleep;
  // activation 3 wakes wherever it is, and activation 1 tests X only, so the one at row 19 wakes
  // too.
  cNpc& near = f.MakeNpc(5, 10, [](data::cCharaDef& d) {
    d.m_nMoveType = 2;  // a walker in the air stays awake once woken
    d.m_nWakeLink = 1;
    d.m_nWakeNumber = 7;
  });
  cNpc& linked = f.MakeNpc(60, 10, [](data::cCharaDef& d) {
    d.m_nWakeLink = 1;
    d.m_nWakeNumber = 7;
    d.m_nStayAwake = 1;
  });
  cNpc& far = f.MakeNpc(61, 10);
  cNpc& everywhere = f.MakeNpc(62, 10, [](data::cCharaDef& d) { d.m_nActivation = 3; });
  cNpc& column = f.MakeNpc(5, 19, [](data::cCharaDef& d) {
    d.m_nActivation = 1;  // X only
    d.m_nWakeNumber = 200;
    d.m_nWakeLink = 1;  // a number beyond the table is ignored
  });
  auto pass = [&] {
    // Each pass clears the wake-up table, then range-tests every character before any of them
    // wakes, so a number set by a later character is already seen by an earlier one.
    f.world.m_wakeUp.fill(0);
    for (auto& c : f.world.m_charas) c->RangeTest();
    for (auto& c : f.world.m_charas) c->WakeUp();
  };
  pass();
  EXPECT_TRUE(near.m_bAwake);
  EXPECT_TRUE(linked.m_bAwake);
  EXPECT_FALSE(far.m_bAwake);
  EXPECT_TRUE(everywhere.m_bAwake);
  EXPECT_TRUE(column.m_bAwake);
  // The camera moves away: the linked one stays awake for good.
  f.world.m_scroll[0].m_dPos = 2800;  // neither of the linked pair on screen
  pass();
  EXPECT_FALSE(near.m_bAwake);
  EXPECT_TRUE(linked.m_bAwake);
}

}  // namespace
}  // namespace m4::stage

// Stage set-up: placement of copies, the block map, the hero's entry, the
// removal flags and the sub-step marks.
#include "core/crt_random.h"
#include "game_scene_fixture.h"

namespace m4::test {
namespace {

// One copy-placement case: the entry's direction and mirror flags, and each character's expected
// offset from copy 0. With two copies, each list holds three values.
struct CopyCase {
  const char* name;
  int direction, mirrorX, mirrorY;
  std::vector<double> dx, dy;  // from copy 0
};

// With spacing 40 by 8, the X step is negative only when facing right with X mirrored, and
// positive when facing left or unmirrored. The Y step turns negative only with Y mirrored too.
TEST_F(GameSceneTest, CopiesAreSpacedAndMirroredByTheirDirection) {
  const CopyCase cases[] = {
      {"facing right, X mirrored", 1, 1, 0, {0, -40, -80}, {0, 8, 16}},
      {"facing left, X mirrored", 0, 1, 0, {0, 40, 80}, {0, 8, 16}},
      {"facing right, not mirrored", 1, 0, 0, {0, 40, 80}, {0, 8, 16}},
      {"facing right, both mirrored", 1, 1, 1, {0, -40, -80}, {0, -8, -16}},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    stage = PlayableStage();
    data::cCharaDef& e = Place(10, 10);
    e.m_nCopies = 2;
    e.m_nSpacingX = 40;
    e.m_nSpacingY = 8;
    e.m_nDirection = static_cast<uint8_t>(c.direction);
    e.m_nMirrorX = static_cast<uint8_t>(c.mirrorX);
    e.m_nMirrorY = static_cast<uint8_t>(c.mirrorY);
    // The hero is not counted in m_charas, so the three characters are the entry and its two
    // copies.
    Scene().SetStage(false, true);
    auto& charas = scene->World().m_charas;
    ASSERT_EQ(charas.size(), 3u);
    const double x0 = charas.front()->m_dX, y0 = charas.front()->m_dY;
    std::vector<double> dx, dy;
    std::vector<int> serials;
    for (auto& n : charas) {
      dx.push_back(n->m_dX - x0);
      dy.push_back(n->m_dY - y0);
      serials.push_back(n->m_nSerial);
    }
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
    // The hero took serial 1; every appended character the next one.
    EXPECT_EQ(serials, (std::vector<int>{2, 3, 4}));
  }
}

// One copy with spacing 40 and offset 8. With switch 55 off, the copy's placement position is one
// spacing past the entry's; with it on, both share one placement position.
TEST_F(GameSceneTest, CopyOffsetMovesThePlacementPositionUnlessSwitch55) {
  for (int sw : {0, 1}) {
    SCOPED_TRACE(sw);
    stage = PlayableStage();
    data::cCharaDef& e = Place(10, 10);
    e.m_nCopies = 1;
    e.m_nOffsetX = 8;
    e.m_nSpacingX = 40;
    // Scene() applies these switches after the source is set, so they hold for this pass's set-up.
    switches = {{55, sw}};
    Scene().SetStage(false, true);
    auto& charas = scene->World().m_charas;
    ASSERT_EQ(charas.size(), 2u);
    const double gap = charas.back()->m_dPlaceX - charas.front()->m_dPlaceX;
    EXPECT_EQ(gap, sw ? 0.0 : 40.0);
  }
}

// The expected strides fit the width plus twenty border columns, rounded up to a power of two: 12
// + 20 = 32, 13 + 20 = 33 gives 64, and 45 + 20 = 65 gives 128.
TEST_F(GameSceneTest, BlockMapRowsArePowersOfTwoLong) {
  struct {
    int width, stride;
  } const cases[] = {{1, 32}, {12, 32}, {13, 64}, {30, 64}, {44, 64}, {45, 128}};
  for (auto c : cases) {
    SCOPED_TRACE(c.width);
    stage = PlayableStage();
    stage.Field(1) = c.width;
    stage.m_PlacedBlocks.clear();
    data::cBlock b = stage.m_Blocks[1];
    b.m_nX = static_cast<int16_t>(c.width - 1);
    b.m_nY = 3;
    stage.m_PlacedBlocks.push_back(b);
    Scene().SetStage(false, true);
    const stage::cBlockMap& map = scene->World().m_map;
    EXPECT_EQ(map.Stride(), c.stride);
    EXPECT_EQ(map.size(), static_cast<size_t>(c.stride) * 40);
    // Stage block (w - 1, 3) sits in row 13, column w + 9; its right neighbour is border.
    EXPECT_EQ(scene->World().m_map.Cell(c.width + 9, 13).block.m_nPicture, 1);
    EXPECT_EQ(scene->World().m_map.Cell(c.width + 10, 13).block.m_nPicture, 0);
  }
}

// SetStage(true, false) sets the stage up again. With switch 67 off, the hero entry is overwritten
// by the saved one (HP 25, column 4); with it on, the changed entry (HP 10, column 2) stays.
TEST_F(GameSceneTest, RetryPutsTheSavedHeroEntryBackUnlessSwitch67) {
  for (int sw : {0, 1}) {
    SCOPED_TRACE(sw);
    switches = {{67, sw}};
    // Scene() copies the hero entry into startHero, so the saved entry is edited only after it.
    Scene();
    // What the stage began with, then a stage entry that changed since.
    startHero.m_nMaxHp = 25;
    startHero.m_nX = 4;
    data::cCharaDef& entry = stage.m_PlacedCharas.front();
    entry.m_nMaxHp = 10;
    entry.m_nX = 2;
    scene->SetStage(true, false);
    const stage::cHero* hero = scene->World().Hero();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(stage.m_PlacedCharas.front().m_nMaxHp, sw ? 10 : 25);
    EXPECT_EQ(hero->m_def.m_nMaxHp, sw ? 10 : 25);
    EXPECT_EQ(stage.m_PlacedCharas.front().m_nX, sw ? 2 : 4);
  }
}

TEST_F(GameSceneTest, SetUpRestoresSettingsAndCharacters) {
  Place(8, 14);
  stage.Field(15) = 30;
  stage.Field(14) = 1;
  Scene().SetStage(false, true);
  ASSERT_EQ(scene->World().m_charas.size(), 1u);
  // The only character is removed and the stage is then set up again, which shows that the
  // character list is rebuilt from the entries.
  scene->RemoveNpc(scene->World().m_charas.front().get());
  stage.Field(15) = 5;  // the working stage's settings drift; the pristine copy does not
  scene->SetStage(true, false);
  EXPECT_EQ(scene->World().m_charas.size(), 1u);
  EXPECT_EQ(scene->TimeLeft(), 30);
  EXPECT_EQ(stage.Field(15), 30);
}

// Rect 0 covers characters and rect 2 covers items. Rect 1 has no switch set, so its flag stays
// false.
TEST_F(GameSceneTest, RemovalFlagsFollowTheAreasSwitches) {
  stage.m_Rects[0].m_aSwitch[2] = 1;  // characters: top only
  stage.m_Rects[2].m_aSwitch[3] = 1;  // items: bottom only
  stage.m_Rects[2].m_aMargin[0] = 4;
  Scene().SetStage(false, true);
  EXPECT_TRUE(scene->RemoveFlag(0));
  EXPECT_FALSE(scene->RemoveFlag(1));
  EXPECT_TRUE(scene->RemoveFlag(2));
}

// The expected marks fit a spacing of sub-steps divided by frequency, rounded down, counted from
// sub-step 0. For example, 8 and 3 give spacing 2 and marks at 0, 2 and 4. Frequency 0 marks every
// sub-step.
TEST_F(GameSceneTest, SubStepMarksSpreadTheSlowWorkEvenly) {
  struct {
    int subSteps, frequency;
    std::vector<int> marks;
  } const cases[] = {
      {4, 0, {1, 1, 1, 1}}, {4, 1, {1, 0, 0, 0}}, {4, 2, {1, 0, 1, 0}}, {4, 3, {1, 1, 1, 0}},
      {3, 2, {1, 1, 0}},    {1, 1, {1}},          {5, 2, {1, 0, 1, 0, 0}}, {8, 3, {1, 0, 1, 0, 1, 0, 0, 0}},
      // More marks asked than sub-steps: the spacing is 0, so the first and the last.
      {2, 5, {1, 1}},       {4, 8, {1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.subSteps << " sub-steps, " << c.frequency);
    stage = PlayableStage();
    SubSteps(c.subSteps);
    stage.Field(23) = c.frequency;
    Scene().SetStage(false, true);
    EXPECT_EQ(scene->World().m_subStepMarks, c.marks);
  }
}

TEST_F(GameSceneTest, SetUpSeedsTheGameGeneratorAndSetsTheFrameRate) {
  stage.Field(13) = 30;
  Scene().SetStage(false, true);
  EXPECT_EQ(scene->Seed(), 7u);
  EXPECT_EQ(scene->World().m_random.State(), 7u);
  EXPECT_EQ(manager.m_nFrameRate, 30);
}

}  // namespace
}  // namespace m4::test

// Character, block and item definitions, behaviour records and the common
// palette: version upgrades, none entries and load checks.
#include <gtest/gtest.h>

#include "data/common_palette.h"
#include "data/definitions.h"
#include "support/data_test_util.h"
#include "support/stage_fixture.h"

namespace m4::data {
namespace {

using test::LoadImage;
using test::SaveImage;

TEST(CharaDef, UpgradesOfOldVersions) {
  cCharaDef stored;
  for (int i = 0; i < kCharaGroups; ++i) stored.m_Inherit[static_cast<size_t>(i)] = static_cast<uint8_t>(100 + i);
  stored.m_nHitRange = 2;
  stored.m_nPictureKind = 3;
  stored.m_nPicture = 119;
  struct Case {
    int32_t version;
    std::vector<int> ones;  // switches that the upgrades inserted
    int hitRange, picture, invincibleLook;
    bool defCleared;
  } cases[] = {
      {167, {21, 25, 29}, 0, 119, 1, true},
      {200, {21, 25}, 0, 119, 1, false},
      {205, {21}, 3, 119, 1, false},
      {209, {21}, 2, 119, 1, false},
      {218, {}, 2, 119, 1, false},
      {284, {}, 2, 119, 1, false},
      {DATA_VERSION, {}, 2, 119, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    cCharaDef before = stored;
    before.m_nDef = 99, before.m_nStartEffectSource = 9, before.m_nAutoScrollSync = 9, before.m_nInvincibleLook = 7;
    std::string image = SaveImage(before, c.version);
    cCharaDef loaded;
    loaded.m_nDef = 99, loaded.m_nStartEffectSource = 9, loaded.m_nAutoScrollSync = 9, loaded.m_nInvincibleLook = 7;
    ASSERT_TRUE(LoadImage(loaded, image));
    ASSERT_EQ(loaded.m_Inherit.size(), static_cast<size_t>(kCharaGroups));
    // The stored switches keep their meaning: each insertion shifts the later ones.
    size_t from = 0;
    for (int i = 0; i < kCharaGroups; ++i) {
      const bool inserted = std::find(c.ones.begin(), c.ones.end(), i) != c.ones.end();
      EXPECT_EQ(loaded.m_Inherit[static_cast<size_t>(i)], inserted ? 1 : 100 + from) << i;
      if (!inserted) ++from;
    }
    EXPECT_EQ(loaded.m_nHitRange, c.hitRange);
    EXPECT_EQ(loaded.m_nPicture, c.picture);
    EXPECT_EQ(loaded.m_nInvincibleLook, c.invincibleLook);
    EXPECT_EQ(loaded.m_nDef, c.defCleared ? 0 : 99);
    EXPECT_EQ(loaded.m_nStartEffectSource, c.version < 196 ? 0 : 9);
    EXPECT_EQ(loaded.m_nAutoScrollSync, c.version < 210 ? 0 : 9);
  }
  // Sheet kind 3 pictures of files before 219 move up by one, at most to 119.
  cCharaDef kind3;
  kind3.m_nPictureKind = 3;
  kind3.m_nPicture = 5;
  cCharaDef loaded;
  ASSERT_TRUE(LoadImage(loaded, SaveImage(kind3, 218)));
  EXPECT_EQ(loaded.m_nPicture, 6);
}

// The switches are held in place up to a size; a file may give more of them
// than any version wrote, and every one must come through load, copy and move.
TEST(Definitions, SwitchListsLongerThanTheirPlaceInTheRecordKeepEveryEntry) {
  for (size_t count : {size_t{1}, size_t{11}, size_t{16}, size_t{17}, size_t{300}}) {
    SCOPED_TRACE(count);
    cBlock stored;
    stored.m_nPicture = 1;  // a block with a picture keeps its fields through the load checks
    stored.m_Inherit.resize(count);
    for (size_t i = 0; i < count; ++i) stored.m_Inherit[i] = static_cast<uint8_t>(i * 7 + 1);
    const std::string image = SaveImage(stored);
    cBlock loaded;
    ASSERT_TRUE(LoadImage(loaded, image));
    ASSERT_EQ(loaded.m_Inherit.size(), count);
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(loaded.m_Inherit[i], static_cast<uint8_t>(i * 7 + 1)) << i;
    EXPECT_EQ(SaveImage(loaded), image);

    cBlock copy = loaded;
    cBlock moved = std::move(loaded);
    EXPECT_TRUE(copy.m_Inherit == moved.m_Inherit);
    loaded = copy;  // assigned back after the move
    EXPECT_TRUE(loaded.m_Inherit == copy.m_Inherit);
    // A short list assigned over a long one, and the other way.
    cBlock fresh;
    copy = fresh;
    EXPECT_EQ(copy.m_Inherit, std::vector<uint8_t>(kBlockGroups, 0));
    fresh = moved;
    EXPECT_EQ(SaveImage(fresh), image);
  }
}

TEST(CharaDef, DefaultsAndSaveChecks) {
  cCharaDef d;
  EXPECT_EQ(d.m_nPictureKind, 1);
  EXPECT_EQ(d.m_nZ, 3);
  EXPECT_EQ(d.m_nKind, 1);
  EXPECT_EQ(d.m_nMaxHp, 10);
  EXPECT_EQ(d.m_n50, 1);
  EXPECT_EQ(d.m_Inherit, std::vector<uint8_t>(37, 0));
  EXPECT_EQ(d.m_nHeldItem, -1);

  // A hero saved with block-character and copies set is saved with both cleared;
  // a flow with nothing in it is dropped.
  cStage s = test::MakeStage();
  s.m_PlacedCharas[0].m_nBlockChara = 1;
  s.m_PlacedCharas[0].m_nCopies = 2;
  s.m_PlacedCharas[0].m_Flows.resize(2);
  s.m_PlacedCharas[0].m_Flows[1].m_nLatch = 1;
  const std::string image = SaveImage(s);
  EXPECT_EQ(s.m_PlacedCharas[0].m_nBlockChara, 0);
  EXPECT_EQ(s.m_PlacedCharas[0].m_nCopies, 0);
  ASSERT_EQ(s.m_PlacedCharas[0].m_Flows.size(), 1u);
  EXPECT_EQ(s.m_PlacedCharas[0].m_Flows[0].m_nLatch, 1);
}

TEST(CharaDef, InheritanceBeyondThePaletteIsDropped) {
  cBlock b0, b1;
  std::vector<cBlock> blocks{b0, b1};
  std::vector<cCharaDef> charas(2);
  charas[1].m_nMaxHp = 55;
  std::vector<cItemDef> items(2);
  cPaletteLists common{&blocks, &charas, &items};
  cDefinitionContext ctx;
  ctx.common = &common;
  cScopedDefinitionContext scope(ctx);
  struct Case {
    int16_t index;
    int from, hp;
  } cases[] = {{1, PAL_COMMON, 55}, {2, 0, 10}, {-1, 0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    cCharaDef d;
    d.m_nInheritFrom = PAL_COMMON;
    d.m_nInheritIndex = c.index;
    d.m_Inherit[23] = 1;
    cCharaDef loaded;
    ASSERT_TRUE(LoadImage(loaded, SaveImage(d)));
    EXPECT_EQ(loaded.m_nInheritFrom, c.from);
    EXPECT_EQ(loaded.m_nMaxHp, c.hp);
  }
}

TEST(Flow, TriggersAreRenumberedFromOldFiles) {
  struct Case {
    int32_t version;
    uint8_t trigger, group, wantTrigger, wantGroup;
  } cases[] = {
      {DATA_VERSION, 5, 3, 5, 3}, {899, 21, 3, 25, 3}, {899, 1, 3, 1, 3}, {761, 18, 3, 25, 3},
      {163, 5, 3, 9, 3},          {131, 11, 3, 16, 0}, {131, 0, 3, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << int{c.trigger});
    cFlow f = test::MakeFlow(c.trigger);
    f.m_nGroup = c.group;
    cFlow loaded;
    ASSERT_TRUE(LoadImage(loaded, SaveImage(f, c.version)));
    EXPECT_EQ(loaded.m_nTrigger, c.wantTrigger);
    EXPECT_EQ(loaded.m_nGroup, c.wantGroup);
  }
}

TEST(Flow, TestPlayFlowsStayOnlyWhenKept) {
  cCharaDef d;
  d.m_Flows = {test::MakeFlow(0), test::MakeFlow(1)};
  d.m_Flows[0].m_nTestPlayOnly = 1;
  const std::string image = SaveImage(d);
  for (bool keep : {false, true}) {
    SetKeepTestPlayFlows(keep);
    cCharaDef loaded;
    ASSERT_TRUE(LoadImage(loaded, image));
    EXPECT_EQ(loaded.m_Flows.size(), keep ? 2u : 1u);
  }
  SetKeepTestPlayFlows(false);
}

TEST(BehaviourRecords, OldFilesAndOutOfRangeSlots) {
  // Before 110 a condition held two 16-bit values that are read and dropped.
  cCond c;
  c.m_nKind = 2, c.m_nValue = 7, c.m_nOperator = 3, c.m_nDirection = 4, c.m_nWhose = 9;
  cCond loaded;
  ASSERT_TRUE(LoadImage(loaded, SaveImage(c, 109)));
  EXPECT_EQ(loaded.m_nKind, 2);
  EXPECT_EQ(loaded.m_nValue, 7);
  EXPECT_EQ(loaded.m_nOperator, 3);
  EXPECT_EQ(loaded.m_nDirection, 4);
  EXPECT_EQ(SaveImage(loaded, 109).size(), SaveImage(c, 109).size());
  ASSERT_TRUE(LoadImage(loaded, SaveImage(c)));
  EXPECT_EQ(loaded.m_nWhose, 0);

  // Variable numbers outside their arrays name no variable; other uses of
  // the same fields (a compared value, a distance) are left alone.
  struct VarCase {
    uint8_t kind, leftSide, status, rightType;
    int16_t index, rightIndex, wantIndex, wantRight;
  } vars[] = {
      {1, 0, 0, 0, 1000, 5, 1000, 5}, {1, 0, 0, 0, 1001, 5, 0, 5},  {3, 0, 0, 0, 9, 0, 0, 0},
      {3, 0, 0, 0, 8, 0, 8, 0},       {4, 1, 0, 3, -1, 2000, 0, 0}, {4, 0, 0, 2, 12, 12, 0, 0},
      {5, 0, 0, 0, 3000, 0, 3000, 0}, {7, 0, 0, 0, 0, 400, 0, 400}, {2, 0, 0, 0, 5000, 0, 5000, 0},
  };
  for (const VarCase& v : vars) {
    SCOPED_TRACE(testing::Message() << int{v.kind} << " " << v.index);
    cCond vc;
    vc.m_nKind = v.kind, vc.m_nLeftSide = v.leftSide, vc.m_nStatus = v.status, vc.m_nRightType = v.rightType;
    vc.m_nIndex = v.index, vc.m_nRightIndex = v.rightIndex;
    ASSERT_TRUE(LoadImage(loaded, SaveImage(vc)));
    EXPECT_EQ(loaded.m_nIndex, v.wantIndex);
    EXPECT_EQ(loaded.m_nRightIndex, v.wantRight);
  }

  cFlowCmd cmd = test::MakeCommand(0, 2);
  cmd.m_Move.emplace().m_nTargetSlot = 4;
  cmd.m_Shot.emplace().m_nTargetSlot = 3;
  cmd.m_Shot->m_nSecondTargetSlot = 200;
  cFlowCmd back;
  ASSERT_TRUE(LoadImage(back, SaveImage(cmd)));
  EXPECT_EQ(back.m_Move->m_nTargetSlot, 0);
  EXPECT_EQ(back.m_Shot->m_nTargetSlot, 3);
  EXPECT_EQ(back.m_Shot->m_nSecondTargetSlot, 0);
  EXPECT_FALSE(back.m_Cond.has_value());

  // Commands of older files get their kind's newer parameter count; the
  // condition list only exists from 764.
  cFlowCmd clear = test::MakeCommand(1, 2);
  clear.m_Params.resize(5);
  clear.m_Cond.emplace();
  ASSERT_TRUE(LoadImage(back, SaveImage(clear, 144)));
  EXPECT_EQ(back.m_Params.size(), 9u);
  EXPECT_FALSE(back.m_Cond.has_value());

  cEdMove m;
  EXPECT_EQ(m.m_nSpeed, 10);
  EXPECT_EQ(m.m_dBrake, 1.0);
  EXPECT_EQ(m.m_nMirrorAngle + m.m_nMoveX + m.m_nMoveY + m.m_nTimeFromDistance + m.m_nFlipX + m.m_nReverseOnTurn, 6);

  cKeyStep k;
  k.m_Keys = {1, 2};
  cKeyStep kb;
  ASSERT_TRUE(LoadImage(kb, SaveImage(k)));
  EXPECT_EQ(kb.m_Keys.size(), kKeyStepKeys);
  EXPECT_EQ(kb.m_Keys[1], 2);
}

TEST(BehaviourRecords, LoopsUnrollAndNestedLoopsAreBounded) {
  auto loop = [](int32_t count, int32_t length) {
    cFlowCmd c = test::MakeCommand(0, kLoopType);
    c.m_Params = {count, length};
    return c;
  };
  const cFlowCmd a = test::MakeCommand(0, 1);
  struct Case {
    std::vector<cFlowCmd> cmds;
    size_t length;
  } cases[] = {
      {{loop(3, 2), a, a, a}, 7},  // A, B, A, B, A, B, C
      {{a, loop(4, 9), a}, 5},     // the block stops at the end of the list
      {{loop(1, 2), a, a}, 2},     // count 1: the loop just goes
      {{loop(5, 0), a}, 1},
      {{loop(10, 2), loop(10, 1), a}, 100},  // ten copies of a ten-fold loop
  };
  for (const Case& c : cases) EXPECT_EQ(UnrolledLength(c.cmds, kMaxUnrolledCommands), c.length);

  std::vector<cFlowCmd> bomb;
  for (int i = 0; i < 6; ++i) bomb.push_back(loop(1000, 100));
  bomb.push_back(a);
  EXPECT_GT(UnrolledLength(bomb, kMaxUnrolledCommands), kMaxUnrolledCommands);
  CheckCommands(bomb);
  EXPECT_LE(UnrolledLength(bomb, kMaxUnrolledCommands), kMaxUnrolledCommands);
  EXPECT_EQ(bomb[5].m_Params[0], 1000);  // only as many loops cut as needed
}

TEST(CommonPalette, NoneEntriesPaddingAndClearedSwitches) {
  cCommonPalette p;
  p.m_Blocks.resize(1);
  p.m_Blocks[0].m_nPicture = 9;
  p.m_Charas.resize(3);
  p.m_Charas[0].m_nMaxHp = 1;
  p.m_Charas[2].m_Inherit.assign(37, 1);
  p.m_Charas[2].m_nInheritFrom = PAL_COMMON;
  p.m_Charas[2].m_nInheritIndex = 1;
  p.m_Items.resize(2);
  p.m_Items[1].m_nInheritFrom = PAL_COMMON;
  p.m_Items[1].m_nInheritIndex = 5;
  p.m_bCheckOnSave = false;
  cCommonPalette loaded;
  ASSERT_TRUE(LoadImage(loaded, SaveImage(p)));
  ASSERT_EQ(loaded.m_Blocks.size(), 2u);
  EXPECT_EQ(loaded.m_Blocks[0].m_nPicture, 0);
  EXPECT_EQ(loaded.m_Charas[0].m_nMaxHp, 10);
  EXPECT_EQ(loaded.m_Charas[2].m_Inherit, std::vector<uint8_t>(37, 0));
  EXPECT_EQ(loaded.m_Charas[2].m_nMaxHp, 10);  // nothing was inherited
  EXPECT_EQ(loaded.m_Items[1].m_nInheritFrom, 0);
  EXPECT_EQ(loaded.m_Items[1].m_nInheritIndex, 0);

  test::cTempDir dir;
  test::cCapture seen;
  EXPECT_FALSE(LoadCommonPalette(dir / "CommonPalette.cplt4"));
  EXPECT_EQ(seen.boxes, std::vector<std::string>{(dir / "CommonPalette.cplt4").string() + " のロードに失敗！"});
  dir.Write("CommonPalette.cplt4", SaveImage(loaded));
  ASSERT_TRUE(LoadCommonPalette(dir / "CommonPalette.cplt4"));
  ASSERT_NE(CommonPaletteLists(), nullptr);
  EXPECT_EQ(CommonPaletteLists()->charas->size(), 3u);
  SetCommonPaletteLists(nullptr);
}

TEST(CommonPalette, CountsBeyondWhatTheFileHoldsFailAtOnce) {
  // 100,000 characters in 800 KB: enough for their two counts each, not for
  // the position, held item and three sections every character image has.
  const int32_t n = 100000;
  const std::string image = test::cBytes().I32(DATA_VERSION).I32(0).I32(0).I32(0).I32(n).Append(
      std::string(static_cast<size_t>(n) * 8 + 8, '\0'));
  auto f = OpenDataBytesForRead(image, "t");
  cCommonPalette p;
  p.Load(*f);
  EXPECT_FALSE(f->Ok());
  EXPECT_NE(f->Problem().find("larger than the file can hold"), std::string::npos) << f->Problem();
  EXPECT_TRUE(p.m_Charas.empty());
}

}  // namespace
}  // namespace m4::data

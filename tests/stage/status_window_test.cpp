// The status bar: where the shown items go, their texts, the bars' fill and
// low colour, and a picture without the cells the bar needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/system_data.h"
#include "gfx/blit.h"
#include "gfx/gfx_fixture.h"
#include "gfx/surface.h"
#include "platform/text_encoding.h"
#include "stage/status_window.h"

namespace m4::test {
namespace {

using stage::cStatusValues;

// The project defaults: labels, no icons, five digits for scores, three for lives.
std::vector<data::cStatusItem> Items(std::vector<int> shown) {
  const char* labels[] = {"SC", "ST", "HP", "SP", "LV"};
  const int digits[] = {5, 5, 0, 0, 3};
  std::vector<data::cStatusItem> items(stage::kStatusItems);
  for (int i = 0; i < stage::kStatusItems; ++i) {
    items[static_cast<size_t>(i)].m_strLabel = labels[i];
    items[static_cast<size_t>(i)].m_nDigits = digits[i];
  }
  for (int i : shown) items[static_cast<size_t>(i)].m_nShown = 1;
  return items;
}

TEST(StatusBar, ShownItemsShareTheBarWithEqualGaps) {
  // Only the lives: "LV" (a 16-dot cell per character, 32) and three digits (48), centred.
  auto lives = stage::PlaceStatusItems(Items({4}));
  ASSERT_EQ(lives.size(), 1u);
  EXPECT_EQ(lives[0].width, 80);
  EXPECT_EQ(lives[0].x, (638 - 80) / 2);
  // A double-byte character is one cell too: "ライフ" is 48 wide, not its six bytes' worth.
  auto named = Items({4});
  named[4].m_strLabel = platform::Utf8ToCp932("ライフ");
  EXPECT_EQ(stage::PlaceStatusItems(named)[0].width, 48 + 48);

  // All five: the bars are 50 wide after their label, an icon is 16 wide.
  auto items = Items({0, 1, 2, 3, 4});
  items[1].m_nIcon = 1;
  const auto all = stage::PlaceStatusItems(items);
  ASSERT_EQ(all.size(), 5u);
  const int widths[] = {32 + 80, 16 + 80, 32 + 50, 32 + 50, 32 + 48};
  const int gap = (638 - (112 + 96 + 82 + 82 + 80)) / 6;
  int x = gap;
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].item, static_cast<int>(i));
    EXPECT_EQ(all[i].width, widths[i]) << i;
    EXPECT_EQ(all[i].x, x) << i;
    x += widths[i] + gap;
  }
  EXPECT_TRUE(stage::PlaceStatusItems(Items({})).empty());
  EXPECT_TRUE(stage::PlaceStatusItems({}).empty());  // a system file without the list
}

TEST(StatusBar, TextsOfTheValues) {
  auto items = Items({0, 1, 2, 3, 4});
  cStatusValues v;
  v.runScore = 1200, v.stageScore = 35, v.lives = 3;
  EXPECT_EQ(stage::StatusText(items[0], 0, v), "SC1200");
  EXPECT_EQ(stage::StatusText(items[1], 1, v), "ST35");
  EXPECT_EQ(stage::StatusText(items[2], 2, v), "HP");  // the bar shows the value
  EXPECT_EQ(stage::StatusText(items[4], 4, v), "LV3");
  v.lives = stage::kUnlimitedLives;
  EXPECT_EQ(stage::StatusText(items[4], 4, v), "LV-");
  items[4].m_nIcon = 1;
  EXPECT_EQ(stage::StatusText(items[4], 4, v), "-");
  items[0].m_nIcon = 1;
  EXPECT_EQ(stage::StatusText(items[0], 0, v), "1200");
}

TEST(StatusBar, LowColourAndFillByValue) {
  data::cStatusItem percent, plain;
  percent.m_nLowThreshold = 33, percent.m_nThresholdPercent = 1;
  plain.m_nLowThreshold = 3;
  struct cCase {
    const char* name;
    const data::cStatusItem* item;
    int value, max;
    bool low;
    int fill;
  };
  const cCase cases[] = {
      {"a third is low", &percent, 33, 100, true, 16},
      {"just above a third", &percent, 34, 100, false, 17},
      {"full", &percent, 10, 10, false, 50},
      {"empty", &percent, 0, 10, true, 0},
      {"no maximum: empty bar", &percent, 5, 0, true, 0},
      {"equal to the threshold", &plain, 3, 10, true, 15},
      {"above the threshold", &plain, 4, 10, false, 20},
      {"beyond the maximum stays in the bar", &plain, 25, 10, false, 50},
      {"negative draws nothing", &plain, -4, 10, true, 0},
  };
  for (const cCase& c : cases) {
    EXPECT_EQ(stage::StatusLow(*c.item, c.value, c.max), c.low) << c.name;
    EXPECT_EQ(stage::StatusFillWidth(c.value, c.max), c.fill) << c.name;
  }
}

class StatusBarDrawing : public gfx::test::GfxFixture {
 protected:
  static constexpr std::uint8_t kFill = 40, kLow = 41, kFrame = 42, kBack = 43;
  void SetUp() override {
    GfxFixture::SetUp();
    InitMode(gfx::test::kDD8);
    ASSERT_TRUE(gfx::DDCreateSurface(&background, 640, 20, false, 1, 0));
    gfx::DDFillRect(&background, 0, 0, 640, 20, kBack);
  }
  void TearDown() override {
    gfx::DDReleaseSurface(&background);
    gfx::DDReleaseSurface(&accessory);
    GfxFixture::TearDown();
  }
  // The accessory picture with its HP bar cells: frame, fill and low fill.
  void MakeAccessory(int w, int h) {
    ASSERT_TRUE(gfx::DDCreateSurface(&accessory, w, h, true, 1, 0));
    gfx::DDFillRect(&accessory, 0, 0, w, h, 0);
    gfx::DDFillRect(&accessory, 0, 128, 50, 16, kFrame);
    gfx::DDFillRect(&accessory, 0, 144, 50, 16, kFill);
    gfx::DDFillRect(&accessory, 0, 160, 50, 16, kLow);
  }
  std::uint8_t At(int x, int y) { return gfx::DDBackBuffer()->lpPixels->Row8(y)[x]; }

  gfx::DDSURFACEDATA background, accessory;
  std::vector<std::string> reported;
};

TEST_F(StatusBarDrawing, TheHpBarFillsFromItsLowRowAtTheThreshold) {
  MakeAccessory(128, 176);
  auto items = Items({2});
  items[2].m_nIcon = 1;  // 16 + 50 wide, so the bar starts 16 dots in
  items[2].m_nLowThreshold = 3;
  const auto slot = stage::PlaceStatusItems(items).front();
  const int barX = slot.x + 16;
  stage::cStatusPictures pics{&background, &accessory, nullptr, nullptr, &reported};
  for (int hp : {8, 3}) {
    SCOPED_TRACE(hp);
    cStatusValues v;
    v.hp = hp, v.hpMax = 10;
    gfx::DDFillRect(gfx::DDBackBuffer(), 0, 0, 640, 480, 0);
    stage::DrawStatusWindow(gfx::DDBackBuffer(), items, v, pics);
    EXPECT_EQ(At(2, 1), kBack);
    const int fill = hp * 50 / 10;
    EXPECT_EQ(At(barX + fill - 1, 10), hp == 3 ? kLow : kFill);
    EXPECT_EQ(At(barX + fill, 10), kFrame);  // the frame shows past the fill
  }
  EXPECT_TRUE(reported.empty());
}

TEST_F(StatusBarDrawing, APictureWithoutTheBarCellsIsReportedOnceAndSkipped) {
  MakeAccessory(128, 64);  // icons only: no bar rows
  auto items = Items({2, 3});
  stage::cStatusPictures pics{&background, &accessory, nullptr, nullptr, &reported};
  cStatusValues v;
  v.hp = v.hpMax = v.sp = v.spMax = 5;
  for (int frame = 0; frame < 3; ++frame) stage::DrawStatusWindow(gfx::DDBackBuffer(), items, v, pics);
  // One line for each cell it lacks (frames and fills of both bars), however many frames.
  ASSERT_EQ(reported.size(), 4u);
  EXPECT_NE(reported[0].find("(0, 128)"), std::string::npos) << reported[0];
  pics.background = nullptr, pics.accessory = nullptr;
  stage::DrawStatusWindow(gfx::DDBackBuffer(), items, v, pics);
  stage::DrawStatusWindow(gfx::DDBackBuffer(), items, v, pics);
  EXPECT_EQ(reported.size(), 6u);  // no background, no accessory picture
}

}  // namespace
}  // namespace m4::test

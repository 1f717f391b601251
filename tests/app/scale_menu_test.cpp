// The window's right-click menu of sizes: what it offers, where its rows are,
// and that choosing a row scales the window as the Alt+number keys do.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/window_proc.h"

namespace m4::app {
namespace {

TEST(ScaleMenu, RowsStayOnTheScreenAndNameTheirFactors) {
  cScaleMenu menu;
  EXPECT_EQ(cScaleMenu::Label(1), "100% (640*480)");
  EXPECT_EQ(cScaleMenu::Label(5), "500% (3200*2400)");
  menu.Open(630, 470, {1, 2, 3});
  EXPECT_EQ(menu.X(), 640 - cScaleMenu::kWidth);
  EXPECT_EQ(menu.Y(), 480 - 3 * cScaleMenu::kRowDots);
  struct cHit {
    int x, y, factor;
  };
  const cHit hits[] = {
      {menu.X() + 1, menu.Y() + 1, 1},
      {menu.X() + 1, menu.Y() + cScaleMenu::kRowDots, 2},
      {menu.X() + cScaleMenu::kWidth - 1, menu.Y() + 3 * cScaleMenu::kRowDots - 1, 3},
      {menu.X() - 1, menu.Y() + 1, 0},
      {menu.X() + 1, menu.Y() - 1, 0},
      {-1, -1, 0},
  };
  for (const cHit& h : hits) EXPECT_EQ(menu.FactorAt(h.x, h.y), h.factor) << h.x << "," << h.y;

  std::vector<std::uint32_t> frame(640 * 480, 0);
  menu.Draw(frame.data(), 640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (frame[y * 640 + x] != 0) {
        ASSERT_TRUE(menu.FactorAt(x, y) != 0) << "drawn outside the menu at " << x << "," << y;
      }
  EXPECT_NE(frame[menu.Y() * 640 + menu.X()], 0u);
}

TEST(ScaleMenu, RightClickThenARowScalesTheWindow) {
  platform::cPlatform platform(platform::MakeHeadlessBackend(platform::AnswerPolicy::Yes));
  cApp app;
  app.platform = &platform;
  std::string error;
  ASSERT_TRUE(platform.Backend().CreateMainWindow(640, 480, error));
  app.ini.nDirect3D = 1;
  app.ini.nWindowMode = 1;

  // The headless work area (1920 x 1080) holds 100 % and 200 %.
  WindowProc(app, Message{WM_CONTEXTMENU, 0, PackDots(100, 100)});
  ASSERT_TRUE(app.scaleMenu.IsOpen());
  EXPECT_EQ(app.scaleMenu.FactorAt(110, 100 + 2 * cScaleMenu::kRowDots), 0) << "no 300 % row";
  WindowProc(app, Message{WM_LBUTTONDOWN, 0, PackDots(110, 100 + cScaleMenu::kRowDots + 2)});
  EXPECT_FALSE(app.scaleMenu.IsOpen());
  platform::cWindowPlacement now;
  ASSERT_TRUE(platform.Backend().GetPlacement(now));
  EXPECT_EQ(now.clientWidth, 1280);
  EXPECT_EQ(now.clientHeight, 960);

  // A click beside the rows only closes it; a right click off the picture opens nothing.
  WindowProc(app, Message{WM_CONTEXTMENU, 0, PackDots(100, 100)});
  WindowProc(app, Message{WM_LBUTTONDOWN, 0, PackDots(5, 5)});
  EXPECT_FALSE(app.scaleMenu.IsOpen());
  ASSERT_TRUE(platform.Backend().GetPlacement(now));
  EXPECT_EQ(now.clientWidth, 1280);
  WindowProc(app, Message{WM_CONTEXTMENU, 0, PackDots(-1, -1)});
  EXPECT_FALSE(app.scaleMenu.IsOpen());

  // The other personality and full screen offer no sizes.
  app.ini.nDirect3D = 0;
  WindowProc(app, Message{WM_CONTEXTMENU, 0, PackDots(100, 100)});
  EXPECT_FALSE(app.scaleMenu.IsOpen());
}

}  // namespace
}  // namespace m4::app

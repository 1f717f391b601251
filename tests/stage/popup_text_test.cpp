// A message longer or taller than the screen: wrapped at the screen's width
// between characters and cut at its bottom, so that its box never leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gfx/font.h"
#include "gfx/gfx_fixture.h"
#include "gfx/restore.h"
#include "gfx/text_codec.h"
#include "stage/popup.h"

namespace m4::test {
namespace {

class PopupText : public gfx::test::GfxFixture {
 protected:
  void SetUp() override {
    GfxFixture::SetUp();
    InitMode(gfx::test::kDD8);
    ASSERT_TRUE(font.Create("ＭＳ ゴシック", 8, 16, 8, 16, 20, false));
  }
  gfx::cFont font;
};

TEST_F(PopupText, ALongMessageIsWrappedAtTheScreenAndCutAtItsBottom) {
  struct cCase {
    const char* name;
    std::string text;
    int width, height;  // measured after fitting
  };
  std::string tall;
  for (int i = 0; i < 40; ++i) tall += "line\n";
  std::string kana;
  for (int i = 0; i < 100; ++i) kana += gfx::Utf8ToCp932("あ");
  const cCase cases[] = {
      {"short", "Hello", 40, 16},
      {"100 letters: 79 fit on a line", std::string(100, 'A'), 632, 32},
      {"40 lines: 28 fit below the status bar", tall, 32, 28 * 16},
      {"double-byte characters", kana, 632, 32},
  };
  for (const cCase& c : cases) {
    const std::string fitted = stage::FitText(c.text, &font, 638, 458);
    int w = 0, h = 0;
    font.Measure(fitted, w, h);
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
    // No double-byte character is split by a line break.
    for (size_t i = 0; i < fitted.size(); ++i) {
      if (!gfx::IsCp932Lead(static_cast<unsigned char>(fitted[i]))) continue;
      ASSERT_LT(i + 1, fitted.size()) << c.name;
      EXPECT_NE(fitted[i + 1], '\n') << c.name;
      ++i;
    }
  }
}

TEST_F(PopupText, AMessageBoxStaysWithinTheScreen) {
  stage::cPopupView view;
  view.window.font = &font;
  stage::cMessageArgs args{};
  args[stage::MSG_WINDOW] = 1;
  stage::cPopup p;
  p.Init(stage::POPUP_TEXT, std::string(500, 'W') + "\n" + std::string(4000, 'x'), 0, 0, 0, args, false, false, 0,
         view);
  EXPECT_LE(p.m_nWidth, 640);
  EXPECT_LE(p.m_nHeight, 480 - 20);
  ASSERT_NE(p.m_pSurface, nullptr);
  EXPECT_EQ(p.m_pSurface->nWidth, p.m_nWidth);
}

// Direct3D gives its textures back blank after a reset (a full-screen switch):
// a message window draws its text again and looks as it did before.
class PopupRestore : public gfx::test::GfxFixture {};

TEST_F(PopupRestore, AMessageWindowIsRedrawnAfterTheDeviceIsReset) {
  for (const gfx::test::cMode& m : {gfx::test::kD3D32, gfx::test::kD3D16}) {
    SCOPED_TRACE(m.name);
    InitMode(m);
    gfx::cFont font;
    ASSERT_TRUE(font.Create("ＭＳ ゴシック", 8, 16, 8, 16, 20, false));
    stage::cPopupView view;
    view.window.font = &font;
    view.back = gfx::DDBackBuffer();
    stage::cMessageArgs args{};
    args[stage::MSG_WINDOW] = 1;
    args[stage::MSG_CLOSE] = stage::POPUP_CLOSE_NEVER;  // shown whole at once, without growing in
    stage::cPopup p;
    p.Init(stage::POPUP_TEXT, "Restored", 0, 0, 0, args, false, false, 0, view);
    auto frame = [&] {
      gfx::DDFillRect(view.back, 0, 0, 640, 480, 30);
      EXPECT_FALSE(p.Draw(view, false));
    };
    frame();
    const auto before = gfx::test::FramePixels();
    ASSERT_GT(std::count_if(before.begin(), before.end(), [&](std::uint32_t px) { return px != before[0]; }), 100)
        << "the window shows";
    gfx::DDForceDeviceLoss();
    ASSERT_TRUE(gfx::DDRestoreSurface());
    ASSERT_NE(p.m_pSurface, nullptr);
    EXPECT_EQ(p.m_pSurface->bContentsLost, 1) << "the surface came back blank";
    frame();
    EXPECT_TRUE(gfx::test::FrameIs(before));
    EXPECT_EQ(p.m_pSurface->bContentsLost, 0);
    p.ReleaseSurface();
    font.Release();
    gfx::DDRelease();
  }
}

}  // namespace
}  // namespace m4::test

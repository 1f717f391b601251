/*
 * Exercises GfxStart, which takes the graphics settings, a surface table and its info table and
 * brings up DirectDraw or Direct3D. The fixture writes a palette bitmap at the path that info
 * entry 0 names, and each start reads it. The tests check which renderer ends up running, the
 * transparent colour and key, vertical sync against the desktop refresh rate, and dialog mode.
 * Within a test, DDRelease comes between two starts.
 */
#include <gtest/gtest.h>

#include "gfx/gfx_start.h"
#include "gfx_fixture.h"

namespace m4::gfx::test {
namespace {

// The fixture holds a one-entry info table and a one-entry data table. SetUp writes the palette
// bitmap before any test starts the graphics layer.
class StartTest : public GfxFixture {
 protected:
  DDSURFACEINFO m_infos[1];
  DDSURFACEDATA m_table[1];
  void SetUp() override {
    GfxFixture::SetUp();
    // The backslash path is resolved under the fixture directory, which is why the test later
    // removes m_dir / "bmp/plt/Palette.bmp".
    m_infos[0].szFile = "bmp\\plt\\Palette.bmp";
    WriteBitmap(m_infos[0].szFile, PaletteBitmap());
  }
};

// Direct3D at 24 bits cannot start: the same run goes on with DirectDraw, with
// the palette and the transparent colour of the palette bitmap.
TEST_F(StartTest, Direct3DFallsBackToDirectDraw) {
  cGfxSettings s;
  s.bD3D = true;
  s.nBpp = 24;
  ASSERT_TRUE(GfxStart(s, m_table, m_infos, 1));
  // GfxStart writes the fallback back into the settings, so the caller sees bD3D cleared.
  EXPECT_FALSE(s.bD3D);
  EXPECT_FALSE(DDIsD3D());
  EXPECT_TRUE(m_sink.Traced("DDInit成功"));
  EXPECT_EQ(DDTransmitRGB(), 0xFF00FFu);
  EXPECT_EQ(DDPaletteCopy()[5].g, 250);
  DDRelease();
  // DirectDraw has no 12-bit mode, so DDInit itself fails.
  s.nBpp = 12;
  EXPECT_FALSE(GfxStart(s, m_table, m_infos, 1));
  EXPECT_TRUE(m_sink.Traced("DDInit失敗"));
  // With the file gone, a valid depth gets past DDInit and fails at the palette load instead.
  std::filesystem::remove(m_dir / "bmp/plt/Palette.bmp");
  s.nBpp = 32;
  EXPECT_FALSE(GfxStart(s, m_table, m_infos, 1));
  EXPECT_TRUE(m_sink.Traced("DDLoadPaletteFromFile失敗"));
}

// Full-colour images take the project's transparent colour; at 16 bits the key
// stays the palette bitmap's pixel and only the kept colour changes.
TEST_F(StartTest, FullColourTransparentColour) {
  struct cCase {
    bool d3d;
    int bpp;
    std::uint32_t key;
  };
  // The transparent RGB is always the project's green. At 16 bits the key is (31 << 11) | 31 =
  // 0xF81F, so it stays the palette bitmap's magenta rather than the kept colour.
  const cCase cases[] = {
      {false, 32, 0x00FF00},
      {true, 32, 0x00FF00},
      {false, 16, (31u << 11) | 31u},  // magenta in 5-6-5
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d3d << " " << c.bpp);
    cGfxSettings s;
    s.bD3D = c.d3d;
    s.nBpp = c.bpp;
    s.bPaletteImages = false;
    // With palette images off, a green byte of 255 is what yields 0x00FF00 below.
    s.cbTransGreen = 255;
    ASSERT_TRUE(GfxStart(s, m_table, m_infos, 1));
    EXPECT_EQ(DDTransmitRGB(), 0x00FF00u);
    EXPECT_EQ(DDTransmitKey(), c.key);
    DDRelease();
  }
}

// The desktop runs at 75 Hz, and windowed vertical sync is refused unless the rate is 60. Vertical
// sync is turned off, the rate is traced, and exactly one box is shown.
TEST_F(StartTest, WindowVSyncNeedsSixtyHertz) {
  cDeviceCaps caps;
  caps.nDesktopRefresh = 75;
  DDSetDeviceCaps(caps);
  cGfxSettings s;
  s.bD3D = true;
  s.bVSync = true;
  ASSERT_TRUE(GfxStart(s, m_table, m_infos, 1));
  EXPECT_FALSE(DDIsVSync());
  EXPECT_TRUE(m_sink.Traced("RefreshRate : 75"));
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  EXPECT_EQ(m_sink.boxes[0], "リフレッシュレートの変更に失敗しました！垂直同期が無効になります！");
}

// Dialog mode takes effect only in full screen (window mode 0), where it shows the hidden cursor.
// In window mode 1 the request is ignored and the cursor stays visible.
TEST_F(StartTest, DialogModeIsForFullScreen) {
  cGfxSettings s;
  s.nWindowMode = 0;
  ASSERT_TRUE(GfxStart(s, m_table, m_infos, 1));
  EXPECT_FALSE(DDCursorVisible());
  DDSetDialogMode(true);
  EXPECT_TRUE(DDIsDialogMode());
  EXPECT_TRUE(DDCursorVisible());
  DDSetDialogMode(false);
  EXPECT_FALSE(DDCursorVisible());
  DDRelease();
  s.nWindowMode = 1;
  ASSERT_TRUE(GfxStart(s, m_table, m_infos, 1));
  DDSetDialogMode(true);
  EXPECT_FALSE(DDIsDialogMode());
  EXPECT_TRUE(DDCursorVisible());
}

}  // namespace
}  // namespace m4::gfx::test

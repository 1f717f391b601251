#include <gtest/gtest.h>

#include <set>

#include "gfx/font.h"
#include "gfx/restore.h"
#include "gfx/text_codec.h"
#include "gfx_fixture.h"

namespace m4::gfx::test {
namespace {

class FontTest : public GfxFixture {
 protected:
  // Palette numbers of the pixels in a rectangle of the frame, by colour.
  std::set<std::uint32_t> Colours(int x, int y, int w, int h) {
    const auto f = FramePixels();
    std::set<std::uint32_t> out;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) out.insert(f[static_cast<size_t>(j) * 640 + i]);
    return out;
  }
};

TEST(TextCodec, Cp932) {
  EXPECT_EQ(Cp932ToUtf32(Utf8ToCp932("Aｱ漢\\")), U"Aｱ漢\\");
  EXPECT_EQ(Cp932ToUtf8("\x83\x5C"), "ソ");  // trail byte 0x5C stays part of its character
  EXPECT_EQ(Cp932ToUtf32("A\x81"), U"A\uFFFD");  // a lone lead byte is replaced, not dropped with the rest
}

// With cell steps 8 x 16, "AB", a line break and "C" measure 16 x 32.
TEST_F(FontTest, MeasureWithCellSteps) {
  InitMode(kDD32);
  cFont f;
  ASSERT_TRUE(f.Create("ＭＳ ゴシック", 0, 16, 8, 16, 20, false));
  int w, h;
  f.Measure("AB\nC", w, h);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 32);
  f.Measure(Utf8ToCp932("あいう\nx"), w, h);
  EXPECT_EQ(w, 24) << "a double-byte character is one cell";
  cFont p;
  ASSERT_TRUE(p.Create("ＭＳ ゴシック", 0, 16, 0, 0, 20, false));
  p.Measure("AB\nC", w, h);
  EXPECT_GT(w, 0);
  EXPECT_EQ(h, 32) << "two lines of the font's height";
}

TEST_F(FontTest, FullWidthSheetSize) {
  for (const cMode& m : {kD3D32, kDD32}) {
    SCOPED_TRACE(m.name);
    InitMode(m);
    cFont f;
    ASSERT_TRUE(f.Create("ＭＳ ゴシック", 0, 16, 16, 16, 20, true));
    EXPECT_EQ(f.FullColumns(), 32);
    EXPECT_EQ(f.FullRows(), m.d3d ? 32 : 30);
    EXPECT_GT(f.FullCellsUsed(), 200) << "the fixed glyph set is loaded first";
    f.Release();
    DDRelease();
  }
  InitMode(kDD32);
  cFont slow;
  ASSERT_TRUE(slow.Create("ＭＳ ゴシック", 0, 16, 0, 0, 20, true));
  EXPECT_FALSE(slow.Fast());
  EXPECT_TRUE(m_sink.Traced("※フォントクラスで文字間が未設定！"));
}

// Glyph sheets give the same picture as drawing through the work surface, and
// only Direct3D smooths the edges.
TEST_F(FontTest, FastAndWorkSurfaceDrawingAgree) {
  const std::string text = Utf8ToCp932("Ag漢字\nｱ（１）");
  for (const cMode& m : {kDD8, kD3D32}) {
    SCOPED_TRACE(m.name);
    InitMode(m);
    cFont fast, slow;
    ASSERT_TRUE(fast.Create("ＭＳ Ｐゴシック", 0, 16, 16, 16, 20, true));
    ASSERT_TRUE(slow.Create("ＭＳ Ｐゴシック", 0, 16, 16, 16, 20, false));
    DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
    fast.Draw(DDBackBuffer(), 10, 10, text);
    const auto a = FramePixels();
    DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
    slow.Draw(DDBackBuffer(), 10, 10, text);
    EXPECT_TRUE(FrameIs(a));
    const auto inside = Colours(10, 10, 4 * 16, 32);
    EXPECT_TRUE(inside.count(Shown(m, 20)));
    if (m.d3d)
      EXPECT_GT(inside.size(), 2u);
    else
      EXPECT_EQ(inside.size(), 2u);
    EXPECT_EQ(Colours(10 + 4 * 16, 10, 30, 32).size(), 1u) << "nothing past the measured box";
    fast.Release();
    slow.Release();
    DDRelease();
  }
}

// The screen font's geometry (8-dot glyphs in 16-dot cells): thin strokes
// that hinting could snap away still show, inside their own cell.
TEST_F(FontTest, ThinGlyphsShowInTheirCells) {
  for (const cMode& m : {kDD8, kD3D32}) {
    InitMode(m);
    for (bool fastText : {false, true}) {
      SCOPED_TRACE(std::string(m.name) + (fastText ? ", glyph sheets" : ", work surface"));
      cFont f;
      ASSERT_TRUE(f.Create("ＭＳ ゴシック", 8, 16, 16, 16, 20, fastText));
      for (const char* text : {"_", "-", "."}) {
        DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
        f.Draw(DDBackBuffer(), 32, 32, text);
        EXPECT_GE(Colours(32, 32, 16, 16).size(), 2u) << text;
        EXPECT_EQ(Colours(48, 32, 16, 16).size(), 1u) << text << ": nothing past its cell";
      }
      f.Release();
    }
    DDRelease();
  }
}

// "ＭＳ Ｐゴシック" places "（" a quarter cell right within its cell; the
// project's glyph-placement switch turns that off, in fast and in slow drawing.
TEST_F(FontTest, PlacementSwitchTurnsOffTheProportionalFaceAdjustment) {
  InitMode(kDD32);
  auto leftInk = [&](bool bFast, bool bPlain) {
    cFont f;
    cFontSettings settings;
    settings.bPlainPlacement = bPlain;
    EXPECT_TRUE(f.Create("ＭＳ Ｐゴシック", 0, 16, 16, 16, 20, bFast, {}, settings));
    DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
    f.Draw(DDBackBuffer(), 0, 0, Utf8ToCp932("（"));
    const auto px = FramePixels();
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y < 16; ++y)
        if (px[static_cast<size_t>(y) * 640 + x] != Shown(kDD32, 1)) return x;
    return -1;
  };
  for (bool bFast : {true, false}) {
    SCOPED_TRACE(bFast ? "fast" : "work surface");
    const int plain = leftInk(bFast, true);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(leftInk(bFast, false), plain + 16 / 4);
  }
}

// A character that finds no free cell in a full sheet is still drawn.
TEST_F(FontTest, FullSheetStillDrawsNewCharacters) {
  InitMode(kD3D32);
  cFont f;
  ASSERT_TRUE(f.Create("ＭＳ ゴシック", 0, 200, 400, 400, 20, true));
  ASSERT_EQ(f.FullColumns() * f.FullRows(), 4);
  EXPECT_EQ(f.FullCellsUsed(), 4);
  DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
  f.Draw(DDBackBuffer(), 0, 0, Utf8ToCp932("漢"));
  EXPECT_TRUE(Colours(0, 0, 400, 400).count(Shown(kD3D32, 20)));
}

// Glyph sheets come back after a device loss.
TEST_F(FontTest, SheetsAreRebuiltAfterDeviceLoss) {
  InitMode(kD3D32);
  cFont f;
  ASSERT_TRUE(f.Create("ＭＳ ゴシック", 0, 16, 16, 16, 20, true));
  const std::string text = Utf8ToCp932("Hi 漢");
  DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
  f.Draw(DDBackBuffer(), 0, 0, text);
  const auto before = FramePixels();
  DDForceDeviceLoss();
  ASSERT_TRUE(DDRestoreSurface());
  DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
  f.Draw(DDBackBuffer(), 0, 0, text);
  EXPECT_TRUE(FrameIs(before));
}

// A work-surface font keeps its recent texts for redraws of the same text; any
// change of text, colour, palette or device must still show a fresh rendering.
TEST_F(FontTest, WorkSurfaceRedrawsMatchFreshRendering) {
  struct cStep {
    const char* what;
    const char* text;
    int colour;
    int repaint;  // the palette entry that changes before the draw (-1: none)
    bool loseDevice;
  };
  const cStep steps[] = {
      {"first draw", "FPS60(12)", 20, -1, false},
      {"same text again", "FPS60(12)", 20, -1, false},
      {"another colour", "FPS60(12)", 21, -1, false},
      {"one digit changed", "FPS60(13)", 21, -1, false},
      {"another text between", "099", 21, -1, false},
      {"shorter text", "FPS6", 21, -1, false},
      {"earlier text back", "FPS60(13)", 21, -1, false},
      {"text colour's entry changed", "FPS60(13)", 21, 21, false},
      {"background entry changed", "FPS60(13)", 21, 0, false},
      {"after a device loss", "FPS60(13)", 21, -1, true},
  };
  for (const cMode& m : {kD3D32, kDD32, kDD8}) {
    InitMode(m);
    cFont kept;
    ASSERT_TRUE(kept.Create("ＭＳ ゴシック", 0, 16, 0, 0, 20, false));
    for (const cStep& s : steps) {
      SCOPED_TRACE(std::string(m.name) + ": " + s.what);
      if (s.repaint >= 0) {
        DDPalette()[s.repaint] = {1, 2, 3, DDPalette()[s.repaint].flags};
        DDSetHardwareEntries(s.repaint, 1);
      }
      if (s.loseDevice) {
        DDForceDeviceLoss();
        ASSERT_TRUE(DDRestoreSurface());
      }
      cFont fresh;
      ASSERT_TRUE(fresh.Create("ＭＳ ゴシック", 0, 16, 0, 0, static_cast<std::uint32_t>(s.colour), false));
      DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
      fresh.Draw(DDBackBuffer(), 30, 40, s.text);
      const auto expected = FramePixels();
      ASSERT_GT(Colours(30, 40, 80, 16).size(), 1u) << "the text shows";
      kept.SetColor(static_cast<std::uint32_t>(s.colour));
      DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
      kept.Draw(DDBackBuffer(), 30, 40, s.text);
      EXPECT_TRUE(FrameIs(expected));
    }
    kept.Release();
    DDRelease();
  }
}

// Bitmap text: byte b is cell (b % 16, b / 16), half-width katakana from rows the
// sheet keeps lower; "\n" and the screen edge start new lines.
TEST_F(FontTest, BitmapTextRows) {
  InitMode(kDD8);
  DDSURFACEDATA sheet;
  ASSERT_TRUE(DDCreateSurface(&sheet, 16 * 4, 16 * 4, true, 0, 0));
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) DDFillRect(&sheet, c * 4, r * 4, 4, 4, static_cast<std::uint32_t>(16 + r * 16 + c));
  struct cCase {
    unsigned char b;
    int col, row;
  };
  const cCase cases[] = {{0xB1, 1, 1}, {0xA6, 6, 0}, {0xBF, 15, 1}, {0xC0, 0, 8}, {0xDD, 13, 9}, {0x41, 1, 4}, {0xDE, 14, 13}};
  for (const cCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.b));
    DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
    ASSERT_TRUE(DrawBitmapText(DDBackBuffer(), 20, 20, 4, 4, &sheet, std::string(1, static_cast<char>(c.b))));
    EXPECT_EQ(Colours(20, 20, 4, 4), std::set<std::uint32_t>{Shown(kDD8, 16 + c.row * 16 + c.col)});
  }
  DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
  DrawBitmapText(DDBackBuffer(), 632, 0, 4, 4, &sheet, "AB\nC");
  const auto f = FramePixels();
  EXPECT_EQ(f[632], Shown(kDD8, 16 + 4 * 16 + 1));
  EXPECT_EQ(f[636], Shown(kDD8, 16 + 4 * 16 + 2));
  EXPECT_EQ(f[4 * 640 + 632], Shown(kDD8, 16 + 4 * 16 + 3)) << "after \\n: start column, one cell lower";
  DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
  DrawBitmapText(DDBackBuffer(), 636, 0, 4, 4, &sheet, "AB");
  EXPECT_EQ(FramePixels()[4 * 640 + 636], Shown(kDD8, 16 + 4 * 16 + 2)) << "wrapped at the screen edge";

  // A formatted text longer than the format buffer is cut, not written past it.
  const std::string longText(400, 'A');
  DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
  EXPECT_TRUE(DrawBitmapTextF(DDBackBuffer(), 0, 0, 4, 4, &sheet, "%s", longText.c_str()));
  const auto g = FramePixels();
  // 160 cells to a line: the 255th character is column 94 of the second line.
  EXPECT_EQ(g[4 * 94 + 4 * 640], Shown(kDD8, 16 + 4 * 16 + 1));
  EXPECT_EQ(g[4 * 95 + 4 * 640], Shown(kDD8, 1));
  DDReleaseSurface(&sheet);
}

}  // namespace
}  // namespace m4::gfx::test

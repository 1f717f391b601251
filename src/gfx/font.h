#pragma once
// Text: font objects drawing CP932 strings through a work surface or through
// cached glyph sheets, and bitmap text copied from a character sheet.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/rect_snapshot.h"
#include "gfx/surface.h"

namespace m4::platform {
class cFontFace;
}

namespace m4::gfx {

using platform::cFontFace;

// The window frame a text-window helper draws behind measured text.
struct cFontWindow {
  DDSURFACEDATA* pSD = nullptr;
  int nValue1 = 0;
  int nValue2 = 0;
};

// Project switches of a screen font, handed in where the fonts are made.
struct cFontSettings {
  // Draw the special-character pictures when a set is attached (the screens
  // that show player-typed names switch it off while they draw them).
  bool bSpecialChars = false;
  // Turns off the in-cell placement made for the face "ＭＳ Ｐゴシック"
  // (brackets a quarter cell right, narrower glyphs centred).
  bool bPlainPlacement = false;
};

class cFont {
 public:
  cFont();
  ~cFont();
  cFont(const cFont&) = delete;
  cFont& operator=(const cFont&) = delete;

  // `szFaceUtf8` is the project's face name. Fast mode with both cell steps
  // builds the glyph sheets; false when no font file can be opened or a sheet
  // cannot be made (the latter also asks to close the game).
  bool Create(const std::string& szFaceUtf8, int nWidth, int nHeight, int nStepX, int nStepY, std::uint32_t dwPalNum,
              bool bFast, const cFontWindow& window = {}, const cFontSettings& settings = {});
  void Release();
  // Draws CP932 text; "\n" starts a new line one cell step Y (or line height) lower.
  bool Draw(DDSURFACEDATA* pDstSD, int x, int y, std::string_view szText, bool bTransparent = true);
  void Measure(std::string_view szText, int& nWidth, int& nHeight);
  bool DrawNumbers(DDSURFACEDATA* pSD);
  bool Restore();
  void SetColor(std::uint32_t dwPalNum) { m_dwPalNum = dwPalNum; }
  void SetSpecialChars(bool bOn) { m_settings.bSpecialChars = bOn; }
  const cFontSettings& Settings() const { return m_settings; }

  int Number() const { return m_nNo; }
  const cFontWindow& Window() const { return m_window; }
  int FullColumns() const { return m_nFullCols; }
  int FullRows() const { return m_nFullRows; }
  int FullCellsUsed() const { return static_cast<int>(m_fullMap.size()); }
  bool Fast() const { return m_bFast; }

 private:
  struct cCell {
    DDSURFACEDATA* sheet;
    int sx, sy;
  };
  bool BuildSheets();
  bool EnsureWork();
  // Renders one character with its top-left cell corner at (x, y) of `pSD`.
  void RenderChar(DDSURFACEDATA* pSD, int x, int y, std::uint16_t code, bool inCell);
  int Advance(std::uint16_t code);
  // The character a CP932 code stands for, converted once per code.
  char32_t Unicode(std::uint16_t code);
  bool CellOf(std::uint16_t code, cCell& out);
  bool Antialias() const;

  int m_nNo = 0;
  std::unique_ptr<cFontFace> m_face;
  std::string m_faceName;
  int m_nWidth = 0, m_nHeight = 0, m_nStepX = 0, m_nStepY = 0;
  std::uint32_t m_dwPalNum = 0;
  cFontWindow m_window;
  cFontSettings m_settings;
  bool m_bFast = false;
  DDSURFACEDATA m_work;
  DDSURFACEDATA m_lpFastFont_Half, m_lpFastFont_FullAdd;
  int m_nFullCols = 0, m_nFullRows = 0;
  std::map<std::uint16_t, int> m_fullMap;  // double-byte code -> cell number
  std::map<std::uint16_t, int> m_advance;
  std::map<std::uint16_t, char32_t> m_unicode;
  int m_hook = 0;
  // Texts rendered through the work surface lately, as the pixels of their
  // measured box: a text drawn again in the same stored colour (which follows
  // palette changes) is copied back instead of rendered glyph by glyph. Outside
  // a draw batch only that box of the work surface is ever read, so the copy is exact.
  struct cRenderedText {
    std::string text;
    std::uint32_t stored = 0;
    std::uint32_t clear = 0;  // the box's background (palette number 0)
    bool d3d = false;  // smoothing follows the personality
    int w = 0, h = 0;
    cRowSnapshot box;  // with whether the rendering smoothed some edge
  };
  static constexpr std::size_t kRenderedTexts = 4;  // the frame rate, a timer, a caption, one spare
  std::vector<cRenderedText> m_rendered;
  std::size_t m_nextRendered = 0;
  void ForgetRendered() {
    m_rendered.clear();
    m_nextRendered = 0;
  }
};

// Logs the two screen fonts' numbers as start-up does.
void ReportFonts(const cFont& font10, const cFont& font16);

// Bitmap text from a 16-column character sheet.
bool DrawBitmapText(DDSURFACEDATA* pDstSD, int x, int y, int nCellW, int nCellH, DDSURFACEDATA* pSheetSD,
                    std::string_view szText);
bool DrawBitmapTextF(DDSURFACEDATA* pDstSD, int x, int y, int nCellW, int nCellH, DDSURFACEDATA* pSheetSD,
                     const char* szFormat, ...) __attribute__((format(printf, 7, 8)));

}  // namespace m4::gfx

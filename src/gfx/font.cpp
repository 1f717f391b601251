/*
 * Draws CP932 text with a platform font face in one of two ways. In fast mode, Create builds two
 * glyph sheets: a 16 by 16 grid of single-byte characters, and a full-width sheet whose cells
 * CellOf hands out on first use, seeded from a fixed character list. Draw then blits one cell per
 * character inside a draw batch. Otherwise Draw measures the text, renders every glyph into a
 * screen-sized work surface and blits the measured box, keeping up to four recent boxes so a
 * repeated text is copied back. A restore hook registered in Create drops the kept boxes and, in
 * fast mode, renders the sheets again.
 */
#include "gfx/font.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "gfx/blit.h"
#include "platform/fonts/font_face.h"
#include "gfx/gfx_sink.h"
#include "gfx/gfx_state.h"
#include "gfx/restore.h"
#include "gfx/text_codec.h"

namespace m4::gfx {

using platform::cGlyph;
using platform::FindFontFile;
using namespace detail;

namespace {

// Characters loaded into the full-width sheet first, in this order.
const char* const kFixedGlyphs =
    "０１２３４５６７８９ー～、。．！？「」（）｛｝・…※→↑↓←＋－＝○●×ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇ"
    "ｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
    "がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっゃゅょアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマ"
    "ミムメモヤユヨラリルレロワヲンガギグゲゴザジズゼゾダヂヅデトバビブベボヴパピプペポァィゥェォッャュョ□■☆★％＆＜＞：";

// In fast mode this code draws nothing; the pen only moves one cell right.
constexpr std::uint16_t kFullSpace = 0x8140;
// The face whose narrow full-width glyphs are placed within their cells.
constexpr const char* kProportionalGothic = "ＭＳ Ｐゴシック";

// CP932 text as character codes (a double-byte character as lead << 8 | trail),
// walked in place: text drawn every frame allocates nothing.
class Codes {
 public:
  // Only a view is held, so the caller's text must outlive the walk.
  explicit Codes(std::string_view s) : m_s(s) {}
  explicit Codes(std::string&&) = delete;  // the walk would outlive a temporary text
  class iterator {
   public:
    iterator(std::string_view s, size_t i) : m_s(s), m_i(i) {}
    // For a lead byte L followed by a byte T the code is L * 256 + T. A lead byte that is the last
    // byte of the text is returned alone as a single-byte code.
    std::uint16_t operator*() const {
      const auto c = static_cast<unsigned char>(m_s[m_i]);
      if (Double()) return static_cast<std::uint16_t>(c << 8 | static_cast<unsigned char>(m_s[m_i + 1]));
      return c;
    }
    iterator& operator++() {
      // Steps the same width operator* read, so the walk stays on character boundaries and lands
      // exactly on size(), where end() sits.
      m_i += Double() ? 2 : 1;
      return *this;
    }
    bool operator!=(const iterator& o) const { return m_i != o.m_i; }

   private:
    // The bounds check keeps a double-byte read from going past the view when the text ends on a
    // lead byte.
    bool Double() const { return IsCp932Lead(static_cast<unsigned char>(m_s[m_i])) && m_i + 1 < m_s.size(); }
    std::string_view m_s;
    size_t m_i;
  };
  iterator begin() const { return {m_s, 0}; }
  iterator end() const { return {m_s, m_s.size()}; }

 private:
  std::string_view m_s;
};

// Rebuilds the one or two bytes of a code and converts them. A result that is not exactly one
// character, as for an unmapped or incomplete code, becomes U+FFFD.
char32_t CodeToUnicode(std::uint16_t code) {
  std::string s;
  if (code > 255) s.push_back(static_cast<char>(code >> 8));
  s.push_back(static_cast<char>(code & 255));
  const std::u32string u = Cp932ToUtf32(s);
  return u.size() == 1 ? u[0] : U'\uFFFD';
}

// Writes a glyph's coverage in a colour; under Direct3D coverage becomes alpha
// over transparent pixels and blends over opaque ones.
void PutGlyph(DDSURFACEDATA* pSD, int penX, int baseline, const cGlyph& g, std::uint32_t stored, int clipX0,
              int clipY0, int clipX1, int clipY1) {
  cPixels& p = *pSD->lpPixels;
  const bool d3d = G().bD3D;
  // The right and bottom clip edges are pulled in to the surface size; the left and top are
  // clamped to 0 in each test below.
  clipX1 = std::min(clipX1, pSD->nWidth);
  clipY1 = std::min(clipY1, pSD->nHeight);
  for (int y = 0; y < g.height; ++y) {
    // Glyph tops are measured up from the baseline: with baseline 20 and g.top 15, glyph row 0
    // lands on surface row 5.
    const int dy = baseline - g.top + y;
    if (dy < std::max(clipY0, 0) || dy >= clipY1) continue;
    for (int x = 0; x < g.width; ++x) {
      const int dx = penX + g.left + x;
      if (dx < std::max(clipX0, 0) || dx >= clipX1) continue;
      const std::uint32_t cov = g.coverage[static_cast<size_t>(y) * g.width + x];
      if (!cov) continue;
      // Eight-bit surfaces, and 32-bit ones outside Direct3D, get no smoothing. A pixel is set
      // only at coverage 128 of 255 or more.
      if (p.Indexed()) {
        if (cov >= 128) p.Row8(dy)[dx] = static_cast<std::uint8_t>(stored);
        continue;
      }
      std::uint32_t& d = p.Row32(dy)[dx];
      if (!d3d) {
        if (cov >= 128) d = stored;
        continue;
      }
      const std::uint32_t rgb = stored & 0xFFFFFF;
      // Marks that some pixel was only partly covered; Draw hands this flag to the kept box.
      if (cov != 255) p.partialAlpha = true;
      // Over a transparent pixel, or at full coverage, the pixel becomes the colour with coverage
      // as its alpha, e.g. cov 128 over alpha 0 stores alpha 128.
      if ((d >> 24) == 0 || cov == 255) {
        d = Quantise(p.format, (cov << 24) | rgb);
        continue;
      }
      // Otherwise each channel blends with rounding and the destination alpha is kept: source 255,
      // destination 0, cov 64 gives (16320 + 0 + 127) / 255 = 64.
      std::uint32_t out = 0;
      for (int sh = 0; sh < 24; sh += 8)
        out |= ((((rgb >> sh) & 255) * cov + ((d >> sh) & 255) * (255 - cov) + 127) / 255) << sh;
      d = Quantise(p.format, out | (d & 0xFF000000u));
    }
  }
}

}  // namespace

cFont::cFont() = default;
// Release drops the restore hook registered in Create, whose callback holds this.
cFont::~cFont() { Release(); }

// m_unicode is kept, since a code's character does not depend on the face.
void cFont::Release() {
  if (m_hook) DDRemoveRestoreHook(m_hook);
  m_hook = 0;
  ForgetRendered();
  DDReleaseSurface(&m_work);
  DDReleaseSurface(&m_lpFastFont_Half);
  DDReleaseSurface(&m_lpFastFont_FullAdd);
  m_fullMap.clear();
  m_advance.clear();
  m_face.reset();
}

bool cFont::Antialias() const { return G().bD3D; }  // GDI draws these fonts without smoothing

bool cFont::Create(const std::string& szFaceUtf8, int nWidth, int nHeight, int nStepX, int nStepY,
                   std::uint32_t dwPalNum, bool bFast, const cFontWindow& window, const cFontSettings& settings) {
  // Releasing first lets Create be called again to replace the face, sheets, hook and kept boxes.
  Release();
  // Every call takes a new number from the shared counter, including a re-creation of the same
  // object.
  m_nNo = ++G().nFontCounter;
  m_faceName = szFaceUtf8;
  m_nWidth = nWidth;
  m_nHeight = nHeight;
  m_nStepX = nStepX;
  m_nStepY = nStepY;
  m_dwPalNum = dwPalNum;
  m_window = window;
  m_settings = settings;
  // Fast mode is switched on below only when both cell steps are positive. Otherwise the font
  // draws through the work surface, with only a trace line.
  m_bFast = false;
  const auto file = FindFontFile(szFaceUtf8);
  // An empty path from FindFontFile means no file for the face, and Create fails.
  m_face = file.empty() ? nullptr : cFontFace::Open(file, nWidth, nHeight);
  if (!m_face) {
    GfxTrace("CreateFont Err %s", szFaceUtf8.c_str());
    return false;
  }
  m_hook = DDAddRestoreHook(nullptr, [this] { Restore(); });
  if (bFast) {
    if (nStepX <= 0 || nStepY <= 0) {
      GfxTrace("※フォントクラスで文字間が未設定！");
    } else {
      m_bFast = true;
      // On a sheet failure the face and hook stay held, and false is returned.
      if (!BuildSheets()) return false;
    }
  }
  return true;
}

// Makes the work surface on first need, at screen size. Kept boxes are dropped first; a failure
// asks the game to close.
bool cFont::EnsureWork() {
  if (m_work.lpPixels) return true;
  ForgetRendered();
  if (!DDCreateSurface(&m_work, G().nWidth, G().nHeight, true, 1, DTMEMORYTYPE_VIDEO_RT)) {
    GfxReport("DDCreateSurface Font::Work");
    GfxSink().RequestClose();
    return false;
  }
  m_work.szName = "Font::Work";
  return true;
}

// Caches every code's advance, including 0 when there is no face, so each glyph is rendered for
// measuring at most once.
int cFont::Advance(std::uint16_t code) {
  auto it = m_advance.find(code);
  if (it != m_advance.end()) return it->second;
  const int a = m_face ? m_face->Render(Unicode(code), false).advance : 0;
  m_advance[code] = a;
  return a;
}

char32_t cFont::Unicode(std::uint16_t code) {
  auto it = m_unicode.find(code);
  if (it == m_unicode.end()) it = m_unicode.emplace(code, CodeToUnicode(code)).first;
  return it->second;
}

void cFont::RenderChar(DDSURFACEDATA* pSD, int x, int y, std::uint16_t code, bool inCell) {
  const cGlyph& g = m_face->Render(Unicode(code), Antialias());
  int ox = 0, oy = 0;
  // Placement applies only with a cell step X. Outside Direct3D, single-byte characters move right
  // by an eighth of the step and down by a sixteenth minus one: step 16 gives 2 right and 0 down.
  if (inCell && m_nStepX > 0) {
    if (code < 256) {
      if (!G().bD3D) {
        ox = m_nStepX / 8;
        oy = m_nStepY / 16 - 1;
      }
    } else if (!m_settings.bPlainPlacement && m_faceName == kProportionalGothic) {
      const std::uint16_t quarter[] = {0x8169, 0x816A, 0x816F, 0x8170};  // （ ） ｛ ｝
      if (std::find(std::begin(quarter), std::end(quarter), code) != std::end(quarter))
        ox = m_nStepX / 4;
      else if (g.advance < m_nStepX)
        ox = (m_nStepX - g.advance) / 2;
    }
  }
  // In a cell, drawing is clipped to the cell, or to the advance and line height when there are no
  // steps. Otherwise it is clipped only to the surface.
  const int clipX1 = inCell ? x + (m_nStepX > 0 ? m_nStepX : g.advance) : pSD->nWidth;
  const int clipY1 = inCell ? y + (m_nStepY > 0 ? m_nStepY : m_face->LineHeight()) : pSD->nHeight;
  // The baseline sits Ascent below the cell's top edge.
  PutGlyph(pSD, x + ox, y + oy + m_face->Ascent(), g, StoredPalColor(pSD, m_dwPalNum), x, y, clipX1, clipY1);
}

bool cFont::BuildSheets() {
  const cGfxState& g = G();
  m_fullMap.clear();
  // The single-byte sheet has 16 by 16 cells, so byte b sits at column b % 16, row b / 16.
  if (!DDCreateSurface(&m_lpFastFont_Half, 16 * m_nStepX, 16 * m_nStepY, true, 0, DTMEMORYTYPE_VIDEO_RT)) {
    GfxTrace("m_lpFastFont_Half Err");
    GfxSink().RequestClose();
    return false;
  }
  // The full-width sheet is capped at 32 by 32 cells within 1024 pixels under Direct3D, and at 32
  // by 30 within the screen otherwise. Under Direct3D, step 24 gives 1024 / 24 = 42 columns,
  // capped to 32.
  if (g.bD3D) {
    m_nFullCols = std::min(1024 / m_nStepX, 32);
    m_nFullRows = std::min(1024 / m_nStepY, 32);
  } else {
    m_nFullCols = std::min(g.nWidth / m_nStepX, 32);
    m_nFullRows = std::min(g.nHeight / m_nStepY, 30);
  }
  // A step wider than the limit leaves zero columns or rows, which fails like a failed surface.
  if (m_nFullCols <= 0 || m_nFullRows <= 0 ||
      !DDCreateSurface(&m_lpFastFont_FullAdd, m_nFullCols * m_nStepX, m_nFullRows * m_nStepY, true, 0, DTMEMORYTYPE_VIDEO_RT)) {
    GfxTrace("m_lpFastFont_FullAdd Err");
    GfxSink().RequestClose();
    return false;
  }
  // Lead bytes, 0x7F and 0xA0 get no glyph; their cells stay as created.
  for (int b = 0x20; b < 0x100; ++b) {
    if (IsCp932Lead(static_cast<unsigned char>(b)) || b == 0x7F || b == 0xA0) continue;
    RenderChar(&m_lpFastFont_Half, (b % 16) * m_nStepX, (b / 16) * m_nStepY, static_cast<std::uint16_t>(b), true);
  }
  cCell c;
  // Codes only looks at the text, which must outlive the loop.
  const std::string fixed = Utf8ToCp932(kFixedGlyphs);
  // Fixed characters take cells 0, 1, 2 and so on in list order. A repeated character keeps its
  // first cell, and the loop stops at the first character that finds no cell.
  for (std::uint16_t code : Codes(fixed))
    if (code > 255 && !CellOf(code, c)) break;
  return true;
}

// The sheet cell of a character; a new double-byte character takes the next
// free cell. False when the full-width sheet has no cell left.
bool cFont::CellOf(std::uint16_t code, cCell& out) {
  // A single-byte code always maps to its grid cell, whether or not a glyph was rendered there.
  if (code < 256) {
    out = {&m_lpFastFont_Half, (code % 16) * m_nStepX, (code / 16) * m_nStepY};
    return true;
  }
  auto it = m_fullMap.find(code);
  int n;
  if (it != m_fullMap.end()) {
    n = it->second;
  } else {
    // Cells are numbered in arrival order, so the map's size is the next free number. Cell n sits
    // at column n % cols, row n / cols: n 35 with 32 columns is column 3, row 1.
    n = static_cast<int>(m_fullMap.size());
    // A full sheet never evicts anything: the character gets no entry, and the caller draws it
    // another way.
    if (n >= m_nFullCols * m_nFullRows) return false;
    m_fullMap[code] = n;
    RenderChar(&m_lpFastFont_FullAdd, (n % m_nFullCols) * m_nStepX, (n / m_nFullCols) * m_nStepY, code, true);
  }
  out = {&m_lpFastFont_FullAdd, (n % m_nFullCols) * m_nStepX, (n / m_nFullCols) * m_nStepY};
  return true;
}

void cFont::Measure(std::string_view szText, int& nWidth, int& nHeight) {
  nWidth = nHeight = 0;
  // The line height is the cell step, else the face's line height, else the requested height when
  // there is no face.
  const int lineH = m_nStepY > 0 ? m_nStepY : (m_face ? m_face->LineHeight() : m_nHeight);
  int line = 0, lines = 1;
  // Width is the widest line, each line summing cell steps or advances; height counts lines, so
  // "ab\n" measures as two lines.
  for (std::uint16_t code : Codes(szText)) {
    if (code == '\n') {
      nWidth = std::max(nWidth, line);
      line = 0;
      ++lines;
      continue;
    }
    line += m_nStepX > 0 ? m_nStepX : Advance(code);
  }
  nWidth = std::max(nWidth, line);
  nHeight = lines * lineH;
}

bool cFont::Draw(DDSURFACEDATA* pDstSD, int x, int y, std::string_view szText, bool bTransparent) {
  if (!m_face || !pDstSD || !pDstSD->lpPixels) return false;
  cGfxState& g = G();
  if (g.screenFmt == ePixFmt::kIndex8) SetHardwareFromPalette(static_cast<int>(m_dwPalNum & 255), 1);
  const Codes codes(szText);
  const int lineH = m_nStepY > 0 ? m_nStepY : m_face->LineHeight();
  // With transparency the source colour key is used, so cell backgrounds are not copied.
  const std::uint32_t flags = bTransparent ? DDBLT_KEYSRC : 0;

  if (m_bFast) {
    // In fast mode, each character is one blit inside a batch, and the pen moves one cell step for
    // every character.
    DDBatchBegin(0);
    int px = x, py = y;
    for (std::uint16_t code : codes) {
      if (code == '\n') {
        px = x;
        py += lineH;
        continue;
      }
      cCell c;
      if (code != kFullSpace) {
        // A character without a cell is rendered again each time into the work surface's corner.
        // The corner is cleared first so the previous character does not show through.
        if (CellOf(code, c)) {
          DDBlt(pDstSD, px, py, m_nStepX, m_nStepY, c.sheet, c.sx, c.sy, flags);
        } else if (EnsureWork()) {
          // The full-width sheet is full: this character goes through the work surface.
          DDFillRect(&m_work, 0, 0, m_nStepX, m_nStepY, 0);
          RenderChar(&m_work, 0, 0, code, true);
          DDBlt(pDstSD, px, py, m_nStepX, m_nStepY, &m_work, 0, 0, flags);
        }
      }
      px += m_nStepX;
    }
    DDBatchEnd();
    return true;
  }

  // Otherwise the whole text is rendered at the work surface's top-left and blitted as one box,
  // cut to the work surface's size.
  int w, h;
  Measure(szText, w, h);
  if (!EnsureWork()) return false;
  w = std::min(w, m_work.nWidth);
  h = std::min(h, m_work.nHeight);
  // Empty text measures 0 wide and draws nothing, yet still returns true.
  if (w <= 0 || h <= 0) return true;
  const std::uint32_t stored = StoredPalColor(&m_work, m_dwPalNum), clear = StoredPalColor(&m_work, 0);
  // A kept box matches only when the text, both colours, the Direct3D state and the size all
  // agree.
  auto same = [&](const cRenderedText& r) {
    return r.stored == stored && r.clear == clear && r.d3d == g.bD3D && r.w == w && r.h == h && r.text == szText;
  };
  // Inside an open batch an earlier quad may still read past this box, where a
  // rendering can spill glyph edges that a copy of the box would not bring back.
  const auto hit = DDBatchOpenCount() > 0 ? m_rendered.end() : std::find_if(m_rendered.begin(), m_rendered.end(), same);
  // A kept box is used only if it can be put back into the work surface; otherwise the text is
  // rendered again.
  if (hit == m_rendered.end() || !hit->box.Put(&m_work)) {
    cPixels& work = *m_work.lpPixels;
    // The flag is cleared so the box records only this rendering's partial edges, and is merged
    // back afterwards with what the surface had before.
    const bool partialBefore = work.partialAlpha;
    work.partialAlpha = false;
    // Only the text's box is cleared; the rest of the work surface is left as it was.
    DDFillRect(&m_work, 0, 0, w, h, 0);
    int px = 0, py = 0;
    for (std::uint16_t code : codes) {
      if (code == '\n') {
        px = 0;
        py += lineH;
        continue;
      }
      // Plain spaces are only advanced over. Without cell steps, each character moves the pen by
      // its own advance.
      if (code != ' ') RenderChar(&m_work, px, py, code, m_nStepX > 0);
      px += m_nStepX > 0 ? m_nStepX : Advance(code);
    }
    cRenderedText r{std::string(szText), stored, clear, g.bD3D, w, h, {}};
    r.box.Take(&m_work, 0, w, 0, h, work.partialAlpha);
    work.partialAlpha = partialBefore || work.partialAlpha;
    // Inside an open batch nothing is kept: the next draw renders again.
    if (r.box.Held() && m_rendered.size() < kRenderedTexts) {
      m_rendered.push_back(std::move(r));
    } else if (r.box.Held()) {
      m_rendered[m_nextRendered] = std::move(r);
      m_nextRendered = (m_nextRendered + 1) % kRenderedTexts;
    }
  }
  // The box is blitted from the work surface's corner, whether it was rendered fresh or copied
  // back.
  return DDBlt(pDstSD, x, y, w, h, &m_work, 0, 0, flags);
}

// Fills the whole surface with 0, then draws the ten digits at its top-left.
bool cFont::DrawNumbers(DDSURFACEDATA* pSD) {
  if (!pSD || !pSD->lpPixels) return false;
  DDFillRect(pSD, 0, 0, pSD->nWidth, pSD->nHeight, 0);
  return Draw(pSD, 0, 0, "0123456789");
}

// Runs through the restore hook. The work surface's lost flags are cleared without redrawing,
// since every draw clears the area it renders into first.
bool cFont::Restore() {
  if (!m_face) return false;
  ForgetRendered();
  if (m_work.lpPixels && (m_work.bLost || m_work.bContentsLost)) {
    m_work.bLost = 0;
    m_work.bContentsLost = 0;
  }
  if (!m_bFast) return true;
  // Sheets hold rendered glyphs only: render them again, keeping the cells
  // characters already have.
  std::vector<std::pair<int, std::uint16_t>> cells;
  // Cell numbers are saved before BuildSheets clears the map.
  for (auto& [code, n] : m_fullMap) cells.emplace_back(n, code);
  DDReleaseSurface(&m_lpFastFont_Half);
  DDReleaseSurface(&m_lpFastFont_FullAdd);
  if (!BuildSheets()) return false;
  // CellOf numbers cells by arrival, and the fixed list takes its cells first as before. Replaying
  // the rest in old cell order therefore gives every character its old cell back.
  std::sort(cells.begin(), cells.end());
  cCell c;
  for (auto& [n, code] : cells)
    if (!m_fullMap.count(code)) CellOf(code, c);
  return true;
}

void ReportFonts(const cFont& font10, const cFont& font16) {
  GfxReport("Font10 : %d", font10.Number());
  GfxReport("Font16 : %d", font16.Number());
}

bool DrawBitmapText(DDSURFACEDATA* pDstSD, int x, int y, int nCellW, int nCellH, DDSURFACEDATA* pSheetSD,
                    std::string_view szText) {
  // Each byte is one cell; no CP932 pairs are formed.
  if (!pDstSD || !pSheetSD || nCellW <= 0 || nCellH <= 0) return false;
  const int screenW = G().nWidth;
  DDBatchBegin(0);
  int px = x, py = y;
  for (unsigned char b : szText) {
    if (b == '\n') {
      px = x;
      py += nCellH;
      continue;
    }
    // A pen past the screen's right edge wraps back to x, one row down, before drawing.
    if (px >= screenW) {
      px = x;
      py += nCellH;
    }
    // Byte b is taken from column b % 16, row b / 16, except the katakana ranges: 0xA6 (row 10)
    // comes from row 0 and 0xC0 (row 12) from row 8.
    int row = b / 16;
    // Half-width katakana sit in rows the sheet keeps below the ASCII rows.
    if (b >= 0xA6 && b <= 0xBF)
      row -= 10;
    else if (b >= 0xC0 && b <= 0xDD)
      row -= 4;
    DDBlt(pDstSD, px, py, nCellW, nCellH, pSheetSD, (b % 16) * nCellW, row * nCellH, DDBLT_KEYSRC);
    px += nCellW;
  }
  DDBatchEnd();
  return true;
}

bool DrawBitmapTextF(DDSURFACEDATA* pDstSD, int x, int y, int nCellW, int nCellH, DDSURFACEDATA* pSheetSD,
                     const char* szFormat, ...) {
  // The text is cut to the 255 bytes the format buffer holds, never written past it.
  char buf[256];
  va_list args;
  va_start(args, szFormat);
  std::vsnprintf(buf, sizeof buf, szFormat, args);
  va_end(args);
  return DrawBitmapText(pDstSD, x, y, nCellW, nCellH, pSheetSD, buf);
}

}  // namespace m4::gfx

#include "platform/fonts/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace m4::platform {
namespace {

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l)) l = nullptr;
    return l;
  }();
  return lib;
}

// Families standing in for the Windows Japanese faces.
struct cFaceMap {
  const char* face;
  const char* family;
};
const cFaceMap kFaceMap[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ ゴシック", "IPAGothic"},   {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"MS UI Gothic", "IPAPGothic"},  {"MS PGothic", "IPAPGothic"},
    {"MS Gothic", "IPAGothic"},        {"MS Mincho", "IPAMincho"},      {"MS PMincho", "IPAPMincho"},
    {"メイリオ", "IPAPGothic"},        {"Meiryo", "IPAPGothic"},
};
const char* const kFallbackFamily = "IPAGothic";

// The file fontconfig picks for a family; `exact` demands that family itself.
std::filesystem::path Match(const std::string& family, bool exact) {
  static std::mutex m;
  std::lock_guard lock(m);
  static const bool ready = [] {
    if (!FcInit()) return false;
    std::atexit(FcFini);  // hand fontconfig's caches back at exit (leak checkers see them otherwise)
    return true;
  }();
  if (!ready) return {};
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* found = FcFontMatch(nullptr, pat, &res);
  std::filesystem::path out;
  if (found) {
    FcChar8* file = nullptr;
    bool same = !exact;
    for (int i = 0; exact && !same; ++i) {
      FcChar8* fam = nullptr;
      if (FcPatternGetString(found, FC_FAMILY, i, &fam) != FcResultMatch) break;
      same = FcStrCmpIgnoreCase(fam, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
    }
    if (same && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
      out = reinterpret_cast<const char*>(file);
    FcPatternDestroy(found);
  }
  FcPatternDestroy(pat);
  return out;
}

std::filesystem::path FindFontFileUncached(const std::string& faceUtf8) {
  for (const cFaceMap& m : kFaceMap)
    if (faceUtf8 == m.face) {
      auto p = Match(m.family, true);
      if (!p.empty()) return p;
      break;
    }
  if (!faceUtf8.empty()) {
    auto p = Match(faceUtf8, true);
    if (!p.empty()) return p;
  }
  auto p = Match(kFallbackFamily, true);
  return p.empty() ? Match("sans-serif", false) : p;
}

}  // namespace

// The installed fonts do not change while the player runs, and every screen
// font and the system report ask for the same few faces: each face is matched once.
std::filesystem::path FindFontFile(const std::string& faceUtf8) {
  // Process-wide like fontconfig's own configuration, which the answers come from.
  static std::mutex m;
  static std::map<std::string, std::filesystem::path> found;
  std::lock_guard lock(m);
  auto it = found.find(faceUtf8);
  if (it == found.end()) it = found.emplace(faceUtf8, FindFontFileUncached(faceUtf8)).first;
  return it->second;
}

std::unique_ptr<cFontFace> cFontFace::Open(const std::filesystem::path& file, int nWidth, int nHeight) {
  FT_Library lib = Library();
  if (!lib || nHeight <= 0) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.c_str(), 0, &face)) return nullptr;
  // The height is the cell height, as Windows fonts take a positive height: the
  // em is scaled so that ascent plus descent fills it.
  const double cell = static_cast<double>(face->ascender - face->descender);
  const double em = cell > 0 ? nHeight * static_cast<double>(face->units_per_EM) / cell : nHeight;
  // A character width is the average width, about half the em of Japanese faces.
  const double emW = nWidth > 0 ? nWidth * 2.0 : em;
  if (FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(emW * 64)), static_cast<FT_F26Dot6>(std::lround(em * 64)),
                       72, 72)) {
    FT_Done_Face(face);
    return nullptr;
  }
  std::unique_ptr<cFontFace> f(new cFontFace);
  f->m_face = face;
  f->m_ascent = static_cast<int>(std::lround(face->ascender * em / face->units_per_EM));
  f->m_lineHeight = nHeight;
  return f;
}

cFontFace::~cFontFace() {
  if (m_face) FT_Done_Face(static_cast<FT_Face>(m_face));
}

const cGlyph& cFontFace::Render(char32_t ch, bool bAntialias) const {
  const std::uint64_t key = static_cast<std::uint64_t>(ch) << 1 | (bAntialias ? 1u : 0u);
  std::lock_guard lock(m_cacheLock);
  auto it = m_cache.find(key);
  if (it == m_cache.end()) it = m_cache.emplace(key, RenderNew(ch, bAntialias)).first;
  return it->second;
}

cGlyph cFontFace::RenderNew(char32_t ch, bool bAntialias) const {
  cGlyph g;
  FT_Face face = static_cast<FT_Face>(m_face);
  const FT_Int32 flags = FT_LOAD_RENDER | (bAntialias ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME));
  if (FT_Load_Char(face, ch, flags)) return g;
  // Hinting can snap a thin stroke lying between pixel rows (an underscore) to
  // nothing; a glyph with an outline but no pixels is rendered again unhinted.
  if ((face->glyph->bitmap.rows == 0 || face->glyph->bitmap.width == 0) && face->glyph->outline.n_points > 0 &&
      FT_Load_Char(face, ch, flags | FT_LOAD_NO_HINTING))
    return g;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
  for (int y = 0; y < g.height; ++y) {
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < g.width; ++x) {
      const std::uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0)
                                                                 : row[x];
      g.coverage[static_cast<size_t>(y) * g.width + x] = v;
    }
  }
  return g;
}

}  // namespace m4::platform

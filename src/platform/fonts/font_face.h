#pragma once
// Installed fonts for the project's font faces: fontconfig finds the file,
// FreeType renders the glyphs.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace m4::platform {

// The font file for a face name as projects write it (UTF-8). The Japanese
// system faces map to the IPA fonts (proportional to proportional, mincho to
// mincho); another face is used when an installed family matches its name;
// everything else falls back to IPA Gothic, which covers the game's Japanese
// text. Empty when no font at all is installed.
std::filesystem::path FindFontFile(const std::string& faceUtf8);

struct cGlyph {
  int width = 0, height = 0;  // coverage bitmap
  int left = 0, top = 0;      // offset from the pen position to the bitmap, top above the baseline
  int advance = 0;            // pen advance in pixels
  std::vector<std::uint8_t> coverage;  // 0..255, width * height
};

class cFontFace {
 public:
  // A face of `nHeight` pixels cell height (ascent plus descent) and character
  // width `nWidth` (0 = natural).
  static std::unique_ptr<cFontFace> Open(const std::filesystem::path& file, int nWidth, int nHeight);
  ~cFontFace();

  // One character's glyph; `bAntialias` false gives coverage 0 or 255 only.
  // Each glyph is rendered once and kept with the face: text drawn every frame
  // (a timer, a caption) costs no rendering after its first frame. The
  // reference stays valid as long as the face.
  const cGlyph& Render(char32_t ch, bool bAntialias) const;
  int Ascent() const { return m_ascent; }
  int LineHeight() const { return m_lineHeight; }

 private:
  cFontFace() = default;
  cGlyph RenderNew(char32_t ch, bool bAntialias) const;
  void* m_face = nullptr;  // FT_Face
  // Text is drawn by the game thread and, while a stage loads, by the loading
  // screen's: the glyph store is shared under a lock.
  mutable std::mutex m_cacheLock;
  mutable std::unordered_map<std::uint64_t, cGlyph> m_cache;
  int m_ascent = 0;
  int m_lineHeight = 0;
};

}  // namespace m4::platform

// The installed font that stands in for each face name a project can pick.
#include <gtest/gtest.h>

#include <string>

#include "platform/fonts/font_face.h"

namespace m4::platform::font_test {
namespace {

TEST(FontFace, ProjectFacesMapToInstalledFonts) {
  struct cCase {
    const char* face;
    const char* file;
  };
  const cCase cases[] = {
      {"ＭＳ Ｐゴシック", "ipagp.ttf"}, {"ＭＳ ゴシック", "ipag.ttf"}, {"ＭＳ 明朝", "ipam.ttf"},
      {"DejaVu Sans", "DejaVuSans.ttf"}, {"No Such Face", "ipag.ttf"},  // IPA Gothic stands in
  };
  for (const cCase& c : cases) {
    const auto p = FindFontFile(c.face);
    // The Debian packages install IPA Gothic under two names.
    const std::string name = p.filename().string();
    EXPECT_TRUE(name == c.file || (std::string(c.file) == "ipag.ttf" && name == "fonts-japanese-gothic.ttf") ||
                (std::string(c.file) == "ipam.ttf" && name == "fonts-japanese-mincho.ttf"))
        << c.face << " -> " << p;
  }
}

}  // namespace
}  // namespace m4::platform::font_test

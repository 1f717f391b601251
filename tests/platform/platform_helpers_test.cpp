// The encoding and path helpers that the data library uses.
#include <gtest/gtest.h>

#include "support/data_test_util.h"
#include "platform/atomic_file.h"
#include "platform/project_paths.h"
#include "platform/text_encoding.h"

namespace m4::platform {
namespace {

namespace fs = std::filesystem;

TEST(TextEncoding, Cp932BytesConvertBothWays) {
  struct Case {
    const char* utf8;
    const char* hex;
  } cases[] = {
      {"abc", "61 62 63"},
      {"表", "95 5c"},             // trail byte equal to '\'
      {"ｺﾞ", "ba de"},             // half-width katakana
      {"～", "81 60"},             // the CP932 mapping, not the JIS one
      {"①", "87 40"},             // an NEC special character
      {"ＭＳ Ｐゴシック", "82 6c 82 72 20 82 6f 83 53 83 56 83 62 83 4e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string sj, back;
    ASSERT_TRUE(Utf8ToCp932(c.utf8, sj));
    EXPECT_EQ(test::Hex(sj), c.hex);
    ASSERT_TRUE(Cp932ToUtf8(sj, back));
    EXPECT_EQ(back, c.utf8);
  }
  std::string out;
  EXPECT_FALSE(Cp932ToUtf8("\x82", out));  // lead byte without its trail
  EXPECT_FALSE(Utf8ToCp932("\xF0\x9F\x98\x80", out));  // no CP932 form
  EXPECT_EQ(Cp932ToUtf8(std::string_view("a\x82")), "a\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToCp932("a\xF0\x9F\x98\x80" "b"), "a?b");
  EXPECT_TRUE(IsValidUtf8("表"));
  EXPECT_FALSE(IsValidUtf8("\x95\x5c"));
}

TEST(ProjectPaths, SplittingRefusesPathsThatLeaveTheProject) {
  struct Case {
    const char* path;
    bool ok;
    const char* joined;
  } cases[] = {
      {"bmp\\Chara.bmp", true, "bmp|Chara.bmp"},
      {"bmp/./x/../Chara.bmp", true, "bmp|Chara.bmp"},
      {"\x95\x5c\\a", true, "表|a"},  // the trail byte is no separator
      {"..\\x", false, ""},
      {"bmp\\..\\..\\x", false, ""},
      {"\\x", false, ""},
      {"/etc/passwd", false, ""},
      {"C:\\x", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::string> parts;
    EXPECT_EQ(SplitProjectPath(c.path, parts), c.ok);
    std::string joined;
    for (const std::string& p : parts) joined += (joined.empty() ? "" : "|") + p;
    if (c.ok) {
      EXPECT_EQ(joined, c.joined);
    }
  }
}

TEST(ProjectPaths, ComponentsMatchWithoutCaseAndCp932NamesOnDiskAreFound) {
  test::cTempDir dir;
  dir.Write("BMP/Chara.BMP", "c");
  dir.Write(std::string("bgm/") + "\x8b\xc8.mid", "m");  // "曲.mid" stored as CP932 bytes
  cProjectFolder folder(dir.path());
  EXPECT_EQ(folder.Find("bmp\\chara.bmp"), dir / "BMP/Chara.BMP");
  EXPECT_EQ(folder.Find(Utf8ToCp932("bgm\\曲.MID")), dir / (std::string("bgm/") + "\x8b\xc8.mid"));
  EXPECT_FALSE(folder.Find("bmp\\none.bmp"));
  EXPECT_FALSE(folder.Find("..\\" + dir.path().filename().string() + "\\BMP\\Chara.BMP"));
  // A file created after the listing was cached is found too.
  dir.Write("BMP/New.bmp", "n");
  EXPECT_EQ(folder.Find("bmp\\new.bmp"), dir / "BMP/New.bmp");
  EXPECT_EQ(folder.Place("bmp\\sub\\Out.bmp"), dir / "BMP/sub/Out.bmp");
}

TEST(AtomicFile, UncommittedWritesNeverReachTheTarget) {
  test::cTempDir dir;
  dir.Write("t.dat", "old");
  {
    cAtomicFile f;
    ASSERT_TRUE(f.Open(dir / "t.dat"));
    ASSERT_TRUE(f.Write("new", 3));
  }  // dropped without commit
  EXPECT_EQ(dir.Read("t.dat"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
  ASSERT_TRUE(WriteFileAtomically(dir / "t.dat", std::string(200000, 'x')));
  std::string back;
  ASSERT_TRUE(ReadWholeFile(dir / "t.dat", back));
  EXPECT_EQ(back.size(), 200000u);
  EXPECT_FALSE(ReadWholeFile(dir.path(), back));  // a folder is no file
}

}  // namespace
}  // namespace m4::platform

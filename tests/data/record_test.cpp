// The record image, the file framing, version upgrades and hostile input.
#include <gtest/gtest.h>

#include "data/record.h"
#include "support/data_test_util.h"

namespace m4::data {
namespace {

using test::cBytes;
using test::Hex;

// A record with every field width, a field added in the middle by a later
// version, and a string added later.
class cSampleRecord : public tRecord<cSampleRecord> {
 public:
  // InitRecord fills the declared defaults, so a fresh record holds a = 7, mid = 42, d = 0.5 and s
  // = "x".
  cSampleRecord() { InitRecord(); }
  static const cRecordType& StaticType() {
    // Num and Str take the name, the member's place, an optional default and optionally the
    // version that added the field. Here mid arrives in 300 and late in 500, so a version 200
    // image lacks both. The function-local static builds the type once.
    static const cRecordType t = MakeType<cSampleRecord>("Sample",
        {Num("a", M4_AT(cSampleRecord, a), 7), Num("mid", M4_AT(cSampleRecord, mid), 42, 300), Num("b", M4_AT(cSampleRecord, b)),
         Num("c", M4_AT(cSampleRecord, c)), Num("d", M4_AT(cSampleRecord, d), 0.5), Num("arr", M4_AT(cSampleRecord, arr)),
         Str("s", M4_AT(cSampleRecord, s), "x"), Str("late", M4_AT(cSampleRecord, late), "", 500)});
    return t;
  }
  // Counts each registration, so the version tests can tell how many layouts a load registered.
  void RegisterFields(int32_t version) override {
    ++registrations;
    tRecord::RegisterFields(version);
  }
  int32_t a = 0;
  int32_t mid = 0;
  int16_t b = 0;
  uint8_t c = 0;
  double d = 0;
  // The array is a single numeric field: it adds one to the field count of six but two int32
  // values to the image.
  int32_t arr[2]{};
  std::string s, late;
  int registrations = 0;
};

class cOneString : public tRecord<cOneString> {
 public:
  cOneString() { InitRecord(); }
  static const cRecordType& StaticType() {
    static const cRecordType t = MakeType<cOneString>("OneString", {Str("s", M4_AT(cOneString, s))});
    return t;
  }
  std::string s;
};

class cNothing : public tRecord<cNothing> {
 public:
  cNothing() { InitRecord(); }
  static const cRecordType& StaticType() {
    static const cRecordType t = MakeType<cNothing>("Nothing", {});
    return t;
  }
};

// The record image without the file header.
template <class R>
std::string Image(R& r) {
  // Drops the four-byte version header that SaveImage writes first.
  return test::SaveImage(r).substr(4);
}

TEST(RecordImage, StringsAndEmptyRecordHaveTheirExactBytes) {
  cOneString abc, empty;
  abc.s = "abc";
  // Numeric field count 0, string count 1, then length 4, which counts the closing NUL, then the
  // bytes.
  EXPECT_EQ(Hex(Image(abc)), "00 00 00 00 01 00 00 00 04 00 00 00 61 62 63 00");
  EXPECT_EQ(Hex(Image(empty)), "00 00 00 00 01 00 00 00 01 00 00 00");
  cNothing nothing;
  EXPECT_EQ(Hex(Image(nothing)), "00 00 00 00 00 00 00 00");
  EXPECT_EQ(Hex(test::SaveImage(nothing).substr(0, 4)), "88 03 00 00");  // 904
}

TEST(RecordImage, SaveLoadGivesEqualMembersWithoutCarriageReturns) {
  cSampleRecord in;
  in.a = -5;
  in.mid = 1234567;
  in.b = -300;
  in.c = 250;
  in.d = -1.25;
  in.arr[0] = 1;
  in.arr[1] = 2;
  in.s = "line1\r\nline2\r";
  in.late = test::Sj("日本語");
  cSampleRecord out;
  ASSERT_TRUE(test::LoadImage(out, test::SaveImage(in)));
  EXPECT_EQ(out.a, -5);
  EXPECT_EQ(out.mid, 1234567);
  EXPECT_EQ(out.b, -300);
  EXPECT_EQ(out.c, 250);
  EXPECT_EQ(out.d, -1.25);
  EXPECT_EQ(out.arr[1], 2);
  // Loading drops every CR, the lone trailing one too, not only a CR before an LF.
  EXPECT_EQ(out.s, "line1\nline2");
  EXPECT_EQ(out.late, in.late);
  // Read as stored (the data tool), the CR bytes stay.
  auto f = OpenDataBytesForRead(test::SaveImage(in), "t", true);
  cSampleRecord raw;
  raw.Load(*f);
  EXPECT_EQ(raw.s, in.s);
}

TEST(RecordImage, CurrentVersionIsReadWithOneRegistrationOlderWithTwo) {
  cSampleRecord r;
  std::string file = test::SaveImage(r);
  // Construction and saving may already have registered, so the count restarts from zero here.
  r.registrations = 0;
  ASSERT_TRUE(test::LoadImage(r, file));
  // A current-version file needs only the current layout.
  EXPECT_EQ(r.registrations, 1);
  EXPECT_EQ(r.RegisteredVersion(), DATA_VERSION);

  std::string old = test::SaveImage(r, 200);
  r.registrations = 0;
  ASSERT_TRUE(test::LoadImage(r, old));
  // An older file costs a second registration, and RegisteredVersion still ends at the current
  // version.
  EXPECT_EQ(r.registrations, 2);
  EXPECT_EQ(r.RegisteredVersion(), DATA_VERSION);
}

TEST(RecordImage, OlderFileKeepsNewFieldsAndSavesThemInTheirCurrentPlace) {
  // Version 200: a, b, c, d, arr; strings: s. No "mid", no "late".
  std::string v200 = cBytes().I32(200).I32(5).I32(11).I16(3).U8(4).F64(2.0).I32(8).I32(9).I32(1).Str("q");
  cSampleRecord r;
  r.late = "kept";
  ASSERT_TRUE(test::LoadImage(r, v200));
  EXPECT_EQ(r.a, 11);
  EXPECT_EQ(r.mid, 42);  // default of a field that version 200 lacked
  // late came after version 200, so the load leaves the member as it was.
  EXPECT_EQ(r.late, "kept");
  EXPECT_EQ(r.arr[1], 9);
  // Saved back in the current layout: six numeric fields with mid in its declared place between a
  // and b, then both strings.
  std::string expected = cBytes().I32(904).I32(6).I32(11).I32(42).I16(3).U8(4).F64(2.0).I32(8).I32(9)
                             .I32(2).Str("q").Str("kept");
  EXPECT_EQ(Hex(test::SaveImage(r)), Hex(expected));
}

TEST(RecordImage, FewerEntriesThanRegisteredLeaveTheRestAlone) {
  // One numeric entry (a = 99) and no strings, so mid keeps 42 and s keeps "x" from construction.
  std::string file = cBytes().I32(904).I32(1).I32(99).I32(0);
  cSampleRecord r;
  ASSERT_TRUE(test::LoadImage(r, file));
  EXPECT_EQ(r.a, 99);
  EXPECT_EQ(r.mid, 42);
  EXPECT_EQ(r.s, "x");
}

TEST(FileFraming, NewerAndNegativeVersionsAreRefusedWithTheNewerWording) {
  // 905 is one past the current 904. Negative versions get the same newer-than wording.
  for (int32_t version : {905, -1, INT32_MIN}) {
    SCOPED_TRACE(version);
    test::cTempDir dir;
    dir.Write("f.dat", cBytes().I32(version).I32(0).I32(0));
    cSampleRecord r;
    r.a = 1;
    // The refused file leaves the member untouched and sets g_bNewerFile, which ReportLoadFailure
    // reads to add the newer-version line.
    EXPECT_FALSE(r.LoadFromFile(dir / "f.dat"));
    EXPECT_EQ(g_bNewerFile, 1);
    EXPECT_EQ(r.a, 1);
    test::cCapture seen;
    ReportLoadFailure("data/System.dat");
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0],
              "data/System.dat の読み込みに失敗しました！\n実行ファイル(.exe)より上位のバージョンのファイルは使用できません。");
    // Each failure goes both to a message box and to the report, with the same text.
    EXPECT_EQ(seen.reports, seen.boxes);
  }
  // A missing file leaves the flag as the last file read set it; the next file
  // that is read sets it again.
  cSampleRecord r;
  // A missing file never reaches the version check, so g_bNewerFile stays at 1 from the loop.
  EXPECT_FALSE(r.LoadFromFile("/nonexistent/dir/x.dat"));
  EXPECT_EQ(g_bNewerFile, 1);
  // A header of 903, older than the player, clears the flag and records the version.
  EXPECT_TRUE(OpenDataBytesForRead(cBytes().I32(903), "x"));
  EXPECT_EQ(g_bNewerFile, 0);
  // With the flag clear, the failure text has only its first line.
  EXPECT_EQ(LoadFailureText("a.dat"), "a.dat の読み込みに失敗しました！");
  EXPECT_FALSE(r.LoadFromFile("/nonexistent/dir/x.dat"));
  EXPECT_EQ(g_bNewerFile, 0);
  // The second missing file leaves both the flag and g_nFileVersion as the 903 header set them.
  EXPECT_EQ(g_nFileVersion, 903);
}

// Counts above what version 904 registers (six numeric fields, two strings) are refused. So are
// string lengths below 1, since a length counts the closing NUL, and lengths that run past the end
// of the bytes.
TEST(FileFraming, HostileImagesFailWithoutTouchingTheRecord) {
  const std::string head = cBytes().I32(904);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no header", "\x88\x03"},
      {"no count", head},
      {"field cut short", cBytes().Append(head).I32(1).I16(5)},
      {"more numeric entries than the version has", cBytes().Append(head).I32(7)},
      {"more strings than the version has", cBytes().Append(head).I32(0).I32(3)},
      {"string length 0", cBytes().Append(head).I32(0).I32(1).I32(0)},
      {"negative string length", cBytes().Append(head).I32(0).I32(1).I32(-5)},
      {"string past the end", cBytes().Append(head).I32(0).I32(1).I32(2000000000).Str("abc")},
  };
  // Every case must fail before any member is written, so a and s keep what they had.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::cTempDir dir;
    dir.Write("f.dat", c.bytes);
    cSampleRecord r;
    r.a = 123;
    r.s = "before";
    EXPECT_FALSE(r.LoadFromFile(dir / "f.dat"));
    EXPECT_EQ(r.a, 123);
    EXPECT_EQ(r.s, "before");
  }
}

// A composite with each resize variant.
class cHolder : public tRecord<cHolder> {
 public:
  cHolder() { InitRecord(); }
  static const cRecordType& StaticType() {
    // Sections are read in declaration order after the record's own counts. The init function
    // gives refill two elements, keep three with "third" last, and bytes {1, 2, 3}, so the tests
    // can see what a load kept or replaced.
    static const cRecordType t = MakeType<cHolder>("Holder",
        {Section("refill", M4_AT(cHolder, refill), 0, eResize::Refill),
         Section("keep", M4_AT(cHolder, keep), 0, eResize::Keep),
         Section("tagged", M4_AT(cHolder, tagged), 0, eResize::RefillTagged),
         Section("bytes", M4_AT(cHolder, bytes)), Section("texts", M4_AT(cHolder, texts))},
        [](cDataRecord& r) {
          auto& h = static_cast<cHolder&>(r);
          h.refill.resize(2);
          h.keep.resize(3);
          h.keep[2].s = "third";
          h.bytes = {1, 2, 3};
        });
    return t;
  }
  std::vector<cOneString> refill, keep, tagged;
  std::vector<uint8_t> bytes;
  std::vector<std::string> texts;
};

TEST(CompositeLists, EachResizeVariantReadsAndWritesItsOwnWay) {
  cBytes one;
  one.I32(0).I32(1).Str("e");
  // Two zero counts cover the holder's own fields, then one count per section follows in order.
  // Each element image is its own two counts and its string.
  std::string file = cBytes()
                         .I32(904).I32(0).I32(0)
                         .I32(1).Append(one)              // refill: one element
                         .I32(0)                          // keep: count 0 leaves three
                         .I32(2).I32(0).Append(one).I32(0).Append(one)  // tagged
                         .I32(-1)                         // bytes: kept
                         .I32(2).Str("t1").Str("");
  cHolder h;
  ASSERT_TRUE(test::LoadImage(h, file));
  // Refill replaces the two initial elements with the one read.
  EXPECT_EQ(h.refill.size(), 1u);
  ASSERT_EQ(h.keep.size(), 3u);
  // For keep, a count of 0 leaves the list as it was.
  EXPECT_EQ(h.keep[2].s, "third");
  EXPECT_EQ(h.tagged.size(), 2u);
  // A byte-list count of -1 keeps the bytes as they were.
  EXPECT_EQ(h.bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(h.texts, (std::vector<std::string>{"t1", ""}));

  // Keep with a smaller positive count drops from the end and loads over the rest.
  std::string shrink = cBytes().I32(904).I32(0).I32(0).I32(0).I32(1).Append(one).I32(0).I32(0).I32(0);
  // h still holds the earlier load, and the refill count of 0 now empties it.
  ASSERT_TRUE(test::LoadImage(h, shrink));
  ASSERT_EQ(h.keep.size(), 1u);
  EXPECT_EQ(h.keep[0].s, "e");
  EXPECT_TRUE(h.refill.empty());

  // Written back, tagged elements carry their zero and the image reads the same.
  cHolder again;
  ASSERT_TRUE(test::LoadImage(again, test::SaveImage(h)));
  // Equal saves from the two loads show the tagged elements were written with their zero tags and
  // read back the same way.
  EXPECT_EQ(test::SaveImage(again), test::SaveImage(h));
}

TEST(CompositeLists, KeepReadsOverTheElementsItHasAndAppendsDefaultsForTheRest) {
  // Images that declare no string: kept elements keep theirs, new ones get the default.
  cBytes bare;
  bare.I32(0).I32(0);
  // Keep grows from three to four: elements 0 to 2 are read over in place and element 3 is new.
  std::string grow = cBytes().I32(904).I32(0).I32(0).I32(0)
                         .I32(4).Append(bare).Append(bare).Append(bare).Append(bare)
                         .I32(0).I32(0).I32(0);
  cHolder h;
  h.keep[0].s = "first";
  ASSERT_TRUE(test::LoadImage(h, grow));
  ASSERT_EQ(h.keep.size(), 4u);
  EXPECT_EQ(h.keep[0].s, "first");
  EXPECT_EQ(h.keep[2].s, "third");
  // The new fourth element gets cOneString's default for s, which is empty.
  EXPECT_EQ(h.keep[3].s, "");

  // A list whose second element fails still holds its count.
  std::string cut = cBytes().I32(904).I32(0).I32(0).I32(3).I32(0).I32(1).Str("a").I32(0).I32(5).I32(0).I32(0);
  cHolder c;
  // Load is called on the opened file so that the failure shows on f->Ok(). Refill counts three,
  // the first element reads "a", and the second declares five strings where cOneString has one.
  auto f = OpenDataBytesForRead(cut, "cut");
  ASSERT_TRUE(f);
  c.Load(*f);
  EXPECT_FALSE(f->Ok());
  // The list was sized to its count before the failing element, so it keeps three entries.
  ASSERT_EQ(c.refill.size(), 3u);
  EXPECT_EQ(c.refill[0].s, "a");
}

// Numbers written after the image, next to each other in memory, around a
// list: they are read as runs between the sections.
class cPlaced : public tRecord<cPlaced> {
 public:
  cPlaced() { InitRecord(); }
  static const cRecordType& StaticType() {
    // After fields carry no count in the image. x, y and held follow the record's own strings as
    // one raw run, then comes the items section, then end as a run of its own.
    static const cRecordType t = MakeType<cPlaced>("Placed",
        {Num("kind", M4_AT(cPlaced, kind)), Str("name", M4_AT(cPlaced, name)), After("x", M4_AT(cPlaced, x)),
         After("y", M4_AT(cPlaced, y)), After("held", M4_AT(cPlaced, held), -1),
         Section("items", M4_AT(cPlaced, items), 0, eResize::Refill), After("end", M4_AT(cPlaced, end), 5)});
    return t;
  }
  uint8_t kind = 0;
  std::string name;
  int16_t x = 0, y = 0;
  int32_t held = 0;
  std::vector<cOneString> items;
  int32_t end = 0;
};

TEST(CompositeLists, NumbersAfterTheImageLandInTheirMembersAroundTheSections) {
  // Header, one numeric field kind = 3, one string "n", then the run x = -2, y = 7, held = 9, the
  // items section with one element, and end = 123.
  std::string file = cBytes().I32(904).I32(1).U8(3).I32(1).Str("n").I16(-2).I16(7).I32(9)
                         .I32(1).I32(0).I32(1).Str("i").I32(123);
  cPlaced p;
  ASSERT_TRUE(test::LoadImage(p, file));
  EXPECT_EQ(p.kind, 3);
  EXPECT_EQ(p.name, "n");
  EXPECT_EQ(p.x, -2);
  EXPECT_EQ(p.y, 7);
  EXPECT_EQ(p.held, 9);
  ASSERT_EQ(p.items.size(), 1u);
  EXPECT_EQ(p.items[0].s, "i");
  EXPECT_EQ(p.end, 123);
  // Saving writes the same layout back byte for byte.
  EXPECT_EQ(test::SaveImage(p), file);
  // Cut inside the run: the file fails.
  cPlaced q;
  // 22 bytes end inside the x, y, held run.
  EXPECT_FALSE(test::LoadImage(q, file.substr(0, 22)));
}

TEST(CompositeLists, HugeCountsFailAtOnce) {
  // Refill claims two billion elements with only a few bytes left, so the load fails instead of
  // reading on.
  std::string file = cBytes().I32(904).I32(0).I32(0).I32(2000000000);
  file.resize(100, '\0');
  cHolder h;
  EXPECT_FALSE(test::LoadImage(h, file));
  // Here the two-billion count belongs to the byte list, after refill, keep and tagged counts of
  // 0.
  std::string bytes = cBytes().I32(904).I32(0).I32(0).I32(0).I32(0).I32(0).I32(2000000000);
  bytes.resize(100, '\0');
  EXPECT_FALSE(test::LoadImage(h, bytes));
}

// Number-only elements (the shape of frames and conditions), with a fix-up
// that sees each loaded element.
class cPoint : public tRecord<cPoint> {
 public:
  cPoint() { InitRecord(); }
  static const cRecordType& StaticType() {
    // Defaults are x = 7, y = -2 and z = 9. The fix-up runs after each element loads and sets
    // fixed to twice x.
    static const cRecordType t = MakeType<cPoint>("Point",
        {Num("x", M4_AT(cPoint, x), 7), Num("y", M4_AT(cPoint, y), -2), Num("z", M4_AT(cPoint, z), 9)}, nullptr,
        [](cDataRecord& r, cDataFile&) { static_cast<cPoint&>(r).fixed = static_cast<cPoint&>(r).x * 2; });
    return t;
  }
  int32_t x = 0;
  int16_t y = 0;
  uint8_t z = 0;
  int32_t fixed = 0;
};

class cPoints : public tRecord<cPoints> {
 public:
  cPoints() { InitRecord(); }
  static const cRecordType& StaticType() {
    static const cRecordType t = MakeType<cPoints>("Points",
        {Section("list", M4_AT(cPoints, list), 0, eResize::Refill),
         Section("tagged", M4_AT(cPoints, tagged), 0, eResize::RefillTagged)});
    return t;
  }
  std::vector<cPoint> list, tagged;
};

TEST(CompositeLists, NumberOnlyElementsReadEveryImageShapeAsTheRecordLoadDoes) {
  // One element image: numeric count 3, then x, y and z, then string count 0, fifteen bytes in
  // all.
  auto point = [](int32_t x, int16_t y, uint8_t z) { return cBytes().I32(3).I32(x).I16(y).U8(z).I32(0).str(); };
  const std::string head = cBytes().I32(904).I32(0).I32(0);
  // Full images, an image that declares one field (the rest keep their
  // defaults), then a full one again; tagged elements carry their zero.
  std::string file = cBytes()
                         .Append(head)
                         .I32(3).Append(point(1, -1, 200)).I32(1).I32(5).I32(0).Append(point(3, 300, 4))
                         .I32(2).I32(0).Append(point(10, 11, 12)).I32(0).Append(point(20, 21, 22));
  // The second list element declares one numeric field, x = 5, and no string, so y and z keep -2
  // and 9.
  cPoints p;
  ASSERT_TRUE(test::LoadImage(p, file));
  ASSERT_EQ(p.list.size(), 3u);
  EXPECT_EQ(p.list[0].x, 1);
  EXPECT_EQ(p.list[0].y, -1);
  EXPECT_EQ(p.list[0].z, 200);
  EXPECT_EQ(p.list[1].x, 5);
  EXPECT_EQ(p.list[1].y, -2);
  EXPECT_EQ(p.list[1].z, 9);
  EXPECT_EQ(p.list[2].y, 300);
  // The fix-up ran for each element, so fixed is twice x.
  for (const cPoint& e : p.list) EXPECT_EQ(e.fixed, e.x * 2);
  ASSERT_EQ(p.tagged.size(), 2u);
  EXPECT_EQ(p.tagged[1].x, 20);
  EXPECT_EQ(p.tagged[1].z, 22);
  EXPECT_EQ(p.tagged[1].fixed, 40);
  cPoints again;
  ASSERT_TRUE(test::LoadImage(again, test::SaveImage(p)));
  EXPECT_EQ(test::SaveImage(again), test::SaveImage(p));

  // An element that declares a string, or one cut short, fails the file where
  // the record load fails it.
  const struct {
    const char* what;
    std::string bytes;
    const char* problem;
  } bad[] = {
      {"string in a number-only element", cBytes().Append(head).I32(2).Append(point(1, 2, 3)).I32(3).I32(1).I16(2).U8(3).I32(1).Str(""),
       "Point declares 1 strings, version 904 has 0 at byte 46"},
      {"element cut short", cBytes().Append(head).I32(2).Append(point(1, 2, 3)).I32(3).I32(1).I16(2), "file ends early at byte 35"},
  };
  // Offsets: the head takes 12 bytes, the list count ends at 16, the first point at 31, and the
  // second element's numeric count at 35. The first case fails at 46, just past its string count.
  // The second fails at 35, where the three fields should begin, although six of their seven bytes
  // are present.
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    auto f = OpenDataBytesForRead(c.bytes, "points");
    ASSERT_TRUE(f);
    cPoints q;
    q.Load(*f);
    EXPECT_FALSE(f->Ok());
    // Problem gives the type, the counts and the byte offset of the failure.
    EXPECT_EQ(f->Problem(), c.problem);
  }
}

TEST(RecordBase, ResetZeroesAndCopyFromCopiesFieldsOnly) {
  cSampleRecord a;
  // Construction applied the declared defaults.
  EXPECT_EQ(a.a, 7);
  EXPECT_EQ(a.s, "x");
  // ResetToDefaults sets zero and empty, not the declared 7 and "x".
  a.ResetToDefaults();
  EXPECT_EQ(a.a, 0);
  EXPECT_EQ(a.d, 0.0);
  EXPECT_EQ(a.s, "");
  cSampleRecord b;
  b.a = 9;
  b.late = "l";
  // CopyFrom brings over the declared fields, late included.
  a.CopyFrom(b);
  EXPECT_EQ(a.a, 9);
  EXPECT_EQ(a.late, "l");
  // arr counts as one of the six numeric fields.
  EXPECT_EQ(a.NumericFields().size(), 6u);
  EXPECT_EQ(a.StringFields().size(), 2u);
}

TEST(SaveToFile, ReplacesAtomicallyAndKeepsTheOldFileOnFailure) {
  test::cTempDir dir;
  cOneString r;
  r.s = "first";
  ASSERT_TRUE(r.SaveToFile(dir / "f.dat"));
  std::string first = dir.Read("f.dat");
  r.s.assign(kMaxSavedString + 1, 'x');  // too long for the editor's buffer
  // A refused save leaves the previous file in place.
  EXPECT_FALSE(r.SaveToFile(dir / "f.dat"));
  EXPECT_EQ(dir.Read("f.dat"), first);
  r.s.assign(kMaxSavedString, 'x');
  EXPECT_TRUE(r.SaveToFile(dir / "f.dat"));
  // A missing folder is not created, so the save fails.
  EXPECT_FALSE(r.SaveToFile(dir / "missing" / "f.dat"));
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  // A NUL inside a string ends it in the file.
  r.s = std::string("ab\0cd", 5);
  // The length field is 3, for "ab" plus the NUL, and "cd" is dropped.
  EXPECT_EQ(Hex(Image(r)), "00 00 00 00 01 00 00 00 03 00 00 00 61 62 00");
}

}  // namespace
}  // namespace m4::data

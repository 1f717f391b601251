// The text form of every file kind: dump then pack gives the same bytes, at the
// current version and at old ones, and bad text is refused with a reason.
#include <gtest/gtest.h>

#include "data/common_palette.h"
#include "data/database.h"
#include "data/file_kinds.h"
#include "data/play_status.h"
#include "data/replay.h"
#include "data/stage.h"
#include "data/record_json.h"
#include "data/system_data.h"
#include "data/user_data.h"
#include "data/world_map.h"
#include "support/data_test_util.h"

namespace m4::data {
namespace {

// Fills every field and section that `version` has with values that differ
// from field to field, strings with CR bytes, Japanese text and bytes that
// have no UTF-8 form among them.
void Scribble(cDataRecord& r, int seed, int32_t version, int depth = 0) {
  // i starts at the seed and rises for every field, including those skipped for this version, so a
  // field's value depends on its position in the type.
  int i = seed;
  for (const cFieldDesc& f : r.Type().fields) {
    ++i;
    if (!f.InVersion(version)) continue;
    void* p = r.At(f);
    switch (f.kind) {
      case eFieldKind::Int:
        // Signed values fall in -100..99 and unsigned ones in 0..199; for example i=3, k=0 gives
        // 111, which is 11 when signed.
        for (int k = 0; k < f.count; ++k) SetInt(p, f, f.isSigned ? (i * 37 + k) % 200 - 100 : (i * 37 + k) % 200, k);
        break;
      case eFieldKind::Real:
        for (int k = 0; k < f.count; ++k) SetReal(p, i * 0.1 + k, k);
        break;
      case eFieldKind::String: {
        const std::string kinds[] = {"s" + std::to_string(i), test::Sj("名前\r\n表"), "", "\x85\x40x"};
        *static_cast<std::string*>(p) = kinds[i % 4];
        break;
      }
      case eFieldKind::List:
        // Shrinking to zero first drops any old elements so that every element is built fresh. The
        // two elements at shallow depths and none from depth 2 keep the recursion bounded.
        f.list->resize(p, 0);
        f.list->resize(p, depth < 2 ? 2 : 0);
        // Element k is seeded with i + 5k, so sibling elements differ.
        for (size_t k = 0; k < f.list->size(p); ++k) Scribble(f.list->at(p, k), i + static_cast<int>(k) * 5, version, depth + 1);
        break;
      case eFieldKind::Numbers: {
        // Numbers fields always get exactly three entries.
        f.numbers->resize(p, 3);
        for (int k = 0; k < 3; ++k) SetInt(f.numbers->data(p), f, (i + k) % 100, k);
        break;
      }
      case eFieldKind::Strings:
        *static_cast<std::vector<std::string>*>(p) = {"t" + std::to_string(i), test::Sj("テキスト")};
        break;
      case eFieldKind::Embedded:
        for (int k = 0; k < f.count; ++k) Scribble(f.embed->at(p, static_cast<size_t>(k)), i + k * 3, version, depth + 1);
        break;
      case eFieldKind::Optional:
        // Optional sections are filled only above depth 2, which ends the nesting the same way as
        // for lists.
        if (depth >= 2) break;
        f.embed->emplace(p);
        Scribble(f.embed->at(p, 0), i, version, depth + 1);
        break;
    }
  }
}

template <class T>
std::string RecordFile(int32_t version) {
  T r;
  Scribble(r, 1, version);
  return test::SaveImage(r, version);
}

template <class T>
std::string TableFile(int32_t version) {
  // Three entries seeded 0, 11 and 22, written as a table.
  std::vector<T> list(3);
  for (size_t k = 0; k < list.size(); ++k) Scribble(list[k], static_cast<int>(k) * 11, version);
  auto f = OpenDataBytesForWrite(version);
  SaveTableFile(*f, list);
  return f->Bytes();
}

// A replay: stage, input streams, and from 173 the play status.
std::string ReplayFile(int32_t version) {
  cStage stage;
  cReplay replay;
  cPlayStatus status;
  Scribble(stage, 3, version);
  Scribble(replay, 5, version);
  Scribble(status, 7, version);
  auto f = OpenDataBytesForWrite(version);
  // The parts follow one another in one buffer in this order; the dump must split them in the same
  // order.
  stage.Save(*f);
  replay.Save(*f);
  if (version > 172) status.Save(*f);
  return f->Bytes();
}

struct cSample {
  const char* kind;
  std::string (*make)(int32_t version);
};
// Each kind name the text form knows is paired with a maker of sample bytes; Story and Challenge
// share the cPlayStatus record.
const cSample kSamples[] = {
    {"System", &RecordFile<cSystemData>},   {"WorldMap", &RecordFile<cWorldMap>},
    {"Option", &RecordFile<cOption>},       {"Boot", &RecordFile<cBootChoice>},
    {"Window", &RecordFile<cWindowPlace>},  {"AnimeSet", &TableFile<cAnimeSet>},
    {"Anime", &TableFile<cAnime>},          {"BmpCharaExc", &TableFile<cBmpCharaExc>},
    {"SwordType", &TableFile<cSwordType>},  {"Effect", &TableFile<cEffect>},
    {"CharaEffect", &TableFile<cCharaEffect>}, {"ScrEffect", &TableFile<cScrEffect>},
    {"Picture", &TableFile<cPicture>},      {"Sound", &TableFile<cSound>},
    {"Bgm", &TableFile<cBgm>},
    {"Stage", &RecordFile<cStage>},         {"CommonPalette", &RecordFile<cCommonPalette>},
    {"Story", &RecordFile<cPlayStatus>},    {"Challenge", &RecordFile<cPlayStatus>},
    {"Replay", &ReplayFile},
};

TEST(FileKinds, DumpThenPackGivesTheSameBytesForEveryKindAndVersion) {
  for (const cSample& s : kSamples) {
    for (int32_t version : {DATA_VERSION, 500, 150, 0}) {
      SCOPED_TRACE(testing::Message() << s.kind << " " << version);
      const cFileKind* kind = KindByName(s.kind);
      ASSERT_NE(kind, nullptr);
      // At 500 four junk bytes are appended, so bytes after the last record must also survive dump
      // and pack.
      std::string bytes = s.make(version) + (version == 500 ? "junk" : "");
      cJson json;
      std::string error, packed;
      ASSERT_TRUE(kind->dump(bytes, json, error)) << error;
      cJson reparsed;
      // The text is printed and parsed again, so pack sees only what survives the text form.
      ASSERT_TRUE(cJson::Parse(json.Dump(), reparsed, error)) << error;
      ASSERT_TRUE(kind->pack(reparsed, packed, error)) << error;
      // The comparison is done as hex so that a failure shows the differing bytes.
      EXPECT_EQ(test::Hex(packed), test::Hex(bytes));
    }
  }
  // Lookup goes by file name without regard to case, and Bmp_CharaExc.dat maps to the kind named
  // without the underscore. Unknown names give nullptr.
  EXPECT_EQ(KindForFile("proj/data/database/BGM.DAT"), KindByName("Bgm"));
  EXPECT_EQ(KindForFile("x/Bmp_CharaExc.dat")->name, std::string("BmpCharaExc"));
  EXPECT_EQ(KindForFile("x/Unknown.dat"), nullptr);
}

TEST(FileKinds, TextFormNamesFieldsAndShowsStringsAsUtf8) {
  // Only the title is set; extraLifeStep, texts and iniKeys show the default values of cSystemData
  // under their field names.
  cSystemData s;
  s.m_strTitle = test::Sj("ゲーム");
  std::string error;
  cJson json;
  ASSERT_TRUE(KindByName("System")->dump(test::SaveImage(s), json, error));
  const cJson* rec = json.Get("record");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->Get("title")->Str(), "ゲーム");
  int64_t v;
  ASSERT_TRUE(rec->Get("extraLifeStep")->GetInt(v));
  EXPECT_EQ(v, 100);
  EXPECT_EQ(rec->Get("texts")->Items()[2].Str(), "スコア");
  EXPECT_EQ(rec->Get("iniKeys")->Items()[0].Get("name")->Str(), "Direct3D");
  ASSERT_TRUE(json.Get("version")->GetInt(v));
  EXPECT_EQ(v, 904);
}

// Upgrade loads a 510 file, which runs the load fix-ups (type 6 gets 8 in parameter 4), and saves
// it at DATA_VERSION.
TEST(FileKinds, UpgradeSavesOldFilesAtTheCurrentVersion) {
  std::vector<cScrEffect> list(2);
  list[1].m_nType = 6;
  auto f = OpenDataBytesForWrite(510);
  SaveTableFile(*f, list);
  std::string out, error;
  ASSERT_TRUE(KindByName("ScrEffect")->upgrade(f->Bytes(), out, error)) << error;
  std::vector<cScrEffect> back;
  auto r = OpenDataBytesForRead(out, "t");
  ASSERT_TRUE(r && LoadTableFile(*r, back));
  EXPECT_EQ(r->Version(), DATA_VERSION);
  EXPECT_EQ(back[1].m_aParam[4], 8);
  std::vector<std::string> notes;
  // Check reports the version, the entry count and every value that loading changed.
  ASSERT_TRUE(KindByName("ScrEffect")->check(f->Bytes(), notes, error));
  EXPECT_EQ(notes, (std::vector<std::string>{"version 510 (upgraded on load)", "2 entries",
                                              "changed on load: entries[1].params[4]: 0 -> 8"}));
}

TEST(FileKinds, BadTextAndBadFilesAreRefusedWithAReason) {
  struct Case {
    const char* kind;
    const char* json;
    const char* error;
  } cases[] = {
      {"Bgm", R"({"kind":"Bgm","version":905,"entries":[]})", "version"},
      {"Bgm", R"({"kind":"Bgm","version":904,"entries":[{"nmae":"x"}]})", "Bgm.nmae: no such field"},
      {"Bgm", R"({"kind":"Bgm","version":800,"entries":[{"extra":1}]})", "not in version 800"},
      {"Boot", R"({"kind":"Boot","version":904,"record":{"backEnd":2147483648}})", "bad number"},
      {"System", R"({"kind":"System","version":904,"record":{"transRed":256}})", "bad number"},
      {"Option", R"({"kind":"Option","version":904,"record":{"rankingName":{"cp932":"8"}}})", "bad string"},
      {"Option", R"({"kind":"Option","version":904})", "missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    cJson json;
    std::string error, bytes;
    ASSERT_TRUE(cJson::Parse(c.json, json, error)) << error;
    EXPECT_FALSE(KindByName(c.kind)->pack(json, bytes, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  cJson json;
  std::string error;
  // Refused texts include an unclosed object, a trailing comma, text after the value, a lone
  // surrogate escape and a number with a leading zero.
  for (const char* bad : {"{", "[1,]", "{\"a\":1}x", "\"\\ud800\"", "01x"})
    EXPECT_FALSE(cJson::Parse(bad, json, error)) << bad;
  // Binary input newer than the program is refused by dump with "newer" in the error.
  EXPECT_FALSE(KindByName("Bgm")->dump(test::cBytes().I32(905).I32(0), json, error));
  EXPECT_NE(error.find("newer"), std::string::npos);
  // KeyConfig is fixed-size bytes. 107 zero bytes are refused, while the default bytes go through
  // dump and pack unchanged.
  EXPECT_FALSE(KindByName("KeyConfig")->dump(std::string(107, '\0'), json, error));
  ASSERT_TRUE(KindByName("KeyConfig")->dump(cKeyConfig::Defaults().ToBytes(), json, error));
  std::string back;
  ASSERT_TRUE(KindByName("KeyConfig")->pack(json, back, error));
  EXPECT_EQ(back, cKeyConfig::Defaults().ToBytes());
}

}  // namespace
}  // namespace m4::data

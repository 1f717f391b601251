/*
 * Describes each database record type as a list of named fields, with optional hooks for a fresh
 * record and for a record that was read; it also holds the effect parameter tables and loads the
 * ten project tables into the process-wide database. Each StaticType builds its cRecordType once,
 * on its first call. The third MakeType argument receives the bare record, and the fourth receives
 * the record with its file, so upgrades can test the file's version. LoadDatabase reads every
 * table through LoadTable, which reads into a copy and swaps it in only on success. Only then is
 * the database marked as loaded.
 */
#include "data/database.h"

#include "data/project_files.h"
#include "platform/text_encoding.h"

namespace m4::data {

namespace {

// Files before 153 kept another meaning in the number after the name.
template <class T>
void ClearTagBefore153(cDataRecord& r, cDataFile& file) {
  // Only this one field is cleared; a file at 153 or later keeps the number as read. The cast is
  // to the concrete type because cDataRecord itself has no m_nTag.
  if (file.Version() < 153) static_cast<T&>(r).m_nTag = 0;
}

// The fields that most entries start with: a name, the number cleared before
// 153 (which arrived in `tagFrom`), and a file; then the entry's own fields.
template <class T>
std::vector<cFieldDesc> NamedFile(int32_t tagFrom, std::initializer_list<cFieldDesc> more = {}) {
  // The three shared fields come first in every list built here, and `more` is appended after
  // them, so an entry's own fields always follow the file name; cBgm, for example, ends up as
  // name, tag, file, extra.
  std::vector<cFieldDesc> f = {Str("name", M4_AT(T, m_strName)), Num("tag", M4_AT(T, m_nTag), 0, tagFrom),
                               Str("file", M4_AT(T, m_strFile))};
  f.insert(f.end(), more);
  return f;
}

}  // namespace

// Built on the first call and shared by every cPicture; the fourth argument receives each record
// together with its file, which is how ClearTagBefore153 sees the version.
const cRecordType& cPicture::StaticType() {
  static const cRecordType t = MakeType<cPicture>("Picture",
      NamedFile<cPicture>(151),
      nullptr, &ClearTagBefore153<cPicture>);
  return t;
}

const cRecordType& cSound::StaticType() {
  static const cRecordType t = MakeType<cSound>("Sound",
      NamedFile<cSound>(151),
      nullptr, &ClearTagBefore153<cSound>);
  return t;
}

// The extra number follows the shared three fields, with 814 in the place where the tag has 151.
const cRecordType& cBgm::StaticType() {
  static const cRecordType t = MakeType<cBgm>("Bgm",
      NamedFile<cBgm>(151, {Num("extra", M4_AT(cBgm, m_nExtra), 0, 814)}),
      nullptr, &ClearTagBefore153<cBgm>);
  return t;
}

// Both unit fields follow the shared three; the tag here carries 152 rather than the 151 of the
// other named-file types.
const cRecordType& cBmpCharaExc::StaticType() {
  static const cRecordType t = MakeType<cBmpCharaExc>("BmpCharaExc",
      NamedFile<cBmpCharaExc>(152, {Num("customUnit", M4_AT(cBmpCharaExc, m_nCustomUnit), 0, 172),
                                    Num("unit", M4_AT(cBmpCharaExc, m_nUnit), 0, 172)}),
      nullptr, &ClearTagBefore153<cBmpCharaExc>);
  return t;
}

// Ten plain numbers, one per array slot in order; only v3 and v4 carry the extra 0 and 138
// arguments.
const cRecordType& cSwordFrame::StaticType() {
  static const cRecordType t = MakeType<cSwordFrame>("SwordFrame", {
      Num("v1", M4_AT(cSwordFrame, m_aValue[0])), Num("v2", M4_AT(cSwordFrame, m_aValue[1])),
      Num("v3", M4_AT(cSwordFrame, m_aValue[2]), 0, 138), Num("v4", M4_AT(cSwordFrame, m_aValue[3]), 0, 138),
      Num("v5", M4_AT(cSwordFrame, m_aValue[4])), Num("v6", M4_AT(cSwordFrame, m_aValue[5])),
      Num("v7", M4_AT(cSwordFrame, m_aValue[6])), Num("v8", M4_AT(cSwordFrame, m_aValue[7])),
      Num("v9", M4_AT(cSwordFrame, m_aValue[8])), Num("v10", M4_AT(cSwordFrame, m_aValue[9]))});
  return t;
}

// Laid out by hand rather than through NamedFile because it has two file names; the frames section
// follows them, so the frame count and entries come last.
const cRecordType& cSwordType::StaticType() {
  static const cRecordType t = MakeType<cSwordType>("SwordType",
      {Str("name", M4_AT(cSwordType, m_strName)), Num("tag", M4_AT(cSwordType, m_nTag), 0, 151),
       Str("file1", M4_AT(cSwordType, m_strFile1)), Str("file2", M4_AT(cSwordType, m_strFile2)),
       Section("frames", M4_AT(cSwordType, m_Frames), 0, eResize::Refill)},
      nullptr, &ClearTagBefore153<cSwordType>);
  return t;
}

void FixTable(cDataFile& file, std::vector<cSwordType>& list) {
  // Only the length changes and the entries keep their order: a version 700 file with 200 sword
  // types ends with entries 0 to 127, while a version 828 file with 200 keeps all 200, as does an
  // old file holding 128 or fewer.
  if (file.Version() < 828 && list.size() > 128) list.resize(128);
}

const cRecordType& cEffectFrame::StaticType() {
  static const cRecordType t = MakeType<cEffectFrame>("EffectFrame",
      {Num("v1", M4_AT(cEffectFrame, m_nValue1)), Num("v2", M4_AT(cEffectFrame, m_nValue2))});
  return t;
}

const cRecordType& cEffect::StaticType() {
  static const cRecordType t = MakeType<cEffect>("Effect",
      NamedFile<cEffect>(151, {Num("v1", M4_AT(cEffect, m_nValue1)), Num("v2", M4_AT(cEffect, m_nValue2)),
                               Num("v3", M4_AT(cEffect, m_nValue3)),
                               Section("frames", M4_AT(cEffect, m_Frames), 0, eResize::Refill)}),
      nullptr, &ClearTagBefore153<cEffect>);
  return t;
}

const cRecordType& cAnimeFrame::StaticType() {
  static const cRecordType t = MakeType<cAnimeFrame>("AnimeFrame",
      {Num("value", M4_AT(cAnimeFrame, m_nValue)), Num("duration", M4_AT(cAnimeFrame, m_nDuration)),
       Num("flag", M4_AT(cAnimeFrame, m_nFlag))});
  return t;
}

// The third argument gives every new anime one frame before anything is read; p2 carries 1 where
// the other two params carry 0.
const cRecordType& cAnime::StaticType() {
  static const cRecordType t = MakeType<cAnime>("Anime",
      {Str("name", M4_AT(cAnime, m_strName)), Num("p1", M4_AT(cAnime, m_nParam1), 0, 55),
       Num("p2", M4_AT(cAnime, m_nParam2), 1, 55), Num("p3", M4_AT(cAnime, m_nParam3), 0, 55),
       Section("frames", M4_AT(cAnime, m_Frames), 0, eResize::Refill)},
      [](cDataRecord& r) { static_cast<cAnime&>(r).m_Frames.resize(1); });
  return t;
}

namespace {

// Prepares a fresh set with the four standard animations; the names are stored after conversion to
// CP932, not as the UTF-8 literals written here.
void DefaultAnimeSet(cDataRecord& r) {
  static const char* const kNames[] = {"立ち", "立ち移動", "飛行", "飛行移動"};
  auto& set = static_cast<cAnimeSet&>(r);
  set.m_Animes.resize(4);
  for (int i = 0; i < 4; ++i) set.m_Animes[i].m_strName = platform::Utf8ToCp932(kNames[i]);
}

void UpgradeAnimeSet(cDataRecord& r, cDataFile& file) {
  auto& set = static_cast<cAnimeSet&>(r);
  // Before 119 a set could hold any number of animations; until 128 the
  // entries 2 and 3 had other names.
  if (file.Version() < 128) {
    // Resizing drops any animations past the fourth and adds empty ones to a shorter list, so
    // indices 2 and 3 exist before they are renamed.
    set.m_Animes.resize(4);
    // Converted once per process, on first use, and reused for every old set.
    static const std::string kFly = platform::Utf8ToCp932("飛行");
    static const std::string kFlyMove = platform::Utf8ToCp932("飛行移動");
    set.m_Animes[2].m_strName = kFly;
    set.m_Animes[3].m_strName = kFlyMove;
  }
}

}  // namespace

// DefaultAnimeSet prepares each new set, and UpgradeAnimeSet receives each set that was read
// together with its file.
const cRecordType& cAnimeSet::StaticType() {
  static const cRecordType t = MakeType<cAnimeSet>("AnimeSet",
      {Str("name", M4_AT(cAnimeSet, m_strName)), Num("invincibleOffset", M4_AT(cAnimeSet, m_nInvincibleOffset), 4),
       Num("blockOffset", M4_AT(cAnimeSet, m_nBlockOffset), 8),
       Num("flyerOffset", M4_AT(cAnimeSet, m_nFlyerOffset), 0, 119),
       Section("animes", M4_AT(cAnimeSet, m_Animes), 0, eResize::Refill)},
      &DefaultAnimeSet, &UpgradeAnimeSet);
  return t;
}

namespace {

// Files up to 510 predate the roughness parameter of the wave and circle
// effects; they get the value those effects then used.
void UpgradeCharaEffect(cDataRecord& r, cDataFile& file) {
  auto& e = static_cast<cCharaEffect&>(r);
  // Version 510 itself counts as old; only files after it return untouched.
  if (file.Version() > 510) return;
  // The value written is the default that kChara gives the roughness slot of the same type: the
  // fifth parameter of types 4 and 5 and the fourth of type 10, 2 in each case.
  if (e.m_nType == 4 || e.m_nType == 5) e.m_aParam[4] = 2;
  else if (e.m_nType == 10) e.m_aParam[3] = 2;
}

void UpgradeScrEffect(cDataRecord& r, cDataFile& file) {
  auto& e = static_cast<cScrEffect&>(r);
  if (file.Version() > 510) return;
  // As in UpgradeCharaEffect, each value matches kScr's default for that slot: 8 for type 6, 10
  // for type 7, and 8 for the fourth parameter of type 10.
  if (e.m_nType == 6) e.m_aParam[4] = 8;
  else if (e.m_nType == 7) e.m_aParam[4] = 10;
  else if (e.m_nType == 10) e.m_aParam[3] = 8;
}

// The five parameters are one array entry here; a file may also declare them
// as five entries (the bytes are the same), and both are read.
template <class T>
std::vector<cFieldDesc> EffectFields() {
  // Shared by both effect types, so character and screen effects are stored in the same layout and
  // differ only in which table gives their parameters meaning.
  return {Str("name", M4_AT(T, m_strName)), Num("type", M4_AT(T, m_nType)),
          AnyEntryCount(Num("params", M4_AT(T, m_aParam)))};
}

}  // namespace

const cRecordType& cCharaEffect::StaticType() {
  static const cRecordType t = MakeType<cCharaEffect>("CharaEffect", EffectFields<cCharaEffect>(), nullptr, &UpgradeCharaEffect);
  return t;
}

const cRecordType& cScrEffect::StaticType() {
  static const cRecordType t = MakeType<cScrEffect>("ScrEffect", EffectFields<cScrEffect>(), nullptr, &UpgradeScrEffect);
  return t;
}

namespace {

// The entry for an unused parameter slot: empty label, with range and default all 0. kTime5 and
// kTime10 differ only in the default duration.
constexpr cEffectParam kNone{"", 0, 0, 0};
constexpr cEffectParam kTime5{"実行時間(1/10s)", 1, 9999, 5};
constexpr cEffectParam kTime10{"実行時間(1/10s)", 1, 9999, 10};

// Indexed by effect type, so the order of the rows is the numbering that m_nType uses; each row
// lists five parameters as label, minimum, maximum and default.
constexpr std::array<cEffectTypeInfo, kCharaEffectTypes> kChara = {{
    {"none", {kNone, kNone, kNone, kNone, kNone}},
    {"破裂", {kTime5, {"開始位置(dot)", 0, 999, 0}, {"終了位置(dot)", 0, 999, 32}, kNone, kNone}},
    {"分割（横）", {kTime5, {"開始位置(dot)", 0, 999, 0}, {"終了位置(dot)", 0, 999, 32}, {"分割数", 2, 16, 4}, kNone}},
    {"分割（縦）", {kTime5, {"開始位置(dot)", 0, 999, 0}, {"終了位置(dot)", 0, 999, 32}, {"分割数", 2, 16, 4}, kNone}},
    {"波（横）", {kTime5, {"開始幅(dot)", 0, 999, 0}, {"終了幅(dot)", 0, 999, 32}, {"波の数", 2, 16, 2}, {"波の粗さ(dot)", 1, 4, 2}}},
    {"波（縦）", {kTime5, {"開始幅(dot)", 0, 999, 0}, {"終了幅(dot)", 0, 999, 32}, {"波の数", 2, 16, 2}, {"波の粗さ(dot)", 1, 4, 2}}},
    {"点滅", {kTime10, {"点滅間隔(1/60s)", 1, 9999, 2}, kNone, kNone, kNone}},
    {"回転A", {kTime10, {"開始角度", 0, 9999, 0}, {"終了角度", 0, 9999, 1440}, kNone, kNone}},
    {"回転B", {kTime10, {"開始角度", 0, 9999, 0}, {"終了角度", 0, 9999, 1440}, kNone, kNone}},
    {"回転（奥）", {kTime10, {"開始位置(dot)", 0, 9999, 0}, {"終了位置(dot)", 0, 9999, 256}, kNone, kNone}},
    {"円", {kTime5, {"開始半径(dot)", 0, 32, 32}, {"終了半径(dot)", 0, 32, 0}, {"円の粗さ(dot)", 1, 4, 2}, kNone}},
    {"拡大", {kTime10, {"開始幅(dot)", 0, 320, 32}, {"終了幅(dot)", 0, 320, 64}, kNone, kNone}},
    {"レンズ", {kTime10, {"開始距離", 0, 100, 100}, {"終了距離", 0, 100, 5}, {"ズレX(dot)", -16, 16, 0}, {"ズレY(dot)", -16, 16, 0}}},
    {"色変化", {kTime10, {"開始合成度", 1, 4, 1}, {"終了合成度", 1, 4, 1}, {"色", 16, 207, 16}, kNone}},
    {"半透明", {kTime10, {"点滅間隔(1/60s)", 1, 9999, 9999}, kNone, kNone, kNone}},
    {"モザイク", {kTime10, {"開始強度", 1, 16, 1}, {"終了強度", 1, 16, 8}, kNone, kNone}},
    {"ぼかし", {kTime10, {"開始強度", 1, 4, 1}, {"終了強度", 1, 4, 4}, kNone, kNone}},
}};

// The screen table has its own numbering, and the same name can sit at another index than in
// kChara (the horizontal split is 2 there, 4 here), so a type only means something together with
// its own table.
constexpr std::array<cEffectTypeInfo, kScrEffectTypes> kScr = {{
    {"none", {kNone, kNone, kNone, kNone, kNone}},
    {"移動", {kTime10, {"開始座標X(dot)", -640, 640, 0}, {"開始座標Y(dot)", -480, 480, 0}, {"終了座標X(dot)", -640, 640, 640}, {"終了座標Y(dot)", -480, 480, 0}}},
    {"振動（横）", {kTime10, {"振動幅(dot)", 1, 640, 4}, {"振動回数", 1, 9999, 4}, kNone, kNone}},
    {"振動（縦）", {kTime10, {"振動幅(dot)", 1, 480, 4}, {"振動回数", 1, 9999, 4}, kNone, kNone}},
    {"分割（横）", {kTime10, {"開始位置(dot)", 0, 640, 0}, {"終了位置(dot)", 0, 640, 640}, {"分割数", 2, 240, 15}, kNone}},
    {"分割（縦）", {kTime10, {"開始位置(dot)", 0, 480, 0}, {"終了位置(dot)", 0, 480, 480}, {"分割数", 2, 320, 20}, kNone}},
    {"波（横）", {kTime10, {"開始幅(dot)", 0, 640, 0}, {"終了幅(dot)", 0, 640, 640}, {"波の数", 2, 240, 4}, {"波の粗さ(dot)", 1, 48, 8}}},
    {"波（縦）", {kTime10, {"開始幅(dot)", 0, 480, 0}, {"終了幅(dot)", 0, 480, 480}, {"波の数", 2, 320, 4}, {"波の粗さ(dot)", 1, 64, 10}}},
    {"点滅", {kTime10, {"点滅間隔(1/60s)", 1, 9999, 10}, kNone, kNone, kNone}},
    {"回転", {kTime10, {"開始角度", 0, 9999, 0}, {"終了角度", 0, 9999, 1440}, kNone, kNone}},
    {"円", {kTime10, {"開始半径(dot)", 0, 640, 640}, {"終了半径(dot)", 0, 640, 0}, {"円の粗さ(dot)", 1, 48, 8}, kNone}},
    {"拡大", {kTime10, {"開始幅(dot)", 0, 6400, 640}, {"終了幅(dot)", 0, 6400, 1280}, kNone, kNone}},
    {"レンズ", {kTime10, {"開始距離", 0, 1500, 1500}, {"終了距離", 0, 1500, 5}, {"ズレX(dot)", -320, 320, 0}, {"ズレY(dot)", -240, 240, 0}}},
    {"モザイク", {kTime10, {"開始強度", 1, 240, 1}, {"終了強度", 1, 240, 60}, kNone, kNone}},
}};

}  // namespace

const cEffectTypeInfo* CharaEffectType(int32_t type) {
  // Negative numbers and numbers from kCharaEffectTypes upward give null: 16 is the last valid
  // type and 17 is refused.
  return type >= 0 && type < kCharaEffectTypes ? &kChara[static_cast<size_t>(type)] : nullptr;
}

const cEffectTypeInfo* ScrEffectType(int32_t type) {
  // The same bounds test against the shorter screen table, where 13 is the last valid type.
  return type >= 0 && type < kScrEffectTypes ? &kScr[static_cast<size_t>(type)] : nullptr;
}

const cRecordType& cDatabase::StaticType() {
  // No fields: the tables are not read through this type but file by file in LoadDatabase.
  static const cRecordType t = MakeType<cDatabase>("Database", {});
  return t;
}

// Process-wide: the project's tables, read once at start-up; definitions loaded
// afterwards inherit through them and the settings' upgrade clamps to them.
cDatabase& Database() {
  // Constructed on the first call and kept for the whole process; it is the same object that
  // DefinitionContext's fallback offers once it is marked loaded.
  static cDatabase db;
  return db;
}

namespace {

template <class T>
bool LoadTable(const std::string& relPath, std::vector<T>& list) {
  // relPath is resolved against the project folder for opening, but the report below uses it
  // unchanged.
  std::filesystem::path path = ProjectFile(relPath);
  auto file = OpenDataFileForRead(path);
  bool ok = false;
  if (file) {
    // A damaged file must not leave a half-read table behind.
    std::vector<T> loaded = list;
    ok = LoadTableFile(*file, loaded);
    // On success the new contents are swapped in, and the old ones leave with `loaded` when it
    // goes out of scope.
    if (ok) list.swap(loaded);
    // The close result is not consulted; success rests on LoadTableFile alone.
    CloseDataFile(file);
  }
  // The message names the file as the project names it, as on the editor's side.
  if (!ok) ReportLoadFailure(relPath);
  return ok;
}

}  // namespace

bool LoadDatabase(cDatabase& db) {
  // Cleared first, so a load that fails part-way leaves the flag off even though earlier tables
  // may already hold their new contents.
  db.m_bLoaded = false;
  const cPaths& p = Paths();
  // The && chain stops at the first failing table; the tables after it keep their previous
  // contents and are neither read nor reported.
  bool ok = LoadTable(p.animeSet, db.m_AnimeSets) && LoadTable(p.anime, db.m_Animes) &&
            LoadTable(p.bmpCharaExc, db.m_BmpCharaExcs) && LoadTable(p.swordType, db.m_SwordTypes) &&
            LoadTable(p.effect, db.m_Effects) && LoadTable(p.charaEffect, db.m_CharaEffects) &&
            LoadTable(p.scrEffect, db.m_ScrEffects) && LoadTable(p.picture, db.m_Pictures) &&
            LoadTable(p.sound, db.m_Sounds) && LoadTable(p.bgm, db.m_Bgms);
  if (!ok) return false;
  // Entry 0 of each effect list is forced to type 0, the "none" row of both tables, whatever the
  // file held.
  if (!db.m_CharaEffects.empty()) db.m_CharaEffects[0].m_nType = 0;
  if (!db.m_ScrEffects.empty()) db.m_ScrEffects[0].m_nType = 0;
  // Set last, so only a complete load makes this database visible to the definition checks.
  db.m_bLoaded = true;
  return true;
}

// Loads into the process-wide object returned by Database().
bool LoadDatabase() { return LoadDatabase(Database()); }

}  // namespace m4::data

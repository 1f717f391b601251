/*
 * Describes the project-wide system record and its parts to the data file reader: numbered
 * behaviour fields, text lists, menus, ranking modes and INI key defaults. Each numbered field
 * comes from its kFields entry, which gives its name, first file version, default and up to two
 * version ranges that force a value on load. A new record copies its lists from one shared
 * cSections built on first use. After a load, UpgradeSystem applies the forced values, brings each
 * list to its current length and inserts the entries that older versions lacked. Field and
 * SetField reach fields by number, with 29 to 31 kept as bytes.
 */
#include "data/system_data.h"

#include <climits>

#include "data/database.h"
#include "platform/text_encoding.h"

namespace m4::data {

using platform::Utf8ToCp932;

const cRecordType& cStatusItem::StaticType() {
  // lowThreshold and thresholdPercent are stored from 587, and UpgradeSystem gives items 2 and 3
  // of older files their values.
  static const cRecordType t = MakeType<cStatusItem>("StatusItem",
      {Num("shown", M4_AT(cStatusItem, m_nShown)), Num("icon", M4_AT(cStatusItem, m_nIcon)),
       Num("digits", M4_AT(cStatusItem, m_nDigits)), Num("showNumber", M4_AT(cStatusItem, m_nShowNumber), 0, 204),
       Num("lowThreshold", M4_AT(cStatusItem, m_nLowThreshold), 0, 587),
       Num("thresholdPercent", M4_AT(cStatusItem, m_nThresholdPercent), 0, 587),
       Str("label", M4_AT(cStatusItem, m_strLabel))},
      nullptr, [](cDataRecord& r, cDataFile& file) {
        // showNumber is stored from 204 on; older files get 1 instead of the default 0.
        if (file.Version() < 204) static_cast<cStatusItem&>(r).m_nShowNumber = 1;
      });
  return t;
}

const cRecordType& cMenuEntry::StaticType() {
  static const cRecordType t = MakeType<cMenuEntry>("MenuEntry",
      {Num("shown", M4_AT(cMenuEntry, m_nShown), 1), Str("text", M4_AT(cMenuEntry, m_strText))});
  return t;
}

const cRecordType& cRankingMode::StaticType() {
  // Each ranking mode holds its own genre list; cSections fills five genres for the first three
  // modes.
  static const cRecordType t = MakeType<cRankingMode>("RankingMode",
      {Num("kept", M4_AT(cRankingMode, m_nKept)), Section("genres", M4_AT(cRankingMode, m_Genres))});
  return t;
}

const cRecordType& cIniKey::StaticType() {
  static const cRecordType t = MakeType<cIniKey>("IniKey",
      {Num("kind", M4_AT(cIniKey, m_nKind)), Num("intDefault", M4_AT(cIniKey, m_nIntDefault)),
       Str("name", M4_AT(cIniKey, m_strName)), Str("strDefault", M4_AT(cIniKey, m_strDefault))});
  return t;
}

namespace {

// A version range and the value a Load assigns to a field of a file in it.
struct cFix {
  // lo and hi are inclusive: a file whose version falls in the range gets value.
  int32_t lo, hi, value;
};
// kAny opens a range downward to the lowest possible version.
constexpr int32_t kAny = INT_MIN;
// lo above hi matches no version, so a field without fixes keeps what was read.
constexpr cFix kNoFix{1, 0, 0};

struct cSystemField {
  // Entry n - 1 of kFields describes field n, so the table order is the field numbering; name is
  // the field's key in the record type.
  const char* name;
  // from is the first version that stores the field; def is the value of a new record.
  int32_t from;
  int32_t def;
  // fix1 is tested before fix2, and where both match, fix2 wins. Example: blockLookupSwitch gives
  // 1 to files up to 616 and 0 to 617..636; from 637 on, the stored value stays.
  cFix fix1 = kNoFix;
  // Both default to kNoFix. Example: extraLives uses Below(185, 1), so a file of version 150 gets
  // 1, while a file of 185 keeps what it stored.
  cFix fix2 = kNoFix;
};

// "below v: x" as a fix.
constexpr cFix Below(int32_t v, int32_t x) { return {kAny, v - 1, x}; }

// Behaviour switches: new projects get 0 (the current behaviour); files from
// before the change get the value that keeps the behaviour they were made with.
const cSystemField kFields[kSystemFields] = {
    {"extraLives", 185, 0, Below(185, 1)},
    {"extraLifeStep", 0, 100},
    {"spacePauses", 838, 0, Below(838, 1)},
    {"pauseHidesStage", 0, 1},
    {"font2Pictures", 0, 0},
    {"fontFace", 205, 60, Below(205, 60)},
    {"font2Placement", 170, 0, Below(170, 0)},
    {"keepTestFlows", 113, 0, Below(113, 0)},
    {"noSpriteBatching", 855, 0, Below(855, 1)},
    {"replays", 184, 1, Below(184, 1)},
    {"titleMenuPicture", 157, 1, Below(157, 0)},
    {"storySaveSlots", 821, 1, Below(821, 0)},
    {"storyLivesCarry", 0, 0},
    {"storyRetryMenu", 191, 0, Below(191, 0)},
    {"mapShowsLives", 191, 0, Below(191, 0)},
    {"challengeStages", 0, 0},
    {"challengeAllOpen", 0, 0},
    {"mapBestScore", 167, 0, Below(167, 1)},
    {"mapMenuTotalScore", 167, 0, Below(167, 1)},
    {"storyResetVars", 188, 1, Below(188, 1)},
    {"storyPauseRetry", 224, 1, Below(224, 0)},
    {"challengeBestScores", 167, 0, Below(167, 1)},
    {"challengeTotalScore", 167, 0, Below(167, 1)},
    {"challengeResetVars", 188, 1, Below(188, 1)},
    {"challengePauseRetry", 224, 1, Below(224, 0)},
    {"freeResetVars", 188, 1, Below(188, 1)},
    {"directResetVars", 192, 0, Below(192, 1)},
    {"fullColour", 187, 0, Below(187, 0)},
    {"transRed", 187, 0, Below(187, 0)},
    {"transGreen", 187, 0, Below(187, 177)},
    {"transBlue", 187, 0, Below(187, 0)},
    {"heroOnlyAutoScroll", 214, 0, Below(214, 1)},
    {"statusChangeSwitch", 261, 0, Below(261, 1)},
    {"deadKeepAnimation", 272, 0, Below(272, 0)},
    {"paletteAnimCharas", 287, 0, Below(287, 0)},
    {"paletteAnimStep", 515, 16, Below(515, 16)},
    {"paletteAnim", 289, 0},  // below 289: derived from field 28, see UpgradeSystem
    {"storyPauseToMap", 757, 1, Below(757, 0)},
    {"freeOffer", 525, 0, Below(525, 1)},
    {"shotLaunchSwitch", 555, 0, Below(555, 1)},
    {"blockLookupSwitch", 637, 0, {kAny, 616, 1}, {617, 636, 0}},
    {"looseSequence", 669, 0, Below(669, 1)},
    {"landWhileRising", 677, 0, Below(677, 1)},
    {"signedDuration", 695, 0, Below(695, 1)},
    {"unused45", 696, 0},
    {"startTriggerAll", 697, 0, Below(697, 1)},
    {"eventLikeSwitch47", 721, 0, Below(721, 1)},
    {"moveSwitch48", 728, 0, Below(728, 1)},
    {"bandOverlapSwitch", 733, 0, Below(733, 1)},
    {"strictOffer", 744, 0, Below(744, 1)},
    {"hMoveSwitch51", 749, 0, Below(749, 1)},
    {"exprSwitch52", 752, 0, Below(752, 1)},
    {"bodyHitTriggersEarly", 763, 0, Below(763, 1)},
    {"harmlessShotNoEffect", 763, 0, Below(763, 1)},
    {"copyOffsetSwitch", 768, 0, Below(768, 1)},
    {"moveSwitch56", 773, 0, Below(773, 1)},
    {"ceilingKeepsKnockback", 781, 0, Below(781, 1)},
    {"distanceBoxRefresh", 782, 0, Below(782, 1)},
    {"moveSwitch59", 783, 0, Below(783, 1)},
    {"stepDownAlt", 793, 0, Below(793, 1)},
    {"moveGeometrySwitch", 805, 0, Below(805, 1)},
    {"blockContactKeepsKnockback", 808, 0, Below(808, 1)},
    {"sidePushNoEject", 818, 0, Below(818, 1)},
    {"flyingNotAirborne", 818, 0, Below(818, 1)},
    {"unlimitedLivesFlag", 819, 0, Below(819, 1)},
    {"eventLikeSwitch66", 822, 0, Below(822, 1)},
    {"restartKeepsStageHero", 827, 0, Below(827, 1)},
    {"statusSwitch68", 831, 0, Below(831, 1)},
    {"eventSwitch69", 833, 0, {817, 832, 1}},
    {"bodyHitSwitch", 837, 0, Below(837, 1)},
    {"relaxedLanding", 839, 0, Below(839, 1)},
    {"vPosSwitch72", 841, 0, Below(841, 1)},
    {"jumpSwitch", 845, 0, Below(845, 1)},
    {"hMoveSwitch74", 845, 0, Below(845, 1)},
    {"jumpDampingHero", 845, 0, Below(845, 1)},
    {"ridersInAir", 845, 0, {656, 844, 1}, {kAny, 655, 0}},
    {"earlyMark", 861, 0, Below(861, 1)},
    {"keyLatchKeep", 875, 0, Below(875, 1)},
    {"eventLikeSwitch79", 894, 0, {822, 893, 1}},
    {"eventLikeSwitch80", 895, 0, Below(895, 1)},
    {"exprSwitch81", 896, 0, {890, 895, 1}},
    {"vPosSwitch82", 897, 0, Below(897, 1)},
    {"eventSwitch83", 904, 0, Below(904, 1)},
    {"d3dColourDepth", 670, 0, Below(670, 0)},
    {"ddColourDepth", 670, 2, Below(670, 2)},
    {"openingStage", 880, 0},
};

// Fields 29 to 31 live as bytes in m_aTransColour, not in m_aField.
bool IsByteField(int n) { return n >= 29 && n <= 31; }

// Text 22 is the pause menu's return-to-map row: a new project gets the text
// that files before 756 are given on upgrade, not a blank row.
const char* const kTexts[kSystemTexts] = {
    "ワールド", "ステージ", "スコア", "ハイスコア", "トータルスコア", "スコア", "残り時間", "クリア時間",
    "残りHP", "残りSP", "ステージに挑む", "やっぱりやめる", "セーブする", "やっぱりやめる",
    "オートセーブＯＮ", "オートセーブＯＦＦ", "保存先が不明です！一度は「セーブ」して下さい！", "タイトルへ戻る",
    "やっぱりやめる", "しゅうりょう", "つづける", "リトライ", "マップへ戻る", "リトライ", "マップへ戻る",
    "Vキーでジャンルの切り替え", "スペースキーでタイトルへ戻る", "スペースキーで終了", "F3キーでランキングへ登録",
};
// Menu and label texts are written here in UTF-8 and stored after conversion by Utf8ToCp932.
const char* const kTitleMenu[] = {"はじめから", "つづきから", "チャレンジ", "フリー", "リプレイ", "オプション", "しゅうりょう"};
const char* const kMapMenu[] = {"セーブ", "オートセーブ", "もどる", "タイトルへ"};
const char* const kOptionMenu[] = {"BGM", "SE", "ランキング登録", "ランキング登録名", "もどる", ""};
const char* const kRankModeTexts[] = {"手動登録（登録名入力）", "手動登録（登録名固定）", "自動登録（登録名入力）",
                                      "自動登録（登録名固定）"};
const char* const kStatusLabels[] = {"スコア", "スコア", "HP", "SP", "人"};

struct cKeyDefault {
  const char* name;
  int32_t kind, value;
};
// UpgradeSystem's index writes assume this order, for example English at 9 and Midi_DirectMusic at
// 10.
const cKeyDefault kIniKeys[] = {
    {"Direct3D", 0, 2},      {"WindowMode", 0, 0},   {"Bpp", 0, 0},           {"VSync", 0, 2},
    {"D3D_FontCache", 0, 0}, {"DD_FontCache", 0, 1}, {"DD_VideoStretch", 0, 0}, {"ShowFps", 0, 1},
    {"FreeStage", 1, 0},     {"English", 0, 0},      {"Midi_DirectMusic", 0, 1},
};

// Only name, kind and integer default are set; the string default stays as a new cIniKey has it.
cIniKey MakeKey(const char* name, int32_t kind, int32_t value) {
  cIniKey k;
  k.m_strName = name;  // key names are ASCII
  k.m_nKind = kind;
  k.m_nIntDefault = value;
  return k;
}

template <size_t N>
std::vector<cMenuEntry> MakeMenu(const char* const (&texts)[N]) {
  // Only the text of each entry is set; the rest is as a new cMenuEntry has it.
  std::vector<cMenuEntry> menu(N);
  for (size_t i = 0; i < N; ++i) menu[i].m_strText = Utf8ToCp932(texts[i]);
  return menu;
}

template <size_t N>
std::vector<std::string> MakeTexts(const char* const (&texts)[N]) {
  std::vector<std::string> out;
  for (const char* t : texts) out.push_back(Utf8ToCp932(t));
  return out;
}

// Example: Flags({11, 12}) gives kHeroGroups bytes, 1 at 11 and 12 and 0 elsewhere.
std::vector<uint8_t> Flags(std::initializer_list<int> set) {
  std::vector<uint8_t> f(kHeroGroups, 0);
  for (int i : set) f[static_cast<size_t>(i)] = 1;
  return f;
}

// Section defaults, built once and copied into every new record.
struct cSections {
  std::vector<uint8_t> carry = Flags({0, 1, 13, 14, 16, 17, 19, 20, 21});
  std::vector<uint8_t> death = Flags({11, 12});
  std::vector<cStatusItem> status;
  std::vector<cRankingMode> ranking;
  std::vector<std::string> texts = MakeTexts(kTexts);
  std::vector<cMenuEntry> titleMenu = MakeMenu(kTitleMenu);
  std::vector<cMenuEntry> mapMenu = MakeMenu(kMapMenu);
  std::vector<cMenuEntry> optionMenu = MakeMenu(kOptionMenu);
  std::vector<std::string> rankModeTexts = MakeTexts(kRankModeTexts);
  std::vector<cIniKey> keys;
  // Status labels, ranking modes and keys need per-entry values, so they are filled here rather
  // than by member initialisers.
  cSections() {
    status.resize(5);
    for (size_t i = 0; i < 5; ++i) status[i].m_strLabel = Utf8ToCp932(kStatusLabels[i]);
    ranking.resize(4);
    // The first three ranking modes keep entries and have five genres all on; the fourth keeps the
    // defaults of a new cRankingMode.
    for (size_t i = 0; i < 3; ++i) {
      ranking[i].m_nKept = 1;
      ranking[i].m_Genres.assign(5, 1);
    }
    for (const cKeyDefault& k : kIniKeys) keys.push_back(MakeKey(k.name, k.kind, k.value));
  }
};

const cSections& SectionDefaults() {
  // A function-local static, built once on the first call and shared after that.
  static const cSections s;
  return s;
}

void DefaultSystem(cDataRecord& r) {
  auto& sd = static_cast<cSystemData&>(r);
  const cSections& d = SectionDefaults();
  // Each list is copied from the shared defaults, so changing one record's lists leaves other
  // records alone.
  sd.m_CarryOver = d.carry;
  sd.m_DeathReset = d.death;
  sd.m_StatusItems = d.status;
  // Four start-lives entries, the last one 99; all four are unlimited in a new record.
  sd.m_StartLives = {5, 5, 5, 99};
  sd.m_UnlimitedLives = {1, 1, 1, 1};
  sd.m_Ranking = d.ranking;
  sd.m_Texts = d.texts;
  // kSystemSounds entries, each an empty name.
  sd.m_SystemSounds.assign(kSystemSounds, std::string());
  sd.m_Music.assign(4, 0);
  sd.m_MusicKeep.assign(4, 1);
  sd.m_TitleMenu = d.titleMenu;
  sd.m_MapMenu = d.mapMenu;
  sd.m_OptionMenu = d.optionMenu;
  sd.m_RankModeTexts = d.rankModeTexts;
  sd.m_IniKeys = d.keys;
}

// Brings a list to its current length: exactly for older files, and for
// current ones only up (screens index these lists by number), filling with
// the entries of a new record.
template <class V>
void Shape(V& list, const V& defaults, bool exact) {
  // Example: with 7 default entries, a list of 9 from an older file is cut to 7, while from a
  // current file all 9 stay; a list of 5 grows to 7.
  size_t want = defaults.size();
  if (list.size() > want && !exact) return;
  size_t had = list.size();
  list.resize(want);
  // New slots take the default entry at their own index.
  for (size_t i = had; i < want; ++i) list[i] = defaults[i];
}

void UpgradeSystem(cDataRecord& r, cDataFile& file) {
  auto& sd = static_cast<cSystemData&>(r);
  const int32_t v = file.Version();

  // Fixes are applied field by field in number order, so field 28 is settled before field 37 is
  // derived from it.
  for (int n = 1; n <= kSystemFields; ++n) {
    const cSystemField& f = kFields[n - 1];
    for (const cFix& fix : {f.fix1, f.fix2})
      if (v >= fix.lo && v <= fix.hi) sd.SetField(n, fix.value);
    // Example: a file of version 180 gets field 28 set to 0 by Below(187, 0), so field 37 becomes
    // 1.
    if (n == 37 && v < 289) sd.SetField(37, sd.Field(28) == 0 ? 1 : 0);
  }

  cSystemData fresh;
  // Files older than DATA_VERSION are set to the current lengths; current files, and any newer
  // ones, only grow.
  const bool exact = v < DATA_VERSION;
  Shape(sd.m_CarryOver, fresh.m_CarryOver, exact);
  Shape(sd.m_DeathReset, fresh.m_DeathReset, exact);
  Shape(sd.m_StatusItems, fresh.m_StatusItems, exact);
  Shape(sd.m_StartLives, fresh.m_StartLives, exact);
  Shape(sd.m_UnlimitedLives, fresh.m_UnlimitedLives, exact);
  Shape(sd.m_Ranking, fresh.m_Ranking, exact);
  Shape(sd.m_Texts, fresh.m_Texts, exact);
  Shape(sd.m_SystemSounds, fresh.m_SystemSounds, exact);
  Shape(sd.m_Music, fresh.m_Music, exact);
  Shape(sd.m_MusicKeep, fresh.m_MusicKeep, exact);
  Shape(sd.m_TitleMenu, fresh.m_TitleMenu, exact);
  Shape(sd.m_MapMenu, fresh.m_MapMenu, exact);
  Shape(sd.m_OptionMenu, fresh.m_OptionMenu, exact);
  Shape(sd.m_RankModeTexts, fresh.m_RankModeTexts, exact);
  Shape(sd.m_IniKeys, fresh.m_IniKeys, exact);

  // Each step inserts the entry its version added, at the index it had then; the steps for one
  // list keep version order, so each index is read against the list as the earlier steps left it.
  if (v < 168) InsertShifting(sd.m_CarryOver, 16, uint8_t{1});
  // unlimitedLives is stored from 191; older files get only the last entry on.
  if (v < 191) sd.m_UnlimitedLives = {0, 0, 0, 1};
  if (v < 193) {
    // The two texts that 193 added sit at 23 and 24 of the current list.
    InsertShifting(sd.m_Texts, 22, fresh.m_Texts[23]);
    InsertShifting(sd.m_Texts, 23, fresh.m_Texts[24]);
  }
  if (v < 201) InsertShifting(sd.m_CarryOver, 14, uint8_t{0});
  if (v < 210) InsertShifting(sd.m_CarryOver, 9, uint8_t{0});
  // musicKeep is stored from 202; older files get all four entries on.
  if (v < 202) sd.m_MusicKeep.assign(4, 1);
  if (v < 286) {
    InsertShifting(sd.m_IniKeys, 0, MakeKey("Direct3D", 0, 1));
    // After the insert at 0, the key that was at 2 sits at 3, and its integer default is capped at
    // 2.
    if (sd.m_IniKeys[3].m_nIntDefault > 2) sd.m_IniKeys[3].m_nIntDefault = 2;
  }
  // deathReset is stored from 501; older files get every group off.
  if (v < 501) sd.m_DeathReset.assign(kHeroGroups, 0);
  if (v < 567) InsertShifting(sd.m_IniKeys, 4, MakeKey("DD_VideoStretch", 0, 0));
  if (v < 568) {
    // D3D_FontCache goes in at 4 and DD_FontCache at 5, moving the DD_VideoStretch key that the
    // 567 step put at 4 to 6, as in kIniKeys.
    InsertShifting(sd.m_IniKeys, 4, MakeKey("D3D_FontCache", 0, 0));
    InsertShifting(sd.m_IniKeys, 5, MakeKey("DD_FontCache", 0, 1));
  }
  if (v < 587) {
    for (size_t i : {2u, 3u}) {
      // Items 2 and 3, labelled HP and SP in a new record, get threshold 33 with thresholdPercent
      // on.
      sd.m_StatusItems[i].m_nLowThreshold = 33;
      sd.m_StatusItems[i].m_nThresholdPercent = 1;
    }
  }
  // The entry at 9 is replaced whole, name, kind and default together.
  if (v < 672) sd.m_IniKeys[9] = MakeKey("English", 0, 0);
  // Text 22 came in at 756, later than the 193 texts, so it is inserted after them and pushes them
  // to 23 and 24.
  if (v < 756) InsertShifting(sd.m_Texts, 22, fresh.m_Texts[22]);
  // For files before 842, the entry at 10 becomes the Midi_DirectMusic key.
  if (v < 842) sd.m_IniKeys[10] = MakeKey("Midi_DirectMusic", 0, 1);
}

std::vector<cFieldDesc> SystemFields() {
  std::vector<cFieldDesc> out;
  // The title comes first, then the numbered fields in number order, then the sections: this is
  // the file order.
  out.push_back(Str("title", M4_AT(cSystemData, m_strTitle)));
  for (int n = 1; n <= kSystemFields; ++n) {
    const cSystemField& f = kFields[n - 1];
    // Byte fields sit at m_aTransColour + (n - 29), the others at m_aField + (n - 1) * 4. Example:
    // field 30 is the second byte, and field 32 is m_aField[31].
    if (IsByteField(n))
      out.push_back(Num(f.name, cMemberAt<uint8_t>{M4_OFFSETOF(cSystemData, m_aTransColour) + static_cast<size_t>(n - 29)},
                        f.def, f.from));
    else
      out.push_back(Num(f.name, cMemberAt<int32_t>{M4_OFFSETOF(cSystemData, m_aField) + static_cast<size_t>(n - 1) * 4},
                        f.def, f.from));
  }
  // A number after the member is the first version that stores the section; older files keep the
  // new-record contents until UpgradeSystem adjusts them.
  out.push_back(Section("carryOver", M4_AT(cSystemData, m_CarryOver)));
  out.push_back(Section("deathReset", M4_AT(cSystemData, m_DeathReset), 501));
  out.push_back(Section("statusItems", M4_AT(cSystemData, m_StatusItems), 0, eResize::Refill));
  out.push_back(Section("startLives", M4_AT(cSystemData, m_StartLives)));
  out.push_back(Section("unlimitedLives", M4_AT(cSystemData, m_UnlimitedLives), 191));
  out.push_back(Section("ranking", M4_AT(cSystemData, m_Ranking), 186, eResize::Refill));
  out.push_back(Section("texts", M4_AT(cSystemData, m_Texts)));
  out.push_back(Section("systemSounds", M4_AT(cSystemData, m_SystemSounds)));
  out.push_back(Section("music", M4_AT(cSystemData, m_Music)));
  out.push_back(Section("musicKeep", M4_AT(cSystemData, m_MusicKeep), 202));
  out.push_back(Section("titleMenu", M4_AT(cSystemData, m_TitleMenu), 0, eResize::Refill));
  out.push_back(Section("mapMenu", M4_AT(cSystemData, m_MapMenu), 0, eResize::Refill));
  out.push_back(Section("optionMenu", M4_AT(cSystemData, m_OptionMenu), 0, eResize::Refill));
  out.push_back(Section("rankModeTexts", M4_AT(cSystemData, m_RankModeTexts), 674));
  out.push_back(Section("iniKeys", M4_AT(cSystemData, m_IniKeys), 0, eResize::Refill));
  return out;
}

}  // namespace

const cRecordType& cSystemData::StaticType() {
  // DefaultSystem fills the lists of a new record, and UpgradeSystem runs after each load with the
  // file's version.
  static const cRecordType t = MakeType<cSystemData>("System", SystemFields(), &DefaultSystem, &UpgradeSystem);
  return t;
}

int32_t cSystemData::Field(int n) const {
  // Numbers outside 1..kSystemFields read as 0.
  if (n < 1 || n > kSystemFields) return 0;
  return IsByteField(n) ? m_aTransColour[n - 29] : m_aField[n - 1];
}

void cSystemData::SetField(int n, int32_t value) {
  // Numbers outside 1..kSystemFields are ignored.
  if (n < 1 || n > kSystemFields) return;
  // A byte field keeps the low 8 bits: 300 is stored as 44.
  if (IsByteField(n)) m_aTransColour[n - 29] = static_cast<uint8_t>(value);
  else m_aField[n - 1] = value;
}

void cSystemData::ClampMusic(size_t bgmCount) {
  // A number outside 0..bgmCount - 1 becomes 0; with bgmCount 0, every entry does.
  for (int32_t& m : m_Music)
    if (m < 0 || static_cast<size_t>(m) >= bgmCount) m = 0;
}

namespace {
const char* const kFaces[kFaceNames] = {
    "System", "Terminal", "FixedSys", "Roman", "Script", "Modern", "Small Fonts", "MS Serif", "WST_Czec",
    "WST_Engl", "WST_Fren", "WST_Germ", "WST_Ital", "WST_Span", "WST_Swed", "Courier", "MS Sans Serif",
    "Marlett", "Arial", "Arial CE", "Arial CYR", "Arial Greek", "Arial TUR", "Arial Baltic", "Courier New",
    "Courier New CE", "Courier New CYR", "Courier New Greek", "Courier New TUR", "Courier New Baltic",
    "Lucida Console", "Lucida Sans Unicode", "Times New Roman", "Times New Roman CE", "Times New Roman CYR",
    "Times New Roman Greek", "Times New Roman TUR", "Times New Roman Baltic", "Wingdings", "Symbol", "Verdana",
    "Arial Black", "Comic Sans MS", "Impact", "Georgia", "Franklin Gothic Medium", "Palatino Linotype", "Tahoma",
    "Trebuchet MS", "Webdings", "Estrangelo Edessa", "Gautami", "Latha", "Mangal", "MV Boli", "Raavi", "Shruti",
    "Tunga", "Sylfaen", "ＭＳ ゴシック", "ＭＳ Ｐゴシック", "MS UI Gothic", "ＭＳ 明朝", "ＭＳ Ｐ明朝",
    "Microsoft Sans Serif", "Gulim", "GulimChe", "Dotum", "DotumChe", "Batang", "BatangChe", "Gungsuh",
    "GungsuhChe", "SimSun", "NSimSun", "SimSun-PUA", "SimHei", "MingLiU", "PMingLiU", "Arial Narrow",
    "Book Antiqua", "Bookman Old Style", "Century", "Century Gothic", "Garamond", "MS Outlook", "HGｺﾞｼｯｸE",
    "HGPｺﾞｼｯｸE", "HGSｺﾞｼｯｸE", "HG丸ｺﾞｼｯｸM-PRO", "HG創英角ｺﾞｼｯｸUB", "HGP創英角ｺﾞｼｯｸUB", "HGS創英角ｺﾞｼｯｸUB",
    "HG創英角ﾎﾟｯﾌﾟ体", "HGP創英角ﾎﾟｯﾌﾟ体", "HGS創英角ﾎﾟｯﾌﾟ体", "HG正楷書体-PRO", "InMusicSym", "Kartika",
    "Vrinda", "メイリオ", "MT Extra", "HGｺﾞｼｯｸM", "HGPｺﾞｼｯｸM", "HGSｺﾞｼｯｸM", "HG行書体", "HGP行書体", "HGS行書体",
    "HG教科書体", "HGP教科書体", "HGS教科書体", "HG明朝B", "HGP明朝B", "HGS明朝B", "HG明朝E", "HGP明朝E",
    "HGS明朝E", "HG創英ﾌﾟﾚｾﾞﾝｽEB", "HGP創英ﾌﾟﾚｾﾞﾝｽEB", "HGS創英ﾌﾟﾚｾﾞﾝｽEB", "OCRB", "Sydnie",
};
}  // namespace

const char* FaceName(int32_t index) {
  // Slots of the array past the listed names are null pointers, so an unset slot, like an index
  // out of range, gives an empty name.
  return index >= 0 && index < kFaceNames && kFaces[index] ? kFaces[index] : "";
}

}  // namespace m4::data

/*
 * Builds the table of known data file kinds, each row naming a kind, a file-name pattern and four
 * operations: dump bytes to a JSON text form, pack that text back to bytes, upgrade a file to
 * DATA_VERSION, and check it. tKind derives the four operations from a shape (tRecordFile,
 * tTableFile, tCheckedFile, tReplayFile), which knows how to load, save and convert its content
 * and how to summarise it. Reads go through Open either as stored or with the load's upgrades, and
 * bytes after the image survive a dump and pack as hex. KeyConfig has no version header and is
 * handled by its own struct. KindByName and KindForFile look rows up without case.
 */
#include "data/file_kinds.h"

#include <cstring>

#include "data/common_palette.h"
#include "data/database.h"
#include "data/play_status.h"
#include "data/ranking.h"
#include "data/record_json.h"
#include "data/replay.h"
#include "data/stage.h"
#include "data/system_data.h"
#include "data/user_data.h"
#include "data/world_map.h"
#include "platform/project_paths.h"

namespace m4::data {

namespace {

// With asStored true the image is read at its stored version, and with false the load may upgrade
// and fix it. When the open fails, the message is chosen by size: fewer than 4 bytes means no
// version header, and anything else is reported as a version newer than DATA_VERSION.
std::unique_ptr<cDataFile> Open(const std::string& bytes, bool asStored, std::string& error) {
  auto f = OpenDataBytesForRead(bytes, "", asStored);
  if (!f) {
    error = bytes.size() < 4 ? "shorter than its version header"
                             : "version " + std::to_string(g_nFileVersion) + " is newer than " + std::to_string(DATA_VERSION);
  }
  return f;
}

// Turns the file's failure state into the caller's error text, so each operation can stop at the
// first failed step.
bool Finish(cDataFile& f, std::string& error) {
  if (f.Ok()) return true;
  error = f.Problem();
  return false;
}

// Shortens one value for a change line: an array to its entry count (three items give "3
// entries"), an object to "{...}", and anything else to its dump without the last character.
std::string Brief(const cJson& j) {
  if (j.IsArray()) return std::to_string(j.Items().size()) + " entries";
  if (j.IsObject()) return "{...}";
  std::string text = j.Dump();
  text.pop_back();
  return text;
}

// The places where two text forms differ, as "path: before -> after".
void Diff(const cJson& a, const cJson& b, const std::string& path, std::vector<std::string>& out) {
  // Only keys of `a` that `b` also has are followed, so added or removed members are not listed.
  // Arrays of different lengths fall through to the whole-value line below, for example
  // "record.list: 3 entries -> 4 entries".
  if (a.IsObject() && b.IsObject()) {
    for (const auto& member : a.Members())
      if (const cJson* other = b.Get(member.first)) Diff(member.second, *other, path + "." + member.first, out);
    return;
  }
  if (a.IsArray() && b.IsArray() && a.Items().size() == b.Items().size()) {
    for (size_t i = 0; i < a.Items().size(); ++i)
      Diff(a.Items()[i], b.Items()[i], path + "[" + std::to_string(i) + "]", out);
    return;
  }
  if (a.Dump() != b.Dump()) out.push_back(path + ": " + Brief(a) + " -> " + Brief(b));
}

// Whole-file shapes: a record image, or a bare list of entries (database tables).
template <class T>
struct tRecordFile {
  using tContent = T;
  // The record loads and saves itself, and its JSON form is written for version v, the file's own
  // version.
  static void Load(cDataFile& f, T& r) { r.Load(f); }
  static void Save(cDataFile& f, T& r) { r.Save(f); }
  static cJson ToJson(const T& r, int32_t v) { return RecordToJson(r, v); }
  static bool FromJson(T& r, const cJson& j, int32_t v, std::string& e) { return RecordFromJson(r, j, v, e); }
  static constexpr const char* kKey = "record";
  static void Notes(const T&, std::vector<std::string>&) {}
};

template <class T>
struct tTableFile {
  using tContent = std::vector<T>;
  // The whole file is a bare list of entries, which LoadTableFile and SaveTableFile read and
  // write.
  static void Load(cDataFile& f, tContent& list) { LoadTableFile(f, list); }
  static void Save(cDataFile& f, tContent& list) { SaveTableFile(f, list); }
  static cJson ToJson(const tContent& list, int32_t v) {
    cJson a = cJson::MakeArray();
    for (const T& e : list) a.Push(RecordToJson(e, v));
    return a;
  }
  static bool FromJson(tContent& list, const cJson& j, int32_t v, std::string& e) {
    if (!j.IsArray()) {
      e = "entries: expected an array";
      return false;
    }
    // The list is sized to the JSON array with default entries before each one is filled. A
    // failure is prefixed with its index, as in "entries[2] ...", and stops the conversion.
    list.assign(j.Items().size(), T());
    for (size_t i = 0; i < list.size(); ++i)
      if (!RecordFromJson(list[i], j.Items()[i], v, e)) {
        e = "entries[" + std::to_string(i) + "] " + e;
        return false;
      }
    return true;
  }
  static constexpr const char* kKey = "entries";
  static void Notes(const tContent& list, std::vector<std::string>& notes) {
    notes.push_back(std::to_string(list.size()) + " entries");
  }
};

// Stage and common palette: the player checks them before every save; the
// tool writes exactly what the text or the load gave it.
template <class T>
struct tCheckedFile : tRecordFile<T> {
  // Turns off the record's pre-save checks, so the bytes are exactly the content that was loaded
  // or packed.
  static void Save(cDataFile& f, T& r) {
    r.m_bCheckOnSave = false;
    r.Save(f);
  }
  static void Notes(const T& r, std::vector<std::string>& notes);
};

void NoteLists(const cStage& s, std::vector<std::string>& notes) {
  notes.push_back("palette: " + std::to_string(s.m_Blocks.size()) + " blocks, " + std::to_string(s.m_Charas.size()) +
                  " characters, " + std::to_string(s.m_Items.size()) + " items");
  notes.push_back("placed: " + std::to_string(s.m_PlacedBlocks.size()) + " blocks, " +
                  std::to_string(s.m_PlacedCharas.size()) + " characters, " + std::to_string(s.m_PlacedItems.size()) +
                  " items");
  // FindHero gives a negative value when no hero is placed, and otherwise an index into
  // m_PlacedCharas. The hero's m_nX and m_nY are map positions in blocks.
  const int hero = s.FindHero();
  notes.push_back(hero < 0 ? std::string("no hero placed")
                           : "hero at block (" + std::to_string(s.m_PlacedCharas[static_cast<size_t>(hero)].m_nX) +
                                 ", " + std::to_string(s.m_PlacedCharas[static_cast<size_t>(hero)].m_nY) + ")");
}

template <>
void tCheckedFile<cStage>::Notes(const cStage& s, std::vector<std::string>& notes) {
  NoteLists(s, notes);
}
template <>
void tCheckedFile<cCommonPalette>::Notes(const cCommonPalette& p, std::vector<std::string>& notes) {
  notes.push_back(std::to_string(p.m_Blocks.size()) + " blocks, " + std::to_string(p.m_Charas.size()) +
                  " characters, " + std::to_string(p.m_Items.size()) + " items");
}

// What the player checks in a file before it loads it: a stage must end with
// its end marker. `bytes` holds at least the version header.
template <class Shape>
bool PlayerAccepts(const std::string&, std::string&) {
  // Every other shape has no test beyond a successful load.
  return true;
}
template <>
bool PlayerAccepts<tCheckedFile<cStage>>(const std::string& bytes, std::string& error) {
  // The version is the first four bytes and the marker the last four. Callers run this only after
  // Open succeeded, so at least four bytes are present.
  int32_t version, last;
  std::memcpy(&version, bytes.data(), 4);
  std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
  if (StageEndMarkerIntact(version, last)) return true;
  error = "damaged: the last four bytes are not the end marker 15 CD 5B 07, so the player refuses the file";
  return false;
}

// A replay: the stage image, the input streams, then (from 173) the play status.
struct cReplayContent {
  // hasStatus records whether the version carried a play status, which only versions above 172 do.
  cStage stage;
  cReplay replay;
  cPlayStatus status;
  bool hasStatus = false;
};

struct tReplayFile {
  using tContent = cReplayContent;
  static void Load(cDataFile& f, tContent& c) {
    // The parts are read in the order they lie in the file: stage, input streams, then status. The
    // marker test runs only on upgrading loads, so an as-stored dump of a damaged replay still
    // succeeds.
    c.stage.Load(f);
    // The player refuses a replay whose stage lost its end marker; so does the check.
    if (f.Upgrades() && f.Ok() && !StageEndMarkerIntact(f.Version(), c.stage.m_nEndMarker))
      f.Fail("the stage inside is damaged: its end marker is not 15 CD 5B 07");
    c.replay.Load(f);
    c.hasStatus = f.Version() > 172;
    if (c.hasStatus) c.status.Load(f);
  }
  static void Save(cDataFile& f, tContent& c) {
    // Saved with the stage's pre-save checks off, like tCheckedFile. The status is written only
    // when the target version is above 172.
    c.stage.m_bCheckOnSave = false;
    c.stage.Save(f);
    c.replay.Save(f);
    if (f.Version() > 172) c.status.Save(f);
  }
  static cJson ToJson(const tContent& c, int32_t v) {
    cJson j = cJson::MakeObject();
    j.Set("stage", RecordToJson(c.stage, v));
    j.Set("replay", RecordToJson(c.replay, v));
    if (v > 172) j.Set("status", RecordToJson(c.status, v));
    return j;
  }
  static bool FromJson(tContent& c, const cJson& j, int32_t v, std::string& e) {
    const cJson* stage = j.Get("stage");
    const cJson* replay = j.Get("replay");
    const cJson* status = j.Get("status");
    // A status member is required only for versions above 172. The && chain stops at the first
    // record that fails, and that record's message is left in e.
    if (!stage || !replay || (v > 172 && !status)) {
      e = v > 172 ? "expected stage, replay and status" : "expected stage and replay";
      return false;
    }
    return RecordFromJson(c.stage, *stage, v, e) && RecordFromJson(c.replay, *replay, v, e) &&
           (v <= 172 || RecordFromJson(c.status, *status, v, e));
  }
  static constexpr const char* kKey = "content";
  static void Notes(const tContent& c, std::vector<std::string>& notes) {
    NoteLists(c.stage, notes);
    notes.push_back(std::to_string(c.replay.m_ValuesA.size()) + " + " + std::to_string(c.replay.m_ValuesB.size()) +
                    " input runs" + (c.hasStatus ? "" : ", no play status"));
  }
};

// Name must be a char array with static storage to serve as a template argument, which is why the
// kind names below are constexpr arrays.
template <class Shape, const char* Name>
struct tKind {
  using C = typename Shape::tContent;

  static bool Dump(const std::string& bytes, cJson& out, std::string& error) {
    // Opened as stored, so the JSON shows the file as it was written, at its own version, with no
    // upgrades.
    auto f = Open(bytes, true, error);
    if (!f) return false;
    C content{};
    Shape::Load(*f, content);
    if (!Finish(*f, error)) return false;
    out = cJson::MakeObject();
    out.Set("kind", cJson::Text(Name));
    out.Set("version", cJson::Int(f->Version()));
    out.Set(Shape::kKey, Shape::ToJson(content, f->Version()));
    // Bytes after the image: kept so that the file packs back as it was.
    if (!f->AtEnd()) {
      std::string rest(f->Remaining(), '\0');
      f->Read(rest.data(), rest.size());
      out.Set("trailing", cJson::Text(ToHex(rest)));
    }
    return true;
  }

  // The version must be an integer no greater than DATA_VERSION. The body is converted and saved
  // at that version, so a dump of an older file packs back in the older format.
  static bool Pack(const cJson& in, std::string& bytes, std::string& error) {
    const cJson* version = in.Get("version");
    const cJson* body = in.Get(Shape::kKey);
    int64_t v;
    if (!version || !version->GetInt(v) || v < INT32_MIN || v > DATA_VERSION) {
      error = "version: expected a number up to " + std::to_string(DATA_VERSION);
      return false;
    }
    if (!body) {
      error = std::string("missing \"") + Shape::kKey + "\"";
      return false;
    }
    C content{};
    if (!Shape::FromJson(content, *body, static_cast<int32_t>(v), error)) return false;
    auto f = OpenDataBytesForWrite(static_cast<int32_t>(v));
    Shape::Save(*f, content);
    // Any trailing hex is written after the image, in the same place the dump found it.
    if (const cJson* trailing = in.Get("trailing")) {
      std::string rest;
      if (!trailing->IsString() || !FromHex(trailing->Str(), rest)) {
        error = "trailing: expected hex bytes";
        return false;
      }
      f->Write(rest.data(), rest.size());
    }
    if (!Finish(*f, error)) return false;
    bytes = f->Bytes();
    return true;
  }

  static bool Upgrade(const std::string& in, std::string& out, std::string& error) {
    // Refuses what the player would refuse, loads with upgrades, then saves the content at
    // DATA_VERSION.
    auto f = Open(in, false, error);
    if (!f || !PlayerAccepts<Shape>(in, error)) return false;
    C content{};
    Shape::Load(*f, content);
    if (!Finish(*f, error)) return false;
    auto w = OpenDataBytesForWrite(DATA_VERSION);
    Shape::Save(*w, content);
    if (!Finish(*w, error)) return false;
    out = w->Bytes();
    return true;
  }

  static bool Check(const std::string& bytes, std::vector<std::string>& notes, std::string& error) {
    // Loads the file as the player would, with upgrades, and notes its version, the shape's
    // summary and any bytes left over.
    auto f = Open(bytes, false, error);
    if (!f || !PlayerAccepts<Shape>(bytes, error)) return false;
    C content{};
    Shape::Load(*f, content);
    if (!Finish(*f, error)) return false;
    notes.push_back("version " + std::to_string(f->Version()) +
                    (f->Version() < DATA_VERSION ? " (upgraded on load)" : ""));
    Shape::Notes(content, notes);
    if (!f->AtEnd()) notes.push_back(std::to_string(f->Remaining()) + " bytes after the end of the data");
    // What the load changed (upgrades, fix-ups, corrections of out-of-range
    // values): the file as stored against the file as loaded, field by field.
    auto stored = Open(bytes, true, error);
    C asStored{};
    Shape::Load(*stored, asStored);
    if (stored->Ok()) {
      std::vector<std::string> changes;
      Diff(Shape::ToJson(asStored, DATA_VERSION), Shape::ToJson(content, DATA_VERSION), Shape::kKey, changes);
      for (size_t i = 0; i < changes.size() && i < 40; ++i) notes.push_back("changed on load: " + changes[i]);
      if (changes.size() > 40) notes.push_back("... " + std::to_string(changes.size() - 40) + " more changes");
    }
    return true;
  }

  // One table row: the kind name, its file-name pattern and this instantiation's four operations.
  static cFileKind Row(const char* fileName) { return {Name, fileName, &Dump, &Pack, &Upgrade, &Check}; }
};

// KeyConfig.dat: a raw block, no version.
struct cKeyConfigKind {
  // FromBytes accepts only an image of exactly cKeyConfig::kBytes bytes. Each key becomes an
  // object of device, code and extra.
  static bool Dump(const std::string& bytes, cJson& out, std::string& error) {
    cKeyConfig c;
    if (!cKeyConfig::FromBytes(bytes, c)) {
      error = "expected " + std::to_string(cKeyConfig::kBytes) + " bytes, found " + std::to_string(bytes.size());
      return false;
    }
    out = cJson::MakeObject();
    out.Set("kind", cJson::Text("KeyConfig"));
    cJson keys = cJson::MakeArray();
    for (const cKeyAssign& k : c.m_Keys) {
      cJson e = cJson::MakeObject();
      e.Set("device", cJson::Int(k.m_nDevice));
      e.Set("code", cJson::Int(k.m_nCode));
      e.Set("extra", cJson::Int(k.m_nExtra));
      keys.Push(std::move(e));
    }
    out.Set("keys", std::move(keys));
    out.Set("count", cJson::Int(c.m_nCount));
    out.Set("joysticks", cJson::Int(c.m_nJoysticks));
    out.Set("use", cJson::Int(c.m_nUse));
    return true;
  }

  static bool Pack(const cJson& in, std::string& bytes, std::string& error) {
    cKeyConfig c;
    // Reads an integer member into v and requires it to lie within [lo, hi]. A missing member
    // fails.
    auto num = [&](const cJson* j, int64_t lo, int64_t hi, int64_t& v) {
      return j && j->GetInt(v) && v >= lo && v <= hi;
    };
    const cJson* keys = in.Get("keys");
    if (!keys || !keys->IsArray() || keys->Items().size() != 12) {
      error = "keys: expected 12 entries";
      return false;
    }
    for (size_t i = 0; i < 12; ++i) {
      const cJson& k = keys->Items()[i];
      int64_t d, code, extra;
      // Device must fit int32_t, and code and extra must fit uint16_t (0 to 65535) before they are
      // narrowed.
      if (!num(k.Get("device"), INT32_MIN, INT32_MAX, d) || !num(k.Get("code"), 0, 65535, code) ||
          !num(k.Get("extra"), 0, 65535, extra)) {
        error = "keys[" + std::to_string(i) + "]: bad entry";
        return false;
      }
      c.m_Keys[i] = {static_cast<int32_t>(d), static_cast<uint16_t>(code), static_cast<uint16_t>(extra)};
    }
    int64_t count, joy, use;
    if (!num(in.Get("count"), INT32_MIN, INT32_MAX, count) || !num(in.Get("joysticks"), INT32_MIN, INT32_MAX, joy) ||
        !num(in.Get("use"), INT32_MIN, INT32_MAX, use)) {
      error = "count, joysticks and use: expected numbers";
      return false;
    }
    c.m_nCount = static_cast<int32_t>(count);
    c.m_nJoysticks = static_cast<int32_t>(joy);
    c.m_nUse = static_cast<int32_t>(use);
    bytes = c.ToBytes();
    return true;
  }

  // With no version there is nothing to upgrade: once the bytes parse, the output is the input
  // unchanged.
  static bool Upgrade(const std::string& in, std::string& out, std::string& error) {
    cJson j;
    if (!Dump(in, j, error)) return false;
    out = in;
    return true;
  }

  static bool Check(const std::string& bytes, std::vector<std::string>& notes, std::string& error) {
    cJson j;
    if (!Dump(bytes, j, error)) return false;
    notes.push_back("108 bytes");
    return true;
  }
};

// Kind names used both as template arguments of tKind and as the name shown in each row.
constexpr char kSystem[] = "System", kWorldMap[] = "WorldMap", kOption[] = "Option", kBoot[] = "Boot",
               kWindow[] = "Window", kAnimeSet[] = "AnimeSet", kAnime[] = "Anime", kBmpCharaExc[] = "BmpCharaExc",
               kSwordType[] = "SwordType", kEffect[] = "Effect", kCharaEffect[] = "CharaEffect",
               kScrEffect[] = "ScrEffect", kPicture[] = "Picture", kSound[] = "Sound", kBgm[] = "Bgm",
               kStage[] = "Stage", kCommonPalette[] = "CommonPalette", kStory[] = "Story",
               kChallenge[] = "Challenge", kReplay[] = "Replay", kRanking[] = "Ranking";

// File names are matched without case; '*' stands for any run of characters
// and '?' for one.
bool GlobMatch(std::string_view pattern, std::string_view name) {
  // Matches recursively, and the comparison itself is exact, so callers fold case first. A '*'
  // tries every suffix of the name, including the empty one: "*.cplt4" matches "a.cplt4" by
  // letting '*' take "a".
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (size_t i = 0; i <= name.size(); ++i)
      if (GlobMatch(pattern.substr(1), name.substr(i))) return true;
    return false;
  }
  return !name.empty() && (pattern[0] == '?' || pattern[0] == name[0]) && GlobMatch(pattern.substr(1), name.substr(1));
}

}  // namespace

const std::vector<cFileKind>& FileKinds() {
  // Built once on first use. KindForFile returns the first row whose pattern matches, so the order
  // of rows decides which kind a name matches.
  static const std::vector<cFileKind> kinds = {
      tKind<tRecordFile<cSystemData>, kSystem>::Row("System.dat"),
      tKind<tRecordFile<cWorldMap>, kWorldMap>::Row("WorldMap.dat"),
      tKind<tTableFile<cAnimeSet>, kAnimeSet>::Row("AnimeSet.dat"),
      tKind<tTableFile<cAnime>, kAnime>::Row("Anime.dat"),
      tKind<tTableFile<cBmpCharaExc>, kBmpCharaExc>::Row("Bmp_CharaExc.dat"),
      tKind<tTableFile<cSwordType>, kSwordType>::Row("SwordType.dat"),
      tKind<tTableFile<cEffect>, kEffect>::Row("Effect.dat"),
      tKind<tTableFile<cCharaEffect>, kCharaEffect>::Row("CharaEffect.dat"),
      tKind<tTableFile<cScrEffect>, kScrEffect>::Row("ScrEffect.dat"),
      tKind<tTableFile<cPicture>, kPicture>::Row("Picture.dat"),
      tKind<tTableFile<cSound>, kSound>::Row("Sound.dat"),
      tKind<tTableFile<cBgm>, kBgm>::Row("Bgm.dat"),
      tKind<tRecordFile<cOption>, kOption>::Row("Option.dat"),
      tKind<tRecordFile<cBootChoice>, kBoot>::Row("Boot.dat"),
      tKind<tRecordFile<cWindowPlace>, kWindow>::Row("Window.dat"),
      tKind<tCheckedFile<cStage>, kStage>::Row("*.stg4_???"),
      tKind<tCheckedFile<cCommonPalette>, kCommonPalette>::Row("*.cplt4"),
      tKind<tRecordFile<cPlayStatus>, kStory>::Row("Story*.dat"),
      tKind<tRecordFile<cPlayStatus>, kChallenge>::Row("Challenge.dat"),
      tKind<tReplayFile, kReplay>::Row("*.rpl4_*"),
      tKind<tRecordFile<cRankingTable>, kRanking>::Row("*.rkg"),
      {"KeyConfig", "KeyConfig.dat", &cKeyConfigKind::Dump, &cKeyConfigKind::Pack, &cKeyConfigKind::Upgrade,
       &cKeyConfigKind::Check},
  };
  return kinds;
}

const cFileKind* KindByName(std::string_view name) {
  // Compares folded forms, so "stage" finds the "Stage" row.
  for (const cFileKind& k : FileKinds())
    if (platform::FoldCase(k.name) == platform::FoldCase(name)) return &k;
  return nullptr;
}

const cFileKind* KindForFile(const std::filesystem::path& path) {
  // The directory part is dropped, and only the folded file name is matched against each folded
  // pattern.
  const std::string name = platform::FoldCase(path.filename().string());
  for (const cFileKind& k : FileKinds())
    if (GlobMatch(platform::FoldCase(k.fileName), name)) return &k;
  return nullptr;
}

}  // namespace m4::data

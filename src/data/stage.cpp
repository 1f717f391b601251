/*
 * Describes the stage record and its parts to the data file reader, and checks a stage after load
 * and before save. Load reads under a definition context whose palette is this stage's own lists.
 * LoadedStage then sets up the first palette entries, upgrades fields from older versions and runs
 * Validate. Validate caps scroll limits, positions and references and recomputes the derived
 * physics fields through RecomputeDerived. The rest finds stage files on disk: the newest revision
 * by case-folded name, and whether a file ends with the end marker.
 */
#include "data/stage.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>

#include "data/database.h"
#include "data/project_files.h"
#include "platform/project_paths.h"
#include "platform/text_encoding.h"

namespace m4::data {

const cRecordType& cStageRect::StaticType() {
  // Right, top and bottom switches are stored from version 125 on, so older files leave them at 0;
  // left and the margins are read in every version.
  static const cRecordType t = MakeType<cStageRect>("StageRect",
      {Num("left", M4_AT(cStageRect, m_aSwitch[0])), Num("right", M4_AT(cStageRect, m_aSwitch[1]), 0, 125),
       Num("top", M4_AT(cStageRect, m_aSwitch[2]), 0, 125), Num("bottom", M4_AT(cStageRect, m_aSwitch[3]), 0, 125),
       Num("marginLeft", M4_AT(cStageRect, m_aMargin[0])), Num("marginRight", M4_AT(cStageRect, m_aMargin[1])),
       Num("marginTop", M4_AT(cStageRect, m_aMargin[2])), Num("marginBottom", M4_AT(cStageRect, m_aMargin[3]))});
  return t;
}

const cRecordType& cBackLayer::StaticType() {
  // f1, f11 and f12 are stored from 62, the ratios from 61 with default 1.0, and the auto speeds
  // from 876, which is why UpgradeStage moves older ratios into them.
  static const cRecordType t = MakeType<cBackLayer>("BackLayer",
      {Num("f1", M4_AT(cBackLayer, m_n1), 0, 62), Num("f2", M4_AT(cBackLayer, m_a2[0])),
       Num("f3", M4_AT(cBackLayer, m_a2[1])), Num("f4", M4_AT(cBackLayer, m_a2[2])),
       Num("ratioX", M4_AT(cBackLayer, m_dRatioX), 1.0, 61), Num("ratioY", M4_AT(cBackLayer, m_dRatioY), 1.0, 61),
       Num("autoX", M4_AT(cBackLayer, m_nAutoX), 0, 61), Num("autoY", M4_AT(cBackLayer, m_nAutoY), 0, 61),
       Num("autoSpeedX", M4_AT(cBackLayer, m_dAutoSpeedX), 0, 876),
       Num("autoSpeedY", M4_AT(cBackLayer, m_dAutoSpeedY), 0, 876), Num("f11", M4_AT(cBackLayer, m_a11[0]), 0, 62),
       Num("f12", M4_AT(cBackLayer, m_a11[1]), 0, 62), Str("file", M4_AT(cBackLayer, m_strFile))});
  return t;
}

const cRecordType& cStageName::StaticType() {
  static const cRecordType t = MakeType<cStageName>("StageName", {Str("name", M4_AT(cStageName, m_strName))});
  return t;
}

namespace {

// First version of each stage field that did not exist from the start.
int32_t StageFieldFrom(int n) {
  // 0 means the field is in every version. Example: field 30 is read only from 183 on, and
  // UpgradeStage sets it to 1 for older files.
  switch (n) {
    case 25: return 166;
    case 26: return 199;
    case 30: return 183;
    case 31: return 184;
    case 33: return 225;
    case 36: case 37: case 38: case 39: case 48: case 49: case 52: case 56:
    case 60: case 61: case 62: case 63: case 70: case 71:
      return 200;
    case 42: case 43: case 50: case 51: case 66: case 67: case 72: case 73:
      return 155;
    default: return 0;
  }
}

// Field 21 and fields 88 to 92 are doubles in m_aReal; every other field is an int32 in m_aInt.
bool IsRealField(int n) { return n == 21 || (n >= 88 && n <= 92); }

std::vector<cFieldDesc> StageFields() {
  std::vector<cFieldDesc> f;
  // Field n sits at byte offset n times the element size from the array start, so index 0 of both
  // arrays is never read or written by the file.
  for (int n = 1; n <= kStageFields; ++n) {
    const char* name = NumberedFieldName(n);
    const size_t i = static_cast<size_t>(n);
    if (IsRealField(n))
      f.push_back(Num(name, cMemberAt<double>{M4_OFFSETOF(cStage, m_aReal) + i * sizeof(double)}, 0, StageFieldFrom(n)));
    else
      f.push_back(Num(name, cMemberAt<int32_t>{M4_OFFSETOF(cStage, m_aInt) + i * sizeof(int32_t)}, 0, StageFieldFrom(n)));
  }
  f.push_back(Str("name", M4_AT(cStage, m_strName)));
  // The section order is the file order: the palette lists come before the placed lists, so placed
  // objects are read once the palette they are checked against is filled.
  f.push_back(Section("ranking", M4_AT(cStage, m_Ranking), 0, eResize::Keep));
  f.push_back(Embed("rects", M4_AT(cStage, m_Rects)));
  f.push_back(Section("blocks", M4_AT(cStage, m_Blocks), 0, eResize::Refill));
  f.push_back(Section("charas", M4_AT(cStage, m_Charas), 0, eResize::Refill));
  f.push_back(Section("items", M4_AT(cStage, m_Items), 0, eResize::Refill));
  f.push_back(Section("placedBlocks", M4_AT(cStage, m_PlacedBlocks), 0, eResize::RefillTagged));
  f.push_back(Section("placedCharas", M4_AT(cStage, m_PlacedCharas), 0, eResize::RefillTagged));
  f.push_back(Section("placedItems", M4_AT(cStage, m_PlacedItems), 0, eResize::RefillTagged));
  f.push_back(Section("layers", M4_AT(cStage, m_Layers), 0, eResize::Refill));
  f.push_back(Section("names", M4_AT(cStage, m_Names), 0, eResize::Refill));
  // The end marker comes last and is read from 173 on; older files keep the kStageEndMarker
  // default.
  f.push_back(After("endMarker", M4_AT(cStage, m_nEndMarker), kStageEndMarker, 173));
  return f;
}

void UpgradeStage(cStage& s, int32_t v) {
  int32_t* f = s.m_aInt;
  // Files before 155 take fields 42, 43, 66 and 67 from 40, 41, 64 and 65, and clear 50, 51, 72
  // and 73.
  if (v < 155) {
    f[42] = f[40], f[43] = f[41], f[66] = f[64], f[67] = f[65];
    f[50] = f[51] = f[72] = f[73] = 0;
  }
  if (v < 166) f[25] = 1;
  if (v < 181) {
    // resize sets the ranking to exactly five entries, filling new ones with 0, and entries 3 and
    // 4 are then cleared.
    s.m_Ranking.resize(5, 0);
    s.m_Ranking[3] = s.m_Ranking[4] = 0;
  }
  if (v < 183) f[30] = 1;
  if (v < 184) f[31] = 0;
  if (v < 199) f[26] = 0;
  if (v < 200) {
    f[36] = 16, f[37] = 24, f[38] = 16, f[39] = 16, f[48] = 1, f[49] = 0, f[52] = 0, f[56] = 5;
    f[60] = 16, f[61] = 30, f[62] = 16, f[63] = 30, f[70] = 1, f[71] = 1;
  }
  if (v < 225) f[33] = 0;
  // Files before 754 get 1000 names; resize keeps any that were read.
  if (v < 754) s.m_Names.resize(1000);
  if (v < 876) {
    for (cBackLayer& l : s.m_Layers) {
      // Example: a layer with autoX on and ratioX 0.5 gets autoSpeedX 0.5 and ratioX 1.0.
      if (l.m_nAutoX) l.m_dAutoSpeedX = l.m_dRatioX, l.m_dRatioX = 1.0;
      if (l.m_nAutoY) l.m_dAutoSpeedY = l.m_dRatioY, l.m_dRatioY = 1.0;
    }
  }
}

void LoadedStage(cDataRecord& r, cDataFile& file) {
  auto& s = static_cast<cStage&>(r);
  // Entry 0 of each non-empty palette list is made the none entry before the checks run.
  if (!s.m_Blocks.empty()) MakeNoneEntry(s.m_Blocks[0]);
  if (!s.m_Charas.empty()) MakeNoneEntry(s.m_Charas[0]);
  if (!s.m_Items.empty()) MakeNoneEntry(s.m_Items[0]);
  // Upgrade runs before Validate, so the derived fields are computed from the upgraded values.
  UpgradeStage(s, file.Version());
  s.Validate();
}

template <class T>
void PadTo2(std::vector<T>& list) {
  // Only grows: a list of two or more entries is left as it is.
  if (list.size() < 2) list.resize(2);
}

// Placed objects lie on the map: a position outside it would index past
// the block map.
template <class T>
void ClampPosition(T& d, int32_t width, int32_t height) {
  // Example: width 100 keeps X in 0..99; width 0 or less forces X to 0; a width above 32768 still
  // caps X at INT16_MAX.
  auto last = [](int32_t size) { return std::clamp<int64_t>(int64_t{size} - 1, 0, INT16_MAX); };
  d.m_nX = static_cast<int16_t>(std::clamp<int64_t>(d.m_nX, 0, last(width)));
  d.m_nY = static_cast<int16_t>(std::clamp<int64_t>(d.m_nY, 0, last(height)));
}

}  // namespace

const cRecordType& cStage::StaticType() {
  static const cRecordType t = MakeType<cStage>("Stage", StageFields(), nullptr, &LoadedStage);
  return t;
}

void cStage::Load(cDataFile& file) {
  // Definitions inherit from, and are checked against, this stage's palette.
  cPaletteLists mine = Palette();
  cDefinitionContext ctx = DefinitionContext();
  ctx.stage = &mine;
  ctx.commonPalette = false;
  cScopedDefinitionContext scope(ctx);
  cDataRecord::Load(file);
}

void cStage::Save(cDataFile& file) {
  // With m_bCheckOnSave off, the stage, its stored end marker included, is written as it stands.
  if (m_bCheckOnSave) {
    Validate();
    m_nEndMarker = kStageEndMarker;
  }
  cDataRecord::Save(file);
}

void cStage::RecomputeDerived() {
  const int32_t level = m_aInt[22];
  const bool fine = level >= 11 && level <= 19;
  // A level below 1 would give no sub-steps at all: one sub-step instead.
  const int64_t b = std::max<int64_t>(fine ? level - 10 : level, 1);
  const double db = static_cast<double>(b);
  // Example: level 3 gives 3 sub-steps, field 89 = 9, field 90 = 18, field 92 = 6 and field 93 =
  // 24; level 12 gives 2 sub-steps, field 90 = 60 and field 92 = 30; level 0 gives 1 sub-step and
  // field 90 = 6.
  m_aInt[87] = static_cast<int32_t>(b);
  m_aReal[88] = db;
  m_aReal[89] = db * db;
  m_aReal[90] = fine ? 60.0 : 6.0 * db;
  m_aReal[91] = m_aReal[21] / (db * db);
  m_aReal[92] = m_aReal[90] / db;
  m_aInt[93] = static_cast<int32_t>(static_cast<uint32_t>(8 * b));
}

void cStage::Validate() {
  int32_t* f = m_aInt;
  // w and h are read before any change, so placed objects are held to the stage size as stored.
  const int32_t w = f[1], h = f[4];
  // One screen is 20 x 15 blocks.
  auto atMost = [](int32_t& v, int64_t limit) {
    // The limit is 64-bit, so w - 20 cannot overflow, and a limit below INT32_MIN is held there.
    // Example: width 10 caps field 9 at -10.
    if (v > limit) v = static_cast<int32_t>(std::max<int64_t>(limit, INT32_MIN));
  };
  atMost(f[9], int64_t{w} - 20);
  atMost(f[10], int64_t{w} - 1);
  atMost(f[11], int64_t{h} - 15);
  atMost(f[12], int64_t{h} - 1);
  RecomputeDerived();
  cPaletteLists mine = Palette();
  cDefinitionContext ctx = DefinitionContext();
  ctx.stage = &mine;
  ctx.commonPalette = false;
  // The music number is checked only when a database is set; out of range, it becomes 0.
  if (ctx.database && (f[24] < 0 || static_cast<size_t>(f[24]) >= ctx.database->m_Bgms.size())) f[24] = 0;
  PadTo2(m_Blocks);
  PadTo2(m_Charas);
  PadTo2(m_Items);
  // Definitions are checked against this stage's palette, which PadTo2 has just padded.
  for (cBlock& b : m_Blocks) CheckDefinition(b, ctx);
  for (cCharaDef& c : m_Charas) CheckDefinition(c, ctx);
  for (cItemDef& i : m_Items) CheckDefinition(i, ctx);
  for (cBlock& b : m_PlacedBlocks) CheckDefinition(b, ctx), ClampPosition(b, w, h);
  for (cItemDef& i : m_PlacedItems) CheckDefinition(i, ctx), ClampPosition(i, w, h);
  for (cCharaDef& c : m_PlacedCharas) {
    CheckDefinition(c, ctx);
    ClampPosition(c, w, h);
    // -1 means no held item; any other value must index a placed item.
    if (c.m_nHeldItem < -1 || c.m_nHeldItem >= static_cast<int64_t>(m_PlacedItems.size())) c.m_nHeldItem = -1;
  }
}

int cStage::FindHero() const {
  for (size_t i = 0; i < m_PlacedCharas.size(); ++i)
    if (m_PlacedCharas[i].IsHero()) return static_cast<int>(i);
  return -1;
}

void cStage::CopySettingsFrom(const cStage& other) {
  // The six object lists are emptied after the copies, whatever CopyFrom left in them.
  CopyFrom(other);
  m_Layers = other.m_Layers;
  m_Names = other.m_Names;
  for (int i = 0; i < 5; ++i) m_Rects[i] = other.m_Rects[i];
  m_Ranking = other.m_Ranking;
  m_Blocks.clear();
  m_Charas.clear();
  m_Items.clear();
  m_PlacedBlocks.clear();
  m_PlacedCharas.clear();
  m_PlacedItems.clear();
}

// ---- finding and checking ----

std::string StageFileName(int stage) {
  char buf[32];
  // Example: stage 7 gives "c07-1.stg4"; stage 123 gives "c123-1.stg4".
  std::snprintf(buf, sizeof buf, "c%02d-1.stg4", stage);
  return buf;
}

std::filesystem::path FindStageRevision(const std::filesystem::path& path) {
  std::filesystem::path base = path;
  base.replace_extension(".stg4");
  const std::filesystem::path dir = base.has_parent_path() ? base.parent_path() : std::filesystem::path(".");
  // The stem keeps ".stg4", so revisions are matched as "<name>.stg4_NNN".
  const std::string stem = base.filename().string();
  // One listing of the folder, names folded, instead of a thousand probes.
  std::set<std::string> names;
  std::error_code ec;
  // A folder that cannot be listed leaves names empty, and the search returns an empty path.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.insert(platform::FoldCase(it->path().filename().string()));
  const std::string folded = platform::FoldCase(stem);
  // The search runs from the highest number down, so the first hit is the newest; a second listing
  // recovers the name with its case on disk.
  for (int rev = 999; rev >= 0; --rev) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "_%03d", rev);
    if (!names.count(folded + suffix)) continue;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (platform::FoldCase(it->path().filename().string()) == folded + suffix)
        return base.has_parent_path() ? dir / it->path().filename() : it->path().filename();
  }
  return {};
}

std::filesystem::path ResolveStagePath(const std::filesystem::path& given, bool bFindRevision) {
  std::filesystem::path path = given;
  // Only a name with a backslash is taken as a project path and looked up in the project folder;
  // any other name is used as given.
  if (given.native().find('\\') != std::string::npos) path = ProjectFile(given.native());
  return bFindRevision ? FindStageRevision(path) : path;
}

bool StageEndMarkerIntact(int32_t version, int32_t lastWord) {
  // Files before 174 could end without the marker; the editor has written it since.
  constexpr int32_t kMarkerCheckedFrom = 174;
  // The unsigned compare also passes a negative version, which becomes larger than DATA_VERSION.
  // Example: version 180 passes only with the marker; version 170 always passes.
  if (static_cast<uint32_t>(version) > static_cast<uint32_t>(DATA_VERSION) || version < kMarkerCheckedFrom) return true;
  return lastWord == kStageEndMarker;
}

bool HasStageEndMarker(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  int32_t version = 0;
  // A file that cannot be opened, or is shorter than four bytes, passes.
  if (!in || !in.read(reinterpret_cast<char*>(&version), 4)) return true;
  int32_t last = 0;
  in.seekg(-4, std::ios::end);
  // A failed seek or read leaves last at 0, which fails the test for version 174 and later.
  if (!(in && in.read(reinterpret_cast<char*>(&last), 4))) last = 0;
  return StageEndMarkerIntact(version, last);
}

}  // namespace m4::data

/*
 * Lists the stored fields of the map chip, link, point and world-map records, and keeps a loaded
 * map consistent. After loading, UpgradeWorldMap replaces the chip list of files older than
 * version 812 with ten fixed types, then runs Validate for every version. SetSize rebuilds the
 * grid with a row pitch that is a power of two, so cell (x, y) sits at index (y << m_nPitchShift)
 * + x. Cell and Validate read the grid through this same layout.
 */
#include "data/world_map.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace m4::data {

const cRecordType& cMapChip::StaticType() {
  static const cRecordType t = MakeType<cMapChip>("MapChip",
      {Num("value", M4_AT(cMapChip, m_nValue)), Num("blocked", M4_AT(cMapChip, m_nBlocked)),
       Num("index", M4_AT(cMapChip, m_nIndex)), Str("name", M4_AT(cMapChip, m_strName)),
       Str("memo", M4_AT(cMapChip, m_strMemo))});
  return t;
}

const cRecordType& cMapLink::StaticType() {
  // The trailing 209 and 758 match the header's "from" notes on these fields.
  static const cRecordType t = MakeType<cMapLink>("MapLink",
      {Num("kind", M4_AT(cMapLink, m_nKind)), Num("pictureRow", M4_AT(cMapLink, m_nPictureRow)),
       Num("stage", M4_AT(cMapLink, m_nStage)), Num("confirm", M4_AT(cMapLink, m_nConfirm)),
       Num("playAgain", M4_AT(cMapLink, m_nPlayAgain)), Num("end", M4_AT(cMapLink, m_nEnd)),
       Num("requiredStage", M4_AT(cMapLink, m_nRequiredStage)), Num("varNumber", M4_AT(cMapLink, m_nVarNumber)),
       Num("varOperand", M4_AT(cMapLink, m_nVarOperand)), Num("varCompare", M4_AT(cMapLink, m_nVarCompare)),
       Num("minTotalScore", M4_AT(cMapLink, m_nMinTotalScore), 0, 209),
       Num("startSwitch", M4_AT(cMapLink, m_nStartSwitch), 0, 758),
       Num("startValue1", M4_AT(cMapLink, m_nStartValue1), 0, 758),
       Num("startValue2", M4_AT(cMapLink, m_nStartValue2), 0, 758), Str("name", M4_AT(cMapLink, m_strName)),
       Str("stageFile", M4_AT(cMapLink, m_strStageFile))});
  return t;
}

const cRecordType& cMapPoint::StaticType() {
  static const cRecordType t = MakeType<cMapPoint>("MapPoint",
      {Num("x", M4_AT(cMapPoint, m_nX)), Num("y", M4_AT(cMapPoint, m_nY)), Str("name", M4_AT(cMapPoint, m_strName)),
       Section("links", M4_AT(cMapPoint, m_Links), 0, eResize::Refill)});
  return t;
}

namespace {

void UpgradeWorldMap(cDataRecord& r, cDataFile& file) {
  // This hook is passed to cWorldMap's own type below, so r is a cWorldMap.
  auto& map = static_cast<cWorldMap&>(r);
  if (file.Version() < 812) {
    // Older maps had ten fixed chip types: 0-4 blocked, 5-9 passable.
    static const std::string kBlocked = platform::Utf8ToCp932("移動不可");
    static const std::string kOpen = platform::Utf8ToCp932("移動可");
    // The resize drops any chip past the tenth and adds default chips up to ten; m_nValue of the
    // kept chips stays as loaded.
    map.m_Chips.resize(10);
    for (int i = 0; i < 10; ++i) {
      cMapChip& c = map.m_Chips[static_cast<size_t>(i)];
      c.m_nIndex = i;
      c.m_nBlocked = i < 5 ? 1 : 0;
      c.m_strName = i < 5 ? kBlocked : kOpen;
      c.m_strMemo.clear();
    }
  }
  // Runs for every version, so grid cells and points are always checked against the final chip
  // list.
  map.Validate();
}

}  // namespace

const cRecordType& cWorldMap::StaticType() {
  static const cRecordType t = MakeType<cWorldMap>("WorldMap",
      {Num("width", M4_AT(cWorldMap, m_nWidth)), Num("height", M4_AT(cWorldMap, m_nHeight)),
       Num("pitch", M4_AT(cWorldMap, m_nPitch)), Num("pitchShift", M4_AT(cWorldMap, m_nPitchShift)),
       Num("startX", M4_AT(cWorldMap, m_nStartX)), Num("startY", M4_AT(cWorldMap, m_nStartY)),
       Num("backColour", M4_AT(cWorldMap, m_nBackColour)), Num("backPicture", M4_AT(cWorldMap, m_nBackPicture)),
       Str("unused", M4_AT(cWorldMap, m_strUnused)), Str("backPictureFile", M4_AT(cWorldMap, m_strBackPicture)),
       Section("chips", M4_AT(cWorldMap, m_Chips), 0, eResize::Refill), Section("grid", M4_AT(cWorldMap, m_Grid)),
       Section("points", M4_AT(cWorldMap, m_Points), 0, eResize::Refill),
       Section("points2", M4_AT(cWorldMap, m_Points2), 0, eResize::Refill)},
      nullptr, &UpgradeWorldMap);
  return t;
}

bool cWorldMap::SetSize(int32_t w, int32_t h) {
  // A zero size is refused (the editor's trace says "SetSize()で 0 を指定しました！";
  // the player's trace is off), and so is a negative one: no grid can hold it.
  if (w <= 0 || h <= 0) return false;
  std::vector<int32_t> before;
  const int32_t oldW = m_nWidth, oldH = m_nHeight, oldShift = m_nPitchShift;
  // The old cells move out before the new grid is built, so they can be copied back using their
  // old pitch.
  before.swap(m_Grid);
  int32_t shift = 0;
  // Counts the bits of w - 1 to get the smallest power of two not below w. For w = 5, rest goes 4,
  // 2, 1, giving shift 3 and pitch 8; w = 4 gives shift 2, and w = 1 gives shift 0.
  for (uint32_t rest = static_cast<uint32_t>(w - 1); rest > 0; rest >>= 1) ++shift;
  m_nWidth = w;
  m_nHeight = h;
  m_nPitchShift = shift;
  m_nPitch = int32_t{1} << shift;
  m_Grid.assign(static_cast<size_t>(h) << shift, 0);
  // Only the cells the old grid really holds are copied: a grid loaded from a
  // file may be shorter than its stated size.
  if (oldShift >= 0 && oldShift < 31) {
    for (int32_t y = 0; y < std::min(oldH, h); ++y)
      for (int32_t x = 0; x < std::min(oldW, w); ++x) {
        size_t from = (static_cast<size_t>(y) << oldShift) + static_cast<size_t>(x);
        if (from < before.size()) m_Grid[(static_cast<size_t>(y) << shift) + static_cast<size_t>(x)] = before[from];
      }
  }
  return true;
}

int32_t cWorldMap::Cell(int32_t x, int32_t y) const {
  // The same shift guard as in SetSize, together with the length check below, makes a bad shift or
  // a short grid read as chip 0.
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight || m_nPitchShift < 0 || m_nPitchShift >= 31) return 0;
  size_t i = (static_cast<size_t>(y) << m_nPitchShift) + static_cast<size_t>(x);
  return i < m_Grid.size() ? m_Grid[i] : 0;
}

void cWorldMap::Validate() {
  // Negative values are as far off the map as values past its end.
  // In 64 bits: a file may state any width, INT32_MIN included.
  m_nStartX = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(m_nStartX, int64_t{m_nWidth} - 1)));
  m_nStartY = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(m_nStartY, int64_t{m_nHeight} - 1)));
  const int32_t types = static_cast<int32_t>(m_Chips.size());
  // With no chip types, every cell becomes 0.
  for (int32_t& c : m_Grid)
    if (c < 0 || c >= types) c = 0;
  std::erase_if(m_Points, [&](const cMapPoint& p) {
    return p.m_nX < 0 || p.m_nY < 0 || p.m_nX >= m_nWidth || p.m_nY >= m_nHeight;
  });
}

}  // namespace m4::data

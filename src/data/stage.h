#pragma once
// The stage file (data\stg4\*.stg4_NNN): settings, ranking settings, removal
// areas, the stage palette, the placed objects, background layers, names and
// an end marker.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/definitions.h"
#include "data/record.h"

namespace m4::data {

inline constexpr int32_t kStageEndMarker = 123456789;  // 15 CD 5B 07
inline constexpr int kStageFields = 98;

// The stage's numeric fields by number (1-based) that the player reads.
enum eStageField : int {
  STG_WIDTH = 1,  // in blocks
  STG_HEIGHT = 4,
  STG_X_START_LIMITED = 5,  // scroll-limit switches
  STG_X_END_LIMITED = 6,
  STG_Y_START_LIMITED = 7,
  STG_Y_END_LIMITED = 8,
  STG_X_START = 9,  // scroll limits in blocks
  STG_X_END = 10,
  STG_Y_START = 11,
  STG_Y_END = 12,
  STG_FRAME_RATE = 13,
  STG_TIME_LIMITED = 14,
  STG_TIME_LIMIT = 15,  // seconds
  STG_TIME_WARNING = 16,
  STG_X_AUTO_SCROLL = 17,
  STG_Y_AUTO_SCROLL = 18,
  STG_X_AUTO_SPEED = 19,  // tenths of a dot per frame
  STG_Y_AUTO_SPEED = 20,
  STG_PHYSICS_CONSTANT = 21,  // a double
  STG_SPEED_LEVEL = 22,
  STG_SLOW_WORK_FREQUENCY = 23,
  STG_MUSIC = 24,  // BGM number
  STG_MUSIC_OPTION = 25,
  STG_MUSIC_KEEP = 26,  // continue the music that plays
  STG_Z_LAYERS = 27,
  STG_RESULT_OPTION = 30,
  STG_SUB_STEPS = 87,  // derived from the speed level, as are 88..93
  STG_LAND_DELAY = 93,
  STG_HITS_ON_SCREEN_ONLY = 94,
  STG_HERO_RECENT_HIT = 95,  // frames
  STG_HERO_HIT_COOLDOWN = 96,
  STG_CHARA_RECENT_HIT = 97,
  STG_CHARA_HIT_COOLDOWN = 98,
};

// A removal area: switched sides and their margins in blocks.
class cStageRect : public tRecord<cStageRect> {
 public:
  cStageRect() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_aSwitch[4]{};  // left, right, top, bottom
  int32_t m_aMargin[4]{};
  bool InForce() const { return m_aSwitch[0] || m_aSwitch[1] || m_aSwitch[2] || m_aSwitch[3]; }
};

class cBackLayer : public tRecord<cBackLayer> {
 public:
  cBackLayer() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_n1 = 0;
  int32_t m_a2[3]{};
  double m_dRatioX = 0, m_dRatioY = 0;
  int32_t m_nAutoX = 0, m_nAutoY = 0;
  double m_dAutoSpeedX = 0, m_dAutoSpeedY = 0;
  double m_a11[2]{};
  std::string m_strFile;
};

class cStageName : public tRecord<cStageName> {
 public:
  cStageName() { InitRecord(); }
  static const cRecordType& StaticType();
  std::string m_strName;
};

class cStage : public tRecord<cStage> {
 public:
  cStage() { InitRecord(); }
  static const cRecordType& StaticType();
  void Load(cDataFile& file) override;
  // Runs the post-load checks first (unless m_bCheckOnSave is off), and
  // always writes the end marker.
  void Save(cDataFile& file) override;

  // Stage field n (1..98) as cited across the game; Real(n) for the doubles
  // 21 and 88..92.
  int32_t& Field(int n) { return m_aInt[n]; }
  int32_t Field(int n) const { return m_aInt[n]; }
  double& Real(int n) { return m_aReal[n]; }
  double Real(int n) const { return m_aReal[n]; }
  int32_t Width() const { return m_aInt[1]; }
  int32_t Height() const { return m_aInt[4]; }
  int32_t SubSteps() const { return m_aInt[87]; }

  // Checks of the whole stage: scroll limits, derived physics, music number,
  // palette padding, every definition and placed object.
  void Validate();
  void RecomputeDerived();
  // The hero's index among the placed characters, or -1.
  int FindHero() const;
  cPaletteLists Palette() { return {&m_Blocks, &m_Charas, &m_Items}; }
  // The settings part of `other` (record fields, ranking, removal areas,
  // layers, names); the six lists are emptied.
  void CopySettingsFrom(const cStage& other);

  std::string m_strName;
  int32_t m_aInt[kStageFields + 1]{};  // by field number; doubles live in m_aReal
  double m_aReal[kStageFields + 1]{};
  std::vector<int32_t> m_Ranking;
  cStageRect m_Rects[5];  // characters, block characters, items, hero shots, other shots
  std::vector<cBlock> m_Blocks;
  std::vector<cCharaDef> m_Charas;
  std::vector<cItemDef> m_Items;
  std::vector<cBlock> m_PlacedBlocks;
  std::vector<cCharaDef> m_PlacedCharas;
  std::vector<cItemDef> m_PlacedItems;
  std::vector<cBackLayer> m_Layers;
  std::vector<cStageName> m_Names;
  int32_t m_nEndMarker = kStageEndMarker;  // from 173

  bool m_bCheckOnSave = true;  // the data tool writes files exactly as described
};

// ---- finding and checking ----

// "c" + two digits + "-1.stg4" under data\stg4\: the revision search adds "_NNN".
std::string StageFileName(int stage);
// The highest revision "<stem>.stg4_NNN" that exists (names matched without
// case), or empty.
std::filesystem::path FindStageRevision(const std::filesystem::path& path);
// The file a stage load reads: a project path ("data\stg4\c01-1.stg4") found in
// the project folder whatever the case of its names on disk, then, when asked,
// its newest revision (empty when there is none).
std::filesystem::path ResolveStagePath(const std::filesystem::path& given, bool bFindRevision);
// False for a file of version 174 or later whose last four bytes are not the
// end marker (a file cut short). A file whose version cannot be read passes:
// its load reports it.
bool HasStageEndMarker(const std::filesystem::path& path);
// The end-marker test of a stage file, from its version header and its last
// four bytes: a file of version 174 or later must end with kStageEndMarker.
// A file newer than the player passes: its load refuses it with its own message.
bool StageEndMarkerIntact(int32_t version, int32_t lastWord);

}  // namespace m4::data

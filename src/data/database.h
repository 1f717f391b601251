#pragma once
// The project's database tables (data\database\*.dat): one list of small
// records per file; an entry's index is the number by which stages,
// characters and commands refer to it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/record.h"

namespace m4::data {

// Most entries start with a name, a number that files before 153 did not keep
// (cleared on load), and a file relative to the project folder.
template <class Self>
class tNamedFile : public tRecord<Self> {
 public:
  std::string m_strName;
  int32_t m_nTag = 0;
  std::string m_strFile;
};

class cPicture : public tNamedFile<cPicture> {
 public:
  cPicture() { InitRecord(); }
  static const cRecordType& StaticType();
};

class cSound : public tNamedFile<cSound> {
 public:
  cSound() { InitRecord(); }
  static const cRecordType& StaticType();
};

class cBgm : public tNamedFile<cBgm> {
 public:
  cBgm() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nExtra = 0;
};

// An extra character sheet; its surfaces use 32-dot units unless
// m_nCustomUnit is set, then m_nUnit × 32 dots.
class cBmpCharaExc : public tNamedFile<cBmpCharaExc> {
 public:
  cBmpCharaExc() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nCustomUnit = 0;
  int32_t m_nUnit = 0;
};

class cSwordFrame : public tRecord<cSwordFrame> {
 public:
  cSwordFrame() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_aValue[10]{};
};

class cSwordType : public tRecord<cSwordType> {
 public:
  cSwordType() { InitRecord(); }
  static const cRecordType& StaticType();
  std::string m_strName;
  int32_t m_nTag = 0;
  std::string m_strFile1;
  std::string m_strFile2;
  std::vector<cSwordFrame> m_Frames;
};

class cEffectFrame : public tRecord<cEffectFrame> {
 public:
  cEffectFrame() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nValue1 = 0;
  int32_t m_nValue2 = 0;
};

class cEffect : public tNamedFile<cEffect> {
 public:
  cEffect() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nValue1 = 0;
  int32_t m_nValue2 = 0;
  int32_t m_nValue3 = 0;
  std::vector<cEffectFrame> m_Frames;
};

// One animation frame: a pattern number or a control code (-1, -2, -3),
// its duration and its lock flag.
class cAnimeFrame : public tRecord<cAnimeFrame> {
 public:
  cAnimeFrame() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nValue = 0;
  int32_t m_nDuration = 0;
  int32_t m_nFlag = 0;
};

class cAnime : public tRecord<cAnime> {
 public:
  cAnime() { InitRecord(); }
  static const cRecordType& StaticType();
  std::string m_strName;
  int16_t m_nParam1 = 0;
  uint8_t m_nParam2 = 0;
  int16_t m_nParam3 = 0;
  std::vector<cAnimeFrame> m_Frames;
};

// A basic animation set: its animations and the picture offsets added for an
// invincible, a block and a flying character.
class cAnimeSet : public tRecord<cAnimeSet> {
 public:
  cAnimeSet() { InitRecord(); }
  static const cRecordType& StaticType();
  std::string m_strName;
  int32_t m_nInvincibleOffset = 0;
  int32_t m_nBlockOffset = 0;
  int32_t m_nFlyerOffset = 0;
  std::vector<cAnime> m_Animes;
};

// Character and screen effects: a type (index into the effect tables below,
// 0 = none) and five parameters whose meaning depends on the type.
template <class Self>
class tEffectEntry : public tRecord<Self> {
 public:
  std::string m_strName;
  int32_t m_nType = 0;
  int32_t m_aParam[5]{};
};

class cCharaEffect : public tEffectEntry<cCharaEffect> {
 public:
  cCharaEffect() { InitRecord(); }
  static const cRecordType& StaticType();
};

class cScrEffect : public tEffectEntry<cScrEffect> {
 public:
  cScrEffect() { InitRecord(); }
  static const cRecordType& StaticType();
};

// Parameter definitions of the effect types: label (UTF-8, empty for an unused
// parameter), minimum, maximum and default.
struct cEffectParam {
  const char* label;
  int16_t min, max, def;
};
struct cEffectTypeInfo {
  const char* name;  // UTF-8
  std::array<cEffectParam, 5> params;
};
inline constexpr int kCharaEffectTypes = 17;
inline constexpr int kScrEffectTypes = 14;
// Null for a type outside the table.
const cEffectTypeInfo* CharaEffectType(int32_t type);
const cEffectTypeInfo* ScrEffectType(int32_t type);

class cDatabase : public tRecord<cDatabase> {
 public:
  cDatabase() { InitRecord(); }
  static const cRecordType& StaticType();
  std::vector<cAnimeSet> m_AnimeSets;
  std::vector<cAnime> m_Animes;
  std::vector<cBmpCharaExc> m_BmpCharaExcs;
  std::vector<cSwordType> m_SwordTypes;
  std::vector<cEffect> m_Effects;
  std::vector<cCharaEffect> m_CharaEffects;
  std::vector<cScrEffect> m_ScrEffects;
  std::vector<cPicture> m_Pictures;
  std::vector<cSound> m_Sounds;
  std::vector<cBgm> m_Bgms;
  // Set by a successful LoadDatabase (System.dat checks music numbers against it).
  bool m_bLoaded = false;
};

// The project's database, loaded once at start-up.
cDatabase& Database();

// A database file: version header, int32 entry count, entries. The list keeps
// its contents for a count of zero or less. Fix-ups of the whole table
// (the sword-type cut of old files) are applied when the file asks for them.
// False when the file ends early or holds bad counts.
template <class T>
void FixTable(cDataFile&, std::vector<T>&) {}
// Files before 828 could hold more sword types than the player has surfaces
// for: they are cut to the first 128.
void FixTable(cDataFile& file, std::vector<cSwordType>& list);

template <class T>
bool LoadTableFile(cDataFile& file, std::vector<T>& list) {
  LoadList(file, list, eResize::Keep);
  if (file.Ok() && file.Upgrades()) FixTable(file, list);
  return file.Ok();
}
template <class T>
void SaveTableFile(cDataFile& file, const std::vector<T>& list) {
  SaveList(file, list, eResize::Keep);
}

// Loads the ten tables in member order from data\database\ of the project
// folder (InitPaths). Stops at the first file that fails, reporting it with
// ReportLoadFailure; that table keeps what it held before. After the last
// table, entry 0 of both effect lists becomes type 0.
bool LoadDatabase(cDatabase& db);
bool LoadDatabase();

}  // namespace m4::data

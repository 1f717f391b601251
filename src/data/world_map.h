#pragma once
// data\WorldMap.dat: the grid of map chips the hero walks on between stages,
// and the events placed on it.
#include <cstdint>
#include <string>
#include <vector>

#include "data/record.h"

namespace m4::data {

class cMapChip : public tRecord<cMapChip> {
 public:
  cMapChip() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nValue = 0;
  int32_t m_nBlocked = 0;  // 1 blocks the hero, 0 lets him pass
  int32_t m_nIndex = 0;
  std::string m_strName;
  std::string m_strMemo;
};

// One entry of a map event.
class cMapLink : public tRecord<cMapLink> {
 public:
  cMapLink() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nKind = 0;  // 0 stage event, 2 wall
  int32_t m_nPictureRow = 0;
  int32_t m_nStage = 0;
  int32_t m_nConfirm = 0;
  int32_t m_nPlayAgain = 0;
  int32_t m_nEnd = 0;  // 0 nothing, 1 second round, 2 back to the title
  int32_t m_nRequiredStage = 0;
  int32_t m_nVarNumber = 0;
  int32_t m_nVarOperand = 0;
  int32_t m_nVarCompare = 0;
  int32_t m_nMinTotalScore = 0;  // from 209
  int32_t m_nStartSwitch = 0;    // from 758
  int32_t m_nStartValue1 = 0;
  int32_t m_nStartValue2 = 0;
  std::string m_strName;
  std::string m_strStageFile;
};

class cMapPoint : public tRecord<cMapPoint> {
 public:
  cMapPoint() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nX = 0;
  int32_t m_nY = 0;
  std::string m_strName;
  std::vector<cMapLink> m_Links;
};

class cWorldMap : public tRecord<cWorldMap> {
 public:
  cWorldMap() { InitRecord(); }
  static const cRecordType& StaticType();

  // Resizes the grid to w × h chips, keeping the overlapping top-left area.
  // False (and nothing changed) for a zero size.
  bool SetSize(int32_t nWidth, int32_t nHeight);
  // Clamps the start position, clears cells naming a chip type that does not
  // exist, and removes points of the first list that lie off the map.
  void Validate();
  // The chip index of a cell; 0 outside the grid.
  int32_t Cell(int32_t x, int32_t y) const;

  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  int32_t m_nPitch = 0;
  int32_t m_nPitchShift = 0;
  int32_t m_nStartX = 0;
  int32_t m_nStartY = 0;
  int32_t m_nBackColour = 0;
  int32_t m_nBackPicture = 0;
  std::string m_strUnused;
  std::string m_strBackPicture;
  std::vector<cMapChip> m_Chips;
  std::vector<int32_t> m_Grid;  // (y << pitch shift) + x
  std::vector<cMapPoint> m_Points;
  std::vector<cMapPoint> m_Points2;
};

}  // namespace m4::data

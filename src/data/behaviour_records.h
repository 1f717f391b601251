#pragma once
// The stored behaviour of characters and items: flows with their start
// conditions, key-input steps and commands, and the movement, shot and
// condition-list records that commands carry. Only their file form, defaults,
// version fix-ups and load checks live here; running them is the behaviour
// engine's work.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/record.h"

namespace m4::data {

// Target slots 1-4 are stored as 0-3.
inline constexpr int kTargetSlots = 4;
// Variables a condition can name: the run's common variables and a
// character's own (v1..v8 at 1..8; 0 unused).
inline constexpr int kCommonVariables = 1001;
inline constexpr int kCharaVariables = 9;
// Entries of a key step: ten directions, then nine buttons of the key history.
inline constexpr size_t kKeyStepKeys = 19;

class cCond : public tRecord<cCond> {
 public:
  cCond() { InitRecord(); }
  static const cRecordType& StaticType();
  uint8_t m_nKind = 0;
  int32_t m_nValue = 0;
  int32_t m_nRandLow = 0;
  int32_t m_nRandHigh = 0;
  uint8_t m_nWhose = 0;
  uint8_t m_nStatus = 0;
  int16_t m_aOld[2]{};  // files before 110 only; read and dropped
  uint8_t m_nLeftSide = 0;
  uint8_t m_nLeftVarKind = 0;
  int16_t m_nIndex = 0;
  uint8_t m_nRightType = 0;
  uint8_t m_nRightWhose = 0;
  uint8_t m_nRightStatus = 0;
  uint8_t m_nRightVarKind = 0;
  int16_t m_nRightIndex = 0;
  uint8_t m_nOperator = 0;
  uint8_t m_nPercent = 0;
  uint8_t m_nLeftCoord = 0;
  uint8_t m_nRightCoord = 0;
  uint8_t m_nLeftBase = 0;
  uint8_t m_nRightBase = 0;
  uint8_t m_nDirection = 0;
};

class cCondList : public tRecord<cCondList> {
 public:
  cCondList() { InitRecord(); }
  static const cRecordType& StaticType();
  uint8_t m_nUse = 0;
  uint8_t m_nRule = 0;
  std::vector<cCond> m_Conds;  // from 766
};

class cKeyStep : public tRecord<cKeyStep> {
 public:
  cKeyStep() { InitRecord(); }
  static const cRecordType& StaticType();
  uint8_t m_nRelative = 0;
  int16_t m_nMinFrames = 0;
  int16_t m_nMaxFrames = 0;
  uint8_t m_nAnyLength = 0;
  uint8_t m_nRule = 0;
  std::vector<uint8_t> m_Keys;  // 0 "--", 1 pressed, 2 released
};

class cEdMove : public tRecord<cEdMove> {
 public:
  cEdMove() { InitRecord(); }
  static const cRecordType& StaticType();
  uint8_t m_nAimMode = 0;
  uint8_t m_nKindOption = 0;
  int16_t m_nAngle = 0;
  int16_t m_nAnglePerClone = 0;
  uint8_t m_nMirrorAngle = 0;
  uint8_t m_nMoveX = 0;
  uint8_t m_nMoveY = 0;
  int16_t m_nTargetX = 0;
  int16_t m_nTargetY = 0;
  int16_t m_nTargetXDots = 0;
  int16_t m_nTargetYDots = 0;
  uint8_t m_nCoordMode = 0;
  uint8_t m_nUnit = 0;
  uint8_t m_nReserved = 0;
  uint8_t m_nTimeFromDistance = 0;
  uint8_t m_nFreezeX = 0;
  uint8_t m_nFreezeY = 0;
  uint8_t m_nFlipX = 0;
  uint8_t m_nFlipY = 0;
  uint8_t m_nReverseOnTurn = 0;
  uint8_t m_nStopAtPoint = 0;
  uint8_t m_nKeepFacing = 0;
  uint8_t m_nSpeedMode = 0;
  int16_t m_nSpeed = 0;
  int16_t m_nSpeedPerClone = 0;
  int16_t m_nDistance = 0;
  int16_t m_nDistancePerClone = 0;
  uint8_t m_nDistanceUnit = 0;
  int16_t m_nRadius = 0;
  int16_t m_nRadiusPerClone = 0;
  uint8_t m_nInertia = 0;
  int16_t m_nMaxSpeed = 0;
  double m_dBrake = 0;
  uint8_t m_nAnimation = 0;
  uint8_t m_nTargetSlot = 0;
};

// Fields without a fixed meaning are kept as stored (their names are their
// place in the record).
class cEdShot : public tRecord<cEdShot> {
 public:
  cEdShot() { InitRecord(); }
  static const cRecordType& StaticType();
  uint8_t m_nCount = 0;
  uint8_t m_nFormation = 0;
  int16_t m_aFormation[3]{};
  uint8_t m_n4 = 0;
  uint8_t m_nDirection = 0;
  uint8_t m_nAimed = 0;
  uint8_t m_nTargetSlot = 0;
  int16_t m_nAngle = 0;
  int16_t m_nAnglePerLaunch = 0;
  uint8_t m_nMirrorAngle = 0;
  int16_t m_nRandomAngle = 0;
  uint8_t m_n12 = 0;
  uint8_t m_nRepeat = 0;
  int16_t m_aShot[4]{};  // fields 14-17, stored as four fields
  uint8_t m_n18 = 0, m_n19 = 0;
  int16_t m_n20 = 0;
  uint8_t m_a21[5]{};  // fields 21-25, stored as five fields
  uint8_t m_nLength = 0;
  uint8_t m_n27 = 0, m_n28 = 0;
  int16_t m_a29[3]{};
  uint8_t m_nSecondTargetSlot = 0;
  uint8_t m_n31 = 0;
  int16_t m_nSpeed = 0;
  int16_t m_nSpeedPerLaunch = 0;
  uint8_t m_n34a = 0;
  int16_t m_n34b = 0, m_n34c = 0;
  int16_t m_nValueA = 0;
  uint8_t m_n36 = 0;
  int16_t m_nValueAPerLaunch = 0;
  uint8_t m_n38a = 0, m_n38b = 0;
  int16_t m_nValueB = 0;
  int16_t m_nValueBPerLaunch = 0;
  uint8_t m_n41a = 0, m_n41b = 0;
  uint8_t m_n42 = 0;
  uint8_t m_n43a = 0, m_n43b = 0;
  int32_t m_n43c = 0;
  int16_t m_n43d = 0;
  uint8_t m_n43e = 0;
  int16_t m_n43f = 0;
  uint8_t m_n43g = 0;
  int16_t m_n43h = 0;
  uint8_t m_nBlockMode = 0;
  uint8_t m_n45 = 0;
  uint8_t m_n46 = 0;
  uint8_t m_nPalette = 0;  // 0 common, 1 stage
  int16_t m_nNumber = 0;
  uint8_t m_a49[3]{};
  uint8_t m_a50[2]{};
};

class cFlow;

// A command of a flow (numbering 0) or of an event list (numbering 1).
class cFlowCmd : public tRecord<cFlowCmd> {
 public:
  // Out of line: the flows it holds are not complete here.
  cFlowCmd();
  cFlowCmd(const cFlowCmd&);
  cFlowCmd(cFlowCmd&&) noexcept;
  cFlowCmd& operator=(const cFlowCmd&);
  cFlowCmd& operator=(cFlowCmd&&) noexcept;
  ~cFlowCmd() override;
  static const cRecordType& StaticType();
  uint8_t m_nNumbering = 0;
  uint8_t m_nType = 0;
  int16_t m_nTime = 0;
  int16_t m_nTimePerClone = 0;
  uint8_t m_nNoWait = 0;
  int16_t m_nStartSound = 0;
  uint8_t m_nSoundOnScreen = 0;
  int16_t m_nAnimation = 0;
  std::string m_strText;
  std::optional<cEdMove> m_Move;
  std::optional<cEdShot> m_Shot;
  std::optional<cCondList> m_Cond;  // from 764
  std::vector<cFlow> m_Flows;       // carried by "フローの変更"
  std::vector<int32_t> m_Params;

  // The common index of arrangements: event type t counts as character type t + 15.
  int CommonType() const { return m_nNumbering == 1 && m_nType >= 2 ? m_nType + 15 : m_nType; }
};

class cFlow : public tRecord<cFlow> {
 public:
  cFlow() { InitRecord(); }
  static const cRecordType& StaticType();
  uint8_t m_nId = 0;
  uint8_t m_nGroup = 0;
  uint8_t m_nTestPlayOnly = 0;
  uint8_t m_nRule = 0;
  uint8_t m_nLatch = 0;
  uint8_t m_nTrigger = 0;
  uint8_t m_nTargetOther = 0;
  uint8_t m_nTargetSlot = 0;
  uint8_t m_nKeyTolerance = 0;
  uint8_t m_nKeyLatch = 0;
  std::string m_strName;
  std::vector<cCond> m_Conds;
  std::vector<cKeyStep> m_Keys;
  std::vector<cFlowCmd> m_Cmds;

  // No conditions, key steps or commands and no flag set: the editor's
  // leftover that definitions drop.
  bool IsEmpty() const;
};

// Integer parameters of a command kind (numbering 0 or 1), or -1 for a type
// outside the tables.
int CommandParamCount(int numbering, int type);
inline constexpr int kLoopType = 39;       // "ループ", character numbering
inline constexpr int kEventLoopType = 24;  // "ループ", event numbering

// The unrolled length of a command list, counted up to `limit` (so that
// nested loops of any size are measured without expanding them).
size_t UnrolledLength(const std::vector<cFlowCmd>& cmds, size_t limit);
// Nested loops may expand to at most this many commands per list; loads cut
// loop counts so that no list goes beyond it.
inline constexpr size_t kMaxUnrolledCommands = 100000;

// Load checks of a command list (items' event lists, flows' commands).
void CheckCommands(std::vector<cFlowCmd>& cmds);
// Load checks of a flow list: empty flows dropped, slots into range.
void CheckFlows(std::vector<cFlow>& flows);

// Whether the run keeps flows marked for test play only: the player sets it
// at start-up (test play, or the project's keep-test-play-flows setting).
// Off by default, as in a normal run.
void SetKeepTestPlayFlows(bool keep);
bool KeepTestPlayFlows();

}  // namespace m4::data

/*
 * Describes the file form of the behaviour records and fixes them up after loading. Each
 * StaticType builds one field table on first use, and its callback clamps slots and variable
 * numbers on each loaded record; for flows and commands it also renumbers triggers and pads
 * parameters written by older versions. Flow loading ends in CheckCommands, which uses
 * UnrolledLength to measure how far nested loops would unroll and cuts the largest loop counts
 * until the list fits kMaxUnrolledCommands. CommandParamCount maps both command numberings onto
 * one parameter-count table, and CheckFlows drops empty flows. The test-play switch is a
 * process-wide flag that only its setter changes.
 */
#include "data/behaviour_records.h"

#include <algorithm>
#include <atomic>
#include <list>

namespace m4::data {

const cRecordType& cCond::StaticType() {
  // Built once on first call and shared by every cCond; the closing lambda is the check run on
  // each loaded record. Where the header gives a version for a field, the same number follows it
  // here: m_aOld, read only before 110, is wrapped in Until(…, 110).
  static const cRecordType t = MakeType<cCond>("Cond", {
      Num("kind", M4_AT(cCond, m_nKind)), Num("value", M4_AT(cCond, m_nValue)),
      Num("randLow", M4_AT(cCond, m_nRandLow), 0, 110), Num("randHigh", M4_AT(cCond, m_nRandHigh), 0, 110),
      Num("whose", M4_AT(cCond, m_nWhose), 0, 110), Num("status", M4_AT(cCond, m_nStatus), 0, 110),
      Until(Num("old", M4_AT(cCond, m_aOld)), 110),
      Num("leftSide", M4_AT(cCond, m_nLeftSide), 0, 110), Num("leftVarKind", M4_AT(cCond, m_nLeftVarKind), 0, 110),
      Num("index", M4_AT(cCond, m_nIndex), 0, 110), Num("rightType", M4_AT(cCond, m_nRightType), 0, 110),
      Num("rightWhose", M4_AT(cCond, m_nRightWhose), 0, 110),
      Num("rightStatus", M4_AT(cCond, m_nRightStatus), 0, 110),
      Num("rightVarKind", M4_AT(cCond, m_nRightVarKind), 0, 110),
      Num("rightIndex", M4_AT(cCond, m_nRightIndex), 0, 110), Num("operator", M4_AT(cCond, m_nOperator)),
      Num("percent", M4_AT(cCond, m_nPercent), 0, 43), Num("leftCoord", M4_AT(cCond, m_nLeftCoord), 0, 883),
      Num("rightCoord", M4_AT(cCond, m_nRightCoord), 0, 883), Num("leftBase", M4_AT(cCond, m_nLeftBase), 0, 893),
      Num("rightBase", M4_AT(cCond, m_nRightBase), 0, 893), Num("direction", M4_AT(cCond, m_nDirection))},
      nullptr, [](cDataRecord& r, cDataFile&) {
        // "whose" picks the evaluated character (0), a target slot (1-4) or,
        // for the status kinds, the system (5); anything else would index
        // past the target slots.
        auto& c = static_cast<cCond&>(r);
        // Kind 7 allows whose up to kTargetSlots (4); every other kind also allows 5. For example,
        // kind 7 with whose 5 becomes 0, while kind 4 with whose 5 stays.
        const int maxWhose = c.m_nKind == 7 ? kTargetSlots : kTargetSlots + 1;
        if (c.m_nWhose > maxWhose) c.m_nWhose = 0;
        // The right side is checked against 5 whatever the kind.
        if (c.m_nRightWhose > kTargetSlots + 1) c.m_nRightWhose = 0;
        // Variable numbers index the variable arrays; one past them names no
        // variable (0). Stage variables have no fixed count to check against.
        auto variable = [](int16_t& index, int count) {
          // Valid numbers are 0..count-1, so common variables run 0-1000 and character variables
          // 0-8; a negative or larger number becomes 0.
          if (index < 0 || index >= count) index = 0;
        };
        // For kind 4 an index is clamped only when the side fields select a variable; kinds 1 and
        // 3 always clamp m_nIndex.
        const bool status = c.m_nKind == 4;
        // Common variables apply for kind 1, or for kind 4 with leftSide 1 and leftVarKind 0. The
        // two left-side tests exclude each other, so m_nIndex is clamped at most once.
        if (c.m_nKind == 1 || (status && c.m_nLeftSide == 1 && c.m_nLeftVarKind == 0))
          variable(c.m_nIndex, kCommonVariables);
        if (c.m_nKind == 3 || (status && c.m_nLeftSide == 0 && c.m_nStatus == 0)) variable(c.m_nIndex, kCharaVariables);
        // The right index is clamped only for kind 4: against common variables when rightType is 3
        // and rightVarKind 0, against character variables when rightType is 2 and rightStatus 0.
        if (status && c.m_nRightType == 3 && c.m_nRightVarKind == 0) variable(c.m_nRightIndex, kCommonVariables);
        if (status && c.m_nRightType == 2 && c.m_nRightStatus == 0) variable(c.m_nRightIndex, kCharaVariables);
      });
  return t;
}

const cRecordType& cCondList::StaticType() {
  // Built once; m_Conds carries 766, the version the header notes for it. No callback is passed,
  // so the conditions keep what the cCond callback leaves.
  static const cRecordType t = MakeType<cCondList>("CondList",
      {Num("use", M4_AT(cCondList, m_nUse)), Num("rule", M4_AT(cCondList, m_nRule)),
       Section("conds", M4_AT(cCondList, m_Conds), 766, eResize::Refill)});
  return t;
}

const cRecordType& cKeyStep::StaticType() {
  // The callback fixes m_Keys at kKeyStepKeys entries. For example, 12 stored keys gain seven 0
  // entries, and 0 reads as "--" in the header's key codes.
  static const cRecordType t = MakeType<cKeyStep>("KeyStep",
      {Num("relative", M4_AT(cKeyStep, m_nRelative)), Num("minFrames", M4_AT(cKeyStep, m_nMinFrames)),
       Num("maxFrames", M4_AT(cKeyStep, m_nMaxFrames)), Num("anyLength", M4_AT(cKeyStep, m_nAnyLength)),
       Num("rule", M4_AT(cKeyStep, m_nRule)), Section("keys", M4_AT(cKeyStep, m_Keys), 0, eResize::Refill)},
      nullptr, [](cDataRecord& r, cDataFile&) {
        // The key check walks one entry per key of the history: a step
        // with more entries would read past it, one with fewer treats the
        // missing keys as not part of the step.
        static_cast<cKeyStep&>(r).m_Keys.resize(kKeyStepKeys, 0);
      });
  return t;
}

const cRecordType& cEdMove::StaticType() {
  // Only m_nTargetSlot is checked on load: slots are stored 0-3, so a value of 4 or more falls
  // back to 0, the first slot.
  static const cRecordType t = MakeType<cEdMove>("EdMove", {
      Num("aimMode", M4_AT(cEdMove, m_nAimMode)), Num("kindOption", M4_AT(cEdMove, m_nKindOption)),
      Num("angle", M4_AT(cEdMove, m_nAngle)), Num("anglePerClone", M4_AT(cEdMove, m_nAnglePerClone)),
      Num("mirrorAngle", M4_AT(cEdMove, m_nMirrorAngle), 1, 158), Num("moveX", M4_AT(cEdMove, m_nMoveX), 1),
      Num("moveY", M4_AT(cEdMove, m_nMoveY), 1), Num("targetX", M4_AT(cEdMove, m_nTargetX)),
      Num("targetY", M4_AT(cEdMove, m_nTargetY)), Num("targetXDots", M4_AT(cEdMove, m_nTargetXDots)),
      Num("targetYDots", M4_AT(cEdMove, m_nTargetYDots)), Num("coordMode", M4_AT(cEdMove, m_nCoordMode)),
      Num("unit", M4_AT(cEdMove, m_nUnit), 0, 891), Num("reserved", M4_AT(cEdMove, m_nReserved), 0, 892),
      Num("timeFromDistance", M4_AT(cEdMove, m_nTimeFromDistance), 1),
      Num("freezeX", M4_AT(cEdMove, m_nFreezeX)), Num("freezeY", M4_AT(cEdMove, m_nFreezeY)),
      Num("flipX", M4_AT(cEdMove, m_nFlipX), 1), Num("flipY", M4_AT(cEdMove, m_nFlipY)),
      Num("reverseOnTurn", M4_AT(cEdMove, m_nReverseOnTurn), 1), Num("stopAtPoint", M4_AT(cEdMove, m_nStopAtPoint)),
      Num("keepFacing", M4_AT(cEdMove, m_nKeepFacing), 0, 162), Num("speedMode", M4_AT(cEdMove, m_nSpeedMode)),
      Num("speed", M4_AT(cEdMove, m_nSpeed), 10), Num("speedPerClone", M4_AT(cEdMove, m_nSpeedPerClone)),
      Num("distance", M4_AT(cEdMove, m_nDistance)), Num("distancePerClone", M4_AT(cEdMove, m_nDistancePerClone)),
      Num("distanceUnit", M4_AT(cEdMove, m_nDistanceUnit), 0, 159), Num("radius", M4_AT(cEdMove, m_nRadius)),
      Num("radiusPerClone", M4_AT(cEdMove, m_nRadiusPerClone)), Num("inertia", M4_AT(cEdMove, m_nInertia)),
      Num("maxSpeed", M4_AT(cEdMove, m_nMaxSpeed)), Num("brake", M4_AT(cEdMove, m_dBrake), 1.0),
      Num("animation", M4_AT(cEdMove, m_nAnimation), 0, 162), Num("targetSlot", M4_AT(cEdMove, m_nTargetSlot), 0, 767)},
      nullptr, [](cDataRecord& r, cDataFile&) {
        auto& m = static_cast<cEdMove&>(r);
        if (m.m_nTargetSlot >= kTargetSlots) m.m_nTargetSlot = 0;
      });
  return t;
}

const cRecordType& cEdShot::StaticType() {
  // Fields are listed in stored order. m_aShot, m_a21, m_a49 and m_a50 are split into one named
  // field per element, while m_aFormation and m_a29 are registered as whole arrays.
  static const cRecordType t = MakeType<cEdShot>("EdShot", {
      Num("count", M4_AT(cEdShot, m_nCount)), Num("formation", M4_AT(cEdShot, m_nFormation)),
      Num("formationValues", M4_AT(cEdShot, m_aFormation)), Num("f4", M4_AT(cEdShot, m_n4), 0, 671),
      Num("direction", M4_AT(cEdShot, m_nDirection)), Num("aimed", M4_AT(cEdShot, m_nAimed)),
      Num("targetSlot", M4_AT(cEdShot, m_nTargetSlot), 0, 767), Num("angle", M4_AT(cEdShot, m_nAngle)),
      Num("anglePerLaunch", M4_AT(cEdShot, m_nAnglePerLaunch)),
      Num("mirrorAngle", M4_AT(cEdShot, m_nMirrorAngle), 0, 158), Num("randomAngle", M4_AT(cEdShot, m_nRandomAngle)),
      Num("f12", M4_AT(cEdShot, m_n12)), Num("repeat", M4_AT(cEdShot, m_nRepeat)),
      Num("f14", M4_AT(cEdShot, m_aShot[0])), Num("f15", M4_AT(cEdShot, m_aShot[1])),
      Num("f16", M4_AT(cEdShot, m_aShot[2])), Num("f17", M4_AT(cEdShot, m_aShot[3])),
      Num("f18", M4_AT(cEdShot, m_n18)), Num("f19", M4_AT(cEdShot, m_n19)), Num("f20", M4_AT(cEdShot, m_n20)),
      Num("f21", M4_AT(cEdShot, m_a21[0])), Num("f22", M4_AT(cEdShot, m_a21[1])),
      Num("f23", M4_AT(cEdShot, m_a21[2])), Num("f24", M4_AT(cEdShot, m_a21[3])),
      Num("f25", M4_AT(cEdShot, m_a21[4])), Num("length", M4_AT(cEdShot, m_nLength)),
      Num("f27", M4_AT(cEdShot, m_n27)), Num("f28", M4_AT(cEdShot, m_n28)), Num("f29", M4_AT(cEdShot, m_a29)),
      Num("secondTargetSlot", M4_AT(cEdShot, m_nSecondTargetSlot), 0, 767), Num("f31", M4_AT(cEdShot, m_n31), 0, 211),
      Num("speed", M4_AT(cEdShot, m_nSpeed)), Num("speedPerLaunch", M4_AT(cEdShot, m_nSpeedPerLaunch)),
      Num("f34a", M4_AT(cEdShot, m_n34a), 0, 213), Num("f34b", M4_AT(cEdShot, m_n34b), 0, 213),
      Num("f34c", M4_AT(cEdShot, m_n34c), 0, 213), Num("valueA", M4_AT(cEdShot, m_nValueA)),
      Num("f36", M4_AT(cEdShot, m_n36)), Num("valueAPerLaunch", M4_AT(cEdShot, m_nValueAPerLaunch)),
      Num("f38a", M4_AT(cEdShot, m_n38a)), Num("f38b", M4_AT(cEdShot, m_n38b)), Num("valueB", M4_AT(cEdShot, m_nValueB)),
      Num("valueBPerLaunch", M4_AT(cEdShot, m_nValueBPerLaunch)), Num("f41a", M4_AT(cEdShot, m_n41a)),
      Num("f41b", M4_AT(cEdShot, m_n41b)), Num("f42", M4_AT(cEdShot, m_n42), 0, 636),
      Num("f43a", M4_AT(cEdShot, m_n43a)), Num("f43b", M4_AT(cEdShot, m_n43b)), Num("f43c", M4_AT(cEdShot, m_n43c)),
      Num("f43d", M4_AT(cEdShot, m_n43d)), Num("f43e", M4_AT(cEdShot, m_n43e)), Num("f43f", M4_AT(cEdShot, m_n43f)),
      Num("f43g", M4_AT(cEdShot, m_n43g)), Num("f43h", M4_AT(cEdShot, m_n43h)),
      Num("blockMode", M4_AT(cEdShot, m_nBlockMode)), Num("f45", M4_AT(cEdShot, m_n45)),
      Num("f46", M4_AT(cEdShot, m_n46), 0, 197), Num("palette", M4_AT(cEdShot, m_nPalette)),
      Num("number", M4_AT(cEdShot, m_nNumber)), Num("f49a", M4_AT(cEdShot, m_a49[0])),
      Num("f49b", M4_AT(cEdShot, m_a49[1])), Num("f49c", M4_AT(cEdShot, m_a49[2])),
      Num("f50a", M4_AT(cEdShot, m_a50[0]), 0, 762), Num("f50b", M4_AT(cEdShot, m_a50[1]), 0, 762)},
      nullptr, [](cDataRecord& r, cDataFile&) {
        auto& s = static_cast<cEdShot&>(r);
        // Both target slots fall back to 0 when they are 4 or more, as in cEdMove.
        if (s.m_nTargetSlot >= kTargetSlots) s.m_nTargetSlot = 0;
        if (s.m_nSecondTargetSlot >= kTargetSlots) s.m_nSecondTargetSlot = 0;
      });
  return t;
}

namespace {

// Integer parameters per character command type 0-39.
constexpr int kCharaParams[40] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0, 4, 9, 1, 19,
                                  0, 16, 22, 5, 3, 2, 3, 1, 2, 9, 3, 3, 16, 8, 2, 1, 2, 0, 5, 2};

// Runs on each loaded command but changes only files older than DATA_VERSION. Parameters are only
// ever added: a list already as long as CommandParamCount, or longer, is kept, and a type whose
// count is -1 or 0 is left alone. For example, event type 2 (count 9) with 6 stored values gets
// three zeros appended.
void UpgradeCmd(cDataRecord& r, cDataFile& file) {
  auto& c = static_cast<cFlowCmd&>(r);
  if (file.Version() >= DATA_VERSION) return;
  // Older files stored fewer parameters for some kinds; the new ones start at 0.
  const int n = CommandParamCount(c.m_nNumbering, c.m_nType);
  if (n > 0 && c.m_Params.size() < static_cast<size_t>(n)) c.m_Params.resize(static_cast<size_t>(n), 0);
}

// Runs for every loaded flow, whatever its version. Each renumbering step sees the result of the
// one before it, so their order matters. For example, a version-100 file with trigger 12 becomes
// 13 (v<=131), has its group reset, becomes 15 (v<164), is unchanged by the v<762 step, then
// becomes 16 and 17 in the v<900 block.
void UpgradeFlow(cDataRecord& r, cDataFile& file) {
  auto& f = static_cast<cFlow&>(r);
  const int32_t v = file.Version();
  // Trigger kinds were inserted over the versions; renumber to today's table.
  int trigger = f.m_nTrigger;
  if (v <= 131 && trigger > 10) ++trigger;
  // Files before 163 keep their group only when the trigger is 0; the first step never turns a
  // nonzero trigger into 0 or the reverse, so testing the shifted value gives the same answer.
  if (v < 163 && trigger != 0) f.m_nGroup = 0;
  if (v < 164 && trigger > 4) trigger += 2;
  if (v < 762 && trigger > 17) trigger += 3;
  if (v < 900) {
    if (trigger > 1) ++trigger;
    if (trigger > 3) ++trigger;
    if (trigger > 20) ++trigger;
    if (trigger > 22) ++trigger;
  }
  // Stored back as one byte.
  f.m_nTrigger = static_cast<uint8_t>(trigger);
  if (f.m_nTargetSlot >= kTargetSlots) f.m_nTargetSlot = 0;
  // Only this flow's own command list is checked here, and the call may lower its loop counts.
  CheckCommands(f.m_Cmds);
}

// Process-wide: one rule for every definition loaded in this run.
std::atomic<bool> g_bKeepTestPlayFlows{false};

// Loops are type 39 in the character numbering and 24 in the event numbering, and both map to
// common entry 39. UnrolledLength reads its two parameters as the repeat count and the number of
// following commands repeated.
bool IsLoop(const cFlowCmd& c) {
  return (c.m_nNumbering == 0 && c.m_nType == kLoopType) || (c.m_nNumbering == 1 && c.m_nType == kEventLoopType);
}

// A missing parameter reads as 0, so a loop stored without parameters repeats nothing.
int32_t Param(const cFlowCmd& c, size_t i) { return i < c.m_Params.size() ? c.m_Params[i] : 0; }

}  // namespace

const cRecordType& cFlowCmd::StaticType() {
  // Moves, shots, conditions, nested flows and parameters are each read through their own type or
  // section; UpgradeCmd is the callback for each loaded command.
  static const cRecordType t = MakeType<cFlowCmd>("FlowCmd",
      {Num("numbering", M4_AT(cFlowCmd, m_nNumbering)), Num("type", M4_AT(cFlowCmd, m_nType)),
       Num("time", M4_AT(cFlowCmd, m_nTime)), Num("timePerClone", M4_AT(cFlowCmd, m_nTimePerClone)),
       Num("noWait", M4_AT(cFlowCmd, m_nNoWait)), Num("startSound", M4_AT(cFlowCmd, m_nStartSound)),
       Num("soundOnScreen", M4_AT(cFlowCmd, m_nSoundOnScreen)), Num("animation", M4_AT(cFlowCmd, m_nAnimation)),
       Str("text", M4_AT(cFlowCmd, m_strText)), Embed("move", M4_AT(cFlowCmd, m_Move)),
       Embed("shot", M4_AT(cFlowCmd, m_Shot)), Embed("cond", M4_AT(cFlowCmd, m_Cond), 764),
       Section("flows", M4_AT(cFlowCmd, m_Flows), 0, eResize::Refill),
       Section("params", M4_AT(cFlowCmd, m_Params), 0, eResize::Refill)},
      nullptr, &UpgradeCmd);
  return t;
}

const cRecordType& cFlow::StaticType() {
  // UpgradeFlow is the callback for each loaded flow: it renumbers triggers, clamps the slot and
  // checks the flow's commands.
  static const cRecordType t = MakeType<cFlow>("Flow",
      {Num("id", M4_AT(cFlow, m_nId)), Num("group", M4_AT(cFlow, m_nGroup)),
       Num("testPlayOnly", M4_AT(cFlow, m_nTestPlayOnly)), Num("rule", M4_AT(cFlow, m_nRule)),
       Num("latch", M4_AT(cFlow, m_nLatch)), Num("trigger", M4_AT(cFlow, m_nTrigger)),
       Num("targetOther", M4_AT(cFlow, m_nTargetOther), 0, 762), Num("targetSlot", M4_AT(cFlow, m_nTargetSlot), 0, 767),
       Num("keyTolerance", M4_AT(cFlow, m_nKeyTolerance)), Num("keyLatch", M4_AT(cFlow, m_nKeyLatch)),
       Str("name", M4_AT(cFlow, m_strName), "", 676), Section("conds", M4_AT(cFlow, m_Conds), 0, eResize::Refill),
       Section("keys", M4_AT(cFlow, m_Keys), 0, eResize::Refill),
       Section("cmds", M4_AT(cFlow, m_Cmds), 0, eResize::Refill)},
      nullptr, &UpgradeFlow);
  return t;
}

cFlowCmd::cFlowCmd() { InitRecord(); }
cFlowCmd::cFlowCmd(const cFlowCmd&) = default;
cFlowCmd::cFlowCmd(cFlowCmd&&) noexcept = default;
cFlowCmd& cFlowCmd::operator=(const cFlowCmd&) = default;
cFlowCmd& cFlowCmd::operator=(cFlowCmd&&) noexcept = default;
cFlowCmd::~cFlowCmd() = default;

// Id, name, group, rule, trigger, key tolerance and the target fields do not count, so a flow with
// only these set is still empty.
bool cFlow::IsEmpty() const {
  return m_Conds.empty() && m_Keys.empty() && m_Cmds.empty() && !m_nTestPlayOnly && !m_nLatch && !m_nKeyLatch;
}

int CommandParamCount(int numbering, int type) {
  // Character types 0-39 read the table directly; anything else, negative types included, gives
  // -1.
  if (numbering == 0) return type >= 0 && type < 40 ? kCharaParams[type] : -1;
  if (numbering == 1) {
    if (type == 0) return 0;
    if (type == 1) return 2;
    // Event types 2-24 share character entries 17-39. Event type 2 reads kCharaParams[17] = 9, and
    // the event loop 24 reads entry 39 = 2, the same count as the character loop.
    if (type >= 2 && type <= 24) return kCharaParams[type + 15];
  }
  return -1;
}

size_t UnrolledLength(const std::vector<cFlowCmd>& cmds, size_t limit) {
  // Unrolls as the flow builder does, on indices only: the first loop is
  // replaced by `count` copies of the commands after it. The scan never
  // has to go back, since everything before the first loop is loop-free.
  // A list without loops (nearly every list) is its own length.
  if (std::none_of(cmds.begin(), cmds.end(), IsLoop)) return std::min(cmds.size(), limit + 1);
  // A linked list keeps iterators valid while copies are inserted and loop entries erased around
  // the scan position.
  std::list<uint32_t> seq;
  for (uint32_t i = 0; i < cmds.size(); ++i) seq.push_back(i);
  // size tracks the list length without walking it. work counts every inserted index, which bounds
  // the total effort even when erasing the loop entries inside copies keeps size under the limit.
  size_t size = seq.size(), work = 0;
  auto it = seq.begin();
  while (it != seq.end()) {
    const cFlowCmd& c = cmds[*it];
    if (!IsLoop(c)) {
      ++it;
      continue;
    }
    const int64_t count = Param(c, 0), length = Param(c, 1);
    // The block is the next `length` entries of the current sequence, or fewer near its end; l
    // records how many were taken.
    auto blockEnd = std::next(it);
    int64_t l = 0;
    while (l < length && blockEnd != seq.end()) ++blockEnd, ++l;
    std::vector<uint32_t> block(std::next(it), blockEnd);
    // After the erase, `it` points at the block's first entry, or at blockEnd for an empty block.
    // Loops inside the block and inside its copies are then unrolled as the scan reaches them.
    it = seq.erase(it);
    --size;
    // count - 1 copies go in front of blockEnd, making count runs in all; a count of 1 or less, or
    // an empty block, leaves the commands once. For example, [loop(3,2), A, B, C] becomes [A, B,
    // A, B, A, B, C], with size 3 + 2 + 2 = 7.
    for (int64_t k = 1; k < count && l > 0; ++k) {
      seq.insert(blockEnd, block.begin(), block.end());
      size += block.size();
      work += block.size();
      // Stops as soon as the length is known to exceed limit; limit + 1 means too long, not an
      // exact length.
      if (size > limit || work > 2 * limit) return limit + 1;
    }
  }
  return std::min(size, limit + 1);
}

void CheckCommands(std::vector<cFlowCmd>& cmds) {
  // Nested loops multiply: a list that would unroll past the limit has its
  // largest loop counts cut to 1 until it fits.
  while (UnrolledLength(cmds, kMaxUnrolledCommands) > kMaxUnrolledCommands) {
    // Each pass lowers one loop and measures again. The first loop with the highest count wins
    // ties, and the Param > 1 test guarantees that m_Params[0] exists when it is written.
    cFlowCmd* largest = nullptr;
    for (cFlowCmd& c : cmds)
      if (IsLoop(c) && Param(c, 0) > 1 && (!largest || Param(c, 0) > Param(*largest, 0))) largest = &c;
    // With no loop left to lower, the list stays over the limit, as a loop-free list longer than
    // kMaxUnrolledCommands does.
    if (!largest) break;
    largest->m_Params[0] = 1;
  }
}

void CheckFlows(std::vector<cFlow>& flows) {
  // Removes every flow for which IsEmpty holds; the remaining flows keep their order.
  std::erase_if(flows, [](const cFlow& f) { return f.IsEmpty(); });
}

// Atomic, so the flag can be set and read from different threads without a data race.
void SetKeepTestPlayFlows(bool keep) { g_bKeepTestPlayFlows = keep; }
bool KeepTestPlayFlows() { return g_bKeepTestPlayFlows; }

}  // namespace m4::data

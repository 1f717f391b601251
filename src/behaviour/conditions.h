#pragma once
// Conditions: comparisons of variables and statuses, status flags, states and
// distances, in lists with a rule and an optional latch; and the key-input
// sequence of a flow, matched against the hero's key history.
#include <cstdint>
#include <vector>

#include "data/behaviour_records.h"

namespace m4::input {
class cPadHistory;
}
namespace m4::stage {
class cStageWorld;
class cChara;
}  // namespace m4::stage

namespace m4::behaviour {

inline constexpr int kCommonVariables = data::kCommonVariables;

// One condition. `evaluated` may be null (item and stage-event lists); a
// condition that needs it then fails.
bool CheckCondition(stage::cStageWorld& world, data::cCond& cond, stage::cChara* evaluated);
// Rule 0: every condition holds (an empty list holds); 1: at least one holds
// (an empty list fails); any other rule fails. Stops at the first decisive result.
bool CheckConditionList(stage::cStageWorld& world, std::vector<data::cCond>& conds, int rule,
                        stage::cChara* evaluated);
// The list with a latch: once it held, `met` is set and it holds from then on.
bool CheckLatchedList(stage::cStageWorld& world, std::vector<data::cCond>& conds, int rule, bool latch,
                      int& met, stage::cChara* evaluated);
// A command's condition list: holds when unused, else by its rule.
bool CheckCommandConditions(stage::cStageWorld& world, data::cCondList* list, stage::cChara* evaluated);

// The pure key-sequence match over the hero's key history (no latch
// bookkeeping): true when the steps match, the last at the newest runs. No
// steps always match. `looseSequence` is System.dat field 42. With
// `stillMatched` (the flow's key latch is set and the last check matched) a
// match of the last step alone is enough.
bool MatchKeySequence(const std::vector<data::cKeyStep>& steps, int tolerance, const input::cPadHistory& history,
                      bool heroFacingLeft, bool looseSequence, bool stillMatched = false);

}  // namespace m4::behaviour

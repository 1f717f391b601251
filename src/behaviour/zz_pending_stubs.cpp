// Minimal link-time stand-ins until the condition evaluator is merged.
#include "app/input_state.h"
#include "behaviour/conditions.h"

namespace m4::behaviour {

// Holds one zero-filled vector of kCommonVariables entries, created on first call and shared by
// every caller.
std::vector<int32_t>& CommonVariables() {
  static std::vector<int32_t> v(kCommonVariables, 0);
  return v;
}
// Every condition evaluates false.
bool CheckCondition(stage::cStageWorld&, data::cCond&, stage::cChara*) { return false; }
// Rule 0 needs every condition to hold, so only an empty list passes; every other rule fails.
bool CheckConditionList(stage::cStageWorld& w, std::vector<data::cCond>& conds, int rule, stage::cChara* e) {
  if (rule == 0) {
    for (auto& c : conds)
      if (!CheckCondition(w, c, e)) return false;
    return true;
  }
  return false;
}
bool CheckLatchedList(stage::cStageWorld& w, std::vector<data::cCond>& conds, int rule, bool latch, int& met,
                      stage::cChara* e) {
  // Once latched and met, the list stays true, and an empty rule-0 list records itself as met.
  if (latch && met) return true;
  if (conds.empty() && rule == 0) return met = 1, true;
  const bool r = CheckConditionList(w, conds, rule, e);
  if (r) met = 1;
  return r;
}
bool CheckCommandConditions(stage::cStageWorld& w, data::cCondList* list, stage::cChara* e) {
  // A missing or unused list always passes.
  if (!list || !list->m_nUse) return true;
  return CheckConditionList(w, list->m_Conds, list->m_nRule, e);
}
// No key sequence ever matches.
bool MatchKeySequence(const std::vector<data::cKeyStep>&, int, const app::cInputState&, bool, bool) { return false; }

}  // namespace m4::behaviour

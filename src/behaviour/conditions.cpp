// One condition through the kinds' table, and condition lists with their rule and latch.
#include "behaviour/conditions.h"

#include "behaviour/condition_kinds.h"

namespace m4::behaviour {

namespace {

using KindFn = bool (*)(const cCondArgs&);
// Indexed by condition kind. Slot 0 is null, so kind 0 always fails. Kinds 1-3 share one checker,
// which tells them apart by m_nKind.
const KindFn kKinds[kCondKinds] = {
    nullptr,
    CheckVariableCond,  // common variable
    CheckVariableCond,  // stage variable
    CheckVariableCond,  // character variable
    CheckStatusCond,
    CheckFlagCond,
    CheckStateCond,
    CheckDistanceCond,
};

// The rule values read from a list's rule field. Any other value makes CheckConditionList fail.
enum eListRule : int { RULE_ALL = 0, RULE_ANY = 1 };

}  // namespace

// A kind past the table, or one with a null slot, fails without being checked.
bool CheckCondition(stage::cStageWorld& world, data::cCond& cond, stage::cChara* evaluated) {
  if (cond.m_nKind >= kCondKinds || !kKinds[cond.m_nKind]) return false;
  return kKinds[cond.m_nKind]({world, cond, evaluated});
}

bool CheckConditionList(stage::cStageWorld& world, std::vector<data::cCond>& conds, int rule,
                        stage::cChara* evaluated) {
  if (rule == RULE_ALL) {
    for (data::cCond& c : conds)
      if (!CheckCondition(world, c, evaluated)) return false;
    return true;
  }
  if (rule == RULE_ANY) {
    for (data::cCond& c : conds)
      if (CheckCondition(world, c, evaluated)) return true;
    return false;
  }
  return false;
}

bool CheckLatchedList(stage::cStageWorld& world, std::vector<data::cCond>& conds, int rule, bool latch, int& met,
                      stage::cChara* evaluated) {
  // Once latched and met, the list is not evaluated again. This function never clears met. Without
  // the latch, a success still sets met, but met is never used to skip the check.
  if (latch && met) return true;
  if (!CheckConditionList(world, conds, rule, evaluated)) return false;
  met = 1;
  return true;
}

bool CheckCommandConditions(stage::cStageWorld& world, data::cCondList* list, stage::cChara* evaluated) {
  // A missing list, or one marked unused, lets the command run unconditionally.
  if (!list || !list->m_nUse) return true;
  return CheckConditionList(world, list->m_Conds, list->m_nRule, evaluated);
}

}  // namespace m4::behaviour

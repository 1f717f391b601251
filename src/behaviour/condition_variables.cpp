// Kinds 1-3: a common, stage or character variable against the value field.
#include "core/checked.h"
#include "behaviour/comparison.h"
#include "behaviour/condition_kinds.h"
#include "behaviour/conditions.h"
#include "stage/chara.h"

namespace m4::behaviour {

// Self is checked first and returns the evaluated character as it is, even when null. Slots
// 1..kTargetSlots map to target index whose-1, so whose 1 reads Target(0). Any other value, or a
// null evaluated character for a slot, gives null.
stage::cChara* WhoseChara(stage::cChara* evaluated, int whose) {
  if (whose == kWhoseSelf) return evaluated;
  if (whose < 1 || whose > data::kTargetSlots || !evaluated) return nullptr;
  return evaluated->Target(whose - 1);
}

// Kind 0 is the common variables and kind 1 the stage variables, both read through core::At. Any
// other kind gives null.
int32_t* Variable(stage::cStageWorld& world, int kind, int index) {
  if (kind == 0) return &core::At(world.CommonVariables(), index);
  if (kind == 1) return &core::At(world.m_variables, index);
  return nullptr;
}

// A character-variable condition fails without an evaluated character. Every other kind that
// reaches here reads kind 0 or 1, so Variable never returns null on this path.
bool CheckVariableCond(const cCondArgs& a) {
  const data::cCond& c = a.cond;
  int32_t l;
  if (c.m_nKind == COND_CHARA_VAR) {
    if (!a.evaluated) return false;
    l = core::At(a.evaluated->m_v, c.m_nIndex);
  } else {
    l = *Variable(a.world, c.m_nKind == COND_COMMON_VAR ? 0 : 1, c.m_nIndex);
  }
  return Compare(c.m_nOperator, l, c.m_nValue);
}

}  // namespace m4::behaviour

// Kind 5 ("ステータス条件2"), status flags, and kind 6 ("ステータス条件3"),
// facing, ground, screen and presence states.
#include <optional>

#include "behaviour/comparison.h"
#include "behaviour/condition_kinds.h"
#include "behaviour/condition_statuses.h"
#include "stage/chara.h"

namespace m4::behaviour {

namespace {

// Statuses of kind 6: the first four are read from a resolved character through kStateTests, while
// STATE_EXISTS is judged from the whose value by Exists.
enum eState : int {
  STATE_FACING_LEFT = 0,   // "左向き"
  STATE_FACING_RIGHT = 1,  // "右向き"
  STATE_ON_BLOCK = 2,      // "ブロックに乗っている(ブロックキャラも含む)"
  STATE_ON_SCREEN = 3,     // "画面内にいる"
  STATE_EXISTS = 4,        // "存在している"
};
inline constexpr int kStates = 5;

enum eStateOp : int { STATE_HOLDS = 0, STATE_NOT_HOLDS = 1 };

using StateFn = bool (*)(const stage::cStageWorld&, const stage::cChara&);
// Indexed by status 0 to 3, one entry fewer than kStates, because existence is not read from a
// resolved character.
const StateFn kStateTests[kStates - 1] = {
    [](const stage::cStageWorld&, const stage::cChara& c) { return c.m_nDirection == 0; },
    [](const stage::cStageWorld&, const stage::cChara& c) { return c.m_nDirection == 1; },
    [](const stage::cStageWorld&, const stage::cChara& c) { return !c.m_bFlying && !c.m_bAirborne; },
    // The hero is always on screen by its flag; others by the camera.
    [](const stage::cStageWorld& w, const stage::cChara& c) {
      return c.IsHero() ? c.m_bOnScreen != 0 : w.OnScreen(c);
    },
};

// Whose 0 holds at once, even with no evaluated character; a target slot exists only when it
// resolves to a character that is neither vanished nor marked for removal.
bool Exists(const cCondArgs& a) {
  if (a.cond.m_nWhose == kWhoseSelf) return true;
  const stage::cChara* c = WhoseChara(a.evaluated, a.cond.m_nWhose);
  return c && !c->m_bVanished && !c->m_bRemoveMark;
}

}  // namespace

// Whose 5 reads a system flag; other whose values go through WhoseChara. An absent character or
// unknown flag leaves l empty and fails; otherwise the flag is compared with m_nIndex.
bool CheckFlagCond(const cCondArgs& a) {
  const data::cCond& c = a.cond;
  std::optional<int> l;
  if (c.m_nWhose == kWhoseSystem) {
    l = SystemFlag(a.world, c.m_nStatus);
  } else if (const stage::cChara* obj = WhoseChara(a.evaluated, c.m_nWhose)) {
    l = CharaFlag(*obj, c.m_nStatus);
  }
  return l && Compare(c.m_nOperator, *l, c.m_nIndex);
}

// Operator 1 inverts the test: a character with m_nDirection 1 checked for STATE_FACING_LEFT gives
// holds false, which equals false, so the condition passes.
bool CheckStateCond(const cCondArgs& a) {
  const data::cCond& c = a.cond;
  if (c.m_nOperator != STATE_HOLDS && c.m_nOperator != STATE_NOT_HOLDS) return false;
  // The system has no states.
  if (c.m_nWhose > data::kTargetSlots) return false;
  bool holds;
  if (c.m_nStatus == STATE_EXISTS) {
    holds = Exists(a);
  } else if (c.m_nStatus < STATE_EXISTS) {
    const stage::cChara* obj = WhoseChara(a.evaluated, c.m_nWhose);
    if (!obj) return false;
    holds = kStateTests[c.m_nStatus](a.world, *obj);
  } else {
    return false;
  }
  return holds == (c.m_nOperator == STATE_HOLDS);
}

}  // namespace m4::behaviour

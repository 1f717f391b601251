// The key-input check of a flow: the sequence match over the hero's key
// history, with the flow's key latch and the instance's matched / latched marks.
#include "behaviour/conditions.h"
#include "behaviour/flows.h"

namespace m4::behaviour {

namespace {
constexpr int kLooseSequence = 42;
}

bool CheckFlowKeys(stage::cChara& c, cFlowInst& inst) {
  const data::cFlow& flow = *inst.flow;
  if (flow.m_Keys.empty()) return true;
  stage::cStageWorld& w = c.World();
  const stage::cHero* hero = w.Hero();
  const bool heroLeft = hero && hero->m_nDirection == 0;
  const bool loose = w.Switch(kLooseSequence);
  // Still matched from the last check: only the last step has to hold now.
  const bool result = MatchKeySequence(flow.m_Keys, flow.m_nKeyTolerance, w.m_input, heroLeft, loose,
                                       flow.m_nKeyLatch && inst.keyMatched);
  if (flow.m_nKeyLatch) {
    inst.keyMatched = result;
    return result;
  }
  inst.keyMatched = false;
  if (!result) {
    inst.keyLatched = false;
    return false;
  }
  if (inst.keyLatched) {
    // The same input does not start the flow again while it stays matched;
    // the flow's group stays taken for this frame.
    const int g = flow.m_nGroup;
    if (flow.m_nTrigger == stage::TRG_ALWAYS && g > 0 && g < kFlowGroups) {
      cCharaFlows& f = Flows(c);
      f.groupBusy[static_cast<size_t>(g)] = f.groupReleased[static_cast<size_t>(g)] = 1;
      f.groupsReleased = true;
    }
    return false;
  }
  inst.keyLatched = true;
  return true;
}

}  // namespace m4::behaviour

// Animations started by commands: each is tagged with the serial of the flow
// instance that started it, so that flow operations can pause or remove it,
// and while it runs it is the character's animation request of every sub-step.
#include <algorithm>

#include "behaviour/flows.h"

namespace m4::behaviour {

namespace {
constexpr int kCmdAnimRank = 3;  // over the movement commands' moving and standing requests
}

void StartCmdAnim(stage::cChara& c, int serial, int anim, int skip, int left) {
  cCharaFlows& f = Flows(c);
  std::erase_if(f.anims, [&](const cCmdAnim& a) { return a.serial == serial; });
  f.anims.push_back({serial, anim, std::max(left, 1), false});
  c.m_anim.Set(anim, true);
  // The schedule counts sub-steps, the player counts draws of 1/60 s per
  // tenth-second unit of the frame times: skip the part already over.
  const int n = std::max(1, c.World().m_phys.subSteps);
  for (int k = skip / (6 * n); k > 0; --k) c.m_anim.Advance();
}

void RemoveCmdAnims(stage::cChara& c, int serial) {
  std::erase_if(Flows(c).anims, [&](const cCmdAnim& a) { return a.serial == serial; });
}

void PauseCmdAnims(stage::cChara& c, int serial, bool pause) {
  for (cCmdAnim& a : Flows(c).anims)
    if (a.serial == serial) a.paused = pause;
}

void RunCmdAnims(stage::cChara& c) {
  cCharaFlows& f = Flows(c);
  for (cCmdAnim& a : f.anims) {
    if (a.paused) continue;
    c.m_nCommandAnim = a.anim;
    f.animRank = kCmdAnimRank;
    --a.left;
  }
  std::erase_if(f.anims, [](const cCmdAnim& a) { return a.left <= 0; });
}

}  // namespace m4::behaviour

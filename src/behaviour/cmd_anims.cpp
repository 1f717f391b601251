// Animations started by commands: each is tagged with the serial of the flow
// instance that started it, so that flow operations can pause or remove it,
// and while it runs it is the character's animation request of every sub-step.
#include <algorithm>

#include "behaviour/flows.h"

namespace m4::behaviour {

namespace {

constexpr int kCmdAnimRank = 3;  // over the movement commands' moving and standing requests

// The request of this sub-step, so that the selection at its end shows it.
void Request(stage::cChara& c, cCharaFlows& f, int anim) {
  c.m_nCommandAnim = anim;
  f.animRank = kCmdAnimRank;
}

bool Playable(const stage::cChara& c, int anim) {
  const auto& table = c.m_anim.Table();
  return anim >= 0 && static_cast<size_t>(anim) < table.size() && !table[static_cast<size_t>(anim)].empty();
}

}  // namespace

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

void PlayCmdAnim(stage::cChara& c, int serial, int anim, int passes) {
  // A number beyond the character's table (or an animation without frames)
  // would hold the character on nothing.
  if (!Playable(c, anim)) return;
  cCharaFlows& f = Flows(c);
  for (const cCmdAnim& a : f.anims)
    if (a.serial == serial && a.passes > 0 && a.anim == anim && a.left > 0) return;
  std::erase_if(f.anims, [&](const cCmdAnim& a) { return a.serial == serial; });
  cCmdAnim a;
  a.serial = serial;
  a.anim = anim;
  a.left = 1;
  a.passes = std::max(passes, 1);
  a.waiting = !c.m_anim.Set(anim, false);
  if (!a.waiting) Request(c, f, anim);
  f.anims.push_back(a);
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
    if (a.passes == 0) {
      Request(c, f, a.anim);
      --a.left;
      continue;
    }
    if (a.waiting) {
      if (!c.m_anim.Set(a.anim, false)) continue;  // the locked frame still shows
      a.waiting = false;
    } else if (c.m_anim.Animation() != a.anim || c.m_anim.Passes() >= a.passes) {
      a.left = 0;  // played through, or replaced by another command's: the character is free again
      continue;
    }
    Request(c, f, a.anim);
  }
  std::erase_if(f.anims, [](const cCmdAnim& a) { return a.left <= 0; });
}

}  // namespace m4::behaviour

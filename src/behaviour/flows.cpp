// Installing and removing flows: the character's copies of the flows, their
// instances, and the relinking that keeps the instances pointing into the copies.
#include "behaviour/flows.h"

#include <algorithm>

#include "behaviour/commands.h"

namespace m4::behaviour {

// Instance i is paired with flows[i], so both vectors must have the same length and order. Call
// this after any insert or erase, because shifting or reallocating flows moves the cFlow objects
// that the flow, key and command pointers point into. resize keeps the existing run entries and
// only resets their cmd pointers.
void RelinkFlows(cCharaFlows& f) {
  for (size_t i = 0; i < f.insts.size(); ++i) {
    cFlowInst& inst = f.insts[i];
    data::cFlow& flow = f.flows[i];
    inst.index = static_cast<int>(i);
    inst.flow = &flow;
    inst.keys.clear();
    for (data::cKeyStep& k : flow.m_Keys) inst.keys.push_back(&k);
    // Commands are unrolled once, so a relinked instance has as many running
    // commands as its flow has commands.
    inst.cmds.resize(flow.m_Cmds.size());
    for (size_t k = 0; k < flow.m_Cmds.size(); ++k) inst.cmds[k].cmd = &flow.m_Cmds[k];
  }
}

namespace {

// Each call pre-increments serialCounter, so every instance gets a serial one above the previous
// one, and its command animations can be found by that serial.
cFlowInst NewInstance(cCharaFlows& f) {
  cFlowInst inst;
  inst.serial = ++f.serialCounter;
  return inst;
}

}  // namespace

// Any previous engine state is replaced. clone is set before installing so that anything reading
// it during installation sees the value. Flows(c) inside InstallFlows then finds the state already
// present.
void AttachFlows(stage::cChara& c, int clone) {
  c.m_pFlows = std::make_unique<cCharaFlows>();
  static_cast<cCharaFlows&>(*c.m_pFlows).clone = clone;
  InstallFlows(c, c.m_def.m_Flows, false, 0);
}

cCharaFlows& Flows(stage::cChara& c) {
  if (!c.m_pFlows) AttachFlows(c, 0);
  return static_cast<cCharaFlows&>(*c.m_pFlows);
}

// With insert, a position of -1 or one past the end appends. Example: with 3 flows, position 5
// gives at = 3.
void InstallFlows(stage::cChara& c, const std::vector<data::cFlow>& flows, bool insert, int position) {
  cCharaFlows& f = Flows(c);
  size_t at = 0;
  if (!insert) {
    f.flows.clear();
    f.insts.clear();
  } else {
    at = position < 0 || static_cast<size_t>(position) > f.flows.size() ? f.flows.size() : static_cast<size_t>(position);
  }
  std::vector<data::cFlow> copies = flows;  // `flows` may be the character's own list
  // Loops are unrolled in the copies, so the stored command lists, and the run entries built from
  // them, are already flat.
  for (data::cFlow& flow : copies) UnrollLoops(flow.m_Cmds);
  std::vector<cFlowInst> fresh;
  // Instances are made in list order, so their serials rise with their position among the new
  // flows.
  for (size_t i = 0; i < copies.size(); ++i) fresh.push_back(NewInstance(f));
  f.flows.insert(f.flows.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(copies.begin()),
                 std::make_move_iterator(copies.end()));
  f.insts.insert(f.insts.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(fresh.begin()),
                 std::make_move_iterator(fresh.end()));
  // Everything is relinked, not just the new range, because the insert shifted the flows after
  // `at`.
  RelinkFlows(f);
  // Only the newly inserted instances, at .. at + count - 1, get their run commands built.
  for (size_t i = at; i < at + flows.size(); ++i) BuildRunCmds(c, f.insts[i]);
}

int RemoveFlowsById(stage::cChara& c, int id) {
  cCharaFlows& f = Flows(c);
  stage::cStageWorld& w = c.World();
  cFlowInst* current = w.m_pCurrentFlow;
  // ID 0 ends every instance, drops the whole command-animation list at once, and answers 0 even
  // when nothing was installed.
  if (id == 0) {
    for (cFlowInst& inst : f.insts) EndFlow(c, inst);
    for (cFlowInst& inst : f.insts)
      if (&inst == current) w.m_pCurrentFlow = nullptr, w.m_pCurrentCmd = nullptr;
    f.insts.clear();
    f.flows.clear();
    f.anims.clear();
    return 0;
  }
  int first = -1;
  for (size_t i = 0; i < f.insts.size();) {
    if (f.flows[i].m_nId != id) {
      ++i;
      continue;
    }
    cFlowInst& inst = f.insts[i];
    EndFlow(c, inst);
    RemoveCmdAnims(c, inst.serial);
    if (&inst == current) w.m_pCurrentFlow = nullptr, w.m_pCurrentCmd = nullptr;
    if (first < 0) first = static_cast<int>(i);
    // i is not advanced after an erase, because the next flow has shifted into slot i. first is
    // therefore the index the flow had before any removal.
    f.insts.erase(f.insts.begin() + static_cast<std::ptrdiff_t>(i));
    f.flows.erase(f.flows.begin() + static_cast<std::ptrdiff_t>(i));
  }
  RelinkFlows(f);
  return first;
}

}  // namespace m4::behaviour

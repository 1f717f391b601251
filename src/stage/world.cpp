/*
 * Implements the stage world's bookkeeping: physics derived from the stage record, fallbacks for
 * project tables a world was built without, lookups by serial, and adding and removing shots,
 * items and characters. Removals keep the side lists (groups, shot groups, touched items, block
 * characters, current character) in step with the owning lists. Sounds and debug lines go both to
 * the frame's trace lists and to the optional hooks. Judging a block with appearance conditions
 * asks the blockAppearance hook.
 */
#include "stage/world.h"

#include <algorithm>

#include "data/behaviour_records.h"
#include "data/common_palette.h"
#include "data/database.h"
#include "data/system_data.h"
#include "core/report_log.h"
#include "platform/text_encoding.h"
#include "stage/chara.h"
#include "stage/item.h"
#include "stage/shot.h"

namespace m4::stage {

cPhysics cPhysics::From(const data::cStage& stage) {
  cPhysics p;
  // A stage record whose derived fields were never computed (or were damaged)
  // must not give zero sub-steps or zero divisors.
  p.subSteps = std::max(stage.SubSteps(), 1);
  // The real sub-step count and the friction divisor fall back to subSteps and its square: with 4
  // sub-steps and both fields unset, they are 4 and 16.
  p.dSubSteps = stage.Real(88) >= 1 ? stage.Real(88) : static_cast<double>(p.subSteps);
  p.frictionDivisor = stage.Real(89) > 0 ? stage.Real(89) : p.dSubSteps * p.dSubSteps;
  p.gravity = stage.Real(91);
  // A speed limit of zero or below would hold every character still (and a
  // negative one inverts the clamp); 6 dots per sub-step is the coarse levels' limit.
  p.maxSpeed = stage.Real(92) > 0 ? stage.Real(92) : 6.0;
  // An unset landing delay becomes 8 per sub-step, so 32 with 4 sub-steps.
  p.landDelay = stage.Field(data::STG_LAND_DELAY) > 0 ? stage.Field(data::STG_LAND_DELAY) : 8 * p.subSteps;
  p.constant = stage.Real(21);
  return p;
}

cStageWorld::cStageWorld() : m_ownCommonVariables(data::kCommonVariables, 0) {}
cStageWorld::~cStageWorld() = default;

const data::cDatabase& cStageWorld::Db() const {
  static const data::cDatabase kNone;  // immutable: nothing to reset between worlds
  return m_pDatabase ? *m_pDatabase : kNone;
}

const data::cSystemData& cStageWorld::System() const {
  static const data::cSystemData kNone;  // immutable: nothing to reset between worlds
  return m_pSystem ? *m_pSystem : kNone;
}

const data::cCommonPalette& cStageWorld::CommonPalette() const {
  static const data::cCommonPalette kNone;  // immutable: nothing to reset between worlds
  return m_pCommonPalette ? *m_pCommonPalette : kNone;
}

void cStageWorld::LoadSwitchesFrom(const data::cSystemData& sys) {
  // Field n goes to index n - 1, so switch 1 is m_aSystem[0]; fields 1 to 86 are copied.
  for (int n = 1; n <= kSystemSwitches; ++n) m_aSystem[static_cast<size_t>(n - 1)] = sys.Field(n);
}

cChara* cStageWorld::FindChara(int serial) {
  // Serial 0 never matches, because serials start at 1. Heroes are searched before the other
  // characters.
  if (serial == 0) return nullptr;
  for (auto& h : m_heroes)
    if (h && h->m_nSerial == serial) return h.get();
  for (auto& c : m_charas)
    if (c && c->m_nSerial == serial) return c.get();
  return nullptr;
}

cShot* cStageWorld::AddShot(std::unique_ptr<cShot> shot) {
  // A null shot, or a shot refused because the list is full, gives null, and the refused shot is
  // destroyed with its unique_ptr.
  if (!shot || m_shots.size() >= kMaxShots) return nullptr;
  cShot* p = shot.get();
  m_shots.push_back(std::move(shot));
  // A shot whose group is outside 0..7 is kept in the shot list but in no group list.
  if (p->m_nGroup >= 0 && p->m_nGroup < kGroups) m_shotGroups[static_cast<size_t>(p->m_nGroup)].push_back(p);
  return p;
}

void cStageWorld::RemoveShot(cShot* shot) {
  if (!shot) return;
  // The shot leaves its group list first, while the pointer is still valid; the list removal then
  // destroys it.
  if (shot->m_nGroup >= 0 && shot->m_nGroup < kGroups) std::erase(m_shotGroups[static_cast<size_t>(shot->m_nGroup)], shot);
  m_shots.remove_if([shot](const std::unique_ptr<cShot>& p) { return p.get() == shot; });
}

cItem* cStageWorld::AddItem(std::unique_ptr<cItem> item) {
  if (!item || m_items.size() >= kMaxItems) return nullptr;
  m_items.push_back(std::move(item));
  return m_items.back().get();
}

void cStageWorld::RemoveItem(cItem* item) {
  if (!item) return;
  // The serial also leaves the hero's touching list, so that list never names a destroyed item.
  std::erase(m_heroTouching, item->m_nSerial);
  m_items.remove_if([item](const std::unique_ptr<cItem>& p) { return p.get() == item; });
}

void cStageWorld::ReportBadReference(const char* kind, const cChara& c, int number) {
  // Kinds are compared by their text, so one line is written per kind however many characters or
  // numbers hit it.
  if (std::find(m_reportedKinds.begin(), m_reportedKinds.end(), kind) != m_reportedKinds.end()) return;
  m_reportedKinds.emplace_back(kind);
  const std::string stage = m_pStage ? platform::Cp932ToUtf8(m_pStage->m_strName) : std::string();
  const std::string chara = platform::Cp932ToUtf8(c.m_def.m_strName);
  core::Report("%s %d out of range: stage \"%s\", character %d \"%s\"", kind, number, stage.c_str(), c.m_nSerial,
               chara.c_str());
}

void cStageWorld::PlaySound(int n) {
  // Sound numbers of 0 and below are ignored: they are neither traced nor played.
  if (n <= 0) return;
  m_frameSounds.push_back(n);
  if (hooks.playSound) hooks.playSound(n);
}

void cStageWorld::DebugLog(const std::string& line) {
  m_frameLog.push_back(line);
  if (hooks.debugLog) hooks.debugLog(line);
}

void cStageWorld::RemoveChara(cNpc* npc) {
  if (!npc) return;
  // References are cleared, and the pointer is taken out of the groups, the current-character slot
  // and the block list, before the list removal destroys the character. None of them keeps the
  // pointer afterwards.
  npc->ClearReferences();
  for (auto& g : m_groups) g.erase(std::remove(g.begin(), g.end(), static_cast<cChara*>(npc)), g.end());
  if (m_pCurrentChara == npc) m_pCurrentChara = nullptr;
  m_blockCharas.erase(std::remove(m_blockCharas.begin(), m_blockCharas.end(), static_cast<cChara*>(npc)),
                      m_blockCharas.end());
  m_charas.remove_if([npc](const std::unique_ptr<cNpc>& p) { return p.get() == npc; });
}

void cStageWorld::GatherBlockCharas() {
  m_blockCharas.clear();
  for (auto& c : m_charas)
    if (c->IsBlockChara()) m_blockCharas.push_back(c.get());
  // Marks the list valid, so BlockCharas returns it until ForgetBlockCharas.
  m_bBlockCharasValid = true;
}

void cStageWorld::RebuildGroups() {
  for (auto& g : m_groups) g.clear();
  // Characters with a group outside 0..7 are left out of every group list; heroes come first in
  // each list.
  auto add = [this](cChara* c) {
    if (c && c->m_nGroup >= 0 && c->m_nGroup < kGroups) m_groups[static_cast<size_t>(c->m_nGroup)].push_back(c);
  };
  for (auto& h : m_heroes) add(h.get());
  for (auto& c : m_charas) add(c.get());
}

bool cStageWorld::OnScreen(const cChara& c) const {
  const double sx = m_scroll[0].m_dPos, sy = m_scroll[1].m_dPos;
  // The right and bottom edges count when they touch the screen edge, the left and top ones do
  // not: a character whose right edge equals the scroll position is still on screen.
  return c.m_dRight >= sx && c.m_dX < sx + kScreenWidth && c.m_dBottom >= sy && c.m_dY < sy + kScreenHeight;
}

int cStageWorld::JudgeConditional(const cBlockCell& cell, int group) const {
  const data::cBlock& b = cell.block;
  // A failing appearance condition makes the block passable; without the hook the conditions count
  // as met.
  if (hooks.blockAppearance && !hooks.blockAppearance(cell)) return 0;
  // An appear-once block records that it appeared, so from then on Judge takes the plain path and
  // the conditions are not asked again.
  if (b.m_nAppearOnce) cell.appeared = 1;
  // The pass group lets that group's characters through, whatever the block's solidity.
  if (b.m_nPassGroup == group) return 0;
  return b.m_nSolidity;
}

}  // namespace m4::stage

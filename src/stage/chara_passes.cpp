// The passes over all characters at the start and end of a sub-step:
// activation, lifetimes and the removal areas.
#include "stage/chara.h"
#include "stage/game_scene.h"
#include "stage/npc_pass.h"

namespace m4::stage {

bool cGameScene::OnScreen(const cChara& c) const { return m_world.OnScreen(c); }

void cGameScene::ActivationPass() {
  if (cHero* hero = m_world.Hero()) {
    hero->m_bActivated = 1;
    hero->m_bOnScreen = 1;
  }
  m_world.m_wakeUp.fill(0);
  const auto& appearance = m_world.hooks.appearance;
  for (auto& p : m_world.m_charas) {
    cNpc& c = *p;
    if (c.m_bVanished) continue;
    const bool once = c.m_def.m_nAppearOnce != 0;
    const bool passed = (once && c.m_bAppearedOnce) || !appearance || appearance(c);
    if (!passed) {
      c.m_bActivated = 0;
      c.m_bOnScreen = 0;
      continue;
    }
    if (once) c.m_bAppearedOnce = 1;
    c.m_bActivated = 1;
    c.m_bOnScreen = OnScreen(c) ? 1 : 0;
    c.RangeTest();
  }
  for (auto& p : m_world.m_charas)
    if (p->m_bActivated && !p->m_bVanished) p->WakeUp();
}

void cGameScene::Lifetimes() {
  cNpcPass pass(*this);
  while (cNpc* c = pass.Next()) {
    if (c->m_bVanished || c->m_nLife == kLifeUnlimited) continue;
    if (--c->m_nLife < 0) RemoveNpc(c);
  }
}

bool cGameScene::OutsideArea(const cChara& c, const data::cStageRect& r) const {
  if (OnScreen(c)) return false;
  const double sx = m_world.m_scroll[0].m_dPos, sy = m_world.m_scroll[1].m_dPos;
  const int left = static_cast<int>(sx - 32.0 * r.m_aMargin[0]);
  const int right = static_cast<int>(sx + 32.0 * r.m_aMargin[1] + kScreenWidth);
  const int top = static_cast<int>(sy - 32.0 * r.m_aMargin[2]);
  const int bottom = static_cast<int>(sy + 32.0 * r.m_aMargin[3] + kScreenHeight);
  if (r.m_aSwitch[0] && c.m_dRight <= left) return true;
  if (r.m_aSwitch[1] && c.m_dX >= right) return true;
  if (r.m_aSwitch[3] && c.m_dY >= bottom) return true;
  if (r.m_aSwitch[2] && c.m_dBottom <= top) return true;
  const int fieldW = m_world.m_map.FieldWidth(), fieldH = m_world.m_map.FieldHeight();
  return c.m_dX <= 0 || c.m_dRight >= fieldW - 1 || c.m_dY <= 0 || c.m_dBottom >= fieldH - 1;
}

// Characters and block characters outside their removal areas leave the stage.
void cGameScene::RemovalAreas() {
  if (!m_abRemove[0] && !m_abRemove[1]) return;
  const data::cStageRect* rects = m_world.m_pStage->m_Rects;
  cNpcPass pass(*this);
  while (cNpc* c = pass.Next()) {
    const int kind = c->IsBlockChara() ? 1 : 0;
    if (m_abRemove[kind] && OutsideArea(*c, rects[kind])) RemoveNpc(c);
  }
  // Items outside the third area go once items exist.
}

}  // namespace m4::stage

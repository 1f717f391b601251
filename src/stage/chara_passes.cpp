// The passes over all characters at the start and end of a sub-step:
// activation, lifetimes and the removal areas.
#include "stage/chara.h"
#include "stage/item.h"
#include "stage/shot.h"
#include "stage/game_scene.h"
#include "stage/npc_pass.h"

namespace m4::stage {

bool cGameScene::OnScreen(const cChara& c) const { return m_world.OnScreen(c); }

// The hero is always activated and on screen. Each NPC that is not vanished either passes its
// appearance test or is deactivated and marked off screen. Items are activated after all
// characters.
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
    // The test passes when the character is appear-once and has already appeared, or when there is
    // no appearance hook. Short-circuiting keeps the hook from being called again for an
    // appear-once character once it has appeared.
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
  // WakeUp runs in a second loop, so every character's activation flag for this pass is set before
  // any character wakes.
  for (auto& p : m_world.m_charas)
    if (p->m_bActivated && !p->m_bVanished) p->WakeUp();
  ItemActivation(m_world);
}

// Characters with kLifeUnlimited or already vanished are skipped. Life is decremented first and
// removal happens only below zero, so a life of 1 survives one pass and goes on the next. cNpcPass
// lets RemoveNpc run during the walk.
void cGameScene::Lifetimes() {
  cNpcPass pass(*this);
  while (cNpc* c = pass.Next()) {
    if (c->m_bVanished || c->m_nLife == kLifeUnlimited) continue;
    if (--c->m_nLife < 0) RemoveNpc(c);
  }
  ItemLifetimes(m_world);
}

bool cGameScene::OutsideArea(const cChara& c, const data::cStageRect& r) const {
  return OutsideArea({c.m_dX, c.m_dY, c.m_dRight, c.m_dBottom}, OnScreen(c), r);
}

bool cGameScene::OutsideArea(const cBox& b, bool onScreen, const data::cStageRect& r) const {
  // A box on the screen is never outside. Otherwise each margin counts whole blocks of 32 dots
  // beyond the screen: scroll x 100 with left margin 2 gives left = 36, so a box whose right edge
  // is at or before 36 leaves when switch 0 is set.
  if (onScreen) return false;
  const double sx = m_world.m_scroll[0].m_dPos, sy = m_world.m_scroll[1].m_dPos;
  const int left = static_cast<int>(sx - 32.0 * r.m_aMargin[0]);
  const int right = static_cast<int>(sx + 32.0 * r.m_aMargin[1] + kScreenWidth);
  const int top = static_cast<int>(sy - 32.0 * r.m_aMargin[2]);
  const int bottom = static_cast<int>(sy + 32.0 * r.m_aMargin[3] + kScreenHeight);
  if (r.m_aSwitch[0] && b.right <= left) return true;
  if (r.m_aSwitch[1] && b.left >= right) return true;
  if (r.m_aSwitch[3] && b.top >= bottom) return true;
  if (r.m_aSwitch[2] && b.bottom <= top) return true;
  const int fieldW = m_world.m_map.FieldWidth(), fieldH = m_world.m_map.FieldHeight();
  // Apart from the switches, a box touching the field's outer row or column always counts as
  // outside.
  return b.left <= 0 || b.right >= fieldW - 1 || b.top <= 0 || b.bottom >= fieldH - 1;
}

bool cGameScene::OnScreen(const cBox& b) const {
  const double sx = m_world.m_scroll[0].m_dPos, sy = m_world.m_scroll[1].m_dPos;
  // The test is inclusive at the scroll position and exclusive at scroll plus the screen size.
  return b.right >= sx && b.left < sx + kScreenWidth && b.bottom >= sy && b.top < sy + kScreenHeight;
}

// Characters and block characters outside their removal areas leave the stage.
void cGameScene::RemovalAreas() {
  const data::cStageRect* rects = m_world.m_pStage->m_Rects;
  if (m_abRemove[0] || m_abRemove[1]) {
    cNpcPass pass(*this);
    while (cNpc* c = pass.Next()) {
      // Rect 0 applies to ordinary characters and rect 1 to block characters, each only when its
      // own remove flag is set.
      const int kind = c->IsBlockChara() ? 1 : 0;
      if (m_abRemove[kind] && OutsideArea(*c, rects[kind])) RemoveNpc(c);
    }
  }
  if (m_abRemove[kItemArea]) {
    for (auto& item : m_world.m_items)
      if (!item->m_bHeld && OutsideArea(item->Box(), OnScreen(item->Box()), rects[kItemArea])) item->m_bRemoveMark = true;
    SweepItems(m_world);
  }
}

// Shots in list order: the finished leave, the others fly one sub-step; in the
// first sub-step of a frame those outside their removal area leave, and any
// that ran into a block.
void cGameScene::ShotPass(int u) {
  const data::cStageRect* rects = m_world.m_pStage->m_Rects;
  auto& shots = m_world.m_shots;
  for (auto it = shots.begin(); it != shots.end();) {
    cShot& s = **it;
    bool remove = s.Finished();
    if (!remove) {
      s.Advance();
      const data::cStageRect& area = rects[s.m_bOwnerIsHero ? kHeroShotArea : kOtherShotArea];
      // Expiry is checked on every sub-step, but the area test only when u is 1, and never for
      // swords.
      remove = (u == 1 && !s.IsSword() && OutsideArea(s.Box(), OnScreen(s.Box()), area)) || s.Expired();
    }
    if (!remove) {
      ++it;
      continue;
    }
    // The shot is dropped from its group list before it is erased, because that list holds its
    // address. A group index outside 0..kGroups-1 is not touched.
    if (s.m_nGroup >= 0 && s.m_nGroup < kGroups) std::erase(m_world.m_shotGroups[static_cast<size_t>(s.m_nGroup)], &s);
    it = shots.erase(it);
  }
}

}  // namespace m4::stage

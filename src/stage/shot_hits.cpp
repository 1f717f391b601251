// The shot and sword parts of the hit test: shots against characters, and
// shots against shots.
#include <algorithm>

#include "data/system_data.h"
#include "stage/collision.h"
#include "stage/item.h"
#include "stage/shot.h"

namespace m4::stage {

namespace {

constexpr int kInvincibleToShots = 2;  // character field "invincible": shots pass through

bool OnScreen(const cStageWorld& w, const cShot& s) {
  const double sx = w.m_scroll[0].m_dPos, sy = w.m_scroll[1].m_dPos;
  const cBox b = s.Box();
  return b.right >= sx && b.left < sx + kScreenWidth && b.bottom >= sy && b.top < sy + kScreenHeight;
}

// One shot on one character; `stop` is set when the shot is done with its pass.
int HitOne(cStageWorld& w, cShot& shot, cChara& c, bool& stop) {
  const cShotDef& d = shot.m_def;
  const bool harmless = d.harmless();
  if (!harmless && c.m_nHitCooldown > 0) return 0;
  cChara* owner = w.FindChara(shot.m_nOwner);
  w.RaiseTrigger(c, TRG_SHOT_HIT, owner);
  if (owner) w.RaiseTrigger(*owner, TRG_CHILD_TOUCHED, &c);
  if (harmless && w.Switch(data::SYS_HARMLESS_SHOT_NO_EFFECT)) return 0;

  long long damage = d.power;
  if (damage > 0) damage = std::clamp<long long>(damage - c.m_def.m_nDef, 0, 999999);
  if (c.m_def.m_nInvincible && damage > 0) damage = 0;
  c.m_nHp = static_cast<int>(std::clamp<long long>(c.m_nHp - damage, 0, std::max<long long>(c.m_def.m_nMaxHp, 0)));
  if (d.hitEffect && w.hooks.hitEffect) {
    const cBox a = shot.Box();
    const double x = (std::max(a.left, c.m_shotBox.left) + std::min(a.right, c.m_shotBox.right)) / 2;
    const double y = (std::max(a.top, c.m_shotBox.top) + std::min(a.bottom, c.m_shotBox.bottom)) / 2;
    w.hooks.hitEffect(d.hitEffect, x, y);
  }
  double dx = shot.m_dVX, dy = shot.m_dVY;
  if (dx == 0 && dy == 0) dx = shot.m_nDirection ? 1.0 : -1.0;  // a standing shot pushes the way it faces
  const bool knocked = KnockBack(c, d.impact, dx, dy);

  if (d.power != 0) w.RaiseTrigger(c, TRG_BODY_HIT_POWER, owner);
  if (damage > 0) w.RaiseTrigger(c, TRG_DAMAGED, owner);
  if (owner && d.power != 0) w.RaiseTrigger(*owner, TRG_PARENT_BODY_HIT, &c);
  if (owner && damage > 0) w.RaiseTrigger(*owner, TRG_PARENT_DAMAGED, &c);
  if (d.impact != 0) w.RaiseTrigger(c, TRG_IMPACT, owner);
  if (knocked) w.RaiseTrigger(c, TRG_KNOCKED_BACK, owner);
  if (owner && d.impact != 0) w.RaiseTrigger(*owner, TRG_PARENT_IMPACT, &c);
  if (owner && knocked) w.RaiseTrigger(*owner, TRG_PARENT_KNOCKED, &c);

  if (c.m_nHp <= 0) {
    if (!c.IsHero()) w.PlaySound(9);
    const int r = c.Die();
    if (r) return r;
  } else {
    w.PlaySound(7);
    if (!harmless && w.m_pStage) {
      const int cooldown = w.m_pStage->Field(c.IsHero() ? data::STG_HERO_HIT_COOLDOWN : data::STG_CHARA_HIT_COOLDOWN);
      c.m_nHitCooldown = cooldown * w.m_phys.subSteps;
    }
  }
  if (d.sword || (c.IsBlockChara() ? d.pierceBlockCharas : d.pierceCharas)) {
    shot.m_hitList.push_back(c.m_nSerial);
  } else {
    shot.m_bSpent = true;
    stop = true;
  }
  if (d.dropKind != 0) {
    if (cHero* hero = w.Hero()) {
      const int r = GiveEntry(*hero, d.dropKind, d.dropNumber);
      if (r) return r;
    }
  }
  return 0;
}

void SweepSpent(cStageWorld& w) {
  for (auto& g : w.m_shotGroups) std::erase_if(g, [](const cShot* s) { return s->m_bSpent; });
  w.m_shots.remove_if([](const std::unique_ptr<cShot>& s) { return s->m_bSpent; });
}

}  // namespace

int ShotHits(cStageWorld& w) {
  const bool onScreenOnly = w.m_pStage && w.m_pStage->Field(data::STG_HITS_ON_SCREEN_ONLY) != 0;
  int result = 0;
  for (int i = 0; i < kGroups && !result; ++i) {
    std::vector<cShot*>& shots = w.m_hitScratch.shots;
    shots = w.m_shotGroups[static_cast<size_t>(i)];
    for (int j = 0; j < kGroups && !result; ++j) {
      if (j == i) continue;
      // A copy: a death's flows may summon or remove characters.
      std::vector<cChara*>& charas = w.m_hitScratch.targets;
      charas = w.m_groups[static_cast<size_t>(j)];
      if (charas.empty()) continue;
      for (cShot* shot : shots) {
        if (shot->m_bSpent || (onScreenOnly && !OnScreen(w, *shot))) continue;
        const cBox box = shot->Box();
        bool stop = false;
        for (cChara* c : charas) {
          if (!c->m_bActivated || c->m_bVanished || c->m_def.m_nInvincible == kInvincibleToShots) continue;
          if (!c->m_shotBox.Overlaps(box) || shot->HasHit(c->m_nSerial)) continue;
          result = HitOne(w, *shot, *c, stop);
          if (result || stop) break;
        }
        if (result) break;
      }
    }
  }
  SweepSpent(w);
  return result;
}

void ShotBreaks(cStageWorld& w) {
  bool any = false;
  for (int i = 0; i < kGroups; ++i) {
    for (cShot* p : w.m_shotGroups[static_cast<size_t>(i)]) {
      if (p->m_bSpent) continue;
      for (int j = i + 1; j < kGroups && !p->m_bSpent; ++j) {
        for (cShot* q : w.m_shotGroups[static_cast<size_t>(j)]) {
          if (q->m_bSpent || (!p->m_def.breakable && !q->m_def.breakable)) continue;
          if (!p->Box().Overlaps(q->Box())) continue;
          any = true;
          if (p->m_def.breakable && q->m_def.breakable) {
            const int a = p->m_def.strength, b = q->m_def.strength;
            if (a <= b) p->m_bSpent = true;
            if (b <= a) q->m_bSpent = true;
          } else if (p->m_def.breakable) {
            p->m_bSpent = true;
          } else {
            q->m_bSpent = true;
          }
          if (p->m_bSpent) break;
        }
      }
    }
  }
  if (any) SweepSpent(w);
}

}  // namespace m4::stage

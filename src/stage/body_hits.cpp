// Body hits between characters of different groups.
#include <algorithm>
#include <cmath>

#include "stage/collision.h"
#include "data/system_data.h"

namespace m4::stage {

namespace {

struct cHitResult {
  bool hit = false;
  bool power = false, damaged = false, impact = false, knocked = false;
};

bool Blocked(const cChara& c, const cChara& partner) {
  if (c.m_nHitCooldown > 0) return true;
  return std::any_of(c.m_recentHits.begin(), c.m_recentHits.end(),
                     [&](const cRecentHit& h) { return h.serial == partner.m_nSerial; });
}

cChara* ReportingParent(const cChara& c) { return c.m_bReportToParent ? c.Target(kParentSlot) : nullptr; }

// The speed that, losing 1 / S every sub-step, travels d hbl (d x 16 dots).
double KnockSpeed(double d, double s) {
  if (d == 0) return 0;
  const double v = (std::sqrt(1 + 128 * std::abs(d) * s) - 1) / (2 * s);
  return d > 0 ? v : -v;
}

// Damage, hit effect and knock-back of `d` hit by `a`; the triggers are fired later.
cHitResult TakeHit(cChara& d, cChara& a) {
  cStageWorld& w = d.World();
  const cPhysics& ph = w.m_phys;
  cHitResult r;
  r.hit = true;
  const long long power = a.m_def.m_nPower;
  r.power = power != 0;
  long long damage = power;
  if (damage > 0) damage = std::clamp<long long>(damage - d.m_def.m_nDef, 0, 999999);
  if (d.m_def.m_nInvincible && damage > 0) damage = 0;
  r.damaged = damage > 0;
  d.m_nHp = static_cast<int>(std::clamp<long long>(d.m_nHp - damage, 0, std::max<long long>(d.m_def.m_nMaxHp, 0)));
  if (a.m_def.m_nHitEffect && w.hooks.hitEffect) {
    // The middle of the overlap of the two body boxes.
    const double x = (std::max(d.m_hitBox.left, a.m_hitBox.left) + std::min(d.m_hitBox.right, a.m_hitBox.right)) / 2;
    const double y = (std::max(d.m_hitBox.top, a.m_hitBox.top) + std::min(d.m_hitBox.bottom, a.m_hitBox.bottom)) / 2;
    w.hooks.hitEffect(a.m_def.m_nHitEffect, x, y);
  }

  const int imp = a.m_def.m_nImp;
  r.impact = imp != 0;
  double dx = a.m_dSpeedX;
  double dy = a.m_dSpeedY;
  if (a.IsWalker() && !(dy > ph.landDelay * ph.gravity)) dy = 0;
  if (dx == 0 && dy == 0) {
    // An attacker standing still gives no direction: away from it, or its
    // facing when the centres meet.
    const double away = d.CentreX() - a.CentreX();
    dx = away != 0 ? away : (a.m_nDirection ? 1.0 : -1.0);
  }
  r.knocked = KnockBack(d, imp, dx, dy);
  return r;
}

void HitTriggers(cChara& d, cChara& a, const cHitResult& r) {
  if (!r.hit) return;
  cStageWorld& w = d.World();
  cChara* parent = ReportingParent(a);
  // The damage triggers of victim and parent, then the impact triggers of both.
  if (r.power) w.RaiseTrigger(d, TRG_BODY_HIT_POWER, &a);
  if (r.damaged) w.RaiseTrigger(d, TRG_DAMAGED, &a);
  if (parent && r.power) w.RaiseTrigger(*parent, TRG_PARENT_BODY_HIT, &d);
  if (parent && r.damaged) w.RaiseTrigger(*parent, TRG_PARENT_DAMAGED, &d);
  if (r.impact) w.RaiseTrigger(d, TRG_IMPACT, &a);
  if (r.knocked) w.RaiseTrigger(d, TRG_KNOCKED_BACK, &a);
  if (parent && r.impact) w.RaiseTrigger(*parent, TRG_PARENT_IMPACT, &d);
  if (parent && r.knocked) w.RaiseTrigger(*parent, TRG_PARENT_KNOCKED, &d);
}

// A child that reports to its parent is touched in the parent's name only.
void Touch(cChara& c, cChara& partner) {
  cStageWorld& w = c.World();
  cChara* parent = ReportingParent(partner);
  w.RaiseTrigger(c, TRG_TOUCH_CHARA, parent ? parent : &partner);
  if (parent) w.RaiseTrigger(*parent, TRG_CHILD_TOUCHED, &c);
}

bool Takes(const cChara& c) { return !c.IsBlockChara() && c.m_bActivated && !c.m_bVanished; }

// After a hit: death, or the cool-down and the recent-hit entry.
int AfterHit(cChara& d, cChara& a) {
  cStageWorld& w = d.World();
  if (d.m_nHp <= 0) {
    if (!d.IsHero()) w.PlaySound(9);
    return d.Die();
  }
  const data::cStage* st = w.m_pStage;
  const int n = w.m_phys.subSteps;
  const int cooldown = st ? st->Field(d.IsHero() ? data::STG_HERO_HIT_COOLDOWN : data::STG_CHARA_HIT_COOLDOWN) : 0;
  const int recent = st ? st->Field(d.IsHero() ? data::STG_HERO_RECENT_HIT : data::STG_CHARA_RECENT_HIT) : 0;
  d.m_nHitCooldown = cooldown * n;
  if (recent > 0) d.m_recentHits.push_back({a.m_nSerial, recent * n});
  return 0;
}

// One pair; 1 or 2 ends the test.
int Pair(cChara& o, cChara& q) {
  cStageWorld& w = o.World();
  const bool blockedO = Blocked(o, q), blockedQ = Blocked(q, o);
  if (!blockedO) Touch(o, q);
  if (!blockedQ) Touch(q, o);
  const bool qHits = !blockedO && (q.m_def.m_nPower != 0 || q.m_def.m_nImp != 0);
  const bool oHits = !blockedQ && (o.m_def.m_nPower != 0 || o.m_def.m_nImp != 0);
  cHitResult ro, rq;
  if (w.Switch(data::SYS_BODY_HIT_TRIGGERS_EARLY)) {
    if (qHits) ro = TakeHit(o, q), HitTriggers(o, q, ro);
    if (oHits) rq = TakeHit(q, o), HitTriggers(q, o, rq);
  } else {
    if (qHits) ro = TakeHit(o, q);
    if (oHits) rq = TakeHit(q, o);
    HitTriggers(o, q, ro);
    HitTriggers(q, o, rq);
  }
  if (!ro.hit && !rq.hit) return 0;
  w.PlaySound(7);
  if (ro.hit) {
    const int r = AfterHit(o, q);
    if (r) return r;
  }
  if (rq.hit) return AfterHit(q, o);
  return 0;
}

}  // namespace

bool KnockBack(cChara& d, int imp, double dx, double dy) {
  const cPhysics& ph = d.World().m_phys;
  const int impd = d.m_def.m_nImpd;
  int eff = imp > 0 ? std::max(0, imp - impd) : std::min(0, imp + impd);
  eff = std::clamp(eff, -20, 20);
  const double total = std::abs(dx) + std::abs(dy);
  if (eff == 0 || total == 0) return false;
  const double vx = KnockSpeed(eff * dx / total, ph.dSubSteps);
  const double vy = KnockSpeed(eff * dy / total, ph.dSubSteps);
  if (vx != 0) {
    if (vx * d.m_dInertiaX < 0) d.m_dInertiaX = 0;
    d.m_dImpactX = vx;
  }
  if (vy != 0) {
    if (vy * d.m_dSpeedY < 0) d.m_dSpeedY = 0;
    if (vy * d.m_dInertiaY < 0) d.m_dInertiaY = 0;
    d.m_dImpactY = vy;
  }
  d.m_bKnockedBack = 1;
  return true;
}

int BodyHits(cStageWorld& w) {
  const bool onScreenOnly = w.m_pStage && w.m_pStage->Field(data::STG_HITS_ON_SCREEN_ONLY) != 0;
  auto eligible = [&](const cChara* c) { return Takes(*c) && (!onScreenOnly || c->m_bOnScreen); };
  for (int i = 0; i < kGroups; ++i) {
    // Copies: a death below may not change the lists, but the loop must not depend on it.
    std::vector<cChara*>& gi = w.m_hitScratch.first;
    gi = w.m_groups[static_cast<size_t>(i)];
    for (int j = i + 1; j < kGroups; ++j) {
      std::vector<cChara*>& gj = w.m_hitScratch.second;
      gj = w.m_groups[static_cast<size_t>(j)];
      for (cChara* o : gi) {
        for (cChara* q : gj) {
          if (!eligible(o) || !eligible(q)) continue;
          if (!o->m_hitBox.Overlaps(q->m_hitBox)) continue;
          const int r = Pair(*o, *q);
          if (r) return r;
        }
      }
    }
  }
  return 0;
}

}  // namespace m4::stage

// What the block under the hero's feet does to it: effects and items.
#include "stage/collision.h"
#include "data/system_data.h"

namespace m4::stage {

namespace {

enum eBlockEffect : int { FX_NONE = 0, FX_SPRING = 1, FX_NO_JUMP = 2, FX_SLIPPERY = 3, FX_CONVEYOR_L = 4, FX_CONVEYOR_R = 5 };

// Runs once per sub-step: a conveyor value of 10 with 4 sub-steps adds 0.25 each time, 1 dot per
// frame in all, and slippery scales the speed by the value in percent each sub-step.
void ApplyRunning(cHero& h) {
  const double n = h.World().m_phys.dSubSteps;
  switch (h.m_nEffectKind) {
    case FX_SLIPPERY: h.m_dSpeedX = h.m_dSpeedX * h.m_nEffectValue / 100.0; break;
    case FX_CONVEYOR_L:
      h.m_dSpeedX -= h.m_nEffectValue * 0.1 / n;
      // Inertia against the belt's direction is dropped.
      if (h.m_dInertiaX > 0) h.m_dInertiaX = 0;
      break;
    case FX_CONVEYOR_R:
      h.m_dSpeedX += h.m_nEffectValue * 0.1 / n;
      if (h.m_dInertiaX < 0) h.m_dInertiaX = 0;
      break;
    default: break;
  }
}

// Keeps a walker on a surface that drops away under it.
void StepDown(cHero& h) {
  cStageWorld& w = h.World();
  if (w.Switch(data::SYS_STEP_DOWN_ALT)) {
    // This mode only adds 1 while the hero is not rising.
    if (h.m_dSpeedY >= 0) h.m_dSpeedY += 1;
    return;
  }
  const double n = w.m_phys.dSubSteps;
  // Only a walker standing or falling slower than one dot per frame is pulled down.
  if (h.m_dSpeedY < 0 || h.m_dSpeedY > 1.0 / n || h.m_bRiding || h.m_bAirborne) return;
  int v = 0;
  const double y = h.m_dBottom + 4;
  EdgeBlock(h, h.m_dX + h.m_dSpeedX, y, h.m_dRight + h.m_dSpeedX, y, &v);
  if (v != 0) h.m_dSpeedY = 7.0 / n;
}

}  // namespace

int BlockEffect(cHero& h) {
  if (!h.IsWalker()) return 0;
  cStageWorld& w = h.World();
  h.m_bNoJumpBlock = 0;
  // Once started, an effect runs for subSteps calls without reading the foot block again.
  if (h.m_nEffectLeft > 0) {
    ApplyRunning(h);
    --h.m_nEffectLeft;
  } else {
    h.m_nEffectKind = FX_NONE;
    const cBlockCell* foot = h.m_pFoot;
    if (foot && Judge(h, *foot) != 0) {
      const int value = foot->block.m_nEffectValue;
      switch (foot->block.m_nEffect) {
        case FX_SPRING: {
          w.PlaySound(10);
          h.m_dSpeedY = h.JumpSpeedHbl(value);
          h.m_bJumping = 1;
          h.m_bJumpStarted = 1;
          // A spring can also give its block's item; a nonzero result returns at once, skipping
          // StepDown.
          const int r = BlockItem(h);
          if (r) return r;
          break;
        }
        case FX_NO_JUMP: h.m_bNoJumpBlock = 1; break;
        case FX_SLIPPERY:
        case FX_CONVEYOR_L:
        case FX_CONVEYOR_R:
          h.m_nEffectKind = foot->block.m_nEffect;
          h.m_nEffectValue = value;
          h.m_nEffectLeft = w.m_phys.subSteps;
          ApplyRunning(h);
          --h.m_nEffectLeft;
          break;
        default: break;
      }
    }
  }
  if (h.m_nEffectLeft == 0) StepDown(h);
  return 0;
}

int BlockItem(cHero& h) {
  cStageWorld& w = h.World();
  const cBlockCell* foot = h.m_pFoot;
  const long long index = w.m_map.IndexOf(foot);
  // Leaving the ground or the cell clears the cooldown, so the item repeats only after subSteps *
  // 60 calls of standing on the same cell.
  if (h.m_bAirborne || index != h.m_nItemFoot)
    w.m_nBlockItemCooldown = 0;
  else if (w.m_nBlockItemCooldown > 0)
    --w.m_nBlockItemCooldown;
  h.m_nItemFoot = index;
  if (!foot || foot->block.m_nItemSource == 0 || w.m_nBlockItemCooldown > 0) return 0;
  w.m_nBlockItemCooldown = w.m_phys.subSteps * 60;
  return w.hooks.blockItem ? w.hooks.blockItem(h, *foot) : 0;
}

}  // namespace m4::stage

// One frame of play: input, clocks, the sub-step loop and the frame's picture.
#include <algorithm>

#include "core/scene_manager.h"
#include "data/system_data.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "stage/chara.h"
#include "stage/collision.h"
#include "stage/game_scene.h"
#include "stage/item.h"
#include "stage/shot.h"
#include "stage/npc_pass.h"

namespace m4::stage {

namespace {

constexpr int kPlayTimeCap = 599999;

eLoopResult FromHandler(int r) { return r == 1 ? LOOP_STAGE_END : r == 2 ? LOOP_HERO_DIES : LOOP_GO; }

// Back to the rectangle the character had at the start of the sub-step.
void RestorePrevious(cChara& c) {
  c.m_dX = c.m_adPrev[0];
  c.m_dY = c.m_adPrev[1];
  c.m_dRight = c.m_adPrev[2];
  c.m_dBottom = c.m_adPrev[3];
  c.UpdateEdges();
}

}  // namespace

void cGameScene::PlayFrame() {
  if (m_nQuitRequest) {
    platform::PostToMain(WM_CLOSE);
    return;
  }
  if (m_world.Switch(data::SYS_SPACE_PAUSES) && m_bPauseKey) {
    m_world.PlaySound(4);
    m_nSavedPhase = m_nPhase;
    m_nSavedSubState = m_nSubState;
    EnterPhase(GS_PAUSE);
    if (m_run.pauseOpened) m_run.pauseOpened(*this);
    return;
  }
  cHero* hero = m_world.Hero();
  if (ReplayPlayback()) {
    // The words the stage saw when the replay was recorded, masks applied.
    uint16_t directions = 0, pressed = 0;
    if (m_source.replays->playback.replay.Next(directions, pressed)) {
      ReplayRoundOver(REPLAY_END_INPUT);
      return;
    }
    m_nInputWord = input::PadWord(directions, pressed);
  } else {
    // A button still held from a menu does nothing until every button has been
    // released; the directions act at once.
    const uint32_t buttons = input::PadWord(0, input::kAllButtons);
    // The hero's own switches: input off takes the whole pad away, press off only its buttons.
    if (hero && hero->m_bInputOff) m_nInputWord = 0;
    if (hero && hero->m_bPressOff) m_nInputWord &= ~buttons;
    if ((m_nInputWord & buttons) == 0)
      m_nInputConsumed = 0;
    else if (m_nInputConsumed)
      m_nInputWord &= ~buttons;
    // Fast-forward stays off while an attempt is recorded, so recordings keep real time.
    const bool recording = m_source.replays && m_source.recordReplays;
    m_manager.FastForward().SetRecording(recording);
    if (recording)
      m_source.replays->current.replay.Record(static_cast<uint16_t>(m_nInputWord & 0xFu),
                                              static_cast<uint16_t>((m_nInputWord >> input::kButtonShift) & input::kAllButtons));
  }
  ++m_nFrameCounter;

  // The stage's view of the pad: direction number, histories and event logs.
  input::cPadHistory& in = m_world.m_input;
  in.SetPad(m_nInputWord);
  in.DirectionNumber();
  in.UpdateHistory();
  in.UpdateEventLogs();

  ++m_nFramesPlayed;
  m_nPlayTime = static_cast<int>(std::min<long long>(m_nFramesPlayed * 100LL / 60, kPlayTimeCap));

  bool timeUp = false;
  if (!m_world.m_nNoTimeLimit) {
    // Seconds are counted in frames of 1/60 s whatever the stage's frame rate.
    if (++m_nSecondCounter >= 60) {
      m_nSecondCounter = 0;
      m_world.m_nTimeLeft = std::clamp(m_world.m_nTimeLeft - 1, 0, 999);
    }
    timeUp = m_world.m_nTimeLeft == 0 && hero && !hero->m_bVanished;
  }
  if (timeUp) {
    m_bTimeUp = true;
    HeroDeath();
    return;
  }

  if (m_world.hooks.resetFlowFrame) {
    if (hero) m_world.hooks.resetFlowFrame(*hero);
    for (auto& c : m_world.m_charas)
      if (!c->m_bVanished) m_world.hooks.resetFlowFrame(*c);
  }
  if (hero) hero->m_nRideSteps = 0;
  for (auto& c : m_world.m_charas) c->m_nRideSteps = 0;

  eLoopResult r = LOOP_GO;
  const int subSteps = std::max(1, m_world.m_phys.subSteps);
  for (int u = 1; u <= subSteps && r == LOOP_GO; ++u) r = SubStep(u);
  switch (r) {
    case LOOP_STAGE_END: StageEnd(); return;
    case LOOP_HERO_DIES: HeroDeath(); return;
    case LOOP_RETURN: return;
    default: break;
  }
  DrawStage(true, false, true, true);
}

eLoopResult cGameScene::SubStep(int u) {
  m_world.m_nCurrentSubStep = u;
  ++m_world.m_nSubStepCounter;
  ActivationPass();
  cHero* hero = m_world.Hero();
  if (!hero) return LOOP_GO;
  if (!hero->m_bVanished) Lifetimes();
  m_world.GatherBlockCharas();
  for (auto& c : m_world.m_charas) c->StepStart();
  hero->StepStart();
  m_world.m_scroll[0].Advance();
  m_world.m_scroll[1].Advance();

  eLoopResult r = LOOP_GO;
  if (!hero->m_bVanished && (r = CharacterPass(true)) != LOOP_GO) return r;
  if (!hero->m_bVanished && (r = HeroSubStep()) != LOOP_GO) return r;
  if (!hero->m_bVanished && (r = CharacterPass(false)) != LOOP_GO) return r;
  ShotPass(u);
  if (u == 1 && !hero->m_bVanished) RemovalAreas();
  if (!hero->m_bVanished) {
    if ((r = FromHandler(BlockItem(*hero))) != LOOP_GO) return r;
    const auto& marks = m_world.m_subStepMarks;
    const bool marked = marks.empty() || (u - 1 < static_cast<int>(marks.size()) && marks[static_cast<size_t>(u - 1)]);
    if (marked && (r = FromHandler(ShotHits(m_world))) != LOOP_GO) return r;
    if ((r = FromHandler(BodyHits(m_world))) != LOOP_GO) return r;
    ShotBreaks(m_world);
  }
  if (!hero->m_bVanished && (r = FromHandler(PickUp(*hero))) != LOOP_GO) return r;
  return LOOP_GO;
}

eLoopResult cGameScene::HeroDead(const char* line) {
  m_world.DebugLog(line);
  return LOOP_HERO_DIES;
}

eLoopResult cGameScene::HeroSubStep() {
  cHero& hero = *m_world.Hero();
  m_world.RaiseTrigger(hero, TRG_ALWAYS);
  hero.RunFlows(false);
  if (hero.m_nHp <= 0) return LOOP_HERO_DIES;
  if (m_world.m_nStageEndRequest == 1) return LOOP_STAGE_END;
  if (m_world.m_nStageEndRequest == 2) return LOOP_HERO_DIES;
  if (m_world.m_nPendingStatus) {
    const eLoopResult r = ResolvePendingStatus();
    if (r != LOOP_GO) return r;
  }
  if (const eLoopResult r = FromHandler(BlockEffect(hero)); r != LOOP_GO) return r;
  if (hero.m_bRiding) FollowRide(hero);

  hero.MoveX();
  hero.ScreenEdgesX();
  if (CollideX(hero) == MOVE_DIES) return HeroDead("Dead 1");
  hero.ScreenEdgesX();

  hero.Gravity();
  if (hero.MoveY() == MOVE_FELL_OUT) return HeroDead("Dead 2");
  if (hero.ScreenEdgesY() == MOVE_DIES) return HeroDead("Dead 3");
  if (CollideY(hero) == MOVE_DIES) return HeroDead("Dead 4");
  if (hero.ScreenEdgesY() == MOVE_DIES) return HeroDead("Dead 5");

  // The grace check has a side effect (it may put the hero back), so it is
  // asked only once everything else says the hero dies.
  if (hero.Squeezed() && !hero.GraceCheck()) {
    RestorePrevious(hero);
    return HeroDead("Dead SP");
  }
  if (BlockCharacters(hero) == MOVE_DIES && !hero.m_bVanished && !hero.GraceCheck()) return HeroDead("Dead 6");
  if ((hero.m_bPushedL || hero.m_bPushedR) && ContactX(hero) == MOVE_DIES && !hero.m_bVanished) {
    if (hero.GraceCheck()) return LOOP_GRACE;
    return HeroDead("Dead 7");
  }
  if ((hero.m_bPushedU || hero.m_bPushedD) && ContactY(hero) == MOVE_DIES && !hero.m_bVanished &&
      !hero.GraceCheck())
    return HeroDead("Dead 8");
  if (hero.Squeezed() && !hero.GraceCheck()) {
    RestorePrevious(hero);
    return HeroDead("Dead 9");
  }
  hero.DecayImpacts();
  return LOOP_GO;
}

eLoopResult cGameScene::CharacterPass(bool blockCharas) {
  cNpcPass pass(*this);
  while (cNpc* c = pass.Next()) {
    if (c->IsBlockChara() != blockCharas) continue;
    if (c->m_bVanished || !c->m_bActivated || !c->m_bAwake) continue;
    const eLoopResult r = CharaRoutine(*c);
    if (r != LOOP_GO) return r;
  }
  return LOOP_GO;
}

eLoopResult cGameScene::DeathRoutine(cNpc& npc) {
  const int r = npc.Die();
  if (r == 1) {
    StageEnd();
    return LOOP_RETURN;
  }
  if (r == 2) return LOOP_HERO_DIES;
  // Kept for its death animation, the draw removes it when that has ended.
  if (!m_world.Switch(data::SYS_DEAD_KEEP_ANIMATION)) RemoveDead(&npc);
  return LOOP_GO;
}

eLoopResult cGameScene::CharaRoutine(cNpc& c) {
  const int serial = c.m_nSerial;
  m_world.RaiseTrigger(c, TRG_ALWAYS);
  c.RunFlows(false);
  if (c.m_nHp <= 0) {
    if (m_world.Switch(data::SYS_DEAD_KEEP_ANIMATION)) m_world.PlaySound(9);
    return DeathRoutine(c);
  }
  if (m_world.m_nPendingStatus) {
    const eLoopResult r = ResolvePendingStatus();
    if (r != LOOP_GO) return r;
    if (m_world.FindChara(serial) != &c || c.m_bVanished) return LOOP_GO;
  }
  if (!c.IsBlockChara() && c.m_bRiding) FollowRide(c);

  bool dies = false;
  if (c.MoveX() == MOVE_LEFT_FIELD_SIDEWAYS) c.m_bRemoveSilently = 1;
  if (CollideX(c) == MOVE_DIES) dies = true;
  c.Gravity();
  const int y = c.MoveY();
  if (y == MOVE_FELL_OUT) dies = true;
  if (y == MOVE_FLYER_LEFT_FIELD) c.m_bRemoveSilently = 1;
  if (CollideY(c) == MOVE_DIES) dies = true;
  if (BlockCharacters(c) == MOVE_DIES) dies = true;
  // The re-checks only for a side something pushed it from.
  if ((c.m_bPushedL || c.m_bPushedR) && ContactX(c) == MOVE_DIES) dies = true;
  if ((c.m_bPushedU || c.m_bPushedD) && ContactY(c) == MOVE_DIES) dies = true;

  if (c.Squeezed() || dies) {
    m_world.PlaySound(9);
    return DeathRoutine(c);
  }
  if (c.m_bRemoveSilently) {
    RemoveNpc(&c);
    return LOOP_GO;
  }
  c.DecayImpacts();
  return LOOP_GO;
}

// Deaths and removals that a command caused in other characters.
eLoopResult cGameScene::ResolvePendingStatus() {
  m_world.m_nPendingStatus = 0;
  cHero* hero = m_world.Hero();
  if (hero && hero->m_nHp <= 0) {
    HeroDeath();
    return LOOP_RETURN;
  }
  cNpcPass pass(*this);
  while (cNpc* c = pass.Next()) {
    if (c->m_bVanished) continue;
    if (c->m_bRemoveMark) {
      RemoveNpc(c);
    } else if (c->m_nHp <= 0) {
      if (m_world.Switch(data::SYS_DEAD_KEEP_ANIMATION)) m_world.PlaySound(9);
      const eLoopResult r = DeathRoutine(*c);
      if (r != LOOP_GO) return r;
    }
  }
  return LOOP_GO;
}

}  // namespace m4::stage

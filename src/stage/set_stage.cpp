// Stage set-up: the run-time world built from the working stage.
#include <new>

#include "core/crt_random.h"
#include "data/system_data.h"
#include "core/report_log.h"
#include "core/scene_manager.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "stage/chara.h"
#include "stage/game_scene.h"
#include "stage/item.h"
#include "stage/shot.h"
#include "stage/npc_pass.h"

namespace m4::stage {

namespace {

// CreateHero builds this many hero objects, each initialised from the same hero entry.
constexpr int kHeroCount = 1;
// Size of the variable table that SetStage refills with zeros on each set-up.
constexpr int kVariables = 1000;

// The pristine stage's settings go back into the working stage; the object
// lists stay, since play never changes them.
void CopySettings(data::cStage& working, const data::cStage& pristine) {
  // Layers, names, the first five rects and the ranking are assigned explicitly after CopyFrom.
  working.CopyFrom(pristine);
  working.m_Layers = pristine.m_Layers;
  working.m_Names = pristine.m_Names;
  for (int i = 0; i < 5; ++i) working.m_Rects[i].CopyFrom(pristine.m_Rects[i]);
  working.m_Ranking = pristine.m_Ranking;
}

// Offset of copy i of a placed character: the spacing runs the other way for
// an entry facing right whose mirror flag is set on that axis.
double CopyOffset(int offset, int spacing, int i, bool mirrored) {
  // Offset 8, spacing 32, copy 2 gives 8 + 2 * 32 = 72, or -72 when mirrored.
  const double d = static_cast<double>(offset) + static_cast<double>(i) * spacing;
  return mirrored ? -d : d;
}

}  // namespace

void cGameScene::EmptyLists() {
  for (auto& g : m_world.m_groups) g.clear();
  for (auto& g : m_world.m_shotGroups) g.clear();
  m_world.m_shots.clear();
  m_world.m_items.clear();
  m_world.m_heroTouching.clear();
  // ForgetBlockCharas runs while m_charas still holds the characters, before they are cleared.
  m_world.ForgetBlockCharas();
  m_world.m_charas.clear();
  m_world.m_heroes.clear();
  m_effects.Clear();
  m_charaEffectList.clear();
  m_pictures.clear();
  m_popups.clear();
  m_message = cMessageState{};
}

void cGameScene::RestoreWorkingStage() {
  data::cStage& working = *m_source.working;
  if (m_source.pristine) CopySettings(working, *m_source.pristine);
  // Settings are restored either way; the hero entry goes back to startHero only when the switch
  // is off and a start hero was kept.
  if (m_world.Switch(data::SYS_RESTART_KEEPS_STAGE_HERO) || !m_source.startHero) return;
  const int hero = working.FindHero();
  // A negative index means the stage has no hero entry, and nothing is replaced.
  if (hero >= 0) working.m_PlacedCharas[static_cast<size_t>(hero)] = *m_source.startHero;
}

// Entering the stage starts its music unless the stage asks to carry on with
// the same music already playing (music 0 always restarts: it stops the
// music); a restart of the stage starts it only when other music is playing.
void cGameScene::StartMusic(bool bFromStart) {
  const data::cStage& s = *m_source.working;
  const int number = s.Field(data::STG_MUSIC), option = s.Field(data::STG_MUSIC_OPTION);
  const bool carryOn = s.Field(data::STG_MUSIC_KEEP) != 0;
  const bool playing = number == m_manager.m_nLastMusic;
  // From the start, music is skipped only when carry-on is set, the number is not 0 and it is
  // already the last music: number 5 with 5 playing and keep set goes on uninterrupted. On a
  // restart, it starts only when the number differs from the last music.
  const bool start = bFromStart ? !(carryOn && number != 0 && playing) : !playing;
  // Without a playMusic hook nothing is played, but the keep flag below is still updated.
  if (start && m_world.hooks.playMusic) m_world.hooks.playMusic(number, option);
  // A later screen may carry on with this music when the stage asked to.
  m_manager.m_nLastMusicKeep = carryOn ? 1 : 0;
}

void cGameScene::SetUpScrollAxes() {
  const data::cStage& s = *m_source.working;
  const int subSteps = m_world.m_phys.subSteps;
  cScrollSetup x;
  x.axis = 0;
  x.blocks = s.Field(data::STG_WIDTH);
  // Each comma pairs a flag with its block number in one statement.
  x.limitStart = s.Field(data::STG_X_START_LIMITED) != 0, x.startBlock = s.Field(data::STG_X_START);
  x.limitEnd = s.Field(data::STG_X_END_LIMITED) != 0, x.endBlock = s.Field(data::STG_X_END);
  x.autoScroll = s.Field(data::STG_X_AUTO_SCROLL) != 0, x.autoSpeedTenths = s.Field(data::STG_X_AUTO_SPEED);
  x.subSteps = subSteps;
  // y starts as a copy of x, so the sub-step count carries over and only the axis fields are
  // replaced.
  cScrollSetup y = x;
  y.axis = 1;
  y.blocks = s.Field(data::STG_HEIGHT);
  y.limitStart = s.Field(data::STG_Y_START_LIMITED) != 0, y.startBlock = s.Field(data::STG_Y_START);
  y.limitEnd = s.Field(data::STG_Y_END_LIMITED) != 0, y.endBlock = s.Field(data::STG_Y_END);
  y.autoScroll = s.Field(data::STG_Y_AUTO_SCROLL) != 0, y.autoSpeedTenths = s.Field(data::STG_Y_AUTO_SPEED);
  m_world.m_scroll[0].Setup(x);
  m_world.m_scroll[1].Setup(y);
}

bool cGameScene::BuildBlockMap() {
  const data::cStage& s = *m_source.working;
  bool ok = false;
  try {
    // A false return and a thrown bad_alloc are handled alike: an error box, WM_CLOSE posted to
    // the main window, and false, so SetStage stops before creating the hero.
    ok = m_world.m_map.Resize(s.Width(), s.Height());
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    core::ErrorBox("メモリ不足により、ステージの初期設定に失敗しました！");
    platform::PostToMain(WM_CLOSE);
    return false;
  }
  // Placed blocks whose cell lookup gives null are skipped.
  for (const data::cBlock& b : s.m_PlacedBlocks)
    if (cBlockCell* cell = m_world.m_map.StageCell(b.m_nX, b.m_nY)) cell->block.CopyFrom(b);
  return true;
}

void cGameScene::CreateHero() {
  const data::cStage& s = *m_source.working;
  m_world.m_heroes.clear();
  // The hero objects exist before the entry is looked up, so a stage without a hero entry still
  // has them, left uninitialised.
  for (int n = 0; n < kHeroCount; ++n) m_world.m_heroes.push_back(std::make_unique<cHero>(m_world));
  const int index = s.FindHero();
  if (index < 0) return;  // the loader refuses such a stage; a test may still build one
  const data::cCharaDef& entry = s.m_PlacedCharas[static_cast<size_t>(index)];
  for (auto& hero : m_world.m_heroes) {
    // The border of 10 blocks is added and the block's centre taken: block x 3 gives (3 + 10) * 32
    // + 16 = 432 dots.
    hero->Init(entry, m_world.NextCharaSerial(), (entry.m_nX + 10) * 32.0 + 16, (entry.m_nY + 10) * 32.0 + 16);
    hero->Place(entry.m_nX, entry.m_nY);
    // The hero is copy 0, so only the offset applies, negated when it faces right (direction 1)
    // with that axis's mirror flag set.
    hero->AddCopyOffset(CopyOffset(entry.m_nOffsetX, entry.m_nSpacingX, 0, entry.m_nDirection == 1 && entry.m_nMirrorX),
                        CopyOffset(entry.m_nOffsetY, entry.m_nSpacingY, 0, entry.m_nDirection == 1 && entry.m_nMirrorY),
                        !m_world.Switch(data::SYS_COPY_OFFSET_SWITCH));
    hero->m_anim.Set(hero->m_bFlying ? ANIM_FLY : ANIM_STAND, true);
  }
}

void cGameScene::PlaceCharacters() {
  const data::cStage& s = *m_source.working;
  const bool remember = !m_world.Switch(data::SYS_COPY_OFFSET_SWITCH);
  // Marks item entries handed to characters, so PlaceItems leaves them off the map.
  std::vector<bool> itemUsed(s.m_PlacedItems.size(), false);
  for (const data::cCharaDef& entry : s.m_PlacedCharas) {
    // Only kind-1 entries become NPCs here; every other kind is skipped.
    if (entry.m_nKind != 1) continue;
    int heldItem = -1, heldSerial = 0;
    // An out-of-range held index means the character holds nothing. The serial is drawn once per
    // entry, so every copy's own item shares it.
    if (entry.m_nHeldItem >= 0 && static_cast<size_t>(entry.m_nHeldItem) < s.m_PlacedItems.size()) {
      heldItem = entry.m_nHeldItem;
      heldSerial = ++m_world.m_nItemSerial;
      itemUsed[static_cast<size_t>(heldItem)] = true;
    }
    const bool right = entry.m_nDirection == 1;
    // Copies run from 0 to m_nCopies inclusive: m_nCopies 2 places three NPCs at offset, offset +
    // spacing and offset + 2 * spacing.
    for (int i = 0; i <= entry.m_nCopies; ++i) {
      auto npc = std::make_unique<cNpc>(m_world);
      // Init gets serial 0; the character's real serial is assigned below, after placement.
      npc->Init(entry, 0, (entry.m_nX + 10) * 32.0 + 16, (entry.m_nY + 10) * 32.0 + 16);
      npc->Place(entry.m_nX, entry.m_nY);
      npc->AddCopyOffset(CopyOffset(entry.m_nOffsetX, entry.m_nSpacingX, i, right && entry.m_nMirrorX),
                         CopyOffset(entry.m_nOffsetY, entry.m_nSpacingY, i, right && entry.m_nMirrorY), remember);
      npc->m_nSerial = m_world.NextCharaSerial();
      npc->m_nHeldItem = heldItem;
      npc->m_nHeldItemSerial = heldSerial;
      if (heldItem >= 0) {
        npc->m_pHeldItem = std::make_unique<cItem>(m_world);
        npc->m_pHeldItem->Init(s.m_PlacedItems[static_cast<size_t>(heldItem)], heldSerial, 0, 0);
        npc->m_pHeldItem->m_bHeld = npc->m_pHeldItem->m_bActivated = true;
      }
      m_world.m_charas.push_back(std::move(npc));
    }
  }
  // Runs after the loop, once itemUsed holds every held item.
  PlaceItems(itemUsed);
}

// Item entries not held by a character go on the map.
void cGameScene::PlaceItems(const std::vector<bool>& used) {
  const data::cStage& s = *m_source.working;
  for (size_t i = 0; i < s.m_PlacedItems.size(); ++i) {
    // Entries beyond the length of used count as unused.
    if (i < used.size() && used[i]) continue;
    const data::cItemDef& entry = s.m_PlacedItems[i];
    auto item = std::make_unique<cItem>(m_world);
    // Item serials continue from those already drawn for held items.
    item->Init(entry, ++m_world.m_nItemSerial, 0, 0);
    item->Place(entry.m_nX, entry.m_nY);
    m_world.AddItem(std::move(item));
  }
}

// F of the sub-steps, F / sub-steps apart from the first; when the whole-number
// spacing puts marks together (more marks than sub-steps) the last is marked too.
void cGameScene::SetSubStepMarks() {
  const int n = std::max(1, m_world.m_phys.subSteps);
  const int f = m_source.working->Field(data::STG_SLOW_WORK_FREQUENCY);
  auto& marks = m_world.m_subStepMarks;
  if (f <= 0) {
    marks.assign(static_cast<size_t>(n), 1);
    return;
  }
  marks.assign(static_cast<size_t>(n), 0);
  // With n 4 and f 2, step 2 marks 0 and 2: {1,0,1,0}. With n 3 and f 5, step 0 marks only index
  // 0, marked 1 < 5, so the last is marked too: {1,0,1}.
  const int step = n / f;
  int marked = 0;
  for (int k = 0; k < f && k * step < n; ++k) {
    int& m = marks[static_cast<size_t>(k * step)];
    if (!m) ++marked;
    m = 1;
  }
  if (marked < f) marks.back() = 1;
}

void cGameScene::StageStartTriggers() {
  // The hero's start trigger is raised before any NPC's.
  cHero* hero = m_world.Hero();
  if (hero) m_world.RaiseTrigger(*hero, TRG_STAGE_START);
  const bool all = m_world.Switch(data::SYS_START_TRIGGER_ALL);
  // Without the switch, activation runs first so that only activated NPCs get the trigger; with
  // it, every NPC does.
  if (!all) ActivationPass();
  {
    // The block ends the first pass object before the clean-up pass is made.
    cNpcPass pass(*this);
    while (cNpc* c = pass.Next())
      if (all || c->m_bActivated) m_world.RaiseTrigger(*c, TRG_STAGE_START);
  }
  cNpcPass pass(*this);
  while (cNpc* c = pass.Next()) {
    // After the triggers, NPCs marked for removal go, and those left with hp below 1 die and are
    // removed as dead.
    if (c->m_bRemoveMark) {
      RemoveNpc(c);
    } else if (c->m_nHp < 1) {
      c->Die();
      RemoveDead(c);
    }
  }
}

void cGameScene::SetStage(bool bLoadStage, bool bFromStart) {
  core::TraceFormat("In SetStage bLoadStage = %d", bLoadStage ? 1 : 0);
  m_nFrameCounter = 0;
  // Lists are emptied before the null check, so a missing working stage leaves an empty scene.
  EmptyLists();
  if (!m_source.working) return;
  data::cStage& stage = *m_source.working;
  m_world.m_pStage = &stage;
  if (m_source.projectSwitches) m_world.LoadSwitchesFrom(m_world.System());
  if (bLoadStage) RestoreWorkingStage();
  // A played-back replay starts every round from the run's status it holds.
  if (ReplayPlayback() && m_run.restoreRun) m_run.restoreRun(*this, m_source.replays->playback.status);
  if (m_run.stageSetUp) m_run.stageSetUp(*this);

  // The fixed or clock seed is replaced below by the playback's own seed, so a replay draws the
  // same random numbers it was recorded with.
  m_nSeed = m_source.seedFixed ? m_source.seed : platform::timeGetTime();
  m_bReplayEnded = false;
  m_bTimeUp = false;
  if (ReplayPlayback()) {
    m_nSeed = static_cast<uint32_t>(m_source.replays->playback.replay.m_nSeed);
    m_source.replays->playback.replay.Rewind();
  }
  // Seeded only after the playback override.
  m_world.m_random.Seed(m_nSeed);

  StartMusic(bFromStart);

  // Physics must be set before SetUpScrollAxes and SetSubStepMarks, which both read
  // m_phys.subSteps.
  m_world.m_phys = cPhysics::From(stage);
  m_world.m_nStageEndRequest = 0;
  m_world.m_clearRequest = cClearRequest();
  m_world.m_nPendingStatus = 0;
  m_world.m_nStageScore = 0;
  m_world.m_nBlockItemCooldown = 0;
  // Serial counters restart at zero on each set-up, so characters, items and shots are numbered
  // alike every attempt.
  m_world.m_nCharaSerial = 0;
  m_world.m_nItemSerial = 0;
  m_world.m_nShotSerial = 0;
  m_world.m_pCurrentChara = nullptr;

  SetUpScrollAxes();
  // On failure the remaining state is left as it stood.
  if (!BuildBlockMap()) return;
  CreateHero();
  if (cHero* hero = m_world.Hero(); hero && m_run.heroCreated) m_run.heroCreated(*this, *hero);
  // Centred on the hero by the same rule the camera follows it with.
  if (cHero* hero = m_world.Hero()) {
    m_world.m_scroll[0].Follow(hero->m_dX, hero->Width());
    m_world.m_scroll[1].Follow(hero->m_dY, hero->Height());
  }
  m_world.m_variables.assign(kVariables, 0);
  PlaceCharacters();
  // Rebuilt after PlaceCharacters so the groups include every placed NPC.
  m_world.RebuildGroups();

  // Only the first three stage rects set the remove flags.
  for (int k = 0; k < 3; ++k) m_abRemove[k] = stage.m_Rects[k].InForce() ? 1 : 0;
  SetSubStepMarks();

  m_nCaption[0] = m_nCaption[1] = 0;
  if (stage.Field(data::STG_TIME_LIMITED)) {
    // A limit outside 0..999 is clamped; an unlimited stage shows 999 with the no-limit flag set.
    m_world.m_nTimeLeft = std::clamp(stage.Field(data::STG_TIME_LIMIT), 0, 999);
    m_world.m_nNoTimeLimit = 0;
  } else {
    m_world.m_nTimeLeft = 999;
    m_world.m_nNoTimeLimit = 1;
  }
  m_nFramesPlayed = 0;
  m_nPlayTime = 0;
  m_world.m_wakeUp.fill(0);
  m_world.m_nCurrentSubStep = 0;
  m_world.m_nSubStepCounter = 0;
  m_nInputWord = 0;
  m_nInputConsumed = 0;
  m_world.m_input.ClearDirections();
  m_world.m_input.ClearButtons();
  m_world.m_input.ClearHistory();
  m_nSecondCounter = 0;
  m_bDeathSettled = false;

  m_adLayerOffset.fill(0);
  m_world.m_abLayerHidden.fill(0);
  m_manager.m_nFrameRate = stage.Field(data::STG_FRAME_RATE);

  StageStartTriggers();
  // Activation runs again after the start triggers and the clean-up of removed or dead NPCs.
  ActivationPass();
  m_nResultOption = stage.Field(data::STG_RESULT_OPTION);
  if (m_run.stageReady) m_run.stageReady(*this);
  // Last, so the status recorded includes the stageReady hook's changes.
  StartReplayAttempt();
  core::Trace("Out SetStage");
}

// Every attempt outside playback is recorded from its seed and the run's
// status as it now stands (after the stage-start snapshot).
void cGameScene::StartReplayAttempt() {
  // Nothing is recorded without a deck, during playback, or when recording is off.
  if (!m_source.replays || m_source.replayPlayback || !m_source.recordReplays) return;
  data::cPlayStatus status;
  if (m_run.runStatus) m_run.runStatus(*this, status);
  // m_nSeed is the same value the random generator was seeded with above.
  m_source.replays->Rotate(m_nSeed, status);
}

}  // namespace m4::stage

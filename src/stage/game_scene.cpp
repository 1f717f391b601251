#include "stage/game_scene.h"

#include "data/database.h"
#include "data/system_data.h"

#include <algorithm>
#include <cstdio>

#include "core/report_log.h"
#include "core/scene_manager.h"
#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/game_surfaces.h"
#include "gfx/screen_effects.h"
#include "gfx/surface.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "stage/background_layer.h"
#include "stage/chara.h"
#include "stage/npc_pass.h"

namespace m4::stage {

namespace {
constexpr int kConfirmSound = 1;  // the system sound of a confirmed choice
constexpr size_t kTextStage = 1;  // system text "ステージ"
constexpr const char* kReplayCaption = "REPLAY";
}  // namespace

cGameScene::cGameScene(core::cSceneManager& manager) : cScene(manager) {
  m_aPhase = {&cGameScene::FadeIn,       &cGameScene::PhaseReady,    &cGameScene::PhasePlay,
              &cGameScene::PhasePause,   &cGameScene::PhaseStageEnd, &cGameScene::PhaseRetryMenu,
              &cGameScene::PhaseGameOver, &cGameScene::FadeOut};
  m_world.m_variables.assign(1000, 0);
  InstallHooks();
}

cGameScene::~cGameScene() { ReleasePictureSheets(); }

void cGameScene::SetSource(const cGameSceneSource& source) {
  m_source = source;
  m_world.m_pDatabase = source.database;
  m_world.m_pSystem = source.system;
  m_world.m_pCommonPalette = source.commonPalette;
  m_world.m_pCommonVariables = source.commonVariables;
  m_effects.SetDatabase(&m_world.Db());
}

void cGameScene::InstallHooks() {
  // The world records each request for the frame's trace and then calls these.
  // Sent, not posted: the effect starts in the frame that asked for it, which
  // keeps the mixed sound of a headless run the same on every run.
  m_world.hooks.playSound = [](int n) { platform::SendToMain(WM_GAME_PLAYSE, static_cast<std::uintptr_t>(n)); };
  m_world.hooks.debugLog = [](const std::string& line) { core::Trace(line.c_str()); };
  // A music command always restarts the music, with its option.
  m_world.hooks.playMusic = [this](int number, int option) { m_manager.PlayStageMusic(number, option); };
  // The wait keeps an invisible timer in the pop-up list while it lasts.
  m_world.hooks.gameWait = [this](int frames) {
    cMessageArgs args{};
    args[MSG_CLOSE] = POPUP_CLOSE_COUNTDOWN;
    args[MSG_FREEZE] = 1;
    m_popups.push_back(std::make_unique<cPopup>());
    cPopup* timer = m_popups.back().get();
    timer->Init(POPUP_TIMER, std::string(), 0, 0, 0, args, false, false, 0, PopupView());
    timer->m_nCountdown = frames;
    Freeze(frames);
    m_popups.remove_if([timer](const std::unique_ptr<cPopup>& p) { return p.get() == timer; });
  };
  m_world.hooks.message = [this](cChara& c, const cMessageArgs& args, const std::string& text, bool followUp) {
    RunMessageCommand(c, args, text, followUp);
  };
  m_world.hooks.itemPopUp = [this](cHero& hero, const data::cItemDef& item) { AddItemPopUp(hero, item); };
  m_world.hooks.showPicture = [this](cChara& c, const std::vector<int>& params) { ShowPicture(c, params); };
  InstallEffectHooks();
}

void cGameScene::Frame() {
  m_world.m_frameSounds.clear();
  m_world.m_frameLog.clear();
  if (m_world.m_bTrackVariables) {
    m_world.m_frameStartCommon = m_world.CommonVariables();
    m_world.m_frameStartStage = m_world.m_variables;
  }
  if (m_beforeFrame) m_beforeFrame(*this);
  if (m_nPhase == -1) {
    Begin();
    if (m_nPhase == -1) m_nPhase = GS_FADE_IN;
  }
  const bool savePhase = m_nPhase == GS_PLAY || m_nPhase == GS_PAUSE || m_nPhase == GS_STAGE_END || m_nPhase == GS_GAME_OVER;
  if (savePhase && !ReplayPlayback() && m_run.replayKeys && m_run.replayKeys(*this)) {
    DrawStage(false, true, false, true);
    if (m_run.drawHeld) m_run.drawHeld(*this);
  } else if (m_nPhase >= 0 && m_nPhase < static_cast<int>(m_aPhase.size())) {
    (this->*m_aPhase[static_cast<size_t>(m_nPhase)])();
  }
  if (m_afterFrame) m_afterFrame(*this);
}

void cGameScene::Freeze(int countdown) {
  SetMessageState(FREEZE_WAIT, false, countdown, false);
  RunFreeze();
}

void cGameScene::RunFreeze() {
  if (m_nQuitRequest) return;  // the program is closing
  m_bReplayKeysHeld = false;
  if (m_runFreeze) {
    m_runFreeze(*this);
    return;
  }
  bool frozen = true;
  while (frozen) frozen = FrozenFrame(true);
}

void cGameScene::EnterPhase(int phase) {
  m_nPhase = phase;
  m_nSubState = 0;
}

gfx::DDSURFACEDATA* cGameScene::Surface(int entry) const {
  if (!m_source.surfaces || entry < 0 || entry >= static_cast<int>(m_source.surfaces->size())) return nullptr;
  gfx::DDSURFACEDATA* sd = &(*m_source.surfaces)[static_cast<size_t>(entry)];
  // A mirrored copy may share its source's picture instead of holding one.
  const bool usable = sd->lpPixels || (sd->lpMirrorSrc && sd->lpMirrorSrc->lpPixels);
  return usable ? sd : nullptr;
}

// The stage's layer pictures go into entries 56-63 under the layers' names; a
// solid-colour layer or one without a file leaves its entry nameless, and a
// nameless optional entry is skipped by the loader.
bool cGameScene::LoadPictures() {
  if (!m_source.surfaces || !m_source.infos || !m_source.working) return true;
  auto& infos = *m_source.infos;
  const auto& layers = m_source.working->m_Layers;
  for (int i = 0; i < kBackgroundLayers; ++i) {
    const size_t entry = static_cast<size_t>(kFirstLayerEntry + i);
    if (entry >= infos.size()) break;
    const bool picture = i < static_cast<int>(layers.size()) && !ViewOf(layers[static_cast<size_t>(i)]).solid &&
                         !layers[static_cast<size_t>(i)].m_strFile.empty();
    infos[entry].szFile = picture ? layers[static_cast<size_t>(i)].m_strFile : std::string();
  }
  const bool again = m_manager.m_nPreviousKind == core::SCENE_GAME;
  const std::vector<int> entries = again ? gfx::StageBackgroundEntries() : gfx::GameSurfaceEntries();
  m_statusBar.Forget();  // its pictures may come back in new pixels at old addresses
  return gfx::DDLoadSurfaces(m_source.surfaces->data(), entries.data(), static_cast<int>(entries.size()));
}

void cGameScene::Begin() {
  m_anRankPos.fill(0);
  m_anRankValue.fill(0);
  const bool again = m_manager.m_nPreviousKind == core::SCENE_GAME;
  if (!LoadPictures()) {
    platform::PostToMain(WM_CLOSE);
    m_nQuitRequest = 1;
    return;
  }
  // The project's own sheets, loaded as the scene is entered from another
  // scene; they stay loaded while it re-enters itself.
  if (m_source.surfaces && m_source.database && (!again || !m_extraSheets.Loaded())) {
    m_swordSheets.Load(m_source.database->m_SwordTypes, gfx::DDGetBpp());
    m_extraSheets.Load(m_source.database->m_BmpCharaExcs, gfx::DDGetBpp());
  }
  if (!again && m_run.newRun && !ReplayPlayback()) {
    m_run.newRun(*this);
  } else if (!again) {
    // A new run: its lives, one of which this entry takes (direct play counts none).
    m_world.m_nLives = m_source.lives;
    if (!m_source.directPlay && m_world.m_nLives != kUnlimitedLives && m_world.m_nLives > 0) --m_world.m_nLives;
  }
  SetStage(again, true);
  m_nSubState = 0;
}

// One frame of a scene fade; true on its last. The fade takes as many frames
// as the scene manager's fade length: ten frames of ten degrees at the usual
// length of 10. Without a display the fade is only counted.
bool cGameScene::FadeStep(bool out) { return core::SceneFadeStep(m_nFadeCount, m_manager.m_nFadeLength, out); }

// The scene fades: the stage picture drawn, then darkened by the fade of the
// display (ten frames of ten degrees each at the usual fade length).
void cGameScene::FadeIn() {
  DrawStage(false, true, false, true);
  if (!FadeStep(false)) return;
  m_nFadeCount = 0;
  EnterPhase(GS_READY);
}

void cGameScene::FadeOut() {
  DrawStage(false, true, false, true);
  if (!FadeStep(true)) return;
  m_nFadeCount = 0;
  if (gfx::DDSURFACEDATA* back = gfx::DDBackBuffer()) gfx::DDFillRect(back, 0, 0, kScreenWidth, kScreenHeight, core::kFadeClearColour);
  // An 8-bit display faded through its palette: the next scene shows the palette as it is.
  gfx::DDSetHardwareEntries(0, 256);
  m_manager.FastForward().SetRecording(false);
  m_manager.m_nCurrentKind = m_nReturnKind;
  m_manager.m_nPreviousKind = core::SCENE_GAME;
  m_manager.m_nFrameRate = 60;
  m_nPhase = -1;
  if (m_run.fadedOut) m_run.fadedOut(*this);
}

// The start captions shown before play, each for kCaptionFrames frames: the
// replay caption in replay playback; otherwise the stage caption and the
// second caption, each when the stage asks for it; none in the editor's test
// play of a stage.
int cGameScene::StartCaptions(std::array<int, 2>& out) {
  if (m_source.editorTestPlay) return 0;
  if (ReplayPlayback()) {
    out[0] = CAPTION_REPLAY;
    return 1;
  }
  const data::cStage* stage = m_world.m_pStage;
  int n = 0;
  if (stage && stage->Field(STG_STAGE_CAPTION)) out[static_cast<size_t>(n++)] = CAPTION_STAGE;
  if (stage && stage->Field(STG_SECOND_CAPTION)) out[static_cast<size_t>(n++)] = CAPTION_SECOND;
  return n;
}

void cGameScene::PhaseReady() {
  std::array<int, 2> captions{};
  const int n = StartCaptions(captions);
  if (m_nCaption[0] < n * kCaptionFrames) {
    const int caption = captions[static_cast<size_t>(m_nCaption[0] / kCaptionFrames)];
    ++m_nCaption[0];
    DrawStage(false, true, false, true);
    DrawStartCaption(caption);
    return;
  }
  if (cHero* hero = m_world.Hero()) hero->m_anim.Set(hero->m_bFlying ? ANIM_FLY : ANIM_STAND, true);
  DrawStage(false, true, false, true);
  EnterPhase(GS_PLAY);
}

// A caption's text in the game font, centred on the screen: the system text
// "ステージ" with the part number in two digits, the stage's name, or the
// replay caption.
void cGameScene::DrawStartCaption(int caption) {
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (!m_source.font || !back) return;
  std::string text;
  if (caption == CAPTION_STAGE) {
    const auto& texts = m_world.System().m_Texts;
    char number[16];
    std::snprintf(number, sizeof number, " %02d", std::clamp(m_run.captionNumber ? m_run.captionNumber(*this) : 1, 0, 99));
    text = (kTextStage < texts.size() ? texts[kTextStage] : std::string()) + number;
  } else if (caption == CAPTION_SECOND) {
    text = m_world.m_pStage ? m_world.m_pStage->m_strName : std::string();
  } else {
    text = kReplayCaption;
  }
  if (text.empty()) return;
  int w = 0, h = 0;
  m_source.font->Measure(text, w, h);
  m_source.font->Draw(back, (kScreenWidth - w) / 2, (kScreenHeight - h) / 2, text);
}

void cGameScene::Retry() {
  SetStage(true, false);
  EnterPhase(GS_READY);
}

void cGameScene::LeaveTo(int kind) {
  m_nReturnKind = kind;
  EnterPhase(GS_FADE_OUT);
}

// The pause menu is the run's; without one the key that opened it closes it.
void cGameScene::PhasePause() {
  DrawStage(false, true, false, true);
  int choice = kNoChoice;
  if (m_run.pauseFrame) {
    choice = m_run.pauseFrame(*this);
  } else if (m_nSubState++ > 0 && m_bPauseKey) {
    choice = PAUSE_CONTINUE;
  }
  switch (choice) {
    case PAUSE_CONTINUE:
      m_nInputConsumed = 1;
      m_nPhase = m_nSavedPhase;
      m_nSubState = m_nSavedSubState;
      break;
    case PAUSE_RETRY: Retry(); break;
    case PAUSE_TO_MAP: LeaveTo(core::SCENE_WORLDMAP); break;
    case PAUSE_QUIT:
      if (m_source.directPlay && m_run.quit) {
        m_run.quit(*this);
        m_nQuitRequest = 1;
      } else {
        LeaveTo(core::SCENE_TITLE);
      }
      break;
    default: break;
  }
}

// The result picture fades in; confirm (or the stage's automatic end once it
// is in) moves on to the scene the run chooses.
void cGameScene::PhaseStageEnd() {
  DrawStage(false, true, false, true);
  if (!m_run.afterClear) {
    if (++m_nSubState >= kStageEndFrames) LeaveTo(m_source.directPlay ? core::SCENE_GAME : core::SCENE_WORLDMAP);
    return;
  }
  const data::cStage* stage = m_world.m_pStage;
  const bool autoEnd = stage && stage->Field(STG_AUTO_END) != 0;
  if (stage && stage->Field(STG_RESULT_PICTURE) == 0) m_nResultCounter = kResultShown;
  if (m_nResultCounter < kResultShown) m_nResultCounter = std::min(kResultShown, m_nResultCounter + kResultStep);
  if (m_run.drawStageEnd) m_run.drawStageEnd(*this);
  ++m_nSubState;
  if (m_nResultCounter < kResultShown) return;
  const int hold = m_run.stageEndFrame ? m_run.stageEndFrame(*this, autoEnd) : STAGE_END_GO_ON;
  if (hold == STAGE_END_HOLD) return;
  if (hold == STAGE_END_LEAVE || autoEnd || (m_nSubState > 1 && m_bConfirmKey)) {
    if (!autoEnd && hold != STAGE_END_LEAVE) m_world.PlaySound(kConfirmSound);
    const int kind = m_run.afterClear(*this);
    if (kind == core::SCENE_GAME && m_nPhase != GS_STAGE_END) return;  // the hook went on with the next part
    LeaveTo(kind);
  }
}

// After a death with lives left: retry or give up; there is no cancel.
void cGameScene::PhaseRetryMenu() {
  DrawStage(false, true, false, true);
  const int choice = m_run.retryFrame ? m_run.retryFrame(*this) : RETRY_AGAIN;
  if (choice == RETRY_AGAIN) Retry();
  if (choice == RETRY_TO_MAP) LeaveTo(core::SCENE_WORLDMAP);
}

void cGameScene::PhaseGameOver() {
  DrawStage(false, true, false, true);
  if (m_run.drawGameOver) m_run.drawGameOver(*this);
  if (m_nSubState++ > 0 && m_bConfirmKey) {
    if (m_run.afterClear) m_world.PlaySound(kConfirmSound);
    LeaveTo(core::SCENE_TITLE);
  }
}

void cGameScene::RemoveNpc(cNpc* npc) {
  if (!npc) return;
  for (cNpcPass* pass : m_passes) pass->Removed(npc->m_nSerial);
  m_world.RemoveChara(npc);
}

void cGameScene::RemoveDead(cNpc* npc) {
  if (!npc) return;
  gfx::cSpriteDraw s;
  if (npc->m_effect.number && SpriteOf(*npc, npc->m_anim.Current(), s)) {
    cEffectGhost& g = m_charaEffectList.emplace_back();
    g.run = npc->m_effect;
    g.sprite = s;
    g.worldX = s.x + m_world.m_scroll[0].m_dPos;
    g.worldY = s.y + m_world.m_scroll[1].m_dPos;
  }
  RemoveNpc(npc);
}

// The stage ends: the clear sound, then the presentation.
void cGameScene::StageEnd() {
  if (ReplayPlayback() && !m_bReplayEnded) {
    // Played back, the stage end's presentation runs and the run flow starts it again.
    m_bReplayEnded = true;
    if (m_replayEnded) m_replayEnded(*this, REPLAY_END_CLEAR);
  }
  m_world.PlaySound(14);
  m_anRankPos.fill(-1);
  m_nRanked = 0;
  m_nResultCounter = 0;
  EnterPhase(GS_STAGE_END);
  if (m_run.stageCleared) m_run.stageCleared(*this);
}

void cGameScene::HeroDeath() {
  cHero* hero = m_world.Hero();
  if (!hero || hero->m_bVanished) return;
  ++m_nHeroDeaths;
  m_bDeathSettled = false;
  m_world.PlaySound(8);
  if (hero->StartDeath() == 1) StageEnd();
}

bool cGameScene::TakeLife() {
  if (m_run.takeLife) return m_run.takeLife(*this);
  if (m_source.directPlay || m_world.m_nLives == kUnlimitedLives) return true;
  if (m_world.m_nLives <= 0) return false;
  --m_world.m_nLives;
  return true;
}

void cGameScene::SettleHeroDeath() {
  if (m_bDeathSettled) return;
  m_bDeathSettled = true;
  if (ReplayPlayback()) {
    ReplayRoundOver(m_bTimeUp ? REPLAY_END_TIMEOUT : REPLAY_END_DEAD);
    return;
  }
  if (!TakeLife()) {
    EnterPhase(GS_GAME_OVER);
    return;
  }
  if (m_run.afterDeath) m_run.afterDeath(*this);
  const bool retryMenu = m_run.offerRetryMenu ? m_run.offerRetryMenu(*this)
                                              : m_manager.m_nGameMode == 0 && m_world.Switch(data::SYS_STORY_RETRY_MENU);
  if (retryMenu) {
    EnterPhase(GS_RETRY_MENU);
  } else {
    SetStage(true, false);
    EnterPhase(GS_READY);
  }
}

// A played-back replay ends its round and plays again from its start; the
// first end of each round is reported.
void cGameScene::ReplayRoundOver(int end) {
  if (!m_bReplayEnded) {
    m_bReplayEnded = true;
    if (m_replayEnded) m_replayEnded(*this, end);
  }
  SetStage(true, true);
  EnterPhase(GS_READY);
}

}  // namespace m4::stage

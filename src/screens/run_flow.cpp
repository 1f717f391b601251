/*
 * Fills a game scene's run hooks so that a stage run follows the project's rules for lives,
 * scores, carried values, the pause and retry menus, rankings and the scene after a clear.
 * InstallRunFlow captures the progress and system data by reference, so both have to outlive the
 * scene, and a shared cFlowState by pointer; the scene calls each hook at its own point.
 * stageCleared takes the clear order and computes the ranking that stageEndFrame then shows and
 * registers, and afterClear picks the next scene and arms entryPending for the next stageSetUp.
 * cStageMenu drives the pause and retry lists, and StartFreeStage prepares progress for a single
 * free-play stage.
 */
#include "screens/run_flow.h"

#include <algorithm>

#include "core/scene.h"
#include "core/report_log.h"
#include "core/scene_manager.h"
#include "data/system_data.h"
#include "data/user_data.h"
#include "data/world_map.h"
#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/present_geometry.h"
#include "gfx/surface.h"
#include "input/input_state.h"
#include "platform/text_encoding.h"
#include "screens/dialog.h"
#include "screens/menu.h"
#include "screens/own_texts.h"
#include "screens/ranking.h"
#include "screens/replay_save.h"
#include "screens/window_frame.h"
#include "stage/chara.h"
#include "stage/game_scene.h"

namespace m4::screens {

namespace {

constexpr int kConfirmButton = 1, kCancelButton = 2;
constexpr int kSoundExtraLife = 15;
constexpr int kFlowAccessoryEntry = 50;  // "bmp\\Accessory.bmp"
constexpr int kBoxCursorX = 64, kBoxCursorY = 0;
constexpr int kPauseMenuTop = 192;
constexpr int kRetryMenuTop = 208;
// System texts of the menus.
constexpr int kTextPauseFirst = 19;  // 19..22: quit, continue, retry, back to the map
constexpr int kTextRetry = 23, kTextToMap = 24;
// The stage's words picture (bitmap-list entry 52): result and game-over rows.
constexpr int kWordEntry = 52;
constexpr int kResultX = 256, kResultY = 192, kResultW = 128, kResultH = 32, kResultRow = 80;
constexpr int kGameOverX = 248, kGameOverY = 224, kGameOverW = 144, kGameOverH = 32, kGameOverRow = 120;

// Per mode (story, challenge, free play; replay plays as free play).
int ModeIndex(int mode) { return std::clamp(mode, 0, 2); }

// A settings list too short for the mode gives the fallback.
int SettingAt(const std::vector<int32_t>& v, int i, int fallback) {
  return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : fallback;
}

std::string Text(const data::cSystemData& sys, int n) {
  return n >= 0 && static_cast<size_t>(n) < sys.m_Texts.size() ? sys.m_Texts[static_cast<size_t>(n)] : std::string();
}

// The common variables return with the run score after a death in modes that ask for it.
bool RestoresVariables(const cGameProgress& p, const data::cSystemData& sys) {
  // Direct play has its own setting, checked before the mode.
  if (p.m_bDirectPlay) return sys.Field(data::SYS_DIRECT_RESET_VARS) != 0;
  switch (p.m_nMode) {
    case MODE_STORY: return sys.Field(data::SYS_STORY_RESET_VARS) != 0;
    case MODE_CHALLENGE: return sys.Field(data::SYS_CHALLENGE_RESET_VARS) != 0;
    case MODE_FREE: return sys.Field(data::SYS_FREE_RESET_VARS) != 0;
    default: return true;  // replay playback always restores them
  }
}

// Challenge stages are 1-based into the challenge records, while other modes index the cleared
// flags by the stage number itself: challenge stage 3 reads m_Challenges[2], story stage 3 reads
// m_Cleared[3].
bool StageCleared(const cGameProgress& p) {
  if (p.m_nMode == MODE_CHALLENGE) {
    const int i = p.m_nStage - 1;
    return i >= 0 && i < static_cast<int>(p.m_Challenges.size()) && p.m_Challenges[static_cast<size_t>(i)].m_nCleared != 0;
  }
  return p.m_nStage >= 0 && p.m_nStage < static_cast<int>(p.m_Cleared.size()) && p.m_Cleared[static_cast<size_t>(p.m_nStage)] != 0;
}

// Draws onto the back buffer with the source colour key; a missing source, source pixels or back
// buffer draws nothing.
void Blit(gfx::DDSURFACEDATA* src, int x, int y, int w, int h, int sx, int sy) {
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (!back || !src || !src->lpPixels) return;
  gfx::DDBlt(back, x, y, w, h, src, sx, sy, gfx::DDBLT_KEYSRC);
}

// Where a ranking registration at the stage end stands.
enum eRankStep : int { RANK_IDLE = 0, RANK_NAMING = 1 };

// The run's state kept beside one game scene.
struct cFlowState {
  cRunContext ctx;
  // The two menus keep their texts and cursors between frames.
  cStageMenu pause, retry;
  bool entryPending = false;  // the next set-up puts the hero where the clear order said
  cStageRanking rank;
  // True only when Compute found a table path; StageEndRanking does nothing without it.
  bool rankComputed = false;
  // RANK_NAMING means nameField is open.
  int rankStep = RANK_IDLE;
  bool leaveAfterRanking = false;  // an automatic registration goes on to the next scene
  std::unique_ptr<cTextField> nameField;
};

constexpr int kSoundRegistered = 16;
constexpr int kSoundGenre = 6;
constexpr int kFlowRankingX = 336, kFlowRankingY = 224;
constexpr int kTextRegisterKey = 28;  // "F3キーでランキングへ登録"
constexpr int kCaptionY = 456;
constexpr int kFourthButton = 4;
// The name field takes three characters of at most two bytes.
constexpr int kRankNameBytes = 2 * kRankNameChars;

// Null for a missing surface list or an entry outside it; Blit and the marker drawings skip a null
// source.
gfx::DDSURFACEDATA* Entry(const cRunContext& ctx, int entry) {
  if (!ctx.surfaces || entry < 0 || static_cast<size_t>(entry) >= ctx.surfaces->size()) return nullptr;
  return &(*ctx.surfaces)[static_cast<size_t>(entry)];
}

cWindowStyle Style(const cRunContext& ctx) {
  cWindowStyle style;
  style.picture = Entry(ctx, kSurfaceWindow);
  style.font = ctx.font;
  return style;
}

// The scene's lives counter is set from the progress after each change to p.m_nLives.
void SyncLives(stage::cGameScene& scene, const cGameProgress& p) { scene.World().m_nLives = p.m_nLives; }

// The clear order of the command into the run, its numbers checked.
void TakeClearOrder(cGameProgress& p, const stage::cClearRequest& r) {
  // The order is cleared first, so nothing of an earlier order survives a stage that made no
  // request.
  p.m_clear = cClearOrder();
  if (!r.made) return;
  // An out-of-range kind, a part number outside 1..kMaxParts or an empty path all fall back to
  // CLEAR_NEXT. Example: CLEAR_BY_NUMBER with number 0 becomes CLEAR_NEXT, the number 0 still
  // stored.
  p.m_clear.kind = (r.kind >= CLEAR_NEXT && r.kind <= CLEAR_WORLD) ? r.kind : CLEAR_NEXT;
  p.m_clear.number = r.number;
  if (p.m_clear.kind == CLEAR_BY_NUMBER && (r.number < 1 || r.number > kMaxParts)) p.m_clear.kind = CLEAR_NEXT;
  p.m_clear.path = r.path;
  if (p.m_clear.kind == CLEAR_BY_PATH && r.path.empty()) p.m_clear.kind = CLEAR_NEXT;
  p.m_clear.mapMove = r.mapMove;
  // Negative map coordinates become 0; the entry position is checked only at set-up, against the
  // stage's size. Facing is 1 only when the request says exactly 1.
  p.m_clear.mapX = std::max(0, r.mapX);
  p.m_clear.mapY = std::max(0, r.mapY);
  p.m_clear.entryOverride = r.entryOverride;
  p.m_clear.entryX = r.entryX;
  p.m_clear.entryY = r.entryY;
  p.m_clear.entryFacing = r.entryFacing == 1 ? 1 : 0;
}

}  // namespace

// shown is padded with false to the number of texts. The cursor starts at `cursor` when that entry
// is shown, else at the first shown one; with none shown it ends one past the last entry.
void cStageMenu::Open(std::vector<std::string> texts, std::vector<bool> shown, int cursor) {
  m_texts = std::move(texts);
  m_shown = std::move(shown);
  m_shown.resize(m_texts.size(), false);
  m_nCursor = Shown(cursor) ? cursor : 0;
  while (m_nCursor < static_cast<int>(m_shown.size()) && !Shown(m_nCursor)) ++m_nCursor;
}

// Handles one frame's pad word: moves first, then confirm, then cancel, so a frame with both
// confirm and cancel confirms. Returns the chosen index, kCancelled, or -1 for no choice; the
// frame's sounds are left in m_sounds for the caller to play.
int cStageMenu::Step(uint32_t now, bool cancellable) {
  m_sounds.clear();
  const int n = static_cast<int>(m_texts.size());
  // Tries up to n - 1 other entries with wrap-around, skipping hidden ones: with the cursor on
  // entry 0 of four and only 0 and 3 shown, up lands on 3. When none is found the cursor stays and
  // no sound plays.
  auto move = [&](int d) {
    for (int k = 1; k < n; ++k) {
      const int c = ((m_nCursor + d * k) % n + n) % n;
      if (Shown(c)) {
        if (c != m_nCursor) m_sounds.push_back(SE_CURSOR);
        m_nCursor = c;
        return;
      }
    }
  };
  if (now & input::PadWord(input::DIR_UP, 0)) move(-1);
  if (now & input::PadWord(input::DIR_DOWN, 0)) move(1);
  if (now & input::PadWord(0, kConfirmButton)) {
    // Confirm on a hidden entry chooses nothing.
    if (!Shown(m_nCursor)) return -1;
    m_sounds.push_back(SE_CONFIRM);
    return m_nCursor;
  }
  if (cancellable && (now & input::PadWord(0, kCancelButton))) {
    m_sounds.push_back(SE_CANCEL);
    return kCancelled;
  }
  return -1;
}

// Only shown entries are drawn, packed together, so the cursor's row is its place among them and
// not its index.
void cStageMenu::Draw(const cWindowStyle& style, gfx::DDSURFACEDATA* accessory, int centreX, int top) const {
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (!back) return;
  std::vector<std::string> rows;
  int cursorRow = -1;
  for (size_t i = 0; i < m_texts.size(); ++i) {
    if (!m_shown[i]) continue;
    if (static_cast<int>(i) == m_nCursor) cursorRow = static_cast<int>(rows.size());
    rows.push_back(m_texts[i]);
  }
  const int count = static_cast<int>(rows.size());
  const int x = TextBoxX(rows, centreX, 0, count, true);
  DrawTextBox(style, back, x, top, rows, 0, count, true);
  // The cursor mark covers the first cell of its row, taken from (kBoxCursorX, kBoxCursorY) in the
  // accessory picture.
  if (cursorRow >= 0 && accessory && accessory->lpPixels)
    gfx::DDBlt(back, x, top + cursorRow * kCellDots, kCellDots, kCellDots, accessory, kBoxCursorX, kBoxCursorY,
               gfx::DDBLT_KEYSRC);
}

// Quit and continue always show. Retry needs its mode setting and an already cleared stage in
// story and challenge, and shows in every other mode; back to the map is only for a cleared story
// stage with its setting on.
bool PauseEntryShown(const cGameProgress& p, const data::cSystemData& sys, int choice) {
  switch (choice) {
    case stage::PAUSE_QUIT:
    case stage::PAUSE_CONTINUE: return true;
    case stage::PAUSE_RETRY:
      if (p.m_nMode == MODE_STORY) return sys.Field(data::SYS_STORY_PAUSE_RETRY) != 0 && StageCleared(p);
      if (p.m_nMode == MODE_CHALLENGE) return sys.Field(data::SYS_CHALLENGE_PAUSE_RETRY) != 0 && StageCleared(p);
      return true;
    case stage::PAUSE_TO_MAP:
      return p.m_nMode == MODE_STORY && sys.Field(data::SYS_STORY_PAUSE_TO_MAP) != 0 && StageCleared(p);
    default: return false;
  }
}

namespace {

// The places of the stage end: in direct play, or with the ranking mode on
// when no further part follows; never in a start by the editor.
void ComputeStageRanking(cFlowState& st, stage::cGameScene& s) {
  // Reset first, so a stage end that keeps no ranking leaves nothing of an earlier stage's.
  st.rankComputed = false;
  st.rankStep = RANK_IDLE;
  st.nameField.reset();
  const cGameProgress& p = *st.ctx.progress;
  const data::cStage* stage = s.World().m_pStage;
  if (!stage || p.m_nMode == MODE_REPLAY) return;
  // CLEAR_NEXT and CLEAR_WORLD count as the last part; an order leading to a further part ranks
  // only in direct play.
  const bool lastPart = p.m_clear.kind == CLEAR_NEXT || p.m_clear.kind == CLEAR_WORLD;
  if (!p.m_bDirectPlay && !(s.Manager().m_nRankingMode != 0 && lastPart)) return;
  if (s.Source().fromEditor) return;
  const stage::cHero* hero = s.World().Hero();
  // The values follow the genre order score, time left, clear time, HP, SP; without a hero, HP and
  // SP rank as 0.
  const std::array<int32_t, data::kRankGenres> values = {p.m_nRunScore, s.World().m_nTimeLeft, s.PlayTime(),
                                                         hero ? hero->m_nHp : 0, hero ? hero->m_nSp : 0};
  st.rank.Compute(p, *st.ctx.system, *stage, values);
  // An empty path means the mode keeps no table for this stage.
  st.rankComputed = !st.rank.path.empty();
}

// The frozen ranking display after a registration: the stage drawn still
// under the table of the genre shown, on frames of its own, until confirm;
// button 4 steps to the next genre that holds entries.
void ShowRankings(cFlowState& st, stage::cGameScene& s) {
  const data::cSystemData& sys = *st.ctx.system;
  const data::cStage& stage = *s.World().m_pStage;
  const int mode = st.ctx.progress->m_nMode;
  cStageRanking& r = st.rank;
  const bool several = GenresTakingPart(sys, mode, stage) >= 2;
  // Returns false on confirm to end the loop; otherwise redraws the still stage under the table.
  // Buttons are bits of the pad word, so button 4 is bit 3.
  const auto frame = [&](uint32_t now) {
    if (now & input::PadWord(0, kConfirmButton)) {
      s.World().PlaySound(SE_CONFIRM);
      return false;
    }
    if (several && (now & input::PadWord(0, 1u << (kFourthButton - 1)))) {
      const int next = NextRankingGenre(r.table, sys, mode, stage, r.genre);
      // The genre sound plays only when a different genre was found.
      if (next != r.genre) {
        r.genre = next;
        s.World().PlaySound(kSoundGenre);
      }
    }
    s.DrawStage(false, true, false, true);
    DrawRanking(Style(st.ctx), Entry(st.ctx, kFlowAccessoryEntry), gfx::DDBackBuffer(), kFlowRankingX, kFlowRankingY, r.table,
                r.genre, r.MarkedRow(), sys, several, st.ctx.english);
    return true;
  };
  // Without a loop in the context, the frame runs once with confirm pressed, which only plays the
  // confirm sound and draws nothing.
  if (st.ctx.runRankingLoop)
    st.ctx.runRankingLoop(frame);
  else
    frame(input::PadWord(0, kConfirmButton));
  s.ConsumeInput();
}

// Registers the places under `name`, writes the table and shows it; then the
// stage end goes on as the registration's trigger asks.
int FinishRegistration(cFlowState& st, stage::cGameScene& s, const std::string& name) {
  // The table file is written after the sound; a write failure is only reported.
  s.World().PlaySound(kSoundRegistered);
  // A table that cannot be written still shows the new entries.
  if (!st.rank.Register(name))
    core::Report("Ranking file could not be written: %s", st.rank.path.string().c_str());
  st.rankStep = RANK_IDLE;
  ShowRankings(st, s);
  // leaveAfterRanking comes from StartRegistration: a confirm-started (automatic) registration
  // leaves the stage end, an F3 one keeps it held.
  return st.leaveAfterRanking ? stage::STAGE_END_LEAVE : stage::STAGE_END_HOLD;
}

int StartRegistration(cFlowState& st, stage::cGameScene& s, bool leaveAfter) {
  st.leaveAfterRanking = leaveAfter;
  // Without option data, the registration mode counts as manual and typed.
  const int mode = st.ctx.option ? st.ctx.option->m_nRankingMode : RANKMODE_MANUAL_TYPED;
  if (!RankModeTyped(mode))
    return FinishRegistration(st, s,
                              st.ctx.option ? st.ctx.option->m_strRankingName : std::string(data::kDefaultRankingName));
  cDialogLook look;
  look.window = Style(st.ctx);
  look.accessory = Entry(st.ctx, kFlowAccessoryEntry);
  look.english = st.ctx.english;
  // The field starts with the run's last typed name, fully selected so that typing replaces it,
  // and is capped at six bytes and three characters.
  st.nameField = std::make_unique<cTextField>(look, OwnTextSjis(TXT_NAME_ENTRY, st.ctx.english),
                                              st.ctx.progress->m_strRankingName, kRankNameBytes);
  st.nameField->LimitChars(kRankNameChars);
  st.nameField->SelectAll();
  int x = 0, y = 0;
  // The pointer moves onto the field only when the context can move it and the field gives a home
  // position.
  if (st.ctx.movePointer && st.nameField->PointerHome(x, y)) st.ctx.movePointer(x, y);
  st.rankStep = RANK_NAMING;
  return stage::STAGE_END_HOLD;
}

int StageEndRanking(cFlowState& st, stage::cGameScene& s, bool autoEnd) {
  // Without a computed ranking, a pad or system data, the stage end goes on untouched.
  if (!st.rankComputed || !st.ctx.pad || !st.ctx.system) return stage::STAGE_END_GO_ON;
  const data::cSystemData& sys = *st.ctx.system;
  const data::cStage& stage = *s.World().m_pStage;
  cGameProgress& p = *st.ctx.progress;
  cStageRanking& r = st.rank;
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  const bool several = GenresTakingPart(sys, p.m_nMode, stage) >= 2;
  const uint32_t now = s.m_nInputNow;
  // The reached row is marked only after registration, so the table first shows without a marker.
  auto draw = [&] {
    DrawRanking(Style(st.ctx), Entry(st.ctx, kFlowAccessoryEntry), back, kFlowRankingX, kFlowRankingY, r.table, r.genre,
                r.registered ? r.MarkedRow() : -1, sys, several, st.ctx.english);
  };
  switch (st.rankStep) {
    case RANK_NAMING: {
      draw();
      // While naming, the table is drawn under the field each frame and the stage end stays held.
      const eDialogResult d = st.nameField->Frame(*st.ctx.pad, back);
      if (d == DLG_OPEN) return stage::STAGE_END_HOLD;
      const std::string name = st.nameField->Text();
      st.nameField.reset();
      if (d == DLG_CANCELLED) {
        st.rankStep = RANK_IDLE;  // nothing registered; F3 may ask again
        return stage::STAGE_END_HOLD;
      }
      // The typed name becomes the default of the next name field.
      p.m_strRankingName = name;
      return FinishRegistration(st, s, name);
    }
    default: break;
  }
  // With the scene's ranking mode off or on an automatic stage end, only the naming step above
  // ever runs.
  if (s.Manager().m_nRankingMode == 0 || autoEnd) return stage::STAGE_END_GO_ON;
  draw();
  const int mode = st.ctx.option ? st.ctx.option->m_nRankingMode : RANKMODE_MANUAL_TYPED;
  // Once no place was reached or the places are registered, the table is only drawn.
  if (!r.reached || r.registered) return stage::STAGE_END_GO_ON;
  // Manual modes show the register-key caption centred at kCaptionY and start on F3; automatic
  // modes start on confirm.
  if (!RankModeAutomatic(mode)) {
    if (st.ctx.font && back) {
      const std::string line = Text(sys, kTextRegisterKey);
      int w = 0, h = 0;
      st.ctx.font->Measure(line, w, h);
      st.ctx.font->Draw(back, (gfx::kScreenW - w) / 2, kCaptionY, line);
    }
    if (st.ctx.pad->FunctionKeyPressed(input::FKEY_F3)) return StartRegistration(st, s, false);
    return stage::STAGE_END_GO_ON;
  }
  if (now & input::PadWord(0, kConfirmButton)) return StartRegistration(st, s, true);
  return stage::STAGE_END_GO_ON;
}

}  // namespace

void InstallRunFlow(stage::cGameScene& scene, const cRunContext& ctx) {
  if (!ctx.progress || !ctx.system) return;
  auto st = std::make_shared<cFlowState>();
  st->ctx = ctx;
  cGameProgress& p = *ctx.progress;
  const data::cSystemData& sys = *ctx.system;
  stage::cRunHooks& h = scene.m_run;

  // A new run resets the run counters and the replay recorders; entryPending is cleared so a fresh
  // stage keeps its own hero position.
  h.newRun = [&p, st](stage::cGameScene& s) {
    p.ResetRunCounters();
    if (stage::cReplayDeck* replays = s.Source().replays) replays->ClearRecorders();
    st->entryPending = false;
    // Entering the stage takes a life (none in direct play, none left or unlimited).
    if (!p.m_bDirectPlay && p.m_nLives != kUnlimited && p.m_nLives > 0) --p.m_nLives;
    SyncLives(s, p);
  };
  h.stageSetUp = [&p, st](stage::cGameScene& s) {
    data::cStage* stage = s.World().m_pStage;
    if (!stage) return;
    // Stages marked carry-in get back what the progress handed on at the last clear.
    if (stage->Field(stage::STG_CARRY_IN)) p.GiveBack(*stage);
    const int hero = stage->FindHero();
    // Only a set-up that follows a clear order into another part moves the hero, and only when the
    // order overrides the entry and the stage has a hero; the facing is applied even when the
    // position is out of range.
    if (st->entryPending && p.m_clear.entryOverride && hero >= 0) {
      // A position outside the stage is not taken.
      data::cCharaDef& e = stage->m_PlacedCharas[static_cast<size_t>(hero)];
      if (p.m_clear.entryX < stage->Width() && p.m_clear.entryY < stage->Height() && p.m_clear.entryX >= 0 &&
          p.m_clear.entryY >= 0) {
        e.m_nX = static_cast<int16_t>(p.m_clear.entryX);
        e.m_nY = static_cast<int16_t>(p.m_clear.entryY);
      }
      e.m_nDirection = static_cast<uint8_t>(p.m_clear.entryFacing);
    }
    // The stage's music is kept so afterClear can hand it on.
    p.m_nStageMusic = stage->Field(data::STG_MUSIC);
  };
  h.heroCreated = [&p, &sys](stage::cGameScene& s, stage::cHero& hero) {
    if (s.World().m_pStage && s.World().m_pStage->Field(stage::STG_CARRY_IN)) p.GiveBackHpSp(hero, sys.m_CarryOver);
  };
  h.stageReady = [&p](stage::cGameScene& s) {
    // Outside replays the stage score starts at 0 before Snapshot() is taken.
    if (p.m_nMode != MODE_REPLAY) p.m_nStageScore = 0;
    p.Snapshot();
    SyncLives(s, p);
  };
  h.takeLife = [&p](stage::cGameScene& s) {
    // Returns whether lives remain, after the scene's counter is updated.
    const bool left = p.TakeLife();
    SyncLives(s, p);
    return left;
  };
  h.afterDeath = [&p, &sys](stage::cGameScene& s) {
    // Carry-in stages apply the death resets before the run is restored; whether common variables
    // return depends on the mode.
    if (s.World().m_pStage && s.World().m_pStage->Field(stage::STG_CARRY_IN)) p.DeathResets(sys.m_DeathReset);
    p.RestoreRun(false, RestoresVariables(p, sys));
  };
  h.offerRetryMenu = [&p, &sys, st](stage::cGameScene&) {
    // Only story mode with its retry-menu setting offers the menu, with the cursor on retry.
    if (p.m_nMode != MODE_STORY || !sys.Field(data::SYS_STORY_RETRY_MENU)) return false;
    st->retry.Open({Text(sys, kTextRetry), Text(sys, kTextToMap)}, {true, true}, stage::RETRY_AGAIN);
    return true;
  };
  h.stageCleared = [&p, &sys, st](stage::cGameScene& s) {
    stage::cStageWorld& w = s.World();
    p.m_nStageScore = w.m_nStageScore;
    TakeClearOrder(p, w.m_clearRequest);
    // The extra-life step is 0 unless the project turns extra lives on; a call that earns any
    // lives plays the sound and calls ExtraLife once.
    const int step = sys.Field(data::SYS_EXTRA_LIVES) ? sys.Field(data::SYS_EXTRA_LIFE_STEP) : 0;
    if (p.AddStageScore(step) > 0) {
      w.PlaySound(kSoundExtraLife);
      s.ExtraLife();
    }
    SyncLives(s, p);
    // The ranking comes after the clear order is taken, since whether this is the last part
    // depends on the order.
    ComputeStageRanking(*st, s);
  };
  h.stageEndFrame = [st](stage::cGameScene& s, bool autoEnd) { return StageEndRanking(*st, s, autoEnd); };
  // Replay saving adds its own hooks to the same scene.
  InstallReplaySaving(scene, ctx);
  h.pauseOpened = [&p, &sys, st](stage::cGameScene&) {
    std::vector<std::string> texts;
    std::vector<bool> shown;
    // One row per pause entry, texts from system text 19 on; hidden rows keep their place so a
    // choice stays its entry number.
    for (int i = 0; i < stage::kPauseEntries; ++i) {
      texts.push_back(Text(sys, kTextPauseFirst + i));
      shown.push_back(PauseEntryShown(p, sys, i));
    }
    st->pause.Open(std::move(texts), std::move(shown), stage::PAUSE_CONTINUE);
  };
  h.pauseFrame = [&p, &sys, st](stage::cGameScene& s) {
    cStageMenu& m = st->pause;
    int choice = m.Step(s.m_nInputNow, true);
    for (int n : m.m_sounds) s.World().PlaySound(n);
    // Cancel and the pause key both mean continue.
    if (choice == cStageMenu::kCancelled) choice = stage::PAUSE_CONTINUE;
    if (choice == -1 && s.m_bPauseKey) choice = stage::PAUSE_CONTINUE;
    m.Draw(Style(st->ctx), Entry(st->ctx, kFlowAccessoryEntry), gfx::kScreenW / 2, kPauseMenuTop);
    switch (choice) {
      // Retry restores the run with both flags set; back to the map restores it as after a death
      // and marks the return to the map.
      case stage::PAUSE_RETRY: p.RestoreRun(true, true); break;
      case stage::PAUSE_TO_MAP:
        p.RestoreRun(false, RestoresVariables(p, sys));
        p.m_nReturnedToMap = 1;
        break;
      default: break;
    }
    // Any negative result is passed on as kNoChoice.
    return choice < 0 ? stage::kNoChoice : choice;
  };
  h.retryFrame = [&p, st](stage::cGameScene& s) {
    cStageMenu& m = st->retry;
    // The retry menu cannot be cancelled.
    const int choice = m.Step(s.m_nInputNow, false);
    for (int n : m.m_sounds) s.World().PlaySound(n);
    m.Draw(Style(st->ctx), Entry(st->ctx, kFlowAccessoryEntry), gfx::kScreenW / 2, kRetryMenuTop);
    if (choice == stage::RETRY_TO_MAP) p.m_nReturnedToMap = 1;
    return choice < 0 ? stage::kNoChoice : choice;
  };
  h.afterClear = [&p, &sys, st](stage::cGameScene& s) {
    stage::cStageWorld& w = s.World();
    if (w.m_pStage && w.m_pStage->Field(stage::STG_CARRY_OUT)) {
      if (stage::cHero* hero = w.Hero()) p.HandOn(*hero, w.m_nTimeLeft, p.m_nStageMusic, sys.m_CarryOver);
    }
    cClearContext c;
    // A negative challenge stage count from the system data becomes 0.
    c.challengeStages = std::max(0, sys.Field(data::SYS_CHALLENGE_STAGES));
    // Without a loader in the context, a further part fails to load.
    c.loadPart = [st](const std::string& file) { return st->ctx.loadStage && st->ctx.loadStage(file, true); };
    c.saveChallenge = st->ctx.saveChallenge;
    const cAfterClear next = NextSceneAfterClear(p, c);
    // A part file in the result makes the next set-up apply the clear order's hero entry.
    st->entryPending = !next.partFile.empty();
    // When the result marks the run completed, the map position goes back to the world map's
    // start.
    if (next.completed && st->ctx.worldMap) {
      p.m_nMapX = st->ctx.worldMap->m_nStartX;
      p.m_nMapY = st->ctx.worldMap->m_nStartY;
    }
    return next.kind;
  };
  h.drawStageEnd = [st](stage::cGameScene& s) {
    const data::cStage* stage = s.World().m_pStage;
    // Each picture is drawn only when the stage's own flag asks for it.
    if (!stage || !stage->Field(stage::STG_RESULT_PICTURE)) return;
    Blit(Entry(st->ctx, kWordEntry), kResultX, kResultY, kResultW, kResultH, 0, kResultRow);
  };
  h.drawGameOver = [st](stage::cGameScene& s) {
    const data::cStage* stage = s.World().m_pStage;
    if (!stage || !stage->Field(stage::STG_GAME_OVER_PICTURE)) return;
    Blit(Entry(st->ctx, kWordEntry), kGameOverX, kGameOverY, kGameOverW, kGameOverH, 0, kGameOverRow);
  };
  h.runStatus = [&p](stage::cGameScene&, data::cPlayStatus& status) { p.ToPlayStatus(status); };
  h.restoreRun = [&p, &sys](stage::cGameScene&, const data::cPlayStatus& status) {
    // The challenge record count comes from the system data, negatives as 0.
    p.FromPlayStatus(status, std::max(0, sys.Field(data::SYS_CHALLENGE_STAGES)));
  };
  h.quit = [st](stage::cGameScene&) {
    // Without a close callback in the context, quitting does nothing here.
    if (st->ctx.closeProgram) st->ctx.closeProgram();
  };
  // The stage caption names the stage by its number; a replay shows its own caption.
  h.captionNumber = [&p](stage::cGameScene&) { return p.m_nStage; };
  h.fadedOut = [&p](stage::cGameScene& s) {
    // Free play and direct play start the same stage again: the pristine copy
    // the scene restores from is the file as loaded, so no second read is needed.
    if ((p.m_nMode == MODE_FREE && !p.m_nChained) || p.m_bDirectPlay) p.m_nChained = 0;
    (void)s;
  };
}

// The challenge records are replaced by fresh ones before the stage loads, so they change even
// when the load fails and false is returned. Direct play always has unlimited lives; otherwise the
// free-play settings decide, with 1 start life when the list has no free-play entry.
bool StartFreeStage(const cRunContext& ctx, const std::string& path, bool newest, bool direct) {
  if (!ctx.progress || !ctx.system) return false;
  cGameProgress& p = *ctx.progress;
  p.m_Challenges.assign(static_cast<size_t>(std::max(0, ctx.system->Field(data::SYS_CHALLENGE_STAGES))),
                        data::cChallengeRecord());
  if (!ctx.loadStage || !ctx.loadStage(path, newest)) return false;
  p.m_nMode = MODE_FREE;
  p.m_bDirectPlay = direct;
  p.m_nChained = 0;
  p.m_nStage = 1;
  p.m_nPart = 1;
  const auto& sys = *ctx.system;
  const bool unlimited = direct || SettingAt(sys.m_UnlimitedLives, ModeIndex(MODE_FREE), 0) != 0;
  p.SetStartLives(SettingAt(sys.m_StartLives, ModeIndex(MODE_FREE), 1), unlimited);
  p.SetStageFile(path);
  return true;
}

}  // namespace m4::screens

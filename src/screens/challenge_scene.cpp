/*
 * Runs the challenge stage list. Begin starts the list music, loads the surfaces, counts the rows
 * from the system data and progress, and restores the cursor kept by the scene manager. PhaseList
 * is the only phase: it reads the pad, then draws. Confirm loads the stage file that
 * ChallengeStagePath builds, points the progress at its first part, stores the cursor and leaves
 * for the game; cancel returns to the title. The third and fourth buttons toggle the ranking box
 * and step its genre. Draw shows that box from m_ranking for the row under the cursor, after the
 * frame, title, total, rows, marks, scores and cursor.
 */
#include "screens/challenge_scene.h"

#include <algorithm>

#include "core/report_log.h"
#include "core/scene_manager.h"
#include "data/project_files.h"
#include "data/stage.h"
#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/game_surfaces.h"
#include "gfx/surface.h"
#include "screens/progress_ops.h"
#include "screens/title_scene.h"

namespace m4::screens {

namespace {
constexpr int kChallengeRankingX = 292, kChallengeRankingY = 108;  // the table of the stage under the cursor

constexpr int kScreenCentre = 320;
constexpr int kFrameX = 1, kFrameY = 1, kFrameWidth = 638, kFrameHeight = 478;
constexpr int kTitleY = 32, kTotalY = 88;
constexpr int kHeaderX = 32, kHeaderY = 128;
// Rows start at y 160 and are 32 dots apart, so visible row i is drawn at 160 + 32 i; the fifth
// visible row (i = 4) lies at y 288.
constexpr int kRowsY = 160, kChallengeRowDots = 32, kRowTextX = 64, kChallengeCursorX = 32;
// Offsets in whole 32-dot cells after the label. A 5-cell label puts the clear mark at x (5 + 4) *
// 32 = 288 and the best score at 5 * 32 + 192 = 352.
constexpr int kBestScoreOffset = 192, kMarkCellsAfter = 4;
constexpr int kMarkX = 96, kMarkY = 0;
constexpr int kTextStage = 0, kTextBestScore = 3, kTextTotalScore = 4;
constexpr int kListRows = 10;
// Slots of the cursor pair the scene manager keeps between visits: the index first, then the top
// row.
constexpr int kChallengeCursorIndex = 0, kChallengeCursorTop = 1;
constexpr const char* kStageExtension = "stg4";  // the newest revision "_NNN" is found when loading

// Centres the text by half its measured width: a 200-dot text starts at x 320 - 100 = 220. Nothing
// is drawn without a font.
void DrawCentred(gfx::cFont* font, gfx::DDSURFACEDATA* surface, int y, const std::string& text) {
  if (!font) return;
  int w = 0, h = 0;
  font->Measure(text, w, h);
  font->Draw(surface, kScreenCentre - w / 2, y, text);
}

}  // namespace

int ChallengeRows(const data::cSystemData& system, const cGameProgress& progress) {
  // The configured count is held to 0 .. kStoryStages - 1, whatever the system data holds.
  const int count = std::clamp(system.Field(data::SYS_CHALLENGE_STAGES), 0, kStoryStages - 1);
  if (system.Field(data::SYS_CHALLENGE_ALL_OPEN)) return count;
  // Otherwise the opened count, at least 1 once any stage exists. With 8 stages and none opened
  // the list shows 1 row; with 0 stages it shows 0.
  return std::clamp(progress.m_nOpenedChallenges, std::min(1, count), count);
}

std::string ChallengeStagePath(int n) {
  // Project stage prefix, then the number in two digits and part 1: stage 7 gives the prefix
  // followed by "07-1.stg4".
  return core::Format("%s%02d-1.%s", data::Paths().stagePrefix.c_str(), n, kStageExtension);
}

cChallengeScene::cChallengeScene(core::cSceneManager& manager, const cScreenContext& ctx)
    : cPhasedScene(manager, core::SCENE_CHALLENGE), m_ctx(ctx) {
  // The scene has a single phase, PhaseList.
  SetPhases({[this] { PhaseList(); }});
}

void cChallengeScene::Begin() {
  RequestScreenMusic(m_manager, m_ctx.system, MUSIC_CHALLENGE);
  // Without the list surfaces the scene closes at once instead of drawing.
  if (!m_ctx.LoadSurfaces(gfx::ListSurfaceEntries())) {
    RequestClose();
    return;
  }
  if (m_ctx.menus) m_ctx.menus->ResetMenu();
  // Zero rows when the system data or the progress is absent, and the confirm and ranking keys
  // then do nothing.
  m_nRows = m_ctx.system && m_ctx.progress ? ChallengeRows(*m_ctx.system, *m_ctx.progress) : 0;
  // Back from a stage, the row that was played is under the cursor.
  m_scroll.index = m_manager.m_anChallengeCursor[kChallengeCursorIndex];
  m_scroll.top = m_manager.m_anChallengeCursor[kChallengeCursorTop];
  // The restored pair is brought inside the current row count and the 10-row page.
  ClampList(m_scroll, kListRows, m_nRows);
}

bool cChallengeScene::StartStage(int n) {
  // The stage is loaded before anything changes. On failure the buzzer plays, and the progress,
  // the stored cursor and the scene stay as they were.
  if (!m_ctx.loadStage || !m_ctx.loadStage(ChallengeStagePath(n), true)) {
    PlaySystemSound(SE_BUZZER);
    return false;
  }
  PlaySystemSound(SE_CONFIRM);
  if (cGameProgress* p = m_ctx.progress) {
    // Progress now names part 1 of stage n with a chain count of 1, and its lives are set for
    // challenge mode.
    p->SetStageFile(ChallengeStagePath(n));
    p->m_nStage = n;
    p->m_nPart = 1;
    p->m_nChained = 1;
    if (m_ctx.system) SetModeLives(*p, *m_ctx.system, MODE_CHALLENGE);
  }
  // Stored so that Begin puts the cursor back on this row after the stage.
  m_manager.m_anChallengeCursor = {m_scroll.index, m_scroll.top};
  LeaveTo(core::SCENE_GAME);
  return true;
}

void cChallengeScene::PhaseList() {
  ++m_nFrame;
  // Without pad or menus the list is still drawn but takes no input.
  if (!m_ctx.pad || !m_ctx.menus) return Draw();
  const input::cInputState& pad = *m_ctx.pad;
  const cListLayout layout{true, kRowsY, kChallengeRowDots, kChallengeCursorX, kListRows, m_nRows, true};
  MoveListCursor(pad, m_scroll, m_ctx.menus->Top(), layout);
  pad.CursorSound(kAxisVertical, SE_CURSOR);
  // Confirm wins over the other buttons in the same frame. Row index 0 is stage 1.
  if ((pad.m_nButtons & BTN_CONFIRM) && m_nRows > 0) {
    StartStage(m_scroll.index + 1);
  } else if (pad.m_nButtons & BTN_CANCEL) {
    PlaySystemSound(SE_CANCEL);
    LeaveTo(core::SCENE_TITLE);
  } else if ((pad.m_nButtons & BTN_THIRD) && m_ctx.progress) {
    // With ranking mode off, the third button forces the box hidden instead of toggling it, and no
    // sound plays.
    const bool kept = m_manager.m_nRankingMode != 0;
    if (kept) PlaySystemSound(SE_TOGGLE);
    m_ctx.progress->m_nRankingShown = kept ? !m_ctx.progress->m_nRankingShown : 0;
  } else if ((pad.m_nButtons & BTN_FOURTH) && m_ctx.progress && m_ctx.system && m_ctx.progress->m_nRankingShown &&
             m_manager.m_nRankingMode && m_nRows > 0) {
    // The next genre with entries, of the stage under the cursor.
    cGameProgress& p = *m_ctx.progress;
    // The stage under the cursor is selected in m_ranking before NextGenre is asked.
    m_ranking.Table(MODE_CHALLENGE, ChallengeStagePath(m_scroll.index + 1), false, 0, 0);
    const int next = m_ranking.NextGenre(*m_ctx.system, MODE_CHALLENGE, p.m_nRankingGenre);
    // The sound plays only when the genre actually changes.
    if (next != p.m_nRankingGenre) {
      p.m_nRankingGenre = next;
      PlaySystemSound(SE_TOGGLE);
    }
  }
  Draw();
}

void cChallengeScene::Draw() {
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (!back) return;
  gfx::DDFillRect(back, 0, 0, 640, 480, core::kFadeClearColour);
  const cDialogLook look = m_ctx.Look();
  DrawWindowFrame(look.window, back, kFrameX, kFrameY, kFrameWidth, kFrameHeight);
  gfx::cFont* font = m_ctx.font;
  const data::cSystemData* sys = m_ctx.system;
  const cGameProgress* p = m_ctx.progress;
  if (font && sys) {
    if (sys->m_TitleMenu.size() > TITLE_CHALLENGE) DrawCentred(font, back, kTitleY, sys->m_TitleMenu[TITLE_CHALLENGE].m_strText);
    // Summed in 64 bits, with negative best scores counted as 0, then capped at the int maximum so
    // the cast stays in range. Two records of 2 000 000 000 sum to 4 000 000 000 and show as
    // 2147483647.
    long long total = 0;
    if (p)
      for (const data::cChallengeRecord& r : p->m_Challenges) total += std::max(0, r.m_nBestScore);
    total = std::min<long long>(total, 0x7FFFFFFF);
    // The total line appears only when the system field asks for it and the sum is above 0.
    if (sys->Field(data::SYS_CHALLENGE_TOTAL_SCORE) && total > 0)
      DrawCentred(font, back, kTotalY,
                  core::Format("%s%d", SystemText(sys->m_Texts, kTextTotalScore).c_str(), static_cast<int>(total)));
    const bool best = sys->Field(data::SYS_CHALLENGE_BEST_SCORES) != 0;
    const bool rankingBox = p && p->m_nRankingShown && m_manager.m_nRankingMode;
    // The best-score heading is left out while the ranking box is up.
    if (!rankingBox && best)
      font->Draw(back, kHeaderX, kHeaderY, core::Format("         %s", SystemText(sys->m_Texts, kTextBestScore).c_str()));
    // Rows on this page: with 13 rows and top 10 it is 3.
    const int visible = std::min(kListRows, m_nRows - m_scroll.top);
    gfx::DDSURFACEDATA* accessory = m_ctx.Surface(kSurfaceAccessory);
    for (int i = 0; i < visible; ++i) {
      const int n = m_scroll.top + i + 1;
      const int y = kRowsY + kChallengeRowDots * i;
      const std::string label = core::Format("%s%d", SystemText(sys->m_Texts, kTextStage).c_str(), n);
      font->Draw(back, kRowTextX, y, label);
      const int cells = TextCells(label);
      // Record n - 1 belongs to stage n. A stage without a record shows no mark and a best score
      // of 0.
      const data::cChallengeRecord* rec = p ? ChallengeRecord(*p, n - 1) : nullptr;
      if (rec && rec->m_nCleared && accessory)
        gfx::DDBlt(back, (cells + kMarkCellsAfter) * kChallengeRowDots, y, kChallengeRowDots, kChallengeRowDots, accessory, kMarkX, kMarkY,
                   gfx::DDBLT_KEYSRC);
      if (best) font->Draw(back, cells * kChallengeRowDots + kBestScoreOffset, y, core::Format("%d", rec ? rec->m_nBestScore : 0));
    }
  }
  // The cursor picture at (0, 0) of the accessory surface is drawn at the slot of the cursor row
  // on this page.
  if (m_nRows > 0)
    if (gfx::DDSURFACEDATA* accessory = m_ctx.Surface(kSurfaceAccessory))
      gfx::DDBlt(back, kChallengeCursorX, kRowsY + kChallengeRowDots * (m_scroll.index - m_scroll.top), kChallengeRowDots, kChallengeRowDots, accessory, 0, 0,
                 gfx::DDBLT_KEYSRC);
  // Same conditions as the fourth button: progress, system data, the shown flag, ranking mode and
  // at least one row.
  if (p && sys && p->m_nRankingShown && m_manager.m_nRankingMode && m_nRows > 0) {
    const data::cRankingTable& t = m_ranking.Table(MODE_CHALLENGE, ChallengeStagePath(m_scroll.index + 1), false, 0, 0);
    DrawRanking(look.window, m_ctx.Surface(kSurfaceAccessory), back, kChallengeRankingX, kChallengeRankingY, t,
                std::clamp(p->m_nRankingGenre, 0, data::kRankGenres - 1), -1, *sys,
                cRankingPreview::Several(*sys, MODE_CHALLENGE), m_ctx.english);
  }
}

}  // namespace m4::screens

/*
 * Runs the title screen as a phased scene sharing the game progress and scene manager. The menu
 * phase moves a cursor over the entries the system data enables. Confirming an entry either leaves
 * to another scene, opens a file list dialog for free play or replays, or switches to one of two
 * save-slot phases. The chosen entry is stored in the scene manager, so a later Begin puts the
 * cursor back on it. Story starts go through StartNew or a loaded save, then on to the world map.
 * Draw paints every phase from the same state, layering the slot list and any open dialog over the
 * menu.
 */
#include "screens/title_scene.h"

#include <algorithm>

#include "core/scene_manager.h"
#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/game_surfaces.h"
#include "gfx/present_geometry.h"
#include "gfx/surface.h"
#include "data/project_files.h"
#include "platform/text_encoding.h"
#include "screens/own_texts.h"
#include "screens/progress_ops.h"

namespace m4::screens {

namespace {

// Menu rows are kMenuRowDots apart starting at (kMenuX, kMenuY), so row r's cursor sits at y = 240
// + 32 * r; row 2 is at y = 304.
constexpr int kMenuX = 192, kMenuY = 240, kMenuRowDots = 32;
constexpr int kPictureMenuCentre = 288;
constexpr int kMenuCursorDots = 32;
constexpr int kSlotListX = 160, kSlotListY = 160;
// Surface numbers passed to m_ctx.Surface: the title picture, and the sheet of per-entry mode
// pictures used by the picture menu.
constexpr int kSurfaceTitle = 48;
constexpr int kSurfaceGameMode = 49;

// Replay files end in ".rpl4_" and a version.
bool IsReplayFile(const std::string& path) {
  // Only ASCII capitals are lowered, so ".RPL4_2" also counts. compare takes at most six
  // characters from the last dot, so "a.rpl4_2" matches but "a.rpl4" (five characters) does not.
  std::string name = path;
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const size_t dot = name.find_last_of('.');
  return dot != std::string::npos && name.compare(dot, 6, ".rpl4_") == 0;
}

}  // namespace

cTitleScene::cTitleScene(core::cSceneManager& manager, const cScreenContext& ctx)
    : cPhasedScene(manager, core::SCENE_TITLE), m_ctx(ctx) {
  // The lambdas are listed in ePhase order. PhaseSlots takes true for the new-game slot list and
  // false for the continue list.
  SetPhases({[this] { PhaseMenu(); }, [this] { PhaseSlots(true); }, [this] { PhaseSlots(false); }});
}

void cTitleScene::Begin() {
  RequestScreenMusic(m_manager, m_ctx.system, MUSIC_TITLE);
  // A failed surface load closes the scene and skips all of the menu setup below.
  if (!m_ctx.LoadSurfaces(gfx::TitleSurfaceEntries())) {
    RequestClose();
    return;
  }
  if (m_ctx.menus) m_ctx.menus->ResetMenu();
  // Only enabled entries show; with none enabled the first one does.
  m_aShown.clear();
  // m_aShown holds entry numbers, not rows. Entries past TITLE_ENTRIES, or past the system data's
  // list, are ignored.
  if (m_ctx.system)
    for (int e = 0; e < TITLE_ENTRIES && e < static_cast<int>(m_ctx.system->m_TitleMenu.size()); ++e)
      if (m_ctx.system->m_TitleMenu[static_cast<std::size_t>(e)].m_nShown) m_aShown.push_back(e);
  if (m_aShown.empty()) m_aShown.push_back(TITLE_NEW_GAME);
  // Back from a mode, the cursor is on the entry chosen last.
  const auto at = std::find(m_aShown.begin(), m_aShown.end(), m_manager.m_nTitleChoice);
  // A remembered choice that is no longer shown falls back to row 0.
  const int row = at == m_aShown.end() ? 0 : static_cast<int>(at - m_aShown.begin());
  m_bPictureMenu = m_ctx.Field(data::SYS_TITLE_MENU_PICTURE) != 0;
  m_nMenuX = kMenuX;
  if (m_bPictureMenu) {
    const gfx::DDSURFACEDATA* pictures = m_ctx.Surface(kSurfaceGameMode);
    const int width = pictures ? pictures->nWidth : 0;
    // The picture menu is centred on x = 288 using the picture sheet's width; a width of 160 gives
    // x = 208 and a box 192 wide. A missing sheet counts as width 0.
    m_nMenuX = kPictureMenuCentre - width / 2;
    m_nBoxWidth = width + kMenuCursorDots;
  } else {
    int widest = 0;
    for (int e : m_aShown) widest = std::max(widest, TextCells(m_ctx.system->m_TitleMenu[static_cast<std::size_t>(e)].m_strText));
    // widest is counted in cells, and each two cells take one 32-dot step, rounded up, plus the
    // cursor column and 2. For example, widest 7 gives 32 * 4 + 32 + 2 = 162.
    m_nBoxWidth = kMenuRowDots * ((widest + 1) / 2) + kMenuCursorDots + 2;
  }
  if (m_ctx.menus) {
    // The top cursor is placed on the remembered row so that the first frame draws it there.
    cMenuCursor& c = m_ctx.menus->Top();
    c.row = row;
    c.x = m_nMenuX;
    c.y = kMenuY + kMenuRowDots * row;
  }
  // m_nMenuRow keeps the title row for Draw, while the slot lists move their own pushed cursor.
  m_nMenuRow = row;
}

void cTitleScene::PhaseMenu() {
  ++m_nFrame;
  if (!m_ctx.pad || !m_ctx.menus) return Draw();
  const input::cInputState& pad = *m_ctx.pad;
  // While a dialog is open it takes all input, and the menu cursor stays where it is.
  if (m_dialog) {
    const eDialogResult r = m_dialog->Frame(pad, nullptr);
    if (r == DLG_OPEN) return Draw();
    auto* files = dynamic_cast<cFileListDialog*>(m_dialog.get());
    // Only a file list dialog that ends in DLG_CHOSEN yields a file. Any other ending leaves
    // chosen empty and just closes the dialog.
    const std::string chosen = files && r == DLG_CHOSEN ? files->Selected() : std::string();
    m_dialog.reset();
    // A file that cannot be started leaves the title menu as it was. A replay
    // file plays back, whichever list it was chosen from.
    if (!chosen.empty()) {
      const bool replay = IsReplayFile(chosen);
      const bool started = replay ? m_ctx.startReplay && m_ctx.startReplay(chosen)
                                  : m_ctx.startFreeStage && m_ctx.startFreeStage(chosen);
      if (started) {
        // A replay picked from the free-play list still runs as MODE_REPLAY, replacing the mode
        // that Choose set.
        if (replay) m_manager.m_nGameMode = MODE_REPLAY;
        LeaveTo(core::SCENE_GAME);
      }
    }
    return Draw();
  }
  cMenuCursor& c = m_ctx.menus->Top();
  // The grid is one column of m_aShown.size() rows, 32 dots apart. A true result means the cursor
  // moved, so the sound plays.
  if (MoveGridCursor(pad, c, m_nMenuX, kMenuY, 0, kMenuRowDots, 1, static_cast<int>(m_aShown.size())))
    pad.CursorSound(kAxisVertical, SE_CURSOR);
  m_nMenuRow = c.row;
  if (pad.m_nButtons & BTN_CONFIRM) {
    PlaySystemSound(SE_CONFIRM);
    // The row is clamped into m_aShown before indexing, then mapped back to its entry number,
    // which is what gets remembered.
    const int entry = m_aShown[static_cast<std::size_t>(std::clamp(c.row, 0, static_cast<int>(m_aShown.size()) - 1))];
    m_manager.m_nTitleChoice = entry;
    Choose(entry);
  }
  Draw();
}

void cTitleScene::Choose(int entry) {
  const data::cSystemData* sys = m_ctx.system;
  // Returns the mode's m_nKept ranking setting, or 0 when there is no system data or the mode lies
  // past m_Ranking.
  auto rankingKept = [sys](int mode) {
    return sys && static_cast<std::size_t>(mode) < sys->m_Ranking.size() ? sys->m_Ranking[static_cast<std::size_t>(mode)].m_nKept : 0;
  };
  switch (entry) {
    case TITLE_NEW_GAME:
    case TITLE_CONTINUE:
      m_manager.m_nGameMode = MODE_STORY;
      m_manager.m_nRankingMode = rankingKept(MODE_STORY);
      // The slot list gets its own cursor pushed over the title one; PhaseSlots pops it on cancel.
      if (m_ctx.menus) m_ctx.menus->PushMenu(false);
      OpenSlotList(entry == TITLE_NEW_GAME ? PH_NEW_SLOTS : PH_CONTINUE_SLOTS);
      break;
    case TITLE_CHALLENGE:
      m_manager.m_nGameMode = MODE_CHALLENGE;
      m_manager.m_nRankingMode = rankingKept(MODE_CHALLENGE);
      if (m_ctx.progress) LoadChallengeProgress(m_ctx, *m_ctx.progress);
      LeaveTo(core::SCENE_CHALLENGE);
      break;
    case TITLE_FREE:
      m_manager.m_nGameMode = MODE_FREE;
      m_manager.m_nRankingMode = rankingKept(MODE_FREE);
      // Free play lists stage and replay files together, and PhaseMenu tells them apart with
      // IsReplayFile.
      OpenFileDialog(TXT_OPEN_STAGE, "data\\stg4", {".stg4_", ".rpl4_"});
      break;
    case TITLE_REPLAY:
      m_manager.m_nGameMode = MODE_REPLAY;
      m_manager.m_nRankingMode = 0;
      // Replays are the only list sorted newest first.
      OpenFileDialog(TXT_OPEN_REPLAY, "user_data\\rpl4", {".rpl4_"}, true);
      break;
    case TITLE_OPTIONS: LeaveTo(core::SCENE_OPTION); break;
    case TITLE_QUIT: RequestClose(); break;
    default: break;
  }
}

void cTitleScene::OpenFileDialog(int caption, const std::string& folder,
                                 const std::vector<std::string>& patterns, bool newestFirst) {
  std::vector<std::string> files = ListProjectFiles(folder, patterns);
  if (newestFirst) SortNewestFirst(files);
  m_dialog = std::make_unique<cFileListDialog>(m_ctx.Look(), OwnTextSjis(caption, m_ctx.english), std::move(files));
}

void cTitleScene::OpenSlotList(int phase) {
  // Only a new game with zero slots skips the list. Continuing with zero slots opens an empty
  // list, where confirm does nothing.
  if (phase == PH_NEW_SLOTS && SaveSlotCount(m_ctx) == 0) {
    // A project without save slots starts at once, saving nowhere.
    StartNew(kNoSlot);
    return;
  }
  m_aSlots = ReadSlotList(m_ctx);
  m_slotScroll = {};
  m_nPhase = phase;
}

void cTitleScene::StartNew(int slot) {
  // Fresh story state is built only when progress, system data and world map all exist; the scene
  // leaves to the world map either way.
  if (m_ctx.progress && m_ctx.system && m_ctx.worldMap) StartNewStory(*m_ctx.progress, *m_ctx.system, *m_ctx.worldMap);
  // Autosave is switched on only when a real slot was taken.
  if (m_ctx.progress && slot != kNoSlot) {
    m_ctx.progress->m_nAutoSave = 1;
    m_ctx.progress->m_nSaveSlot = slot;
  }
  LeaveTo(core::SCENE_WORLDMAP);
}

void cTitleScene::PhaseSlots(bool bNewGame) {
  ++m_nFrame;
  if (!m_ctx.pad || !m_ctx.menus) return Draw();
  const input::cInputState& pad = *m_ctx.pad;
  cMenuCursor& c = m_ctx.menus->Top();
  const cListLayout layout{true, kSlotListY, kCellDots, kSlotListX, kSlotListRows, static_cast<int>(m_aSlots.size()),
                           true};
  if (MoveListCursor(pad, m_slotScroll, c, layout)) PlaySystemSound(SE_CURSOR);
  if (pad.m_nButtons & BTN_CONFIRM && !m_aSlots.empty()) {
    // The scroll's index, not the cursor row, picks the slot, because the list can scroll.
    const int slot = m_slotScroll.index;
    const eSlotState state = m_aSlots[static_cast<std::size_t>(slot)].state;
    if (bNewGame) {
      // A used slot is kept; an empty or unreadable one is the player's to take.
      if (state == SLOT_USED) {
        PlaySystemSound(SE_BUZZER);
      } else {
        PlaySystemSound(SE_CONFIRM);
        StartNew(slot);
      }
    } else {
      cGameProgress loaded;
      // Any of these buzzes and stays on the list: a slot not in use, no progress to load into, or
      // a failed read.
      if (state != SLOT_USED || !m_ctx.progress || !LoadStorySave(m_ctx, slot, loaded)) {
        PlaySystemSound(SE_BUZZER);
      } else {
        PlaySystemSound(SE_CONFIRM);
        *m_ctx.progress = loaded;
        if (m_ctx.system) FitContinuedStory(*m_ctx.progress, *m_ctx.system);
        // Continuing binds the progress to the slot it came from, so later saves go back to it.
        // The autosave flag stays as the save had it.
        m_ctx.progress->m_nSaveSlot = slot;
        LeaveTo(core::SCENE_WORLDMAP);
      }
    }
  } else if (pad.m_nButtons & BTN_CANCEL) {
    PlaySystemSound(SE_CANCEL);
    // Pops the cursor that Choose pushed, which puts the title cursor back on its row.
    m_ctx.menus->PopMenu();
    m_nPhase = PH_MENU;
  }
  Draw();
}

void cTitleScene::Draw() {
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (!back) return;
  // The title picture, or a flat fill when it is missing, is redrawn as the background on every
  // frame.
  if (gfx::DDSURFACEDATA* title = m_ctx.Surface(kSurfaceTitle))
    gfx::DDBlt(back, 0, 0, gfx::kScreenW, gfx::kScreenH, title, 0, 0, 0);
  else
    gfx::DDFillRect(back, 0, 0, gfx::kScreenW, gfx::kScreenH, core::kFadeClearColour);
  const int rows = static_cast<int>(m_aShown.size());
  if (m_bPictureMenu) {
    // Each row shows a 32-dot strip picked by entry number, not by row, so hidden entries' strips
    // are skipped; entry 4 reads from y = 128.
    if (gfx::DDSURFACEDATA* pictures = m_ctx.Surface(kSurfaceGameMode))
      for (int i = 0; i < rows; ++i)
        gfx::DDBlt(back, m_nMenuX + kMenuCursorDots, kMenuY + kMenuRowDots * i, pictures->nWidth, kMenuRowDots, pictures,
                   0, kMenuRowDots * m_aShown[static_cast<std::size_t>(i)], gfx::DDBLT_KEYSRC);
  } else if (m_ctx.system) {
    const cDialogLook look = m_ctx.Look();
    // The frame is 32 dots per row plus 2 high, and the text sits half a cell down inside each
    // row.
    DrawWindowFrame(look.window, back, m_nMenuX, kMenuY, m_nBoxWidth, kMenuRowDots * rows + 2);
    if (m_ctx.font)
      for (int i = 0; i < rows; ++i)
        m_ctx.font->Draw(back, m_nMenuX + kMenuCursorDots, kMenuY + kMenuRowDots * i + kCellDots / 2,
                         m_ctx.system->m_TitleMenu[static_cast<std::size_t>(m_aShown[static_cast<std::size_t>(i)])].m_strText);
  }
  // The cursor is the accessory sheet's top-left 32x32 picture. It is drawn at the title row even
  // while a slot list is up.
  if (gfx::DDSURFACEDATA* accessory = m_ctx.Surface(kSurfaceAccessory))
    gfx::DDBlt(back, m_nMenuX, kMenuY + kMenuRowDots * m_nMenuRow, kMenuCursorDots, kMenuCursorDots, accessory, 0, 0,
               gfx::DDBLT_KEYSRC);
  if (m_nPhase == PH_NEW_SLOTS || m_nPhase == PH_CONTINUE_SLOTS)
    DrawSlotList(m_ctx, back, kSlotListX, kSlotListY, m_aSlots, m_slotScroll, m_nFrame);
  // The dialog is painted last so that it lies over everything else.
  if (m_dialog) m_dialog->Paint(back);
}

}  // namespace m4::screens

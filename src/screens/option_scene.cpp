/*
 * Runs the option screen as a scene with a single phase. It lists the items the project enables,
 * and the player moves a menu cursor over them. On an item the player can edit its value in place,
 * type a ranking name in a text field, or leave for the title. Value and SetValue map item ids
 * onto the shared option record, and Apply passes the screen level and effect volume to context
 * callbacks at once. Editing pushes a copy of the cursor onto the menu stack and pops it again on
 * confirm or cancel. The music switch, the save and the menu reset run once, in FadeOut, after the
 * scene manager has moved off this scene.
 */
#include "screens/option_scene.h"

#include <algorithm>

#include "core/report_log.h"
#include "core/scene_manager.h"
#include "data/user_data.h"
#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/game_surfaces.h"
#include "gfx/present_geometry.h"
#include "gfx/surface.h"
#include "platform/text_encoding.h"
#include "screens/own_texts.h"
#include "screens/ranking.h"

namespace m4::screens {

namespace {

constexpr int kOptionTitleY = 32, kTitleCentre = 320;
constexpr int kListY = 96, kOptionRowDots = 16;
constexpr int kLabelX = 64, kValueX = 208, kOptionCursorX = 48, kEditMarkX = 192;
constexpr int kOptionCursorPictureX = 64, kEditCursorPictureX = 80;
// An index into the project's title menu entries.
constexpr int kTitleMenuOptions = 5;  // the title menu entry whose text is the screen's title
constexpr int kRankModeTexts = 4;
// The byte limit is twice the character limit, since a double-byte Shift-JIS character takes two
// bytes.
constexpr int kOptionNameBytes = 2 * kRankNameChars;

}  // namespace

// Items without a numeric value get 0. The screen level runs from 0 to 23 with 24 levels, and
// music is 0 or 1.
int OptionMax(int item) {
  switch (item) {
    case OPT_SCREEN_LEVEL: return kScreenLevels - 1;
    case OPT_MUSIC: return 1;
    case OPT_EFFECT_VOLUME: return data::kMaxSeVolume;
    case OPT_RANKING_MODE: return kRankModeTexts - 1;
    default: return 0;
  }
}

cOptionScene::cOptionScene(core::cSceneManager& manager, const cScreenContext& ctx)
    : cPhasedScene(manager, core::SCENE_OPTION), m_ctx(ctx) {
  SetPhases({[this] { PhaseList(); }});
}

void cOptionScene::Begin() {
  RequestScreenMusic(m_manager, m_ctx.system, MUSIC_OPTIONS);
  // If the surfaces fail to load, the screen closes before the listed items or the cursor are set
  // up.
  if (!m_ctx.LoadSurfaces(gfx::ListSurfaceEntries())) {
    RequestClose();
    return;
  }
  if (m_ctx.menus) m_ctx.menus->ResetMenu();
  // Only enabled items are listed; with none, the first.
  m_aListed.clear();
  // Row r of the menu shows item m_aListed[r], so hidden items shift the later ones up. The scan
  // stops at the shorter of kOptionItems and the project's option menu.
  if (m_ctx.system)
    for (int i = 0; i < kOptionItems && i < static_cast<int>(m_ctx.system->m_OptionMenu.size()); ++i)
      if (m_ctx.system->m_OptionMenu[static_cast<size_t>(i)].m_nShown) m_aListed.push_back(i);
  // The list is never empty, which PhaseList relies on when it indexes m_aListed.
  if (m_aListed.empty()) m_aListed.push_back(OPT_SCREEN_LEVEL);
  m_bEditing = false;
  m_bLeft = false;
}

int cOptionScene::Value(int item) const {
  const data::cOption* o = m_ctx.option;
  // Without an option record every value reads as 0, and SetValue ignores writes.
  if (!o) return 0;
  switch (item) {
    case OPT_SCREEN_LEVEL: return o->m_nScreenLevel;
    case OPT_MUSIC: return o->m_nBgm;
    case OPT_EFFECT_VOLUME: return o->m_nSeVolume;
    case OPT_RANKING_MODE: return o->m_nRankingMode;
    default: return 0;
  }
}

void cOptionScene::SetValue(int item, int value) {
  data::cOption* o = m_ctx.option;
  if (!o) return;
  switch (item) {
    case OPT_SCREEN_LEVEL: o->m_nScreenLevel = value; break;
    case OPT_MUSIC: o->m_nBgm = value; break;
    case OPT_EFFECT_VOLUME: o->m_nSeVolume = value; break;
    case OPT_RANKING_MODE: o->m_nRankingMode = value; break;
    default: break;
  }
}

// The screen level and the effect volume take effect at once; the music switch
// as the screen is left.
void cOptionScene::Apply(int item) {
  // Music is not applied here; FadeOut switches it from m_nBgm.
  if (item == OPT_SCREEN_LEVEL && m_ctx.applyScreenLevel) m_ctx.applyScreenLevel(Value(item));
  if (item == OPT_EFFECT_VOLUME && m_ctx.setEffectVolume) m_ctx.setEffectVolume(Value(item));
}

std::string cOptionScene::ValueText(int item) const {
  switch (item) {
    case OPT_MUSIC: return Value(item) ? "ON" : "OFF";
    case OPT_RANKING_MODE: {
      const int mode = Value(item);
      // A mode that has no project text is shown as its number.
      if (m_ctx.system && mode >= 0 && mode < static_cast<int>(m_ctx.system->m_RankModeTexts.size()))
        return m_ctx.system->m_RankModeTexts[static_cast<size_t>(mode)];
      return std::to_string(mode);
    }
    case OPT_RANKING_NAME: return m_ctx.option ? m_ctx.option->m_strRankingName : std::string();
    case OPT_LEAVE: return {};
    default: return std::to_string(Value(item));
  }
}

void cOptionScene::PhaseList() {
  ++m_nFrame;
  // Without a pad or a menu stack the screen only draws.
  if (!m_ctx.pad || !m_ctx.menus) return Draw();
  const input::cInputState& pad = *m_ctx.pad;
  // While the name field is open it takes all input and the list does not move. Only DLG_CHOSEN
  // stores the typed name; any other result except DLG_OPEN closes the field without storing.
  if (m_nameField) {
    const eDialogResult r = m_nameField->Frame(pad, nullptr);
    if (r == DLG_CHOSEN && m_ctx.option) m_ctx.option->m_strRankingName = m_nameField->Text();
    if (r != DLG_OPEN) m_nameField.reset();
    return Draw();
  }
  cMenuCursor& c = m_ctx.menus->Top();
  // The clamp keeps the index inside m_aListed even if the cursor row lies outside the list.
  const int row = std::clamp(c.row, 0, static_cast<int>(m_aListed.size()) - 1);
  const int item = m_aListed[static_cast<size_t>(row)];
  if (m_bEditing) {
    const int max = OptionMax(item);
    int v = Value(item);
    // Up raises the value and down lowers it, wrapping at both ends: for the screen level, 23 goes
    // up to 0 and 0 goes down to 23.
    if (pad.m_nDirections & input::DIR_UP) v = v >= max ? 0 : v + 1;
    if (pad.m_nDirections & input::DIR_DOWN) v = v <= 0 ? max : v - 1;
    // The value is written and applied only when it actually changed this frame.
    if (v != Value(item)) {
      SetValue(item, v);
      Apply(item);
    }
    // Confirm keeps the new value, and popping returns to the cursor of the list level.
    if (pad.m_nButtons & BTN_CONFIRM) {
      PlaySystemSound(SE_CONFIRM);
      m_ctx.menus->PopMenu();
      m_bEditing = false;
    } else if (pad.m_nButtons & BTN_CANCEL) {
      // Back to the value from before the edit, applied again.
      PlaySystemSound(SE_CANCEL);
      // m_nOldValue was recorded when editing began.
      SetValue(item, m_nOldValue);
      Apply(item);
      m_ctx.menus->PopMenu();
      m_bEditing = false;
    }
    return Draw();
  }
  // The grid has one column with a column step of 0, so x stays at kOptionCursorX and the row
  // wraps between top and bottom.
  if (MoveGridCursor(pad, c, kOptionCursorX, kListY, 0, kOptionRowDots, 1, static_cast<int>(m_aListed.size())))
    pad.CursorSound(kAxisVertical, SE_CURSOR);
  if (pad.m_nButtons & BTN_CONFIRM) {
    PlaySystemSound(SE_CONFIRM);
    // Only the four items up to OPT_RANKING_MODE have a value range, in enum order.
    if (item <= OPT_RANKING_MODE) {
      m_nOldValue = Value(item);
      // The editing cursor stays on the item's row.
      m_ctx.menus->PushMenu(true);
      m_bEditing = true;
    } else if (item == OPT_RANKING_NAME) {
      // The field starts with the current ranking name and its caption in the language the context
      // selects.
      m_nameField = std::make_unique<cTextField>(m_ctx.Look(), OwnTextSjis(TXT_NAME_ENTRY, m_ctx.english),
                                                 m_ctx.option ? m_ctx.option->m_strRankingName : std::string(),
                                                 kOptionNameBytes);
      m_nameField->LimitChars(kRankNameChars);
      m_nameField->SelectAll();
      m_ctx.PointAt(*m_nameField);
    } else {
      // Any other listed item, in practice OPT_LEAVE, returns to the title.
      LeaveTo(core::SCENE_TITLE);
    }
  } else if (pad.m_nButtons & BTN_CANCEL) {
    PlaySystemSound(SE_CANCEL);
    LeaveTo(core::SCENE_TITLE);
  }
  Draw();
}

void cOptionScene::Draw() {
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (!back) return;
  gfx::DDFillRect(back, 0, 0, gfx::kScreenW, gfx::kScreenH, core::kFadeClearColour);
  const cDialogLook look = m_ctx.Look();
  DrawWindowFrame(look.window, back, 1, 1, gfx::kScreenW - 2, gfx::kScreenH - 2);
  gfx::cFont* font = m_ctx.font;
  if (font && m_ctx.system) {
    const auto& menu = m_ctx.system->m_TitleMenu;
    const std::string title = kTitleMenuOptions < static_cast<int>(menu.size())
                                  ? menu[static_cast<size_t>(kTitleMenuOptions)].m_strText
                                  : platform::Utf8ToCp932("オプション");
    int w = 0, h = 0;
    font->Measure(title, w, h);
    font->Draw(back, kTitleCentre - w / 2, kOptionTitleY, title);
    // The font's special-character setting is saved, turned off for the list, and restored
    // afterwards, so other drawing keeps its setting.
    const bool special = font->Settings().bSpecialChars;
    font->SetSpecialChars(false);
    for (size_t r = 0; r < m_aListed.size(); ++r) {
      const int item = m_aListed[r];
      const int y = kListY + kOptionRowDots * static_cast<int>(r);
      // An item without a project label still has its value drawn.
      if (static_cast<size_t>(item) < m_ctx.system->m_OptionMenu.size())
        font->Draw(back, kLabelX, y, m_ctx.system->m_OptionMenu[static_cast<size_t>(item)].m_strText);
      font->Draw(back, kValueX, y, ValueText(item));
    }
    font->SetSpecialChars(special);
  }
  if (look.accessory && look.accessory->lpPixels && m_ctx.menus) {
    // While editing, Top() is the pushed copy of the cursor, so its row is still the edited item's
    // row.
    const int y = kListY + kOptionRowDots * m_ctx.menus->Top().row;
    // The accessory picture supplies both cursor images, and the picture x chooses the editing or
    // the normal one. While editing, a 16-dot mark at 192 ends exactly at the value column at 208.
    gfx::DDBlt(back, kOptionCursorX, y, kOptionRowDots, kOptionRowDots, look.accessory, m_bEditing ? kEditCursorPictureX : kOptionCursorPictureX,
               0, gfx::DDBLT_KEYSRC);
    if (m_bEditing)
      gfx::DDBlt(back, kEditMarkX, y, kOptionRowDots, kOptionRowDots, look.accessory, kOptionCursorPictureX, 0, gfx::DDBLT_KEYSRC);
  }
  // The name field is painted last, over the list.
  if (m_nameField) m_nameField->Paint(back);
}

void cOptionScene::FadeOut() {
  cPhasedScene::FadeOut();
  // m_bLeft makes the work below run only once. While the manager still reports the option scene,
  // the fade has not finished.
  if (m_bLeft || m_manager.m_nCurrentKind == core::SCENE_OPTION) return;  // still fading
  // Faded out and cleared: the music switch applies now, and the title asks
  // for its music again.
  m_bLeft = true;
  // Any nonzero m_nBgm switches the music on.
  if (m_ctx.switchMusic && m_ctx.option) m_ctx.switchMusic(m_ctx.option->m_nBgm != 0);
  m_manager.m_nLastMusic = -1;
  // A failed save is only reported; leaving the screen goes ahead.
  if (m_ctx.saveOption && !m_ctx.saveOption()) core::ReportLine("Option.dat could not be written");
  if (m_ctx.menus) m_ctx.menus->ResetMenu();
}

}  // namespace m4::screens

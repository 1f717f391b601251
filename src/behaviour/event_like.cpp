// The event-like commands that act on the stage as a whole or on the
// character's looks: stage clear, game wait, vanishing, items, the graphic,
// the base animation set, animations, background layers, sounds and music.
#include <algorithm>
#include <cstdint>

#include "core/report_log.h"
#include "behaviour/commands.h"
#include "behaviour/flows.h"
#include "behaviour/handlers.h"
#include "data/common_palette.h"
#include "data/database.h"
#include "gfx/effect_timer.h"
#include "stage/item.h"

namespace m4::behaviour {

namespace {

using gfx::kFramesPerTenth;
// "ステージクリア" facing 2: "ステージクリア時の向きと同じ".
constexpr int kFacingAsNow = 2;

// The palette choice of "グラフィックの変更".
enum ePaletteChoice : int { PALETTE_COMMON = 0, PALETTE_STAGE = 1 };

// "背景の変更": what happens to the layer.
enum eLayerChange : int { LAYER_SHOW = 0, LAYER_HIDE = 1, LAYER_TOGGLE = 2 };

const std::vector<data::cCharaDef>* PaletteCharas(const stage::cStageWorld& w, int choice) {
  if (choice == PALETTE_COMMON) return &w.CommonPalette().m_Charas;
  if (choice == PALETTE_STAGE && w.m_pStage) return &w.m_pStage->m_Charas;
  return nullptr;
}

}  // namespace

int StageClear(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  core::TraceFormat("stage clear: mode %d stage %d", Param(cmd, 0), Param(cmd, 1));
  // Where the run goes next is the run flow's to decide; it reads the order here.
  stage::cClearRequest& r = w.m_clearRequest;
  r.made = true;
  r.kind = Param(cmd, 0);
  r.number = Param(cmd, 1);
  r.path = cmd.m_strText;
  r.mapMove = Param(cmd, 2) != 0;
  r.mapX = Param(cmd, 3);
  r.mapY = Param(cmd, 4);
  r.entryOverride = Param(cmd, 5) != 0;
  r.entryX = Param(cmd, 6);
  r.entryY = Param(cmd, 7);
  r.entryFacing = Param(cmd, 8) == kFacingAsNow ? c.m_nDirection : Param(cmd, 8);
  w.m_nStageEndRequest = 1;
  return 1;
}

int GameWait(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  if (w.hooks.gameWait) w.hooks.gameWait(std::max(0, Param(cmd, 0)) * kFramesPerTenth);
  return 0;
}

// The follow-up flag: in a flow, the flow's hold flag (a confirm-closed
// message finished just before); in an event list, every message but the first.
int ShowMessage(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  if (!w.hooks.message) return 0;
  stage::cMessageArgs args{};
  for (size_t i = 0; i < args.size(); ++i) args[i] = Param(cmd, i);
  bool followUp = false;
  if (w.m_nEventListMessages >= 0) {
    followUp = w.m_nEventListMessages++ > 0;
  } else if (const cFlowInst* inst = w.m_pCurrentChara == &c ? w.m_pCurrentFlow : nullptr) {
    followUp = inst->hold;
  }
  w.hooks.message(c, args, cmd.m_strText, followUp);
  return 0;
}

int Vanish(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  const int what = Param(cmd, 0), id = Param(cmd, 1), all = Param(cmd, 2);
  if (what != 0) {
    // Items are told apart by their field 6; flagged, since the item list may
    // be being walked (an item's own commands run during the pick-up).
    for (auto& item : w.m_items)
      if (!item->m_bHeld && item->m_def.m_n6 == id && (all || item->m_bOnScreen)) item->m_bRemoveMark = true;
    return 0;
  }
  bool others = false;
  auto affect = [&](stage::cChara& t) {
    if (t.m_bVanished || t.m_def.m_nCid != id) return;
    if (!all && !t.m_bOnScreen) return;
    if (t.IsHero())
      t.m_nHp = 0;
    else
      t.m_bRemoveMark = 1;
    if (&t != &c) others = true;
  };
  if (stage::cHero* hero = w.Hero()) affect(*hero);
  for (auto& npc : w.m_charas) affect(*npc);
  if (others || c.m_bRemoveMark) w.m_nPendingStatus = 1;
  return 0;
}

int TakeItem(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  stage::cHero* hero = w.Hero();
  if (!hero) return 0;
  if (!w.hooks.takeItem) {
    NotRunYet(0, CMD_TAKE_ITEM);
    return 0;
  }
  const int r = w.hooks.takeItem(*hero, Param(cmd, 0), Param(cmd, 1));
  if (r != 0) w.m_nStageEndRequest = r;
  return r;
}

// The character takes the picture (sheet, sheet family and first cell) of a
// character definition of the common or the stage palette, its first cell
// shifted by the command's offset. Entry 0 is the palette's none entry: a
// number outside 1 .. the palette's length changes nothing.
int ChangeGraphic(stage::cChara& c, data::cFlowCmd& cmd) {
  const std::vector<data::cCharaDef>* charas = PaletteCharas(c.World(), Param(cmd, 0));
  const int number = Param(cmd, 1);
  if (!charas || number < 1 || static_cast<size_t>(number) >= charas->size()) return 0;
  const data::cCharaDef& from = (*charas)[static_cast<size_t>(number)];
  c.m_def.m_nPicture = from.m_nPicture;
  c.m_def.m_nPictureKind = from.m_nPictureKind;
  const int offset = from.m_nPictureOffset + Param(cmd, 2);
  c.m_def.m_nPictureOffset = static_cast<int16_t>(std::clamp(offset, 0, static_cast<int>(INT16_MAX)));
  return 0;
}

int ChangeAnimeSet(stage::cChara& c, data::cFlowCmd& cmd) {
  const int set = Param(cmd, 0);
  const stage::cStageWorld& w = c.World();
  const data::cDatabase& db = w.Db();
  c.m_def.m_nAnimeSet = static_cast<int16_t>(std::clamp(set, -32768, 32767));
  c.m_anim.SetTable(stage::CharaAnimationTable(db, set));
  c.m_anim.Set(c.IsWalker() ? stage::ANIM_STAND : stage::ANIM_FLY, true);
  return 0;
}

// Animation parameter 0 of the character's table, played parameter 1 times
// through (at least once), tagged with the flow instance that runs the
// command (0 for an event list, which has none).
int PlayAnime(stage::cChara& c, data::cFlowCmd& cmd) {
  const stage::cStageWorld& w = c.World();
  const cFlowInst* inst = w.m_pCurrentChara == &c ? w.m_pCurrentFlow : nullptr;
  PlayCmdAnim(c, inst ? inst->serial : 0, Param(cmd, 0), Param(cmd, 1));
  return 0;
}

// Background layer parameter 0 (from 1) shown, hidden or toggled.
int ChangeBackground(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  const int layer = Param(cmd, 0) - 1;
  const int layers = w.m_pStage ? static_cast<int>(w.m_pStage->m_Layers.size()) : 0;
  if (layer < 0 || layer >= std::min(layers, stage::kBackgroundLayers)) return 0;
  uint8_t& hidden = w.m_abLayerHidden[static_cast<size_t>(layer)];
  switch (Param(cmd, 1)) {
    case LAYER_SHOW: hidden = 0; break;
    case LAYER_HIDE: hidden = 1; break;
    case LAYER_TOGGLE: hidden = hidden ? 0 : 1; break;
    default: break;
  }
  return 0;
}

int PlaySoundEffect(stage::cChara& c, data::cFlowCmd& cmd) {
  const int s = Param(cmd, 0);
  if (s <= 0) return 0;
  if (cmd.m_nSoundOnScreen && !c.m_bOnScreen) return 0;
  c.World().PlaySound(s + kProjectSoundBase);
  return 0;
}

int PlayMusic(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  if (w.hooks.playMusic)
    w.hooks.playMusic(Param(cmd, 0), Param(cmd, 1));
  else
    NotRunYet(0, CMD_MUSIC);
  return 0;
}

}  // namespace m4::behaviour

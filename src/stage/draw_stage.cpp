// The stage's picture: background layers, blocks, characters by Z layer, the
// pop-up list, the status bar, the time display and the caption line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "data/database.h"
#include "data/system_data.h"
#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/surface.h"
#include "stage/background_layer.h"
#include "stage/chara.h"
#include "stage/game_scene.h"
#include "stage/npc_pass.h"
#include "stage/item.h"
#include "stage/picture_families.h"
#include "stage/shot.h"

namespace m4::stage {

namespace {

constexpr int kClearColour = 16;
constexpr int kCellsX = 21, kCellsY = 16;
constexpr int kShotSheet = 20;  // its mirrored copy follows

int ScreenPos(double world, double scroll) { return static_cast<int>(std::floor(world - scroll)); }

}  // namespace

void cGameScene::DrawLayers(bool front, bool bFrozen) {
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (!back) return;
  const auto& layers = m_world.m_pStage->m_Layers;
  bool drawnAny = false;
  for (size_t i = 0; i < layers.size() && i < kBackgroundLayers; ++i) {
    const cLayerView v = ViewOf(layers[i]);
    if (v.front != front || !v.enabled || m_world.m_abLayerHidden[i]) continue;
    if (v.solid) {
      gfx::DDFillRect(back, 0, 0, kScreenWidth, kScreenHeight, static_cast<std::uint32_t>(v.colour));
      drawnAny = true;
      continue;
    }
    gfx::DDSURFACEDATA* pic = Surface(kFirstLayerEntry + static_cast<int>(i));
    if (!pic || pic->nWidth <= 0 || pic->nHeight <= 0) continue;
    const double ox = (m_world.m_scroll[0].m_dPos - kBorderDots) * layers[i].m_dRatioX + m_adLayerOffset[i * 2];
    const double oy = (m_world.m_scroll[1].m_dPos - kBorderDots) * layers[i].m_dRatioY + m_adLayerOffset[i * 2 + 1];
    const int sx = WrapInto(ox, pic->nWidth), sy = WrapInto(oy, pic->nHeight);
    // The first picture drawn covers the screen whole; later ones let it show through.
    const std::uint32_t flags = drawnAny || front ? gfx::DDBLT_KEYSRC : 0;
    for (int y = -sy; y < kScreenHeight; y += pic->nHeight)
      for (int x = -sx; x < kScreenWidth; x += pic->nWidth) gfx::DDBlt(back, x, y, pic->nWidth, pic->nHeight, pic, 0, 0, flags);
    drawnAny = true;
  }
  if (!front && !drawnAny) gfx::DDFillRect(back, 0, 0, kScreenWidth, kScreenHeight, kClearColour);
  (void)bFrozen;
}

// The blocks of one draw layer under the screen: each from its family's sheet
// (cells in columns of 15), with its overlay from the block sheet over it.
void cGameScene::DrawBlocks(int layer) {
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (!back) return;
  const cPictureSources pictures = Pictures();
  const double sx = m_world.m_scroll[0].m_dPos, sy = m_world.m_scroll[1].m_dPos;
  const int col0 = static_cast<int>(std::floor(sx / kBlockDots)), row0 = static_cast<int>(std::floor(sy / kBlockDots));
  const cBlockMap& map = m_world.m_map;
  const auto& appearance = m_world.hooks.blockAppearance;
  for (int r = 0; r < kCellsY; ++r) {
    const int row = row0 + r;
    if (row < 0 || row >= map.Rows()) continue;
    for (int c = 0; c < kCellsX; ++c) {
      const int col = col0 + c;
      if (col < 0 || col >= map.Stride()) continue;
      cBlockCell& cell = m_world.m_map.Cell(col, row);
      const data::cBlock& b = cell.block;
      if (cell.Empty() || b.m_nLayer != layer || b.m_nHidden) continue;
      if (appearance && !(b.m_nAppearOnce && cell.appeared)) {
        if (!appearance(cell)) continue;
        if (b.m_nAppearOnce) cell.appeared = 1;
      }
      const int x = col * kBlockDots - static_cast<int>(std::floor(sx)), y = row * kBlockDots - static_cast<int>(std::floor(sy));
      cPictureCell pc;
      if (ResolvePicture(pictures, b.m_nPictureKind, b.m_nPicturePage, b.m_nPicture, false, pc, true))
        gfx::DDBlt(back, x, y, kBlockDots, kBlockDots, pc.sheet, pc.sx, pc.sy, gfx::DDBLT_KEYSRC);
      if (b.m_nOverlay && ResolvePicture(pictures, PIC_BLOCK, 1, b.m_nOverlayIndex, false, pc, true))
        gfx::DDBlt(back, x, y, kBlockDots, kBlockDots, pc.sheet, pc.sx, pc.sy, gfx::DDBLT_KEYSRC);
    }
  }
}

// A character's sprite: its family's sheet (the mirrored copy when it faces
// left) and the cell its picture offset and animation pick. The cell grows by
// the giant scale; a cell larger than a block (an extra bitmap's unit) stands
// on the bottom of the character's cell, centred on it.
bool cGameScene::SpriteOf(cChara& c, int picture, gfx::cSpriteDraw& out) const {
  const data::cCharaDef& def = c.m_def;
  const int kind = def.m_nPictureKind;
  if (def.m_nPicture < 1 || kind < 0 || kind >= kPictureKinds) return false;
  int cell = def.m_nPictureOffset + std::max(0, picture);
  const auto& sets = m_world.Db().m_AnimeSets;
  if (def.m_nAnimeSet >= 0 && static_cast<size_t>(def.m_nAnimeSet) < sets.size()) {
    const data::cAnimeSet& set = sets[static_cast<size_t>(def.m_nAnimeSet)];
    if (def.m_nInvincible) cell += set.m_nInvincibleOffset;
    if (c.IsBlockChara()) cell += set.m_nBlockOffset;
    if (c.m_bFlying) cell += set.m_nFlyerOffset;
  }
  // A paged family takes the picture number as its sheet; the others as their first cell.
  int page = def.m_nPicture;
  if (!kPictureFamilies[kind].paged) cell += std::exchange(page, 1);
  cPictureCell pc;
  if (!ResolvePicture(Pictures(), kind, page, cell, c.m_nDirection == 0, pc)) return false;
  out.sheet = pc.sheet;
  out.backSide = pc.other;
  out.sx = pc.sx;
  out.sy = pc.sy;
  out.w = out.h = pc.size;
  out.giant = c.Giant();
  const int span = kBlockDots * out.giant, drawn = pc.size * out.giant;
  out.x = ScreenPos(c.m_dX - c.m_body.offX, m_world.m_scroll[0].m_dPos) + (span - drawn) / 2;
  out.y = ScreenPos(c.m_dY - c.m_body.offY, m_world.m_scroll[1].m_dPos) + span - drawn;
  out.transparent = true;
  return true;
}

cPictureSources cGameScene::Pictures() const {
  cPictureSources src;
  src.surfaces = m_source.surfaces;
  src.extra = const_cast<cExtraSheets*>(&m_extraSheets);
  return src;
}

// The sprite blit, or the character effect in its place while one runs. A
// transparent character shows only its effects; its mark is drawn either way.
void cGameScene::DrawChara(cChara& c, bool bFrozen) {
  const int picture = bFrozen ? c.m_anim.Current() : c.m_anim.Advance();
  gfx::cSpriteDraw s;
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (back && SpriteOf(c, picture, s)) {
    if (c.m_effect.number)
      gfx::DrawCharaEffect(c.m_effect, back, s, m_effects.Scratch());
    else if (c.m_def.m_nTransparent)
      ;
    else if (s.giant == 1)
      gfx::DDBlt(back, s.x, s.y, s.w, s.h, s.sheet, s.sx, s.sy, gfx::DDBLT_KEYSRC);
    else
      gfx::DDBltStretch(back, s.x, s.y, s.w * s.giant, s.h * s.giant, s.sheet, s.sx, s.sy, s.w, s.h, gfx::DDBLT_KEYSRC);
  }
  if (back && c.m_def.m_nShowMark && !c.m_bVanished) DrawMark(c, back);
  if (m_bEffectsAdvance && c.m_effect.number) c.m_effect.Advance();
}

// A character's mark: its cell of the mark sheet, standing on the top of the
// character's cell, centred on it (unmirrored: marks read the same either way).
void cGameScene::DrawMark(const cChara& c, gfx::DDSURFACEDATA* back) {
  cPictureCell pc;
  if (!ResolvePicture(Pictures(), PIC_MARK, 1, c.m_def.m_nMark, false, pc)) return;
  const int span = kBlockDots * c.Giant();
  const int x = ScreenPos(c.m_dX - c.m_body.offX, m_world.m_scroll[0].m_dPos) + (span - pc.size) / 2;
  const int y = ScreenPos(c.m_dY - c.m_body.offY, m_world.m_scroll[1].m_dPos) - pc.size;
  gfx::DDBlt(back, x, y, pc.size, pc.size, pc.sheet, pc.sx, pc.sy, gfx::DDBLT_KEYSRC);
}

// Characters whose death animation has ended leave the list; the others are
// sorted into their Z layers (list order kept within a layer).
void cGameScene::SortForDrawing(bool allLayers) {
  {
    cNpcPass pass(*this);
    while (cNpc* c = pass.Next()) {
      if (!c->m_bVanished) continue;
      // Kept for its death animation until that has ended; otherwise the
      // animation goes on in the character-effect list.
      if (!c->m_effect.number)
        RemoveNpc(c);
      else if (!m_world.Switch(data::SYS_DEAD_KEEP_ANIMATION))
        RemoveDead(c);
    }
  }
  for (auto& layer : m_drawLayers) layer.clear();
  for (auto& c : m_world.m_charas) {
    const int z = allLayers ? 0 : std::clamp<int>(c->m_def.m_nZ, 0, kZLayers - 1);
    m_drawLayers[static_cast<size_t>(z)].push_back(c.get());
  }
}

void cGameScene::DrawLayerPass(int z, bool allLayers, bool bFrozen) {
  cHero* hero = m_world.Hero();
  if (hero && (allLayers || hero->m_def.m_nZ == z)) {
    if (!hero->m_bVanished || hero->m_effect.number) DrawChara(*hero, bFrozen);  // alive, or playing its death effect
    // Without a death animation, or once it has drawn its end, the death is settled after this draw.
    if (hero->m_bVanished && !hero->m_effect.number) m_bSettlePending = true;
  }
  for (auto& item : m_world.m_items)
    if (!item->m_bHeld && !item->m_bRemoveMark && item->m_bActivated && (allLayers || item->m_def.m_nZ == z) && OnScreen(item->Box()))
      DrawItem(*item);
  for (cNpc* c : m_drawLayers[static_cast<size_t>(z)]) {
    if (c->m_bOnScreen && OnScreen(*c))
      DrawChara(*c, bFrozen);
    else if (m_bEffectsAdvance && c->m_effect.number)
      c->m_effect.Advance();  // an effect off the screen still runs to its end
  }
  for (auto& shot : m_world.m_shots)
    if ((allLayers || shot->m_def.z == z) && OnScreen(shot->Box())) DrawShot(*shot);
}

// A shot's cell of the shot sheet (mirrored when it faces left), centred on
// its body box. Swords have their own pictures, which this sheet does not hold.
void cGameScene::DrawShot(const cShot& s) {
  if (s.IsSword()) return DrawSword(s);
  if (s.m_def.picture < 1) return;
  gfx::DDSURFACEDATA* sheet = Surface(kShotSheet + (s.m_nDirection == 0 ? 1 : 0));
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (!sheet || !back) return;
  const int cell = s.m_def.picture - 1;
  const int columns = std::max(1, sheet->nWidth / kShotCell);
  const int x = ScreenPos(s.CentreX() - kShotCell / 2.0, m_world.m_scroll[0].m_dPos);
  const int y = ScreenPos(s.CentreY() - kShotCell / 2.0, m_world.m_scroll[1].m_dPos);
  gfx::DDBlt(back, x, y, kShotCell, kShotCell, sheet, (cell % columns) * kShotCell, (cell / columns) * kShotCell,
             gfx::DDBLT_KEYSRC);
}

// A sword's frame picture over its hit box, grown with the box when the sword
// is scaled (the sheet rules are in sword_sheets.h).
void cGameScene::DrawSword(const cShot& s) {
  const auto& types = m_world.Db().m_SwordTypes;
  const int type = s.m_def.swordNumber;
  if (type < 1 || static_cast<size_t>(type) >= types.size()) return;
  const auto& frames = types[static_cast<size_t>(type)].m_Frames;
  if (s.m_nFrame < 0 || static_cast<size_t>(s.m_nFrame) >= frames.size()) return;
  const cSwordFrameView f = SwordFrame(frames[static_cast<size_t>(s.m_nFrame)]);
  const bool upright = f.place == SWORD_ABOVE || f.place == SWORD_BELOW;
  const bool left = s.m_nDirection == 0;
  const int sheetKind = upright ? (left ? SWORD_SHEET_UPRIGHT_MIRRORED : SWORD_SHEET_UPRIGHT)
                                : (left ? SWORD_SHEET_SIDE_MIRRORED : SWORD_SHEET_SIDE);
  gfx::DDSURFACEDATA* sheet = m_swordSheets.Sheet(type, sheetKind);
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  if (!sheet || !back || f.width < 1 || f.height < 1 || f.picture < 0) return;
  const int columns = sheet->nWidth / f.width;
  if (columns < 1) return;
  const int sx = (f.picture % columns) * f.width, sy = (f.picture / columns) * f.height;
  if (sy + f.height > sheet->nHeight) return;
  const int x = ScreenPos(s.m_dX, m_world.m_scroll[0].m_dPos);
  const int y = ScreenPos(s.m_dY, m_world.m_scroll[1].m_dPos);
  const int w = s.m_nWidth, h = s.m_nHeight;
  if (w == f.width && h == f.height)
    gfx::DDBlt(back, x, y, w, h, sheet, sx, sy, gfx::DDBLT_KEYSRC);
  else if (w > 0 && h > 0)
    gfx::DDBltStretch(back, x, y, w, h, sheet, sx, sy, f.width, f.height, gfx::DDBLT_KEYSRC);
}

// An item's picture, centred on its body box and grown by its giant scale: a
// paged family takes the picture number as its sheet and the picture
// parameter as the cell; the others count the cell from the picture number.
void cGameScene::DrawItem(const cItem& item) {
  const data::cItemDef& def = item.m_def;
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  const int kind = def.m_nPictureKind;
  if (def.m_nPicture < 1 || !back || kind < 0 || kind >= kPictureKinds) return;
  const bool paged = kPictureFamilies[kind].paged;
  cPictureCell pc;
  if (!ResolvePicture(Pictures(), kind, paged ? def.m_nPicture : 1,
                      paged ? def.m_nPictureParam : def.m_nPicture + def.m_nPictureParam, false, pc))
    return;
  const int g = item.Giant();
  const int size = pc.size * g;
  const double cx = item.m_dX + item.m_nWidth / 2.0, cy = item.m_dY + item.m_nHeight / 2.0;
  const int x = ScreenPos(cx - size / 2.0, m_world.m_scroll[0].m_dPos);
  const int y = ScreenPos(cy - size / 2.0, m_world.m_scroll[1].m_dPos);
  if (g == 1)
    gfx::DDBlt(back, x, y, pc.size, pc.size, pc.sheet, pc.sx, pc.sy, gfx::DDBLT_KEYSRC);
  else
    gfx::DDBltStretch(back, x, y, size, size, pc.sheet, pc.sx, pc.sy, pc.size, pc.size, gfx::DDBLT_KEYSRC);
}

// The effects that outlived their characters, each removed when it ends.
void cGameScene::DrawCharaEffectList() {
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  for (auto it = m_charaEffectList.begin(); it != m_charaEffectList.end();) {
    cEffectGhost& g = *it;
    if (back) {
      gfx::cSpriteDraw s = g.sprite;
      s.x = ScreenPos(g.worldX, m_world.m_scroll[0].m_dPos);
      s.y = ScreenPos(g.worldY, m_world.m_scroll[1].m_dPos);
      gfx::DrawCharaEffect(g.run, back, s, m_effects.Scratch());
    }
    if (m_bEffectsAdvance && !g.run.Advance()) {
      it = m_charaEffectList.erase(it);
      continue;
    }
    ++it;
  }
}

void cGameScene::DrawTime(bool bTimeWarning) {
  if (m_world.m_nNoTimeLimit) return;
  const int warning = m_world.m_pStage->Field(data::STG_TIME_WARNING);
  const int left = m_world.m_nTimeLeft;
  if (bTimeWarning && left >= 1 && left <= warning && m_nSecondCounter == 0) m_world.PlaySound(13);
  if (!m_source.font || !gfx::DDBackBuffer()) return;
  char text[8];
  std::snprintf(text, sizeof text, "%03d", std::clamp(left, 0, 999));
  m_source.font->Draw(gfx::DDBackBuffer(), 272, 24, text);
}

void cGameScene::DrawCaption() {
  const auto& texts = m_world.System().m_Texts;
  const size_t index = m_source.directPlay ? 27 : m_source.fromEditor ? 26 : texts.size();
  if (!m_source.font || !gfx::DDBackBuffer() || index >= texts.size() || texts[index].empty()) return;
  int w = 0, h = 0;
  m_source.font->Measure(texts[index], w, h);
  m_source.font->Draw(gfx::DDBackBuffer(), (kScreenWidth - w) / 2, 456, texts[index]);
}

void cGameScene::DrawStage(bool bPlaying, bool bFrozen, bool bTimeWarning, bool bCaption) {
  if (!m_world.m_pStage) return;
  ++m_nDraws;
  m_bSettlePending = false;
  const auto& layers = m_world.m_pStage->m_Layers;
  if (!bFrozen) {
    for (size_t i = 0; i < layers.size() && i < kBackgroundLayers; ++i) {
      gfx::DDSURFACEDATA* pic = Surface(kFirstLayerEntry + static_cast<int>(i));
      const int w = pic ? pic->nWidth : 0, h = pic ? pic->nHeight : 0;
      AdvanceLayerOffset(layers[i], w, h, m_adLayerOffset[i * 2], m_adLayerOffset[i * 2 + 1]);
    }
  }
  m_bEffectsAdvance = m_nPhase != GS_PAUSE && !m_bHoldEffects;
  gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
  const double scrollX = m_world.m_scroll[0].m_dPos, scrollY = m_world.m_scroll[1].m_dPos;
  DrawLayers(false, bFrozen);
  if (!bPlaying && m_nPhase == GS_PAUSE && m_world.Switch(data::SYS_PAUSE_HIDES_STAGE)) {
    DrawLayers(true, bFrozen);
    m_effects.DrawTint(back);
    return;
  }
  m_effects.DrawObjects(FXL_BACK, back, scrollX, scrollY, m_bEffectsAdvance);
  DrawBlocks(0);
  const bool zLayers = m_world.m_pStage->Field(data::STG_Z_LAYERS) != 0;
  SortForDrawing(!zLayers);
  for (int z = 0; z < (zLayers ? kZLayers : 1); ++z) DrawLayerPass(z, !zLayers, bFrozen);
  DrawBlocks(1);
  DrawLayers(true, bFrozen);
  DrawSpotlight();
  m_effects.DrawObjects(FXL_FRONT, back, scrollX, scrollY, m_bEffectsAdvance);
  DrawCharaEffectList();
  DrawPictures();
  DrawPopups(bFrozen);
  if (m_effects.Screen().number) {
    gfx::cScreenEffectInputs in;
    if (cHero* hero = m_world.Hero()) {
      in.heroCx = ScreenPos(hero->CentreX(), scrollX);
      in.heroCy = ScreenPos(hero->CentreY(), scrollY);
    }
    in.drawBackground = [this] { DrawBackgroundOnly(); };
    m_effects.DrawScreen(back, in, m_bEffectsAdvance);
  }
  DrawStatusBar();
  DrawTime(bTimeWarning);
  if (bCaption) DrawCaption();
  m_effects.DrawTint(back);
  // The death is settled only in play: a hero that fell as the stage ended
  // stays fallen, and a frozen picture drawn inside a command changes nothing.
  if (m_bSettlePending && m_nPhase == GS_PLAY && bPlaying) SettleHeroDeath();
}

}  // namespace m4::stage

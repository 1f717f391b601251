// Items: building, placing, giving and picking up.
#include "stage/item.h"

#include <algorithm>

#include "data/common_palette.h"

namespace m4::stage {

namespace {

// Items take their width and height from these two stage fields; Init uses kBlockDots for both
// when no stage is loaded.
constexpr int kItemWidthField = 74;  // stage fields of the item body
constexpr int kItemHeightField = 75;
// An item's sound number is shifted by this before it is played, so item sound 1 plays world sound
// 17.
constexpr int kProjectSoundBase = 16;

}  // namespace

// Init sets every flag and the lifetime afresh, whatever the item held before. The box is the
// stage field times Giant(), with a negative field cut to 0, and (x, y) is its centre: width 32
// and giant 2 give a box 64 wide whose left edge is x - 32.
void cItem::Init(const data::cItemDef& def, int serial, double x, double y) {
  m_def = def;
  m_nSerial = serial;
  const data::cStage* st = m_world.m_pStage;
  const int g = Giant();
  m_nWidth = std::max(0, st ? st->Field(kItemWidthField) : kBlockDots) * g;
  m_nHeight = std::max(0, st ? st->Field(kItemHeightField) : kBlockDots) * g;
  // Dividing by 2.0 keeps the half dot of an odd width: width 33 at x = 100 puts the left edge at
  // 83.5.
  m_dX = x - m_nWidth / 2.0;
  m_dY = y - m_nHeight / 2.0;
  m_bHeld = m_bActivated = m_bAppearLatched = m_bOnScreen = m_bRemoveMark = false;
  m_nLife = kLifeUnlimited;
}

void cItem::Place(int bx, int by) {
  // As a character's placement: half a dot to the right of the cell's grid.
  m_dX = (bx + kBorderBlocks) * kBlockDots + (kBlockDots - m_nWidth) / 2 + 0.5;
  m_dY = (by + kBorderBlocks) * kBlockDots + (kBlockDots - m_nHeight) / 2;
}

// Only palettes 1 and 2 name a list. Any other palette, the stage palette with no stage loaded, or
// a number outside the list gives null; number 0 is a valid index.
const data::cItemDef* ItemEntry(const cStageWorld& w, int palette, int number) {
  const std::vector<data::cItemDef>* list = nullptr;
  if (palette == ITEM_PALETTE_COMMON) list = &w.CommonPalette().m_Items;
  if (palette == ITEM_PALETTE_STAGE && w.m_pStage) list = &w.m_pStage->m_Items;
  if (!list || number < 0 || static_cast<size_t>(number) >= list->size()) return nullptr;
  return &(*list)[static_cast<size_t>(number)];
}

// Each call takes the next serial from the world's counter, and the item is activated at once, so
// GiveItem accepts it without testing appearance conditions.
std::unique_ptr<cItem> BuildItem(cStageWorld& w, const data::cItemDef& def) {
  auto item = std::make_unique<cItem>(w);
  item->Init(def, ++w.m_nItemSerial, 0, 0);
  item->m_bActivated = true;
  return item;
}

// Null, picture 0, TAKE_NEVER or inactive items give 0 and do nothing. Otherwise the pop-up, the
// sound and then the command list run in that order; a command result of 1 ends the stage before
// hit points are checked, and hit points at or below 0 after the commands give 2.
int GiveItem(cHero& hero, cItem* item) {
  if (!item || item->m_def.m_nPicture == 0 || item->m_def.m_nTakeMode == TAKE_NEVER || !item->m_bActivated) return 0;
  cStageWorld& w = hero.World();
  if (item->m_def.m_nPopUp && w.hooks.itemPopUp) w.hooks.itemPopUp(hero, item->m_def);
  if (item->m_def.m_nSound > 0) w.PlaySound(item->m_def.m_nSound + kProjectSoundBase);
  if (w.hooks.itemCommands) {
    const int r = w.hooks.itemCommands(hero, item->m_def.m_Cmds);
    if (r == 1) return 1;
  }
  return hero.m_nHp <= 0 ? 2 : 0;
}

int GiveEntry(cHero& hero, int palette, int number) {
  cStageWorld& w = hero.World();
  const data::cItemDef* def = ItemEntry(w, palette, number);
  if (!def) return 0;
  // The built item is owned here, never joins w.m_items and is destroyed when the call returns.
  const std::unique_ptr<cItem> item = BuildItem(w, *def);
  return GiveItem(hero, item.get());
}

int PickUp(cHero& hero) {
  cStageWorld& w = hero.World();
  std::vector<int>& touching = w.m_heroTouching;
  // Serials, not iterators: an item's commands may add or remove items.
  std::vector<int> serials;
  serials.reserve(w.m_items.size());
  // Serials are copied in list order; items added by commands during the walk are not visited
  // until the next call.
  for (auto& it : w.m_items) serials.push_back(it->m_nSerial);
  for (int serial : serials) {
    auto found = std::find_if(w.m_items.begin(), w.m_items.end(),
                              [serial](const std::unique_ptr<cItem>& p) { return p->m_nSerial == serial; });
    if (found == w.m_items.end()) continue;
    cItem* item = found->get();
    // Held items, inactive ones and those already marked in this pass are skipped.
    if (!item->m_bActivated || item->m_bHeld || item->m_bRemoveMark) continue;
    const int mode = item->m_def.m_nTakeMode;
    if (mode == TAKE_NEVER) continue;
    if (!hero.m_itemBox.Overlaps(item->Box())) {
      // A TAKE_ANY_TIME item is taken again only after the hero has left it: moving apart drops
      // its serial from the touching list, so the next overlap counts as a new touch.
      if (mode == TAKE_ANY_TIME) std::erase(touching, serial);
      continue;
    }
    // The trigger is raised on every overlap, before the touching check, so it fires each call
    // while the hero stays on a TAKE_ANY_TIME item.
    w.RaiseTrigger(hero, TRG_TOUCH_ITEM);
    if (mode == TAKE_ANY_TIME) {
      if (std::find(touching.begin(), touching.end(), serial) != touching.end()) continue;
      touching.push_back(serial);
    }
    // Taken once, it leaves the list; flagged, since its own commands still run.
    if (mode == TAKE_ONCE) item->m_bRemoveMark = true;
    const int r = GiveItem(hero, item);
    // The first nonzero result stops the walk; later items are not checked in this call, but
    // marked ones are still swept.
    if (r != 0) {
      SweepItems(w);
      return r;
    }
  }
  SweepItems(w);
  return 0;
}

// Items with no conditions or with a latched appearance are active; the others ask the hook, and
// with no hook they count as active. Held items keep their flags, the on-screen one included.
void ItemActivation(cStageWorld& w) {
  const double sx = w.m_scroll[0].m_dPos, sy = w.m_scroll[1].m_dPos;
  for (auto& p : w.m_items) {
    cItem& it = *p;
    if (it.m_bHeld) continue;
    if (it.m_def.m_Conds.empty() || it.m_bAppearLatched) {
      it.m_bActivated = true;
    } else {
      it.m_bActivated = !w.hooks.itemAppearance || w.hooks.itemAppearance(it);
      if (it.m_bActivated && it.m_def.m_nAppearOnce) it.m_bAppearLatched = true;
    }
    const cBox b = it.Box();
    // The box's right and bottom edges are inclusive, so a box whose right edge lies on the scroll
    // position still counts as on screen.
    it.m_bOnScreen = b.right >= sx && b.left < sx + kScreenWidth && b.bottom >= sy && b.top < sy + kScreenHeight;
  }
}

// Each call takes one from the life and marks the item only once it goes below zero: life 2
// becomes 1, then 0, and the third call marks and sweeps it.
void ItemLifetimes(cStageWorld& w) {
  for (auto& p : w.m_items) {
    if (p->m_nLife == kLifeUnlimited) continue;
    if (--p->m_nLife < 0) p->m_bRemoveMark = true;
  }
  SweepItems(w);
}

// Removing an item also drops its serial from the touching list, so that list only names items
// still present.
void SweepItems(cStageWorld& w) {
  w.m_items.remove_if([&w](const std::unique_ptr<cItem>& p) {
    if (!p->m_bRemoveMark) return false;
    std::erase(w.m_heroTouching, p->m_nSerial);
    return true;
  });
}

}  // namespace m4::stage

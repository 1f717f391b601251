#pragma once
// Items: pick-ups placed on the map, held by characters, given by blocks or
// dropped by shot hits. Taking one runs its command list on the hero.
#include <memory>

#include "stage/chara.h"

namespace m4::stage {

// Take modes of an item entry.
enum eTakeMode : int {
  TAKE_ONCE = 0,      // "1回だけ取れる"
  TAKE_ANY_TIME = 1,  // "何回でも取れる"
  TAKE_NEVER = 2,     // "取れない"
};

// Item palettes as item references name them.
enum eItemPalette : int { ITEM_PALETTE_COMMON = 1, ITEM_PALETTE_STAGE = 2 };

class cItem {
 public:
  explicit cItem(cStageWorld& world) : m_world(world) {}
  // A copy of the entry with its box (stage fields 74 and 75, scaled by the
  // giant scale) centred on the world point (x, y).
  void Init(const data::cItemDef& def, int serial, double x, double y);
  // At stage block (bx, by), as a character is placed.
  void Place(int bx, int by);
  cBox Box() const { return {m_dX, m_dY, m_dX + m_nWidth - 1, m_dY + m_nHeight - 1}; }
  int Giant() const { return m_def.m_nGiant > 0 ? m_def.m_nGiant : 1; }

  data::cItemDef m_def;
  int m_nSerial = 0;
  double m_dX = 0, m_dY = 0;
  int m_nWidth = 0, m_nHeight = 0;
  bool m_bHeld = false;       // inside a character: never drawn, never picked up
  bool m_bActivated = false;  // its appearance conditions have passed
  bool m_bAppearLatched = false;
  bool m_bOnScreen = false;
  bool m_bRemoveMark = false;  // taken out of the list after the pass that marked it
  int m_nLife = kLifeUnlimited;
  cStageWorld& World() const { return m_world; }

 private:
  cStageWorld& m_world;
};

// The entry `number` of the common (1) or stage (2) palette's item list; null
// when the palette or the number is out of range.
const data::cItemDef* ItemEntry(const cStageWorld& w, int palette, int number);
// An item built from an entry: activated at once (held, dropped and block items).
std::unique_ptr<cItem> BuildItem(cStageWorld& w, const data::cItemDef& def);
// The item given to the hero: 0 go on, 1 the stage ends, 2 the hero died.
int GiveItem(cHero& hero, cItem* item);
// Entry `number` of a palette given to the hero (block items, shot drops).
int GiveEntry(cHero& hero, int palette, int number);
// Pick-up of the map's items by the hero, once per sub-step.
int PickUp(cHero& hero);
// Appearance conditions against the hero and the on-screen flags.
void ItemActivation(cStageWorld& w);
// Items with a lifetime lose a sub-step; those whose life ran out leave.
void ItemLifetimes(cStageWorld& w);
// The items marked for removal leave the list.
void SweepItems(cStageWorld& w);

}  // namespace m4::stage

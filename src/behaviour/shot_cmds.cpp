// "ショット", "ソード", "ブロック召喚", "キャラ召喚" and "アイテム召喚": each acts
// once, on the command's first execution, after asking for its start sound.
#include "behaviour/shot_cmds.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "behaviour/flows.h"
#include "behaviour/move_geometry.h"
#include "data/common_palette.h"
#include "gfx/effect_timer.h"
#include "stage/item.h"
#include "stage/shot.h"

namespace m4::behaviour {

namespace {

constexpr int kHalfBlock = 16;
using gfx::kFramesPerTenth;
constexpr int kShotPictures = 120;


// Angles: 0 points left and they grow clockwise on screen (90 is up); a
// velocity at angle t is (-v cos t, -v sin t).
void Along(double angle, double v, double& vx, double& vy) {
  vx = -v * std::cos(Rad(angle));
  vy = -v * std::sin(Rad(angle));
}

// ---- the meanings of the record's open fields, in one place ----
//
//  field   member            meaning here
//  1       m_nCount          copies one launch creates; a sword's scale
//  3       m_aFormation      formation values 1-3 (see Formation)
//  12      m_n12             flight kind 0-9 ("直進" ... "落下")
//  14-17   m_aShot[0..3]     launch offset X, X per launch, offset Y, Y per launch (dots;
//                            X mirrored when the character faces right)
//  18      m_n18             z layer 0-7
//  20      m_n20             shot picture (cell of the shot sheet, from 1); for "ソード" the sword type
//  21      m_a21[0]          moves with the auto-scroll
//  22      m_a21[1]          at the end of its range: 0 the shot stops, 1 it vanishes
//  26      m_nLength         "落雷": height above the target area (hbl); 0 = from the screen's top
//  29      m_a29[0..2]       flight values 1-3 by kind: 1-3 and 9 trajectory change (hbl);
//                            4-7 homing start, homing end (hbl); 2, 5, 7 the group in value 3;
//                            8 wave amplitude (hbl), wave speed (degrees), start phase (degrees)
//  30      second target     the owner's target slot the target kinds follow
//  32, 33                    speed, per launch (tenths of a dot per frame)
//  34      m_n34a/b/c        acceleration on, acceleration, per copy
//  35, 36, 37                range in hbl (value A), range on, per launch
//  38      m_n38a            lifetime on
//  39, 40                    lifetime in tenths of a second (value B), per launch
//  41      m_n41a, m_n41b    pierces characters, pierces block characters
//  42      m_n42             passes through blocks
//  43      m_n43a..h         breakable, strength, power, impact, -, hit effect, drop palette
//                            (0 none, 1 common, 2 stage), drop item number
//  47, 48                    summons: palette (0 common, 1 stage) and number
// The per-copy speed step of the flight speed is not carried: a launch's
// copies share its speed.
// Arrangements reach the same fields under the editor's labels (behaviour/arrange.cpp).
void FlightValues(const data::cEdShot& r, stage::cShotDef& d) {
  const int v1 = r.m_a29[0], v2 = r.m_a29[1], v3 = r.m_a29[2];
  switch (d.flight) {
    case stage::FLIGHT_AIM_HERO:
    case stage::FLIGHT_AIM_TARGET:
    case stage::FLIGHT_FALL: d.distance[0] = v1; break;
    case stage::FLIGHT_AIM_NEAREST: d.distance[0] = v1, d.aimGroup = v3; break;
    case stage::FLIGHT_HOME_HERO:
    case stage::FLIGHT_HOME_TARGET: d.distance[0] = v1, d.distance[1] = v2; break;
    case stage::FLIGHT_HOME_NEAREST:
    case stage::FLIGHT_HOME_NEAREST2: d.distance[0] = v1, d.distance[1] = v2, d.aimGroup = v3; break;
    case stage::FLIGHT_WAVE: d.distance[2] = v1, d.waveSpeed = v2, d.wavePhase = v3; break;
    default: break;
  }
}

bool Audible(const stage::cChara& c, const data::cFlowCmd& cmd) { return !(cmd.m_nSoundOnScreen && !c.m_bOnScreen); }

// Once per running command: true on its first execution, with the start sound asked for.
bool FirstExecution(stage::cChara& c, cRunCmd& rc) {
  if (rc.firstDone) return false;
  rc.firstDone = true;
  const data::cFlowCmd& cmd = *rc.cmd;
  if (cmd.m_nStartSound > 0 && Audible(c, cmd)) c.World().PlaySound(cmd.m_nStartSound + kProjectSoundBase);
  return true;
}

int KeyState(const stage::cChara& c) {
  const cFlowInst* inst = c.World().m_pCurrentFlow;
  return inst ? inst->keyState : 5;
}

stage::cChara* SlotTarget(stage::cChara& c, int slot) {
  if (slot < 0 || slot >= data::kTargetSlots) return nullptr;
  stage::cChara* t = c.Target(slot);
  return t && !t->m_bVanished ? t : nullptr;
}

// Launch k: position, angle and speed of the record around the character.
cLaunchBase LaunchBase(stage::cChara& c, const data::cEdShot& r, int k, bool withRandom) {
  stage::cStageWorld& w = c.World();
  cLaunchBase b;
  const bool right = c.m_nDirection == 1;
  double ox = r.m_aShot[0] + static_cast<double>(r.m_aShot[1]) * k;
  const double oy = r.m_aShot[2] + static_cast<double>(r.m_aShot[3]) * k;
  if (right) ox = -ox;
  b.x = c.CentreX() + ox;
  b.y = c.CentreY() + oy;
  stage::cChara* target = SlotTarget(c, r.m_nTargetSlot);
  if (target) {
    b.hasTarget = true;
    b.targetX = target->CentreX();
    b.targetY = target->CentreY();
  }
  double base = 0;
  if (r.m_nAimed && target) {
    const double dx = b.targetX - b.x, dy = b.targetY - b.y;
    base = dx == 0 && dy == 0 ? (right ? 180.0 : 0.0) : std::atan2(-dy, -dx) * 180.0 / kPi;
  } else {
    const int dir = AbsoluteDirection(c, r.m_nDirection, KeyState(c));
    base = dir >= 0 ? BaseAngle(dir) : (right ? 180.0 : 0.0);
  }
  long long angle = r.m_nAngle + static_cast<long long>(r.m_nAnglePerLaunch) * k;
  if (r.m_nMirrorAngle && right) angle = 360 - angle;
  double a = base + static_cast<double>(angle);
  if (withRandom && r.m_nRandomAngle != 0) {
    const int spread = std::abs(static_cast<int>(r.m_nRandomAngle));
    a += w.m_random.Next() % (2 * spread + 1) - spread;
  }
  b.angle = a;
  b.speed = (r.m_nSpeed + static_cast<double>(r.m_nSpeedPerLaunch) * k) * 0.1;
  b.screenTop = w.m_scroll[1].m_dPos;
  return b;
}

// A bad number from a file: the command does nothing and the log says so once.
template <class List>
const typename List::value_type* Entry(stage::cChara& c, const List* list, int number, const char* kind) {
  if (number == 0) return nullptr;  // the palette's none entry
  if (!list || number < 0 || static_cast<size_t>(number) >= list->size()) {
    c.World().ReportBadReference(kind, c, number);
    return nullptr;
  }
  return &(*list)[static_cast<size_t>(number)];
}

template <class T>
const std::vector<T>* PaletteList(const stage::cStageWorld& w, int palette, std::vector<T> data::cStage::*inStage,
                                  std::vector<T> data::cCommonPalette::*inCommon) {
  if (palette == 0) return &(w.CommonPalette().*inCommon);
  if (palette == 1 && w.m_pStage) return &(w.m_pStage->*inStage);
  return nullptr;
}

// Repairs what the shot takes from a file: a picture or a drop item past its table.
void CheckShotDef(stage::cChara& c, stage::cShotDef& d) {
  stage::cStageWorld& w = c.World();
  if (d.picture > kShotPictures) {
    w.ReportBadReference("shot picture", c, d.picture);
    d.picture = 0;
  }
  if (d.dropKind != 0 && !stage::ItemEntry(w, d.dropKind, d.dropNumber)) {
    w.ReportBadReference("drop item", c, d.dropNumber);
    d.dropKind = d.dropNumber = 0;
  }
}

}  // namespace

stage::cShotDef ShotDefFrom(const data::cEdShot& r, int k) {
  stage::cShotDef d;
  d.flight = std::clamp<int>(r.m_n12, 0, stage::FLIGHT_KINDS - 1);
  FlightValues(r, d);
  d.speedBase = r.m_nSpeed + r.m_nSpeedPerLaunch * k;
  d.rangeOn = r.m_n36 != 0;
  d.rangeVanishes = r.m_a21[1] != 0;
  d.lifeOn = r.m_n38a != 0;
  d.passBlocks = r.m_n42 != 0;
  d.pierceCharas = r.m_n41a != 0;
  d.pierceBlockCharas = r.m_n41b != 0;
  d.breakable = r.m_n43a != 0;
  d.strength = r.m_n43b;
  d.power = std::clamp(r.m_n43c, -999999, 999999);
  d.impact = std::clamp<int>(r.m_n43d, -20, 20);
  d.hitEffect = std::max<int>(0, r.m_n43f);
  d.dropKind = r.m_n43g <= 2 ? r.m_n43g : 0;
  d.dropNumber = r.m_n43h;
  if (d.dropNumber <= 0) d.dropKind = 0;
  d.z = std::clamp<int>(r.m_n18, 0, 7);
  d.picture = r.m_n20;
  d.copies = std::max<int>(1, r.m_nCount);
  d.accelOn = r.m_n34a != 0;
  d.accelBase = r.m_n34b;
  d.accelStep = r.m_n34c;
  d.autoScrollSync = r.m_a21[0] != 0;
  d.targetSlot = r.m_nSecondTargetSlot;
  return d;
}

std::vector<cPlacement> Formation(const data::cEdShot& r, const cLaunchBase& b) {
  std::vector<cPlacement> out;
  const int n = r.m_nCount;
  if (n <= 0) return out;
  out.reserve(static_cast<size_t>(n));
  const double v = b.speed;
  double ux = 0, uy = 0;  // unit vector of the launch direction
  Along(b.angle, 1.0, ux, uy);
  auto add = [&](double x, double y, double angle) {
    cPlacement p;
    p.x = x, p.y = y;
    Along(angle, v, p.vx, p.vy);
    out.push_back(p);
  };
  const int f1 = r.m_aFormation[0], f2 = r.m_aFormation[1], f3 = r.m_aFormation[2];
  switch (r.m_nFormation) {
    case FORM_STRAIGHT_A:  // one behind the other, value 1 (hbl) apart
      for (int i = 0; i < n; ++i) add(b.x - ux * f1 * kHalfBlock * i, b.y - uy * f1 * kHalfBlock * i, b.angle);
      break;
    case FORM_STRAIGHT_B: {  // value 1 columns, value 2 (hbl) apart across the direction, rows value 3 (hbl) apart
      const int columns = std::max(1, f1);
      for (int i = 0; i < n; ++i) {
        const double across = (i % columns - (columns - 1) / 2.0) * f2 * kHalfBlock;
        const double behind = (i / columns) * static_cast<double>(f3) * kHalfBlock;
        add(b.x - uy * across - ux * behind, b.y + ux * across - uy * behind, b.angle);
      }
      break;
    }
    case FORM_SPREAD: {  // a fan, value 1 degrees between neighbours
      const double first = n % 2 ? -f1 * (n / 2) : -f1 * (n / 2 - 0.5);
      for (int i = 0; i < n; ++i) add(b.x, b.y, b.angle + first + static_cast<double>(f1) * i);
      break;
    }
    case FORM_THUNDER: {  // falling on the target area, value 1 (hbl) apart
      const double cx = b.hasTarget ? b.targetX : b.x;
      const double top = r.m_nLength ? (b.hasTarget ? b.targetY : b.y) - r.m_nLength * kHalfBlock
                                     : b.screenTop - stage::kShotCell / 2.0;
      for (int i = 0; i < n; ++i) add(cx + (i - (n - 1) / 2.0) * f1 * kHalfBlock, top, 270);
      break;
    }
    case FORM_BURST: {  // all round, starting value 1 (hbl) out
      const double step = 360.0 / n;
      for (int i = 0; i < n; ++i) {
        const double a = b.angle + step * i;
        double dx = 0, dy = 0;
        Along(a, f1 * static_cast<double>(kHalfBlock), dx, dy);
        add(b.x + dx, b.y + dy, a);
      }
      break;
    }
    case FORM_SURROUND: {  // a ring of radius value 1 (hbl) round the target, flying inwards
      const double cx = b.hasTarget ? b.targetX : b.x, cy = b.hasTarget ? b.targetY : b.y;
      const double step = 360.0 / n;
      for (int i = 0; i < n; ++i) {
        const double a = b.angle + step * i;
        double dx = 0, dy = 0;
        Along(a, f1 * static_cast<double>(kHalfBlock), dx, dy);
        add(cx - dx, cy - dy, a);
      }
      break;
    }
    default: break;
  }
  return out;
}

void Shoot(stage::cChara& c, cRunCmd& rc) {
  if (!FirstExecution(c, rc) || !rc.cmd->m_Shot) return;
  const data::cEdShot& r = *rc.cmd->m_Shot;
  stage::cStageWorld& w = c.World();
  c.UpdateEdges();
  for (int slot : {static_cast<int>(r.m_nTargetSlot), static_cast<int>(r.m_nSecondTargetSlot)})
    if (stage::cChara* t = SlotTarget(c, slot); t && !t->IsHero()) t->UpdateEdges();
  for (int k = 0; k <= r.m_nRepeat; ++k) {
    stage::cShotDef def = ShotDefFrom(r, k);
    CheckShotDef(c, def);
    const cLaunchBase base = LaunchBase(c, r, k, true);
    const std::vector<cPlacement> placed = Formation(r, base);
    for (size_t i = 0; i < placed.size(); ++i) {
      if (w.m_shots.size() >= stage::kMaxShots) return;  // the list is full: refused quietly
      def.copy = static_cast<int>(i);
      def.copies = static_cast<int>(placed.size());
      stage::cShotLaunch l;
      l.x = placed[i].x, l.y = placed[i].y, l.vx = placed[i].vx, l.vy = placed[i].vy;
      l.range = r.m_nValueA + r.m_nValueAPerLaunch * k;
      l.lifetime = r.m_nValueB + r.m_nValueBPerLaunch * k;
      auto shot = std::make_unique<stage::cShot>(w);
      shot->m_nSerial = w.NextShotSerial();
      shot->Launch(&c, def, l);
      w.AddShot(std::move(shot));
    }
  }
}

void Sword(stage::cChara& c, cRunCmd& rc) {
  if (!FirstExecution(c, rc) || !rc.cmd->m_Shot) return;
  const data::cEdShot& r = *rc.cmd->m_Shot;
  stage::cStageWorld& w = c.World();
  stage::cShotDef def = ShotDefFrom(r, 0);
  def.sword = true;
  def.swordNumber = r.m_n20;
  def.flight = stage::FLIGHT_STRAIGHT;
  def.rangeOn = def.lifeOn = false;
  def.passBlocks = true;
  const auto& types = w.Db().m_SwordTypes;
  if (def.swordNumber < 1 || static_cast<size_t>(def.swordNumber) >= types.size()) {
    w.ReportBadReference("sword", c, def.swordNumber);
    return;
  }
  def.picture = 0;
  CheckShotDef(c, def);
  if (w.m_shots.size() >= stage::kMaxShots) return;
  auto shot = std::make_unique<stage::cShot>(w);
  shot->m_nSerial = w.NextShotSerial();
  stage::cShotLaunch l;
  l.x = c.CentreX(), l.y = c.CentreY();
  shot->Launch(&c, def, l);  // the shot pass of this sub-step puts it on its first frame
  w.AddShot(std::move(shot));
}

void SummonCharas(stage::cChara& c, cRunCmd& rc) {
  if (!FirstExecution(c, rc) || !rc.cmd->m_Shot) return;
  const data::cEdShot& r = *rc.cmd->m_Shot;
  stage::cStageWorld& w = c.World();
  const auto* list = PaletteList(w, r.m_nPalette, &data::cStage::m_Charas, &data::cCommonPalette::m_Charas);
  const data::cCharaDef* entry = Entry(c, list, r.m_nNumber, "summoned character");
  // A summon names an ordinary character whose entry allows it (its field 50).
  if (!entry || entry->m_nKind != 1 || entry->m_nPicture == 0 || entry->m_n50 == 0) return;
  c.UpdateEdges();
  const std::vector<cPlacement> placed = Formation(r, LaunchBase(c, r, 0, false));
  const int n = std::max(1, w.m_phys.subSteps);
  for (size_t i = 0; i < placed.size(); ++i) {
    if (w.m_charas.size() >= stage::kMaxCharas) return;  // refused quietly
    data::cCharaDef def = *entry;
    def.m_nDirection = static_cast<uint8_t>(c.m_nDirection);
    auto npc = std::make_unique<stage::cNpc>(w);
    npc->Init(def, w.NextCharaSerial(), placed[i].x, placed[i].y);
    npc->m_dPlaceX = npc->m_dX;
    npc->m_dPlaceY = npc->m_dY;
    if (r.m_n38a) npc->m_nLife = std::max(0, r.m_nValueB * kFramesPerTenth * n);
    stage::cNpc* p = npc.get();
    w.m_charas.push_back(std::move(npc));
    if (p->m_nGroup >= 0 && p->m_nGroup < stage::kGroups) w.m_groups[static_cast<size_t>(p->m_nGroup)].push_back(p);
    p->SetTarget(stage::kParentSlot, &c);
    AttachFlows(*p, static_cast<int>(i));
  }
}

void SummonItems(stage::cChara& c, cRunCmd& rc) {
  if (!FirstExecution(c, rc) || !rc.cmd->m_Shot) return;
  const data::cEdShot& r = *rc.cmd->m_Shot;
  stage::cStageWorld& w = c.World();
  const auto* list = PaletteList(w, r.m_nPalette, &data::cStage::m_Items, &data::cCommonPalette::m_Items);
  const data::cItemDef* entry = Entry(c, list, r.m_nNumber, "summoned item");
  if (!entry) return;
  c.UpdateEdges();
  const int n = std::max(1, w.m_phys.subSteps);
  for (const cPlacement& p : Formation(r, LaunchBase(c, r, 0, false))) {
    auto item = std::make_unique<stage::cItem>(w);
    item->Init(*entry, w.m_nItemSerial + 1, p.x, p.y);
    if (r.m_n38a) item->m_nLife = std::max(0, r.m_nValueB * kFramesPerTenth * n);
    if (!w.AddItem(std::move(item))) return;  // refused quietly
    ++w.m_nItemSerial;
  }
}

void SummonBlocks(stage::cChara& c, cRunCmd& rc) {
  if (!FirstExecution(c, rc) || !rc.cmd->m_Shot) return;
  const data::cEdShot& r = *rc.cmd->m_Shot;
  stage::cStageWorld& w = c.World();
  const auto* list = PaletteList(w, r.m_nPalette, &data::cStage::m_Blocks, &data::cCommonPalette::m_Blocks);
  const data::cBlock* entry = Entry(c, list, r.m_nNumber, "summoned block");
  if (!entry) return;
  c.UpdateEdges();
  for (const cPlacement& p : Formation(r, LaunchBase(c, r, 0, false))) {
    const int bx = static_cast<int>(std::floor(p.x / stage::kBlockDots)) - stage::kBorderBlocks;
    const int by = static_cast<int>(std::floor(p.y / stage::kBlockDots)) - stage::kBorderBlocks;
    stage::cBlockCell* cell = w.m_map.StageCell(bx, by);
    if (!cell) continue;  // outside the map
    const bool place = r.m_nBlockMode == BLOCK_PLACE || (r.m_nBlockMode == BLOCK_TOGGLE && cell->Empty());
    if (place) {
      cell->block = *entry;
      cell->block.m_nX = static_cast<int16_t>(bx);
      cell->block.m_nY = static_cast<int16_t>(by);
    } else if (r.m_nBlockMode == BLOCK_REMOVE || r.m_nBlockMode == BLOCK_TOGGLE) {
      cell->block = data::cBlock{};
    }
    cell->appeared = 0;
  }
}

}  // namespace m4::behaviour

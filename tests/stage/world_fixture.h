#pragma once
// A stage world built directly, without the game scene: the minimal stage
// (30 x 20, floor of block 1 at row 15, hero at block (2, 10)) with
// collision boxes set, its physics, block map and camera, and helpers to
// place characters and move them one sub-step at a time.
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "data/database.h"
#include "stage/chara.h"
#include "stage/collision.h"
#include "support/minimal_project.h"

namespace m4::test {

struct cTrigger {
  int serial;
  int trigger;
  int other;  // serial of the other character, 0 none
  bool operator==(const cTrigger&) const = default;
};
// Readable in test failures: {serial, trigger, other}.
inline void PrintTo(const cTrigger& t, std::ostream* os) {
  *os << '{' << t.serial << ", " << t.trigger << ", " << t.other << '}';
}

class cWorldFixture {
 public:
  // Speed level L (1: one sub-step, gravity = P), physics constant P.
  explicit cWorldFixture(int level = 1, double constant = 1.0) : stage(MakeMinimalStage()) {
    stage.Field(22) = level;
    stage.Real(21) = constant;
    // Collision boxes: walkers 24 x 30 standing on the cell's bottom, flyers 24 x 24.
    SetBoxes(36, 37, 48, 24, 30, 1);
    SetBoxes(38, 39, 49, 24, 24, 0);
    SetBoxes(60, 61, 70, 24, 30, 1);
    SetBoxes(62, 63, 71, 24, 24, 0);
    SetBoxes(40, 41, 50, 20, 26, 1);
    SetBoxes(42, 43, 51, 20, 20, 0);
    SetBoxes(64, 65, 72, 20, 26, 1);
    SetBoxes(66, 67, 73, 20, 20, 0);
    SetBoxes(44, 45, 0, 16, 16, 0);
    SetBoxes(68, 69, 0, 16, 16, 0);
    SetBoxes(46, 47, 0, 24, 30, 0);
    hero = stage.m_PlacedCharas[0];
    hero.m_nMaxHp = 10;
  }

  void SetBoxes(int wf, int hf, int bf, int w, int h, int bottom) {
    stage.Field(wf) = w;
    stage.Field(hf) = h;
    if (bf) stage.Field(bf) = bottom;
  }

  // Physics, camera and block map from the stage as it stands now.
  void Build() {
    stage.RecomputeDerived();
    world.m_pStage = &stage;
    world.m_pDatabase = &database;
    world.m_phys = stage::cPhysics::From(stage);
    const int n = world.m_phys.subSteps;
    const int32_t* f = stage.m_aInt;
    world.m_scroll[0].Setup({0, stage.Width(), f[5] != 0, f[9], f[6] != 0, f[10], f[17] != 0, f[19], n});
    world.m_scroll[1].Setup({1, stage.Height(), f[7] != 0, f[11], f[8] != 0, f[12], f[18] != 0, f[20], n});
    world.m_map.Resize(stage.Width(), stage.Height());
    for (const data::cBlock& b : stage.m_PlacedBlocks)
      if (stage::cBlockCell* cell = world.m_map.StageCell(b.m_nX, b.m_nY)) cell->block = b;
    world.hooks.raiseTrigger = [this](stage::cChara& c, int t, stage::cChara* o) {
      triggers.push_back({c.m_nSerial, t, o ? o->m_nSerial : 0});
    };
  }

  // A block of the stage's palette entry 1 (solid), changed by `adjust`.
  data::cBlock& Block(int bx, int by, const std::function<void(data::cBlock&)>& adjust = nullptr) {
    stage::cBlockCell* cell = world.m_map.StageCell(bx, by);
    cell->block = stage.m_Blocks[1];
    cell->block.m_nX = static_cast<int16_t>(bx);
    cell->block.m_nY = static_cast<int16_t>(by);
    if (adjust) adjust(cell->block);
    return cell->block;
  }
  void Clear(int bx, int by) { world.m_map.StageCell(bx, by)->block = data::cBlock{}; }

  stage::cHero& MakeHero(int bx = 2, int by = 10) {
    auto h = std::make_unique<stage::cHero>(world);
    h->Init(hero, world.NextCharaSerial(), (bx + 10) * 32 + 16, (by + 10) * 32 + 16);
    h->Place(bx, by);
    h->m_bActivated = h->m_bOnScreen = 1;
    world.m_heroes.clear();
    world.m_heroes.push_back(std::move(h));
    world.RebuildGroups();
    return *world.Hero();
  }

  // An ordinary character: a walker of group 1 unless `adjust` says otherwise.
  stage::cNpc& MakeNpc(int bx, int by, const std::function<void(data::cCharaDef&)>& adjust = nullptr) {
    data::cCharaDef def;
    def.m_nKind = 1;
    def.m_nPicture = 1;
    def.m_nMaxHp = 10;
    def.m_nGroup = 1;
    def.m_nX = static_cast<int16_t>(bx);
    def.m_nY = static_cast<int16_t>(by);
    if (adjust) adjust(def);
    auto c = std::make_unique<stage::cNpc>(world);
    c->Init(def, world.NextCharaSerial(), (bx + 10) * 32 + 16, (by + 10) * 32 + 16);
    c->Place(bx, by);
    c->m_bActivated = c->m_bOnScreen = 1;
    world.m_charas.push_back(std::move(c));
    world.RebuildGroups();
    return *world.m_charas.back();
  }

  // The movement part of one sub-step of a character, in the stage's order;
  // `speed` stands in for the behaviour flows. Returns 0, or the death or
  // removal code that ended it.
  int Step(stage::cChara& c, const std::function<void(stage::cChara&)>& speed = nullptr) {
    using namespace m4::stage;
    c.StepStart();
    world.hooks.runFlows = [&](cChara& ch, bool) {
      if (speed) speed(ch);
      return true;
    };
    c.RunFlows(false);
    world.hooks.runFlows = nullptr;
    const bool hero = c.IsHero();
    auto& h = static_cast<cHero&>(c);
    if (hero) {
      if (int r = BlockEffect(h)) return r;
    }
    FollowRide(c);
    if (int r = c.MoveX()) return r;
    if (hero) h.ScreenEdgesX();
    if (int r = CollideX(c)) return r;
    if (hero) h.ScreenEdgesX();
    c.Gravity();
    if (int r = c.MoveY()) return r;
    if (hero) {
      if (int r = h.ScreenEdgesY()) return r;
    }
    if (int r = CollideY(c)) return r;
    if (int r = BlockCharacters(c)) return r;
    if (c.m_bPushedL || c.m_bPushedR) {
      if (int r = ContactX(c)) return r;
    }
    if (c.m_bPushedU || c.m_bPushedD) {
      if (int r = ContactY(c)) return r;
    }
    if (c.Squeezed()) return MOVE_DIES;
    c.DecayImpacts();
    return 0;
  }

  bool Fired(int serial, int trigger) const {
    for (const cTrigger& t : triggers)
      if (t.serial == serial && t.trigger == trigger) return true;
    return false;
  }

  data::cStage stage;
  data::cDatabase database;
  data::cCharaDef hero;  // the hero's entry, before MakeHero
  stage::cStageWorld world;
  std::vector<cTrigger> triggers;
};

}  // namespace m4::test

// One sub-step of the stage physics for a crowded stage: every character
// moves and collides with the blocks, then the body-hit test runs over all
// of them. The frame budget is 1/60 s for all of a frame's sub-steps.
#include <benchmark/benchmark.h>

#include <memory>

#include "stage/chara.h"
#include "stage/collision.h"

namespace {

using namespace m4;

// Builds a crowded stage and its world once, in the constructor, so that the benchmark loop times
// only SubStep.
struct cCrowd {
  data::cStage stage;
  stage::cStageWorld world;

  // The map is 200 x 20 cells, with a solid row at y = 15 and one solid cell every 7 columns at y
  // = 14 (x = 0, 7, ..., 196). Each NPC is placed at bx = 1 + (i * 13) % 198 in 1..198 and by = 5
  // + i % 9 in 5..13, above both rows. For example, i = 20 gives bx = 63 and by = 7, and Init
  // receives (63 + 10) * 32 + 16 = 2352 and (7 + 10) * 32 + 16 = 560.
  explicit cCrowd(int count) {
    stage.Field(1) = 200;
    stage.Field(4) = 20;
    stage.Field(22) = 4;
    stage.Real(21) = 1.0;
    for (int f : {60, 64}) stage.Field(f) = 24;
    for (int f : {61, 65}) stage.Field(f) = 30;
    stage.Field(70) = stage.Field(72) = 1;
    stage.RecomputeDerived();
    stage.m_Blocks.resize(2);
    stage.m_Blocks[1].m_nPicture = 1;
    stage.m_Blocks[1].m_nSolidity = 1;
    world.m_pStage = &stage;
    world.m_phys = stage::cPhysics::From(stage);
    world.m_scroll[0].Setup({0, 200, false, 0, false, 0, false, 0, world.m_phys.subSteps});
    world.m_scroll[1].Setup({1, 20, false, 0, false, 0, false, 0, world.m_phys.subSteps});
    world.m_map.Resize(200, 20);
    for (int x = 0; x < 200; ++x) world.m_map.StageCell(x, 15)->block = stage.m_Blocks[1];
    for (int x = 0; x < 200; x += 7) world.m_map.StageCell(x, 14)->block = stage.m_Blocks[1];
    data::cCharaDef def;
    def.m_nKind = 1;
    def.m_nPicture = 1;
    def.m_nMaxHp = 1000000;
    def.m_nPower = 1;
    def.m_nImp = 1;
    for (int i = 0; i < count; ++i) {
      // Groups cycle 1, 2, 3 over the NPCs.
      def.m_nGroup = static_cast<uint8_t>(1 + i % 3);
      auto c = std::make_unique<stage::cNpc>(world);
      const int bx = 1 + (i * 13) % 198, by = 5 + i % 9;
      c->Init(def, world.NextCharaSerial(), (bx + 10) * 32 + 16, (by + 10) * 32 + 16);
      c->Place(bx, by);
      c->m_bActivated = 1;
      world.m_charas.push_back(std::move(c));
    }
    // Runs once, after every NPC is in m_charas.
    world.RebuildGroups();
  }

  // Each character moves and collides on X before gravity and Y, then BodyHits runs over the whole
  // crowd once every character has moved.
  void SubStep() {
    for (auto& p : world.m_charas) {
      stage::cNpc& c = *p;
      c.StepStart();
      c.RunFlows(false);
      // Overwrites whatever speed RunFlows set: odd serials get +1.5 and even serials -1.5, so the
      // crowd keeps walking into blocks and into each other.
      c.m_dSpeedX = (c.m_nSerial % 2) ? 1.5 : -1.5;
      c.MoveX();
      stage::CollideX(c);
      c.Gravity();
      c.MoveY();
      stage::CollideY(c);
      c.DecayImpacts();
    }
    stage::BodyHits(world);
  }
};

// Items processed are iterations times the crowd size, so the reported rate counts characters
// sub-stepped.
void BM_SubStep(benchmark::State& state) {
  cCrowd crowd(static_cast<int>(state.range(0)));
  for (auto _ : state) crowd.SubStep();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SubStep)->Arg(50)->Arg(200)->Arg(800);

}  // namespace

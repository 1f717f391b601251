// A hero authored as in the editor, "常時" flows with key sequences that walk
// with the direction keys and jump with button 1, played by the stage runner
// from an input script; its trace positions are checked against hand-worked values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "behaviour/commands.h"
#include "behaviour/move_geometry.h"
#include "stage/game_scene_fixture.h"
#include "support/game_bitmaps.h"
#include "support/minimal_project.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/trace_reader.h"

namespace m4::test {
namespace {

constexpr int kKeyLeft = 1, kKeyRight = 2, kKeyButton1 = 11;  // key-step entries

data::cKeyStep Held(int entry) {
  data::cKeyStep k;
  k.m_Keys.assign(data::kKeyStepKeys, 0);
  k.m_Keys[static_cast<size_t>(entry)] = 1;
  k.m_nAnyLength = 1;
  return k;
}

// Walks 2 dots a frame while the key is held: the flow starts again every frame
// because its key latch keeps it startable.
data::cFlow Walk(int entry, int dir) {
  data::cFlow f;
  f.m_Keys = {Held(entry)};
  f.m_nKeyLatch = 1;
  data::cFlowCmd move;
  move.m_nType = behaviour::CMD_STRAIGHT;
  move.m_Move.emplace();
  move.m_Move->m_nKindOption = static_cast<uint8_t>(dir);
  move.m_Move->m_nSpeed = 20;
  f.m_Cmds = {move};
  return f;
}

// Jumps 2 half blocks high when button 1 goes down.
data::cFlow JumpOn1() {
  data::cFlow f;
  f.m_Keys = {Held(kKeyButton1)};
  data::cFlowCmd jump;
  jump.m_nType = behaviour::CMD_JUMP;
  jump.m_Params = {0, 0, 2, 0, 0};
  f.m_Cmds = {jump};
  return f;
}

TEST(HeroFlowsRunTest, WalksWithTheDirectionKeysAndJumpsWithButton1) {
  cTempDir dir;
  MakeMinimalProject(dir.path());
  data::cStage s = PlayableStage();
  s.Field(22) = 1;    // one sub-step a frame
  s.Real(21) = 0.25;  // gravity 0.25 dots a step
  data::cCharaDef& hero = s.m_PlacedCharas.front();
  hero.m_nFacingFixed = 0;  // turns to the way it walks
  hero.m_Flows = {Walk(kKeyRight, behaviour::DIR_RIGHT), Walk(kKeyLeft, behaviour::DIR_LEFT), JumpOn1()};
  s.RecomputeDerived();
  std::filesystem::create_directories(dir / "data/stg4");
  ASSERT_TRUE(s.SaveToFile(dir / "data/stg4/Stage.stg4_000"));
  ASSERT_TRUE(WriteGameBitmaps(dir.path()));
  // Frames 1-60 idle (the hero lands), 61-90 right, 91-100 idle, 101-110
  // left, 111 button 1, 112-160 idle.
  dir.Write("input.txt", "60:0\n30:0x2\n10:0\n10:0x1\n1:0x10\n49:0\n");
  const cProcessResult r =
      RunProcess({PlayerBinary(), "--headless", "--test-play", "data/stg4/Stage.stg4_000", "--frames", "160",
                  "--seed", "1", "--trace-out", (dir / "t.jsonl").string(), "--input", (dir / "input.txt").string(),
                  dir.path().string()},
                 kStageRunMs);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<cTraceBody> t;
  for (const cTraceFrame& f : ReadTrace(ReadFile(dir / "t.jsonl"))) t.push_back(f.hero);
  ASSERT_EQ(t.size(), 160u) << r.err << ReadFile(dir / "t.jsonl").substr(0, 400);
  auto at = [&](int frame) { return t[static_cast<size_t>(frame - 1)]; };

  // Placed at block (2, 10): x = 12 x 32 + (32 - 24) / 2 + 0.5; standing on
  // the floor of row 15: bottom 25 x 32 - 1 = 799, top 799 - 30 + 1.
  const double x0 = 388.5, ground = 770;
  EXPECT_EQ(at(60).x, x0);
  EXPECT_EQ(at(60).y, ground);
  EXPECT_EQ(at(60).dir, 0);
  // 2 dots in every frame the key is held, and it turns to face the way it goes.
  EXPECT_EQ(at(61).x, x0 + 2);
  EXPECT_EQ(at(90).x, x0 + 60);
  EXPECT_EQ(at(90).dir, 1);
  EXPECT_EQ(at(100).x, x0 + 60);
  EXPECT_EQ(at(110).x, x0 + 40);
  EXPECT_EQ(at(110).dir, 0);
  EXPECT_EQ(at(110).y, ground);

  // The jump: launch speed S = -(g + sqrt(g (g + 8 x 32))) / 2 with g = 0.25,
  // -4.1269531..; each frame gravity is added before the move, so the rise is
  // 3.877 + 3.627 + ... + 0.127 over 16 frames = 16 x 4.1269531 - 0.25 x 136 = 32.03.
  const double S = -(0.25 + std::sqrt(0.25 * (0.25 + 8 * 32))) / 2;
  double top = ground, y = ground, v = S;
  int apexFrame = 0;
  for (int f = 111; f <= 160; ++f) {
    EXPECT_GE(at(f).y, ground - 32.1) << f;
    if (at(f).y < top) top = at(f).y, apexFrame = f;
  }
  for (int k = 1; k <= 16; ++k) y += v + 0.25 * k;
  EXPECT_NEAR(y, ground - 32.03, 0.01);
  EXPECT_NEAR(top, y, 1e-9);
  EXPECT_EQ(apexFrame, 111 + 15);
  EXPECT_EQ(at(160).y, ground);  // landed again
  EXPECT_EQ(at(160).x, x0 + 40);
}

}  // namespace
}  // namespace m4::test

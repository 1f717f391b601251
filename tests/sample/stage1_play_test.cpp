// The sample's first stage played through the stage runner from an input
// script: walk right, jump the spiked gap, walk on, jump onto the lift over the
// second gap and ride it. The hero's trace is checked against values worked
// out from the stage's physics (one sub-step a frame, gravity 0.2 dots a step).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/trace_reader.h"

namespace m4::test {
namespace {

namespace fs = std::filesystem;

TEST(SampleStage1, WalksJumpsTheGapAndRidesTheLift) {
  cTempDir dir;
  fs::copy(M4_SAMPLE_DIR, dir.path(), fs::copy_options::recursive);
  // Frames 1-30 idle (the hero drops onto the ground), 31-200 right, 201-240
  // right and button 1, 241-419 right, 420-479 idle, 480-509 right and button
  // 1, 510-519 button 1 alone, then idle.
  // The opening message holds the game in frame 12: the script's next eleven
  // frames (ten of key delay, then button 1) are its frozen frames.
  dir.Write("input.txt", "22:0\n1:0x10\n18:0\n170:0x2\n40:0x12\n179:0x2\n60:0\n30:0x12\n10:0x10\n200:0\n");
  constexpr int kFrames = 720;
  const cProcessResult r = RunProcess(
      {PlayerBinary(), "--headless", "--test-play", "data\\stg4\\c01-1.stg4_000", "--frames", std::to_string(kFrames),
       "--seed", "1", "--trace-out", (dir / "t.jsonl").string(), "--input", (dir / "input.txt").string(),
       dir.path().string()},
      60000);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<cTraceFrame> t = ReadTrace(ReadFile(dir / "t.jsonl"));
  ASSERT_EQ(t.size(), static_cast<size_t>(kFrames));
  auto at = [&](int frame) -> const cTraceFrame& { return t[static_cast<size_t>(frame - 1)]; };

  for (int f = 1; f <= kFrames; ++f) {
    ASSERT_EQ(at(f).log.find("Dead"), std::string::npos) << "frame " << f << ": " << at(f).log;
    ASSERT_EQ(at(f).hero.vanished, 0) << f;
  }
  EXPECT_EQ(at(kFrames).hero.hp, 3);

  // Placed at block (2, 10) with a 20-dot wide, 30-dot high box: x = 12 x 32
  // + 6 + 0.5; the ground's top is row 12, (12 + 10) x 32 = 704.
  const double x0 = 390.5, ground = 704 - 30;
  EXPECT_EQ(at(30).hero.x, x0);
  EXPECT_EQ(at(30).hero.y, ground);
  EXPECT_EQ(at(30).hero.dir, 0);
  // 3 dots a frame (speed 30 tenths) while right is held, facing right.
  EXPECT_EQ(at(31).hero.x, x0 + 3);
  EXPECT_EQ(at(31).hero.dir, 1);
  EXPECT_EQ(at(200).hero.x, x0 + 3 * 170);

  // The jump of 5 half blocks: S = -(g + sqrt(g (g + 8 x 80))) / 2; gravity is
  // added before each move, so after k frames the hero has risen
  // -(k S + g k (k + 1) / 2), highest where the speed turns.
  const double g = 0.2, S = -(g + std::sqrt(g * (g + 8 * 80))) / 2;
  double y = ground, top = ground;
  for (int k = 1; S + g * k < 0; ++k) top = y += S + g * k;
  EXPECT_NEAR(ground - top, 80, 0.5);  // about the height asked for
  double seen = ground;
  for (int f = 201; f <= 260; ++f) seen = std::min(seen, at(f).hero.y);
  EXPECT_NEAR(seen, top, 1e-9);
  EXPECT_NEAR(at(201).hero.y, ground + S + g, 1e-9);
  // Over the spiked gap (columns 20-21: 960..1023) and down on the far side.
  EXPECT_EQ(at(260).hero.y, ground);
  EXPECT_GT(at(260).hero.x, 1023);
  EXPECT_EQ(at(419).hero.x, x0 + 3 * 389);
  EXPECT_EQ(at(479).hero.x, x0 + 3 * 389);

  // The lift: a block character placed at block (41, 12), moving 1 dot a frame.
  size_t lift = t.front().chars.size();
  for (size_t i = 0; i < t.front().chars.size(); ++i)
    if (t.front().chars[i].x == 51 * 32 + 0.5 && t.front().chars[i].y == 704) lift = i;
  ASSERT_LT(lift, t.front().chars.size());
  auto liftAt = [&](int frame) { return at(frame).chars[lift]; };

  // The second jump lands where the rise is undone: the first k with
  // k S + g k (k + 1) / 2 >= 0, frame 480 being k = 1.
  int airborne = 1;
  while (airborne * S + g * airborne * (airborne + 1) / 2 < 0) ++airborne;
  const int landing = 480 + airborne - 1;
  EXPECT_LT(at(landing - 1).hero.y, liftAt(landing - 1).y - 30);
  for (int f = landing; f <= kFrames; ++f) {
    SCOPED_TRACE(f);
    const cTraceBody h = at(f).hero, l = liftAt(f);
    // Standing on it: the hero's bottom one dot above the lift's top,
    // its box over the lift's 32 dots.
    EXPECT_EQ(h.y + 29, l.y - 1);
    EXPECT_GE(h.x + 19, l.x);
    EXPECT_LE(h.x, l.x + 31);
    if (f > landing) {
      const double liftStep = l.x - liftAt(f - 1).x;
      EXPECT_EQ(std::abs(liftStep), 1);
      EXPECT_EQ(h.x - at(f - 1).hero.x, liftStep);  // carried along
    }
  }
  // It turns after 3 blocks and comes back.
  double lo = 1e9, hi = -1e9;
  for (int f = landing; f <= kFrames; ++f) lo = std::min(lo, liftAt(f).x), hi = std::max(hi, liftAt(f).x);
  EXPECT_EQ(hi, 51 * 32 + 0.5 + 96);
}

}  // namespace
}  // namespace m4::test

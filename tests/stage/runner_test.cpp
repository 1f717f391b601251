// The deterministic stage runner through the player binary: the trace's
// shape, and the same trace from the same seed and input.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "behaviour/commands.h"
#include "data/database.h"
#include "data/data_file.h"
#include "data/json.h"
#include "stage/stage_runner.h"
#include "game_scene_fixture.h"
#include "support/game_bitmaps.h"
#include "support/minimal_project.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/trace_reader.h"

namespace m4::test {
namespace {


struct cRun {
  cProcessResult result;
  std::string trace;
};

cRun RunStage(const cTempDir& dir, const std::string& out, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {PlayerBinary(), "--headless", "--test-play", "data/stg4/Stage.stg4_000",
                                   "--frames",     "40",         "--trace-out", (dir / out).string()};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(dir.path().string());
  cRun r;
  r.result = RunProcess(args, kStageRunMs);
  r.trace = ReadFile(dir / out);
  return r;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeMinimalProject(dir.path());
    SaveStage(nullptr);
    ASSERT_TRUE(WriteGameBitmaps(dir.path()));
  }
  // The playable stage with a second character and a time limit, changed by `adjust`.
  void SaveStage(const std::function<void(data::cStage&)>& adjust) {
    data::cStage s = PlayableStage();
    data::cCharaDef npc = s.m_PlacedCharas.front();
    npc.m_nKind = 1;
    npc.m_nMaxHp = 3;
    npc.m_nX = 6;
    npc.m_nY = 12;
    s.m_PlacedCharas.push_back(npc);
    s.Field(14) = 1;
    s.Field(15) = 100;
    if (adjust) adjust(s);
    std::filesystem::create_directories(dir / "data/stg4");
    ASSERT_TRUE(s.SaveToFile(dir / "data/stg4/Stage.stg4_000"));
  }
  cTempDir dir;
};

TEST_F(RunnerTest, TraceHasOneLinePerFrameWithHeroCharactersAndHash) {
  const cRun run = RunStage(dir, "a.jsonl", {"--seed", "42"});
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  const auto lines = Lines(run.trace);
  ASSERT_EQ(lines.size(), 40u);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    data::cJson j;
    std::string error;
    ASSERT_TRUE(data::cJson::Parse(lines[i], j, error)) << error;
    int64_t frame = 0;
    ASSERT_TRUE(j.Get("frame") && j.Get("frame")->GetInt(frame));
    EXPECT_EQ(frame, static_cast<int64_t>(i + 1));
    const data::cJson* hero = j.Get("hero");
    ASSERT_TRUE(hero && hero->IsObject());
    for (const char* k : {"x", "y", "hp", "sp", "dir", "vanished"}) EXPECT_TRUE(hero->Get(k) && hero->Get(k)->IsNumber()) << k;
    const data::cJson* chars = j.Get("chars");
    ASSERT_TRUE(chars && chars->IsArray());
    ASSERT_EQ(chars->Items().size(), 1u);
    int64_t serial = 0;
    EXPECT_TRUE(chars->Items()[0].Get("serial")->GetInt(serial));
    EXPECT_EQ(serial, 2);
    EXPECT_TRUE(j.Get("sounds") && j.Get("sounds")->IsArray());
    EXPECT_TRUE(j.Get("log") && j.Get("log")->IsArray());
    ASSERT_TRUE(j.Get("hash") && j.Get("hash")->IsString());
    EXPECT_EQ(j.Get("hash")->Str().size(), 16u);
  }
  // The stage is drawn: the picture is not the cleared screen of the first frames' loading picture.
  EXPECT_NE(lines.front().substr(lines.front().find("\"hash\"")), std::string("\"hash\":\"0000000000000000\"}"));
}

TEST_F(RunnerTest, SameSeedAndInputGiveTheSameTrace) {
  dir.Write("input.txt", "# right, then nothing\n0x2\n0x2\n\n0\n");
  const cRun a = RunStage(dir, "a.jsonl", {"--seed", "9", "--input", (dir / "input.txt").string()});
  const cRun b = RunStage(dir, "b.jsonl", {"--seed", "9", "--input", (dir / "input.txt").string()});
  ASSERT_EQ(a.result.exitCode, 0) << a.result.err;
  ASSERT_EQ(b.result.exitCode, 0) << b.result.err;
  EXPECT_FALSE(a.trace.empty());
  EXPECT_EQ(a.trace, b.trace);
}

TEST_F(RunnerTest, GameWaitHoldsThePlayerInsideTheFrameOfItsCommand) {
  // The hero, placed above the floor, waits 0.1 s in its first frame of play.
  SaveStage([](data::cStage& s) {
    data::cFlowCmd wait, rest;
    wait.m_nType = behaviour::CMD_GAME_WAIT;
    wait.m_Params = {1};
    rest.m_nType = behaviour::CMD_WAIT;
    rest.m_nTime = 999;
    data::cFlow once;
    once.m_Cmds = {wait, rest};
    s.m_PlacedCharas.front().m_Flows = {once};
  });
  const cRun run = RunStage(dir, "w.jsonl", {"--seed", "1"});
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  const std::vector<cTraceFrame> t = ReadTrace(run.trace);
  ASSERT_EQ(t.size(), 40u);
  size_t first = 1;
  while (first < t.size() && t[first].hero.y == t[first - 1].hero.y) ++first;
  ASSERT_LT(first + 6, t.size()) << "the hero never moved";
  // The frozen frames lie inside the wait's frame: every traced frame of play moves the falling hero.
  for (size_t i = first; i <= first + 6; ++i) EXPECT_GT(t[i].hero.y, t[i - 1].hero.y) << "frame " << i + 1;
}

TEST_F(RunnerTest, TheHerosDeathEffectPlaysToItsEndBeforeTheDeathIsSettled) {
  // Character effect 1: 拡大 over 5 tenths (30 frames, its end drawn once
  // more). The hero plays it as its death when the one-second limit runs out.
  data::cCharaEffect none, grow;
  grow.m_nType = 11;
  grow.m_aParam[0] = 5;
  grow.m_aParam[1] = 32;
  grow.m_aParam[2] = 0;
  {
    auto f = data::OpenDataFileForWrite(dir / "data/database/CharaEffect.dat");
    ASSERT_TRUE(f);
    data::SaveTableFile(*f, std::vector<data::cCharaEffect>{none, grow});
    ASSERT_TRUE(data::CloseDataFile(f));
  }
  SaveStage([](data::cStage& s) {
    s.Field(15) = 1;
    s.m_PlacedCharas.front().m_nDeathEffect = 1;
    s.m_PlacedCharas.front().m_nDeathEffectSource = 1;
  });
  const cRun run = RunStage(dir, "d.jsonl", {"--seed", "3", "--frames", "120"});
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  const std::vector<cTraceFrame> t = ReadTrace(run.trace);
  const auto lines = Lines(run.trace);
  ASSERT_EQ(t.size(), 120u);
  size_t died = 0;
  while (died < t.size() && !t[died].hero.vanished) ++died;
  ASSERT_LT(died, t.size()) << "the time limit never killed the hero";
  size_t settled = died;
  while (settled < t.size() && t[settled].hero.vanished) ++settled;
  ASSERT_LT(settled, t.size()) << "the death was never settled";
  // The time limit's death ends its frame before the drawing; the effect is
  // then drawn in the 31 frames that follow (30 steps, then its end), and the
  // last of them settles the death: the stage starts again.
  EXPECT_EQ(settled - died, 31u);
  for (size_t i = died; i < settled; ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_NE(lines[i].find("\"charaEffects\":[{\"serial\":1,\"effect\":1}]"), std::string::npos);
  }
  EXPECT_EQ(lines[settled].find("charaEffects"), std::string::npos);
}

TEST_F(RunnerTest, CodeCommandSetsAStageVariableThatOpensADoor) {
  // After 0.1 s the hero's flow runs two code commands: one sets stage variable
  // 1, the other is a mistake. The door (the second character) vanishes by a
  // status-flag command as soon as the variable is 1.
  SaveStage([](data::cStage& s) {
    auto cmd = [](int type, int time, std::vector<int32_t> params, const char* text) {
      data::cFlowCmd c;
      c.m_nType = static_cast<uint8_t>(type);
      c.m_nTime = static_cast<int16_t>(time);
      c.m_Params = std::move(params);
      c.m_strText = text;
      return c;
    };
    data::cFlow open;
    open.m_Cmds = {cmd(behaviour::CMD_WAIT, 1, {}, ""), cmd(behaviour::CMD_CODE, 0, {}, "S1 = 1"),
                   cmd(behaviour::CMD_CODE, 0, {}, "5 = 3"), cmd(behaviour::CMD_WAIT, 999, {}, "")};
    s.m_PlacedCharas.front().m_Flows = {open};
    data::cCond opened;
    opened.m_nKind = 2;  // stage variable 1 equals 1
    opened.m_nIndex = 1;
    opened.m_nValue = 1;
    data::cFlow door;
    door.m_Conds = {opened};
    door.m_Cmds = {cmd(behaviour::CMD_STATUS_FLAG, 0, {0, 0, 1, 0, 0}, "")};
    s.m_PlacedCharas.back().m_nActivation = 3;
    s.m_PlacedCharas.back().m_Flows = {door};
  });
  const cRun run = RunStage(dir, "door.jsonl", {"--seed", "3"});
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  const auto lines = Lines(run.trace);
  ASSERT_EQ(lines.size(), 40u);
  int changed = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    data::cJson j;
    std::string error;
    ASSERT_TRUE(data::cJson::Parse(lines[i], j, error)) << error;
    const data::cJson* vars = j.Get("vars");
    if (!vars) continue;
    EXPECT_EQ(changed, -1) << "a second frame changed variables: " << lines[i];
    changed = static_cast<int>(i);
    int64_t s1 = 0;
    ASSERT_TRUE(vars->Get("S1") && vars->Get("S1")->GetInt(s1)) << lines[i];
    EXPECT_EQ(s1, 1);
  }
  ASSERT_GT(changed, 0) << "no frame changed the stage variable";
  ASSERT_LT(changed + 1, 40);
  // The second command runs in the next frame: its box is in that frame's log.
  EXPECT_NE(lines[static_cast<size_t>(changed) + 1].find("\"log\":[\"box エラー: 代入先が不正です！\"]"),
            std::string::npos)
      << lines[static_cast<size_t>(changed) + 1];
  const std::vector<cTraceFrame> t = ReadTrace(run.trace);
  ASSERT_EQ(t.size(), 40u);
  ASSERT_EQ(t[static_cast<size_t>(changed) - 1].chars.size(), 1u);
  EXPECT_EQ(t[static_cast<size_t>(changed) - 1].chars[0].vanished, 0);
  // The door's flows run after the hero's: it is gone (or dying) in the same frame.
  for (size_t i = static_cast<size_t>(changed); i < t.size(); ++i)
    EXPECT_TRUE(t[i].chars.empty() || t[i].chars[0].vanished) << "frame " << i + 1;
}

TEST_F(RunnerTest, BadRunnerArgumentsFailTheStart) {
  dir.Write("bad.txt", "1\nbanana\n");
  const cRun badInput = RunStage(dir, "c.jsonl", {"--input", (dir / "bad.txt").string()});
  EXPECT_EQ(badInput.result.exitCode, 2);
  EXPECT_NE(badInput.result.err.find("bad.txt:2:"), std::string::npos) << badInput.result.err;
  const cRun badSeed = RunStage(dir, "d.jsonl", {"--seed", "-3"});
  EXPECT_EQ(badSeed.result.exitCode, 2);
  const cRun noFolder = RunStage(dir, "missing/e.jsonl", {});
  EXPECT_EQ(noFolder.result.exitCode, 1);
}

}  // namespace
}  // namespace m4::test

namespace m4::test {
namespace {

// The trace's hash reads the back buffer in place, its alpha byte unused: it must
// equal FNV-1a 64 over the picture's own bytes (alpha as 0), whatever the alpha
// holds, for every pitch the drawing code uses.
TEST(FrameHash, ThirtyTwoBitFrameHashesAsItsPictureBytes) {
  for (const int pitchPixels : {7, 9}) {
    const int w = 7, h = 5;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(pitchPixels) * h);
    std::uint32_t x = 12345;
    for (auto& p : pixels) p = (x = x * 1103515245u + 12345u);
    std::vector<std::uint32_t> picture(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int i = 0; i < w; ++i) picture[static_cast<size_t>(y) * w + i] = pixels[static_cast<size_t>(y) * pitchPixels + i] & 0xFFFFFF;
    platform::cFrameView v;
    v.pixels = pixels.data();
    v.width = w;
    v.height = h;
    v.pitchBytes = pitchPixels * 4;
    v.topByteUnused = true;
    EXPECT_EQ(stage::HashFrameView(v), stage::HashFrame(reinterpret_cast<const uint8_t*>(picture.data()), w, h, w * 4, 4))
        << "pitch " << pitchPixels;
  }
}

}  // namespace
}  // namespace m4::test

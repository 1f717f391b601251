// A message that holds the game until the confirm button, played by the stage
// runner: the frozen frames read the input script but advance nothing, the
// press that closes the message never reaches the stage, and play goes on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "behaviour/commands.h"
#include "behaviour/move_geometry.h"
#include "data/json.h"
#include "game_scene_fixture.h"
#include "stage/popup.h"
#include "support/game_bitmaps.h"
#include "support/minimal_project.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/trace_reader.h"

namespace m4::test {
namespace {

constexpr int kKeyRight = 2, kKeyButton1 = 11;  // key-step entries

data::cKeyStep Held(int entry) {
  data::cKeyStep k;
  k.m_Keys.assign(data::kKeyStepKeys, 0);
  k.m_Keys[static_cast<size_t>(entry)] = 1;
  k.m_nAnyLength = 1;
  return k;
}

// 2 dots a frame to the right while the key is held.
data::cFlow WalkRight() {
  data::cFlow f;
  f.m_Keys = {Held(kKeyRight)};
  f.m_nKeyLatch = 1;
  data::cFlowCmd move;
  move.m_nType = behaviour::CMD_STRAIGHT;
  move.m_Move.emplace();
  move.m_Move->m_nKindOption = static_cast<uint8_t>(behaviour::DIR_RIGHT);
  move.m_Move->m_nSpeed = 20;
  f.m_Cmds = {move};
  return f;
}

// Button 1 jumps: it would show if the press that closes the message leaked into play.
data::cFlow JumpOn1() {
  data::cFlow f;
  f.m_Keys = {Held(kKeyButton1)};
  data::cFlowCmd jump;
  jump.m_nType = behaviour::CMD_JUMP;
  jump.m_Params = {0, 0, 2, 0, 0};
  f.m_Cmds = {jump};
  return f;
}

// After 1 s, a window that holds the game until the confirm button.
data::cFlow OpeningMessage() {
  data::cFlowCmd wait;
  wait.m_nType = behaviour::CMD_WAIT;
  wait.m_nTime = 10;
  data::cFlowCmd msg;
  msg.m_nType = behaviour::CMD_MESSAGE;
  msg.m_Params.assign(stage::kMessageParams, 0);
  msg.m_Params[stage::MSG_FREEZE] = 1;
  msg.m_Params[stage::MSG_WINDOW] = 1;
  msg.m_strText = "Hello";
  data::cFlowCmd rest = wait;
  rest.m_nTime = 9999;
  data::cFlow f;
  f.m_Cmds = {wait, msg, rest};
  return f;
}

std::vector<std::vector<int64_t>> Sounds(const std::string& trace) {
  std::vector<std::vector<int64_t>> out;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    data::cJson j;
    std::string error;
    std::vector<int64_t> s;
    if (data::cJson::Parse(line, j, error) && j.Get("sounds"))
      for (const data::cJson& v : j.Get("sounds")->Items()) {
        int64_t n = 0;
        if (v.GetInt(n)) s.push_back(n);
      }
    out.push_back(s);
  }
  return out;
}

TEST(FreezeRunnerTest, TheHeroStaysStillThroughAConfirmClosedMessageThenMovesOn) {
  cTempDir dir;
  MakeMinimalProject(dir.path());
  data::cStage s = PlayableStage();
  s.Field(22) = 1;  // one sub-step a frame
  s.m_PlacedCharas.front().m_Flows = {OpeningMessage(), WalkRight(), JumpOn1()};
  s.RecomputeDerived();
  std::filesystem::create_directories(dir / "data/stg4");
  ASSERT_TRUE(s.SaveToFile(dir / "data/stg4/Stage.stg4_000"));
  ASSERT_TRUE(WriteGameBitmaps(dir.path()));
  // Right is held by the first 251 frames of the script; button 1 goes down
  // with the 151st and stays down for ten.
  dir.Write("input.txt", "150:0x2\n10:0x12\n91:0x2\n");
  const cProcessResult r =
      RunProcess({PlayerBinary(), "--headless", "--test-play", "data/stg4/Stage.stg4_000", "--frames", "200",
                  "--seed", "1", "--trace-out", (dir / "t.jsonl").string(), "--input", (dir / "input.txt").string(),
                  dir.path().string()},
                 kStageRunMs);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string trace = ReadFile(dir / "t.jsonl");
  const std::vector<cTraceFrame> t = ReadTrace(trace);
  const auto sounds = Sounds(trace);
  ASSERT_EQ(t.size(), 200u);
  ASSERT_EQ(sounds.size(), 200u);

  // The one frame that opened (11) and closed (12) the message.
  int m = 0;
  for (size_t i = 0; i < sounds.size(); ++i) {
    const auto& f = sounds[i];
    const bool opened = std::find(f.begin(), f.end(), 11) != f.end();
    const bool closed = std::find(f.begin(), f.end(), 12) != f.end();
    EXPECT_EQ(opened, closed) << "frame " << i + 1;
    if (opened) {
      EXPECT_EQ(m, 0) << "a second message at frame " << i + 1;
      m = static_cast<int>(i) + 1;
    }
  }
  ASSERT_GT(m, 61) << "the message did not show after its second of waiting";
  auto at = [&](int frame) { return t[static_cast<size_t>(frame - 1)].hero; };

  // The frozen frames took the script's frames up to the press (151) and no
  // frame of the stage: the stage frame after the message reads frame 152, and
  // the last frame with right held (251) is stage frame m + 100.
  for (int f = m - 5; f < m + 100; ++f) EXPECT_EQ(at(f + 1).x, at(f).x + 2) << "frame " << f + 1;
  for (int f = m + 100; f < 200; ++f) EXPECT_EQ(at(f + 1).x, at(f).x) << "frame " << f + 1;
  // The press closed the message and did nothing in the stage, though held for nine more frames.
  for (int f = m; f <= 200; ++f) EXPECT_EQ(at(f).y, at(m).y) << "frame " << f;
}

}  // namespace
}  // namespace m4::test

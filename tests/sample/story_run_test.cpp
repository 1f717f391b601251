// The sample played from the title by one input script: a new game, onto the
// map, into the first stage, paused and quit back to the title.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "data/json.h"
#include "data/play_status.h"
#include "screens/game_progress.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/trace_json.h"

namespace m4::test {
namespace {

// The scene of each line of a whole-run trace, with repeats folded.
std::vector<std::string> SceneSequence(const std::string& trace) {
  std::vector<std::string> out;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("\"scene\":\"");
    if (at == std::string::npos) continue;
    const size_t from = at + 9, to = line.find('"', from);
    const std::string scene = line.substr(from, to - from);
    if (out.empty() || out.back() != scene) out.push_back(scene);
  }
  return out;
}

TEST(SampleStoryRun, NewGameIntoTheFirstStageAndQuitFromThePause) {
  cTempDir dir;
  // The run saves to a story slot: a copy of the sample keeps the build's clean.
  std::filesystem::copy(M4_SAMPLE_DIR, dir / "game", std::filesystem::copy_options::recursive);
  // Title: new game, the first slot. Map: two steps right onto Green Hills,
  // open its box, "Enter the stage". Stage: after the caption the opening
  // message holds the game (from about the 101st frame of this part of the
  // script); button 1 closes it once its key delay is over; then Space and quit.
  dir.Write("input.txt",
            "40:0\n1:0x10\n30:0\n1:0x10\n60:0\n"
            "1:0x2\n10:0\n1:0x2\n30:0\n1:0x10\n20:0\n1:0x4\n10:0\n1:0x10\n"
            "120:0\n1:0x10\n30:0\n1:0x1000\n20:0\n1:0x4\n10:0\n1:0x10\n80:0\n");
  const cProcessResult r = RunProcess({PlayerBinary(), "--headless", "--input", (dir / "input.txt").string(), "--frames",
                                       "560", "--trace-out", (dir / "t.jsonl").string(), (dir / "game").string()},
                                      120000);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> expected = {"title", "map", "stage", "title"};
  EXPECT_EQ(SceneSequence(ReadFile(dir / "t.jsonl")), expected);
}

// After the opening message, walking into the spiked gap costs a life; the retry menu gives up and the
// map shows the run with that life gone.
TEST(SampleStoryRun, ADeathOffersTheRetryMenuAndGivesUpToTheMap) {
  cTempDir dir;
  std::filesystem::copy(M4_SAMPLE_DIR, dir / "game", std::filesystem::copy_options::recursive);
  dir.Write("input.txt",
            "40:0\n1:0x10\n30:0\n1:0x10\n60:0\n"
            "1:0x2\n10:0\n1:0x2\n30:0\n1:0x10\n20:0\n1:0x4\n10:0\n1:0x10\n"
            "120:0\n1:0x10\n300:0x2\n120:0\n1:0x8\n10:0\n1:0x10\n80:0\n");
  const cProcessResult r = RunProcess({PlayerBinary(), "--headless", "--input", (dir / "input.txt").string(), "--frames",
                                       "900", "--trace-out", (dir / "t.jsonl").string(), (dir / "game").string()},
                                      120000);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string trace = ReadFile(dir / "t.jsonl");
  const std::vector<std::string> expected = {"title", "map", "stage", "map"};
  EXPECT_EQ(SceneSequence(trace), expected);
  EXPECT_NE(trace.find("\"sounds\":[8]"), std::string::npos) << "the hero died";
  const std::string last = trace.substr(trace.rfind("{\"frame\""));
  EXPECT_NE(last.find("\"scene\":\"map\",\"run\":{\"mode\":0,\"stage\":1,\"part\":1,\"lives\":1,"), std::string::npos)
      << last;
}

// The frames of an input script: "N:WORD" lines count N, other lines one;
// comments and blank lines none.
int StoryScriptFrames(const std::string& text) {
  int frames = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const size_t colon = line.find(':');
    frames += colon == std::string::npos ? 1 : std::stoi(line.substr(0, colon));
  }
  return frames;
}

// The whole game from one script (tests/sample/whole_game.txt): a new game in
// slot 1, the three stages cleared in the map's order, the ending, and back on
// the map; the auto-saved slot then holds the run, and a second start of the
// player continues it.
TEST(SampleStoryRun, TheWholeGameFromTheTitleToTheEndingAndContinued) {
  cTempDir dir;
  std::filesystem::copy(M4_SAMPLE_DIR, dir / "game", std::filesystem::copy_options::recursive);
  const std::string script = std::string(M4_SOURCE_DIR) + "/tests/sample/whole_game.txt";
  const int frames = StoryScriptFrames(ReadFile(script));
  ASSERT_GT(frames, 0);
  cProcessResult r = RunProcess({PlayerBinary(), "--headless", "--seed", "1", "--input", script, "--frames",
                                 std::to_string(frames),
                                 "--trace-out", (dir / "t.jsonl").string(), (dir / "game").string()},
                                600000);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string trace = ReadFile(dir / "t.jsonl");
  const std::vector<std::string> expected = {"title", "map", "stage", "map", "stage", "map",
                                             "stage", "map", "stage", "map"};
  EXPECT_EQ(SceneSequence(trace), expected);

  // Each stage ends cleared (the stage-end sound) with no death on the way;
  // the run's total is the sum of the scores the stages ended with.
  std::vector<int64_t> clearedStages;
  int64_t sumOfStageScores = 0, lastLives = -1;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    data::cJson j;
    std::string error;
    ASSERT_TRUE(data::cJson::Parse(line, j, error)) << error;
    const data::cJson* run = j.Get("run");
    const data::cJson* sounds = j.Get("sounds");
    ASSERT_NE(sounds, nullptr);
    if (!run || !run->IsObject()) continue;  // no run on the title
    lastLives = JsonInt(*run, "lives");
    for (const data::cJson& sound : sounds->Items()) {
      int64_t s = 0;
      ASSERT_TRUE(sound.GetInt(s));
      EXPECT_NE(s, 8) << "the hero died: " << line.substr(0, 80);
      if (s == 14) {
        clearedStages.push_back(JsonInt(*run, "stage"));
        sumOfStageScores += JsonInt(*run, "stage_score");
      }
    }
  }
  EXPECT_EQ(clearedStages, (std::vector<int64_t>{1, 2, 3, 4}));
  EXPECT_GT(sumOfStageScores, 0);

  data::cPlayStatus save;
  ASSERT_TRUE(save.LoadFromFile(dir / "game/user_data/story/Story01.dat"));
  screens::cGameProgress saved;
  saved.FromPlayStatus(save, 2);
  EXPECT_EQ(saved.m_nTotalScore, sumOfStageScores);
  EXPECT_EQ(saved.m_nCompletions, 1);
  EXPECT_EQ(saved.m_nLives, lastLives);

  // Continue: the second title entry, slot 1, onto the map with the saved lives.
  dir.Write("continue.txt", "40:0\n1:0x8\n10:0\n1:0x10\n30:0\n1:0x10\n80:0\n");
  r = RunProcess({PlayerBinary(), "--headless", "--input", (dir / "continue.txt").string(), "--frames", "172",
                  "--trace-out", (dir / "c.jsonl").string(), (dir / "game").string()},
                 120000);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string cont = ReadFile(dir / "c.jsonl");
  EXPECT_EQ(SceneSequence(cont), (std::vector<std::string>{"title", "map"}));
  const std::string last = cont.substr(cont.rfind("{\"frame\""));
  EXPECT_NE(last.find("\"lives\":" + std::to_string(lastLives) + ","), std::string::npos) << last;
}

}  // namespace
}  // namespace m4::test

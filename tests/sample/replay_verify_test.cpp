// A replay as a proof: an attempt saved with --save-replay plays back under
// --verify-replay to the picture the run itself ended on, on the stage the
// replay holds, whatever became of the stage file since.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace m4::test {
namespace {

std::string LastLine(const std::string& text) {
  std::istringstream in(text);
  std::string last;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) last = line;
  return last;
}

// The text after "key": up to the next comma or brace (quotes kept).
std::string Field(const std::string& json, const std::string& key) {
  const std::string at = "\"" + key + "\":";
  const size_t p = json.find(at);
  if (p == std::string::npos) return {};
  const size_t from = p + at.size();
  return json.substr(from, json.find_first_of(",}", from) - from);
}

TEST(SampleReplay, SavedAttemptVerifiesToTheRunsLastFrame) {
  cTempDir dir;
  // A copy: runs in parallel must not meet in one project folder (one player per folder).
  std::filesystem::copy(M4_SAMPLE_DIR, dir / "game", std::filesystem::copy_options::recursive);
  // Walk right, jump now and then, fire: the score, the shots and the random
  // numbers of the stage all have to come back the same.
  dir.Write("input.txt", "20:0\n90:0x2\n20:0x12\n60:0x2\n10:0x22\n80:0x2\n25:0x12\n120:0x1\n");
  const std::string replay = (dir / "attempt.rpl4_904").string();
  const cProcessResult run =
      RunProcess({PlayerBinary(), "--headless", "--test-play", "data\\stg4\\c01-1.stg4_000", "--input",
                  (dir / "input.txt").string(), "--frames", "400", "--seed", "77", "--trace-out",
                  (dir / "t.jsonl").string(), "--save-replay", replay, (dir / "game").string()},
                 60000);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string last = LastLine(ReadFile(dir / "t.jsonl"));
  ASSERT_EQ(Field(last, "frame"), "400");
  ASSERT_TRUE(std::filesystem::exists(replay));

  // The stage file is gone: the replay plays the stage it holds.
  for (const auto& e : std::filesystem::directory_iterator(dir / "game" / "data" / "stg4"))
    if (e.path().filename().string().rfind("c01-1", 0) == 0) std::filesystem::remove(e.path());
  const cProcessResult verify = RunProcess({PlayerBinary(), "--verify-replay", replay, (dir / "game").string()}, 60000);
  ASSERT_EQ(verify.exitCode, 0) << verify.err;
  const std::string result = LastLine(verify.out);
  EXPECT_EQ(Field(result, "outcome"), "\"input-end\"") << result;
  EXPECT_EQ(Field(result, "hash"), Field(last, "hash")) << result << "\n" << last;
  EXPECT_EQ(Field(result, "frames"), "400") << result;
  const int score = std::stoi(Field(last, "score")) + std::stoi(Field(last, "stage_score"));
  EXPECT_EQ(Field(result, "score"), std::to_string(score)) << result;
  EXPECT_GT(score, 0) << "the input should take at least one coin, so the score is part of the proof";
}

// The replay keys in the editor's test play: F2 right after the first
// attempt's start buzzes, once a second while held; F1 saves under the
// default name, and a second save in the same minute adds " (2)".
TEST(SampleReplay, TestPlayKeysBuzzForAnEmptyRecorderAndSaveUnderTheDefaultName) {
  cTempDir dir;
  std::filesystem::copy(M4_SAMPLE_DIR, dir / "game", std::filesystem::copy_options::recursive);
  // The opening message closes first: it holds the game before any frame of
  // play has been recorded.
  dir.Write("input.txt",
            "22:0\n1:0x10\n18:0\n60:0x2\n130:0x4000\n"
            "1:0x2000\n5:0\n\"\\n\"\n10:0x2\n1:0x2000\n5:0\n\"\\n\"\n20:0\n");
  const std::filesystem::path folder = dir / "game" / "user_data" / "rpl4";
  std::vector<std::string> names;
  std::vector<long long> buzzes;
  // Two tries: the minute may turn between the two saves.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::filesystem::remove_all(folder);
    const cProcessResult run =
        RunProcess({PlayerBinary(), "--headless", "--test-play", "data\\stg4\\c01-1.stg4_000", "--input",
                    (dir / "input.txt").string(), "--frames", "300", "--seed", "1", "--trace-out",
                    (dir / "t.jsonl").string(), (dir / "game").string()},
                   60000);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    buzzes.clear();
    std::istringstream trace(ReadFile(dir / "t.jsonl"));
    for (std::string line; std::getline(trace, line);)
      if (line.find("\"sounds\":[3]") != std::string::npos) buzzes.push_back(std::stoll(Field(line, "frame")));
    names.clear();
    if (std::filesystem::exists(folder))
      for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    if (names.size() == 2 && names[0].find(" (2).") != std::string::npos) break;
  }
  ASSERT_EQ(buzzes.size(), 3u);
  EXPECT_EQ(buzzes[1] - buzzes[0], 60);
  EXPECT_EQ(buzzes[2] - buzzes[1], 60);
  ASSERT_EQ(names.size(), 2u);
  // "c01-1__YYYY__MM_DD__hh_mm (2).rpl4_904" sorts before the name without " (2)".
  const std::string plain = names[1], second = names[0];
  EXPECT_EQ(plain.rfind("c01-1__", 0), 0u) << plain;
  const std::string ext = ".rpl4_904";
  ASSERT_GT(plain.size(), ext.size());
  EXPECT_EQ(second, plain.substr(0, plain.size() - ext.size()) + " (2)" + ext);
  const cProcessResult verify =
      RunProcess({PlayerBinary(), "--verify-replay", (folder / second).string(), (dir / "game").string()}, 60000);
  ASSERT_EQ(verify.exitCode, 0) << verify.err;
  EXPECT_EQ(Field(LastLine(verify.out), "outcome"), "\"input-end\"") << verify.out;
}

// A replay that cannot be written (here "rpl4" is a file, not a folder) is
// named in a box; confirm closes it and the stage plays on.
TEST(SampleReplay, ASaveThatFailsShowsABoxAndPlayGoesOn) {
  cTempDir dir;
  std::filesystem::copy(M4_SAMPLE_DIR, dir / "game", std::filesystem::copy_options::recursive);
  // A sample folder that has been played already holds the real folder.
  std::filesystem::remove_all(dir / "game" / "user_data" / "rpl4");
  dir.Write("game/user_data/rpl4", "not a folder");
  dir.Write("input.txt", "22:0\n1:0x10\n18:0\n60:0x2\n1:0x2000\n5:0\n\"\\n\"\n5:0\n1:0x10\n30:0x2\n");
  const cProcessResult run =
      RunProcess({PlayerBinary(), "--headless", "--test-play", "data\\stg4\\c01-1.stg4_000", "--input",
                  (dir / "input.txt").string(), "--frames", "130", "--seed", "1", "--trace-out",
                  (dir / "t.jsonl").string(), (dir / "game").string()},
                 60000);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(ReadFile(dir / "game" / "Report_Game.txt").find("の保存に失敗しました！"), std::string::npos);
  // Every frame asked for ran, and the hero walked on after the box.
  std::istringstream trace(ReadFile(dir / "t.jsonl"));
  std::vector<double> x;
  for (std::string line; std::getline(trace, line);) {
    const size_t hero = line.find("\"hero\":");
    if (hero != std::string::npos) x.push_back(std::stod(Field(line.substr(hero + 8), "x")));
  }
  ASSERT_EQ(x.size(), 130u);
  EXPECT_GT(x[129], x[99]);
}

TEST(SampleReplay, DamagedReplayIsRefusedWithTheLoadFailure) {
  cTempDir dir;
  std::filesystem::copy(M4_SAMPLE_DIR, dir / "game", std::filesystem::copy_options::recursive);
  dir.Write("input.txt", "60:0x2\n");
  const std::string replay = (dir / "a.rpl4_904").string();
  const cProcessResult run =
      RunProcess({PlayerBinary(), "--headless", "--test-play", "data\\stg4\\c01-1.stg4_000", "--input",
                  (dir / "input.txt").string(), "--frames", "60", "--seed", "1", "--save-replay", replay,
                  (dir / "game").string()},
                 60000);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string bytes = dir.Read("a.rpl4_904");
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut short", bytes.substr(0, bytes.size() / 2)},
      {"header only", bytes.substr(0, 4)},
      // The stage's end marker overwritten: the stage inside is damaged.
      {"stage damaged", [&] {
         std::string b = bytes;
         const std::string marker("\x15\xCD\x5B\x07", 4);
         const size_t at = b.find(marker);
         if (at != std::string::npos) b[at] = 0;
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("bad.rpl4_904", c.bytes);
    const cProcessResult verify =
        RunProcess({PlayerBinary(), "--verify-replay", (dir / "bad.rpl4_904").string(), (dir / "game").string()}, 60000);
    EXPECT_EQ(verify.exitCode, 1);
    EXPECT_NE(verify.err.find("の読み込みに失敗しました"), std::string::npos) << verify.err;
  }
}

}  // namespace
}  // namespace m4::test

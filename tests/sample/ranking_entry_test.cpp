// A ranking entry made the way a player makes it: Green Hills cleared in a
// story run, F3 at the stage end, a name typed into the name entry. The table
// file holds the name in every genre; a second run reads that table back and
// places its own, equal result after the first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/ranking.h"
#include "platform/text_encoding.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace m4::test {
namespace {

// The whole-game script up to the frames that wait at Green Hills' stage end,
// before the confirm that leaves it.
std::string ScriptToGreenHillsEnd() {
  std::ifstream in(std::string(M4_SOURCE_DIR) + "/tests/sample/whole_game.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# Map: five cells right", 0) == 0) break;
    lines.push_back(line);
  }
  // The stage end's confirm and the frames after it are left out.
  if (lines.size() < 2 || lines[lines.size() - 2] != "1:0x10" || lines.back() != "29:0") return {};
  lines.resize(lines.size() - 2);
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Frames of a script: the count before ':' (1 without one); typed lines are one frame.
long long ScriptFrames(const std::string& script) {
  std::istringstream in(script);
  long long frames = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    frames += line[0] != '"' && colon != std::string::npos ? std::stoll(line.substr(0, colon)) : 1;
  }
  return frames;
}

// Green Hills played to its end, then `end` (the stage end's inputs).
cProcessResult ClearStage(cTempDir& dir, const std::string& prefix, const std::string& end) {
  const std::string script = prefix + end;
  dir.Write("input.txt", script);
  return RunProcess({PlayerBinary(), "--headless", "--seed", "1", "--input", (dir / "input.txt").string(), "--frames",
                     std::to_string(ScriptFrames(script)), "--trace-out", (dir / "t.jsonl").string(),
                     (dir / "game").string()},
                    120000);
}

// F3 at the stage end, NAME typed, the table closed with confirm, then the
// stage end's own confirm: on to the map.
cProcessResult ClearAndRegister(cTempDir& dir, const std::string& prefix, const std::string& name) {
  return ClearStage(dir, prefix, "1:0x8000\n10:0\n\"" + name + "\\n\"\n30:0\n1:0x10\n30:0\n1:0x10\n40:0\n");
}

TEST(SampleRanking, F3RegistersATypedNameAndTheNextRunPlacesAnEqualResultAfterIt) {
  const std::string prefix = ScriptToGreenHillsEnd();
  ASSERT_FALSE(prefix.empty()) << "whole_game.txt no longer ends Green Hills with a confirm";
  cTempDir dir;
  std::filesystem::copy(M4_SAMPLE_DIR, dir / "game", std::filesystem::copy_options::recursive);
  const std::filesystem::path story = dir / "game" / "user_data" / "story";
  const std::filesystem::path file = story / "c01-1.rkg";

  cProcessResult r = ClearAndRegister(dir, prefix, "ABC");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string trace = ReadFile(dir / "t.jsonl");
  EXPECT_NE(trace.find("\"sounds\":[16,"), std::string::npos) << "no registration sound";
  EXPECT_NE(trace.rfind("\"scene\":\"map\""), std::string::npos) << "the run did not go on to the map";
  // Written in one piece: nothing but the table and the story's auto-save.
  for (const auto& e : std::filesystem::directory_iterator(story)) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE(n == "c01-1.rkg" || n == "Story01.dat") << n;
  }
  data::cRankingTable first;
  ASSERT_TRUE(data::LoadRanking(file, first));
  ASSERT_EQ(first.m_Genres.size(), static_cast<size_t>(data::kRankGenres));
  for (const data::cRankGenre& g : first.m_Genres) {
    EXPECT_EQ(g.m_Places[0].m_nUsed, 1);
    EXPECT_EQ(g.m_Places[0].m_strName, "ABC");
    EXPECT_EQ(g.m_Places[1].m_nUsed, 0);
  }
  EXPECT_GT(first.m_Genres[0].m_Places[0].m_nValue, 0) << "the coins of the run are its score";

  // The same run again on a fresh save slot: the same results, each placed
  // after the entry the table already holds. The name is typed as UTF-8; a
  // character Shift-JIS cannot hold (Hangul) is refused, the kanji kept.
  std::filesystem::remove(story / "Story01.dat");
  r = ClearAndRegister(dir, prefix, "\xe5\x8b\x87\xed\x95\x9c" "E");  // 勇, 한, E
  ASSERT_EQ(r.exitCode, 0) << r.err;
  data::cRankingTable second;
  ASSERT_TRUE(data::LoadRanking(file, second));
  for (size_t g = 0; g < second.m_Genres.size(); ++g) {
    SCOPED_TRACE(g);
    const auto& places = second.m_Genres[g].m_Places;
    EXPECT_EQ(places[0].m_strName, "ABC");
    EXPECT_EQ(places[1].m_strName, platform::Utf8ToCp932("\xe5\x8b\x87" "E"));
    EXPECT_EQ(places[1].m_nUsed, 1);
    EXPECT_EQ(places[1].m_nValue, first.m_Genres[g].m_Places[0].m_nValue);
    EXPECT_EQ(places[2].m_nUsed, 0);
  }
}

// A table that does not read is shown empty at the stage end and left as it
// is; the first entry registered replaces it.
TEST(SampleRanking, ADamagedTableIsKeptUntilAnEntryIsRegistered) {
  const std::string prefix = ScriptToGreenHillsEnd();
  ASSERT_FALSE(prefix.empty());
  cTempDir dir;
  std::filesystem::copy(M4_SAMPLE_DIR, dir / "game", std::filesystem::copy_options::recursive);
  const std::string damaged("\x88\x03\x00\x00\x07\x00\x00\x00garbage", 15);
  dir.Write("game/user_data/story/c01-1.rkg", damaged);
  const std::filesystem::path story = dir / "game" / "user_data" / "story";
  data::cRankingTable unread;
  ASSERT_FALSE(data::LoadRanking(story / "c01-1.rkg", unread)) << "the fixture should not read";

  cProcessResult r = ClearStage(dir, prefix, "1:0x10\n40:0\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(ReadFile(dir / "t.jsonl").rfind("\"scene\":\"map\""), std::string::npos) << "the stage end did not go on";
  EXPECT_EQ(dir.Read("game/user_data/story/c01-1.rkg"), damaged);

  std::filesystem::remove(story / "Story01.dat");
  r = ClearAndRegister(dir, prefix, "XY");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  data::cRankingTable table;
  ASSERT_TRUE(data::LoadRanking(story / "c01-1.rkg", table));
  ASSERT_EQ(table.m_Genres.size(), static_cast<size_t>(data::kRankGenres));
  for (const data::cRankGenre& g : table.m_Genres) {
    EXPECT_EQ(g.m_Places[0].m_strName, "XY");
    EXPECT_EQ(g.m_Places[1].m_nUsed, 0);
  }
}

}  // namespace
}  // namespace m4::test

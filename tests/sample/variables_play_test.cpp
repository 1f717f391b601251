// The sample's uses of variables, played through the stage runner: the cave's
// switch sets stage variable 1 and the gate (three block characters) vanishes
// as soon as it is 1; the keep's boss picks its next attack into stage
// variable 1 with a code command that draws `rand(1, 4)`.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/json.h"
#include "support/trace_json.h"

namespace m4::test {
namespace {

struct cVarFrame {
  std::map<std::string, int64_t> vars;           // the variables the frame changed
  std::map<int64_t, const data::cJson*> chars;  // by serial
  const data::cJson* json = nullptr;
  std::string log;
};

struct cVarPlay {
  std::vector<data::cJson> lines;
  std::vector<cVarFrame> frames;
};

// Plays STAGE of a copy of the sample for `frames` frames from seed 1.
cVarPlay PlayWithVars(const char* stage, int frames, const std::string& input) {
  cVarPlay play;
  play.lines = PlayStageTrace(M4_SAMPLE_DIR, stage, frames, input);
  for (const data::cJson& j : play.lines) {
    cVarFrame f;
    f.json = &j;
    if (const data::cJson* vars = j.Get("vars"))
      for (const auto& [name, value] : vars->Members()) value.GetInt(f.vars[name]);
    if (const data::cJson* chars = j.Get("chars"))
      for (const data::cJson& c : chars->Items()) f.chars[JsonInt(c, "serial")] = &c;
    if (const data::cJson* log = j.Get("log"))
      for (const data::cJson& l : log->Items()) f.log += l.Str() + "\n";
    play.frames.push_back(std::move(f));
  }
  return play;
}

TEST(SampleVariables, TheCaveSwitchOpensTheGate) {
  // The hero starts facing the switch: frames 1-20 idle (it lands), 21-50
  // left into the switch, then idle.
  const cVarPlay p = PlayWithVars("data\\stg4\\c02-1.stg4_000", 90, "20:0\n30:0x1\n");
  ASSERT_EQ(p.frames.size(), 90u);
  // The gate: the three characters placed in block column 12 (the field
  // starts ten blocks to the left of the first column).
  constexpr double kGateX = (12 + 10) * 32 + 0.5;
  std::set<int64_t> gate;
  for (const auto& [serial, c] : p.frames.front().chars)
    if (JsonNum(*c, "x") == kGateX) gate.insert(serial);
  ASSERT_EQ(gate.size(), 3u);

  size_t pressed = p.frames.size();
  for (size_t i = 0; i < p.frames.size(); ++i) {
    if (p.frames[i].vars.empty()) continue;
    EXPECT_EQ(pressed, p.frames.size()) << "a second frame changed variables at frame " << i + 1;
    pressed = i;
    EXPECT_EQ(p.frames[i].vars, (std::map<std::string, int64_t>{{"S1", 1}})) << "frame " << i + 1;
  }
  ASSERT_LT(pressed, p.frames.size()) << "the switch was never pressed";
  EXPECT_GT(pressed, 20u) << "pressed before the hero walked to it";
  // The key counter, a message the stage shows from its start, stays on the screen.
  for (size_t i : {size_t{0}, p.frames.size() - 1}) {
    const data::cJson* messages = p.frames[i].json->Get("messages");
    ASSERT_TRUE(messages && messages->Items().size() == 1u) << "frame " << i + 1;
    EXPECT_EQ(messages->Items()[0].Str(), "Keys 0") << "frame " << i + 1;
  }
  for (size_t i = 0; i < p.frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(p.frames[i].log.find("box "), std::string::npos) << p.frames[i].log;
    for (int64_t serial : gate) {
      const auto c = p.frames[i].chars.find(serial);
      const bool standing = c != p.frames[i].chars.end() && JsonInt(*c->second, "vanished") == 0;
      // Block characters run their flows before the other characters, so the
      // gate reads the variable in the frame after the switch set it.
      EXPECT_EQ(standing, i <= pressed) << "gate " << serial;
    }
  }
}

TEST(SampleVariables, TheBossPicksItsAttacksWithRand) {
  // Ten seconds of the keep with the hero standing still.
  const cVarPlay p = PlayWithVars("data\\stg4\\c03-1.stg4_000", 600, "");
  ASSERT_EQ(p.frames.size(), 600u);
  std::vector<int64_t> picks;
  for (size_t i = 0; i < p.frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(p.frames[i].log.find("box "), std::string::npos) << p.frames[i].log;
    for (const auto& [name, value] : p.frames[i].vars) {
      EXPECT_EQ(name, "S1");
      if (value == 0) {
        EXPECT_FALSE(picks.empty()) << "back to thinking before any attack";
        continue;
      }
      EXPECT_GE(value, 1);
      EXPECT_LE(value, 4);
      picks.push_back(value);
    }
  }
  // A second of thought before each attack, and not always the same attack.
  EXPECT_GE(picks.size(), 3u);
  EXPECT_GE(std::set<int64_t>(picks.begin(), picks.end()).size(), 2u);
}

}  // namespace
}  // namespace m4::test

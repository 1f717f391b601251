// The sample's fights, played through the stage runner: the hero fires with
// button 2 and swings the sword with button 3; the gem of the keep switches it
// to a three-way shot; the boss loses HP to the shots and summons slimes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data/json.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/trace_json.h"

namespace m4::test {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kHero = 1;
constexpr int64_t kBoss = 2;
constexpr int64_t kShotSound = 16 + 3;   // project sounds follow the 16 system ones
constexpr int64_t kSwordSound = 16 + 4;
constexpr int64_t kGemSound = 16 + 5;

struct cFrame {
  std::vector<const data::cJson*> shots, chars;
  std::set<int64_t> sounds;
  size_t items = 0;
  int64_t gemVar = -1;  // C1 when the frame changed it
  const data::cJson* hero = nullptr;
};

struct cPlay {
  std::vector<data::cJson> lines;
  std::vector<cFrame> frames;
};

cPlay Play(const char* stage, int frames, const std::string& input) {
  cPlay play;
  play.lines = PlayStageTrace(M4_SAMPLE_DIR, stage, frames, input);
  for (const data::cJson& j : play.lines) {
    cFrame f;
    f.hero = j.Get("hero");
    if (const data::cJson* s = j.Get("shots"))
      for (const data::cJson& x : s->Items()) f.shots.push_back(&x);
    if (const data::cJson* c = j.Get("chars"))
      for (const data::cJson& x : c->Items()) f.chars.push_back(&x);
    if (const data::cJson* s = j.Get("sounds"))
      for (const data::cJson& x : s->Items()) {
        int64_t v = 0;
        if (x.GetInt(v)) f.sounds.insert(v);
      }
    if (const data::cJson* i = j.Get("items")) f.items = i->Items().size();
    if (const data::cJson* v = j.Get("vars"))
      if (const data::cJson* c1 = v->Get("C1")) c1->GetInt(f.gemVar);
    play.frames.push_back(std::move(f));
  }
  return play;
}

TEST(SampleFights, TheSwordSwingsInFrontOfTheHeroForItsThreeFrames) {
  // The hero lands, faces left (its start) and swings once at frame 31.
  // The opening message holds the game in frame 12: the script's next eleven
  // frames (ten of key delay, then button 1) are its frozen frames.
  const cPlay p = Play("data\\stg4\\c01-1.stg4_000", 70, "22:0\n1:0x10\n18:0\n1:0x40\n39:0\n");
  ASSERT_EQ(p.frames.size(), 70u);
  auto at = [&](int frame) -> const cFrame& { return p.frames[static_cast<size_t>(frame - 1)]; };
  EXPECT_TRUE(at(30).shots.empty());
  EXPECT_EQ(at(31).sounds.count(kSwordSound), 1u);
  // Three frames of a tenth of a second each: 18 steps, a 19th that finds the
  // swing over, and the next frame's shot pass removes it.
  int swung = 0;
  for (int f = 31; f <= 70; ++f) {
    if (at(f).shots.empty()) continue;
    ++swung;
    ASSERT_EQ(at(f).shots.size(), 1u);
    const data::cJson& sword = *at(f).shots[0];
    EXPECT_EQ(JsonInt(sword, "owner"), kHero);
    EXPECT_EQ(JsonNum(sword, "x"), JsonNum(*at(f).hero, "x") - 32) << "a 32-dot blade on the left of the hero, frame " << f;
  }
  EXPECT_EQ(swung, 19);
}

TEST(SampleFights, AMissingSwordPictureIsReportedAndPlayGoesOn) {
  cTempDir dir;
  fs::copy(M4_SAMPLE_DIR, dir.path(), fs::copy_options::recursive);
  fs::remove(dir.path() / "bmp" / "sword" / "blade.bmp");
  // The opening message holds the game in frame 12: the script's next eleven
  // frames (ten of key delay, then button 1) are its frozen frames.
  dir.Write("input.txt", "22:0\n1:0x10\n18:0\n1:0x40\n29:0\n");
  const cProcessResult r =
      RunProcess({PlayerBinary(), "--headless", "--test-play", "data\\stg4\\c01-1.stg4_000", "--frames", "60",
                  "--input", (dir / "input.txt").string(), dir.path().string()},
                 60000);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string report = ReadFile(dir.path() / "Report_Game.txt");
  EXPECT_NE(report.find("ソード bmp\\sword\\blade.bmp 読み込み失敗！\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("blade_v.bmp 読み込み失敗"), std::string::npos) << report;
  EXPECT_NE(report.find("Frames run : 60\n"), std::string::npos) << report;
}

TEST(SampleFights, TheGemGivesThreeWayShotsThatWearTheBossDown) {
  // Frames 1-30 idle, 31-58 right (taking the gem on the way, stopping before
  // the lava), then button 2 once every eight frames.
  std::string input = "30:0\n28:0x2\n";
  for (int i = 0; i < 30; ++i) input += "1:0x20\n7:0\n";
  const cPlay p = Play("data\\stg4\\c03-1.stg4_000", 300, input);
  ASSERT_EQ(p.frames.size(), 300u);

  size_t gem = 0;
  for (size_t i = 0; i < p.frames.size() && !gem; ++i)
    if (p.frames[i].gemVar == 1) gem = i;
  ASSERT_NE(gem, 0u) << "the gem was never taken";
  EXPECT_EQ(p.frames[gem].sounds.count(kGemSound), 1u);
  EXPECT_EQ(p.frames[gem].items + 1, p.frames[gem - 1].items);

  // Every press after the gem launches three of the hero's shots at once.
  int volleys = 0;
  std::set<int64_t> summoned;
  int64_t bossHp = -1, firstBossHp = -1;
  for (size_t i = gem + 1; i < p.frames.size(); ++i) {
    const cFrame& f = p.frames[i];
    EXPECT_EQ(JsonInt(*f.hero, "hp"), 3) << "frame " << i + 1;
    if (f.sounds.count(kShotSound)) {
      std::set<int64_t> before, now;
      for (const data::cJson* s : p.frames[i - 1].shots) before.insert(JsonInt(*s, "serial"));
      int fresh = 0;
      for (const data::cJson* s : f.shots)
        if (!before.count(JsonInt(*s, "serial"))) fresh += JsonInt(*s, "owner") == kHero;
      EXPECT_EQ(fresh, 3) << "frame " << i + 1;
      ++volleys;
    }
    for (const data::cJson* c : f.chars) {
      const int64_t serial = JsonInt(*c, "serial");
      if (serial == kBoss) {
        const int64_t hp = JsonInt(*c, "hp");
        if (firstBossHp < 0) firstBossHp = hp;
        if (bossHp >= 0) {
          EXPECT_LE(hp, bossHp) << "frame " << i + 1;
        }
        bossHp = hp;
      } else if (serial != kHero) {
        summoned.insert(serial);
      }
    }
  }
  EXPECT_GE(volleys, 20);
  EXPECT_EQ(firstBossHp, 12);
  EXPECT_LE(bossHp, 4) << "the boss took at least eight hits";
  EXPECT_EQ(summoned.size(), 2u) << "the boss summoned two slimes";
}

}  // namespace
}  // namespace m4::test

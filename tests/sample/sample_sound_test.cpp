// The sample's first stage with its sound written out: the stage's MIDI music
// and the jump effect are mixed, the file has the length of the frames run, and
// two runs give the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/trace_reader.h"

namespace m4::test {
namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 120;
// The opening message's key delay: frames shown, and heard, but no frame of the
// stage (the frame that reads the press closes the message and shows nothing).
constexpr int kFrozenFrames = 10;
constexpr std::size_t kHeaderBytes = 44;
constexpr std::size_t kBytesPerGameFrame = 800 * 2 * 2;  // 800 stereo 16-bit frames

std::uint32_t Le32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

// Peak of the 16-bit samples of game frames [from, to).
int Peak(const std::string& wav, int from, int to) {
  int peak = 0;
  for (std::size_t at = kHeaderBytes + static_cast<std::size_t>(from) * kBytesPerGameFrame;
       at + 1 < kHeaderBytes + static_cast<std::size_t>(to) * kBytesPerGameFrame && at + 1 < wav.size(); at += 2) {
    const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(wav[at]) | (static_cast<unsigned char>(wav[at + 1]) << 8));
    peak = std::max(peak, std::abs(static_cast<int>(v)));
  }
  return peak;
}

TEST(SampleSound, AudioOutIsTheMixOfTheFramesRunTheSameOnEveryRun) {
  std::string wav[2];
  for (int run = 0; run < 2; ++run) {
    cTempDir dir;
    fs::copy(M4_SAMPLE_DIR, dir.path(), fs::copy_options::recursive);
    // Idle while the hero lands, then button 1: a jump, with its sound.
    // The opening message holds the game in frame 12: the script's next eleven
    // frames (ten of key delay, then button 1) are its frozen frames.
    dir.Write("input.txt", "22:0\n1:0x10\n18:0\n20:0x10\n");
    const cProcessResult r = RunProcess(
        {PlayerBinary(), "--test-play", "data\\stg4\\c01-1.stg4_000", "--frames", std::to_string(kFrames), "--seed",
         "1", "--input", (dir / "input.txt").string(), "--audio-out", (dir / "out.wav").string(), "--trace-out",
         (dir / "t.jsonl").string(), dir.path().string()},
        60000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    wav[run] = ReadFile(dir / "out.wav");
    const std::vector<cTraceFrame> t = ReadTrace(ReadFile(dir / "t.jsonl"));
    ASSERT_EQ(t.size(), static_cast<std::size_t>(kFrames));
    if (run == 0) {
      const std::string trace = ReadFile(dir / "t.jsonl");
      EXPECT_NE(trace.find("\"sounds\":[17]"), std::string::npos) << "the jump's sound (project sound 1)";
      const std::string last = trace.substr(trace.rfind("{\"frame\""));
      EXPECT_NE(last.find(",\"music\":\"bgm\\\\stage1.mid\","), std::string::npos) << last;
    }
  }
  const std::string& w = wav[0];
  ASSERT_EQ(w.size(), kHeaderBytes + (kFrames + kFrozenFrames) * kBytesPerGameFrame);
  EXPECT_EQ(w.compare(0, 4, "RIFF"), 0);
  EXPECT_EQ(Le32(w, 4), w.size() - 8);
  EXPECT_EQ(Le32(w, 24), 48000u);
  EXPECT_EQ(Le32(w, 40), (kFrames + kFrozenFrames) * kBytesPerGameFrame);
  EXPECT_GT(Peak(w, 0, 30), 500) << "the stage's music";
  EXPECT_TRUE(wav[0] == wav[1]) << "two runs mixed different sound";
}

}  // namespace
}  // namespace m4::test

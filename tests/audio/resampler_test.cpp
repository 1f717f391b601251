// Rate conversion: a tone keeps its shape at the new rate whether the filter's
// weights come from its table of phases or are worked out per output, and a
// converter reused for another clip gives what a fresh one gives.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio/resampler.h"

namespace m4::audio {
namespace {

std::vector<float> Tone(int rate, double hz, std::size_t frames, double phase = 0) {
  std::vector<float> out(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const double v = 0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate + phase);
    out[i * 2] = static_cast<float>(v);
    out[i * 2 + 1] = static_cast<float>(-v);
  }
  return out;
}

TEST(Resampler, AToneKeepsItsShapeAtTheNewRate) {
  struct cCase {
    int from, to;
    const char* why;
  };
  const cCase cases[] = {
      {22050, 48000, "320 phases, from the table"},
      {8000, 48000, "6 phases"},
      {44101, 48000, "48000 phases: too many for a table, worked out per output"},
      {96000, 48000, "down, one phase"},
  };
  constexpr double kHz = 440;
  for (const cCase& c : cases) {
    const std::size_t frames = static_cast<std::size_t>(c.from) / 5;  // 0.2 s
    const std::vector<float> in = Tone(c.from, kHz, frames);
    const std::vector<float> out = ResampleClip(in.data(), frames, c.from, c.to);
    const std::size_t expected = (frames * static_cast<std::size_t>(c.to) + c.from - 1) / c.from;
    ASSERT_EQ(out.size(), expected * 2) << c.why;
    double worst = 0;
    // Away from both ends, where the filter sees silence beyond the clip.
    for (std::size_t i = expected / 8; i < expected - expected / 8; ++i) {
      const double want = 0.5 * std::sin(2 * std::numbers::pi * kHz * static_cast<double>(i) / c.to);
      worst = std::max({worst, std::fabs(out[i * 2] - want), std::fabs(out[i * 2 + 1] + want)});
    }
    EXPECT_LT(worst, 2e-3) << c.why;
  }
}

TEST(Resampler, AReusedConverterGivesWhatAFreshOneGives) {
  cResampler shared(22050, 48000);
  for (double phase : {0.0, 1.0, 2.5}) {
    const std::vector<float> in = Tone(22050, 1000 + 300 * phase, 3001, phase);
    EXPECT_EQ(ResampleClip(shared, in.data(), 3001), ResampleClip(in.data(), 3001, 22050, 48000)) << phase;
  }
}

}  // namespace
}  // namespace m4::audio

#pragma once
// Rate conversion of stereo float audio by a windowed-sinc filter: band-limited
// to the lower of the two rates, so that an 8 kHz effect is not full of images
// and a 96 kHz one does not alias. Positions step by exact fractions of the two
// rates, so a long stream never drifts.
#include <cstdint>
#include <functional>
#include <vector>

namespace m4::audio {

class cResampler {
 public:
  // Fills `buffer` with up to `frames` interleaved stereo frames of input;
  // returns how many it gave, 0 at the end of the input.
  using Pull = std::function<int(float* buffer, int frames)>;

  cResampler(int srcRate, int dstRate);
  int SrcRate() const { return m_src; }
  int DstRate() const { return m_dst; }

  // Writes up to `frames` output frames to `out`; fewer only when the input has
  // ended and its last sample has been passed.
  int Render(float* out, int frames, const Pull& pull);
  // Forgets the input seen so far (a new stream starts).
  void Reset();

 private:
  float Kernel(double x) const;
  bool Fill(std::int64_t upTo, const Pull& pull);

  int m_src, m_dst;
  int m_halfWidth;  // input frames on each side of the output position
  double m_cutoff;  // in cycles per input frame, times two
  std::vector<float> m_table;
  // The kernel's weights for every position between two input frames that the
  // two rates can give (dst / gcd of them), 2 * m_halfWidth per position; empty
  // when there would be too many, and then each weight comes from the table.
  std::vector<float> m_bank;
  std::int64_t m_phaseStep = 1;  // m_frac of one position to the next
  // The input held: frames m_base .. m_base + size / 2 - 1 (before the stream: zeros).
  std::vector<float> m_in;
  std::int64_t m_base = 0;
  std::int64_t m_inputEnd = -1;  // input frames in all, once the input has ended
  // The output position in input frames: m_pos + m_frac / m_dst.
  std::int64_t m_pos = 0;
  std::int64_t m_frac = 0;
};

// A whole clip at once: `frames` stereo frames at `srcRate` to `dstRate`.
std::vector<float> ResampleClip(const float* stereo, std::size_t frames, int srcRate, int dstRate);
// The same through `r` (reset first), whose filter serves many clips of its rates.
std::vector<float> ResampleClip(cResampler& r, const float* stereo, std::size_t frames);

}  // namespace m4::audio

/*
 * Converts stereo audio between two rates with a windowed-sinc low-pass kernel, built once per
 * rate pair. Output positions step in exact integer fractions of the two rates. Input is pulled in
 * chunks through a callback into m_in, which starts with silence before the stream. Frames are
 * erased from it once no later output needs them. When the rate pair has few enough phases, each
 * phase's weights are precomputed in m_bank; otherwise Kernel interpolates the table. ResampleClip
 * wraps this for whole clips held in memory.
 */
#include "audio/resampler.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <numbers>

namespace m4::audio {

namespace {
// Zero crossings of the sinc on each side at the lower rate: about 90 dB of
// stop band with the Blackman-Harris window.
constexpr int kZeroCrossings = 16;
// Table steps per input frame; values between are interpolated linearly.
constexpr int kTableSteps = 128;
// Frames asked of each pull, and also how far stale input may run before it is erased.
constexpr int kPullChunk = 1024;
// The most positions kept with their weights (each 2 * half width floats).
constexpr std::int64_t kMaxPhases = 4096;

double BlackmanHarris(double t) {  // t in [-1, 1]
  // t from -1 to 1 maps a from 0 to 2π, so the window peaks at t = 0 and falls to near zero at
  // both ends.
  const double a = std::numbers::pi * (t + 1.0);
  return 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
}
}  // namespace

cResampler::cResampler(int srcRate, int dstRate) : m_src(std::max(srcRate, 1)), m_dst(std::max(dstRate, 1)) {
  // 44100 to 48000 gives 0.97 and a half width of ceil(16 / 0.97) = 17. 48000 to 22050 gives about
  // 0.445 and a half width of 36.
  m_cutoff = std::min(1.0, static_cast<double>(m_dst) / m_src) * 0.97;  // a little below Nyquist
  m_halfWidth = static_cast<int>(std::ceil(kZeroCrossings / m_cutoff));
  // The table covers x from 0 to the half width in 1/128 steps, plus two zero entries, so Kernel's
  // i + 1 lookup stays in range.
  m_table.resize(static_cast<size_t>(m_halfWidth) * kTableSteps + 2);
  for (size_t i = 0; i < m_table.size(); ++i) {
    const double x = static_cast<double>(i) / kTableSteps;
    if (x >= m_halfWidth) {
      m_table[i] = 0.0f;
      continue;
    }
    const double arg = std::numbers::pi * m_cutoff * x;
    const double sinc = x == 0 ? 1.0 : std::sin(arg) / arg;
    // Scaling by the cutoff keeps the gain near 1 when the band is narrowed.
    m_table[i] = static_cast<float>(m_cutoff * sinc * BlackmanHarris(x / m_halfWidth));
  }
  // m_frac starts at 0 and only adds src and takes a remainder by dst, so it stays a multiple of
  // the gcd. For 44100 to 48000 the gcd is 300, giving 160 phases.
  m_phaseStep = std::gcd(m_src, m_dst);
  const std::int64_t phases = m_dst / m_phaseStep;
  // Equal rates need no bank. A pair like 44100 to 48001 has gcd 1 and 48001 phases, so it uses
  // the table.
  if (m_src != m_dst && phases <= kMaxPhases) {
    const int taps = 2 * m_halfWidth;
    m_bank.resize(static_cast<size_t>(phases) * static_cast<size_t>(taps));
    for (std::int64_t p = 0; p < phases; ++p) {
      const double t = static_cast<double>(p * m_phaseStep) / m_dst;
      for (int j = 0; j < taps; ++j)
        m_bank[static_cast<size_t>(p * taps + j)] = Kernel(static_cast<double>(j - m_halfWidth + 1) - t);
    }
  }
  Reset();
}

void cResampler::Reset() {
  // Zeros before the stream, so the first outputs see silence, not garbage.
  m_base = -m_halfWidth;
  // Holds halfWidth frames of silence, numbered -halfWidth .. -1, so pulled input starts at frame
  // 0.
  m_in.assign(static_cast<size_t>(m_halfWidth) * 2, 0.0f);
  m_inputEnd = -1;
  m_pos = 0;
  m_frac = 0;
}

float cResampler::Kernel(double x) const {
  x = std::fabs(x) * kTableSteps;
  const auto i = static_cast<size_t>(x);
  // Beyond the kernel's reach the weight is 0.
  if (i + 1 >= m_table.size()) return 0.0f;
  const float f = static_cast<float>(x - static_cast<double>(i));
  return m_table[i] + (m_table[i + 1] - m_table[i]) * f;
}

// Makes input frames up to `upTo` (exclusive) available, or all there are.
bool cResampler::Fill(std::int64_t upTo, const Pull& pull) {
  // Once the input has ended, nothing more is pulled until Reset.
  while (m_inputEnd < 0 && m_base + static_cast<std::int64_t>(m_in.size() / 2) < upTo) {
    const size_t old = m_in.size();
    m_in.resize(old + kPullChunk * 2);
    const int got = pull(m_in.data() + old, kPullChunk);
    // Trims the growth to the frames actually given; a negative count counts as none.
    m_in.resize(old + static_cast<size_t>(std::max(got, 0)) * 2);
    // m_inputEnd becomes the number of input frames in all, one past the last.
    if (got <= 0) m_inputEnd = m_base + static_cast<std::int64_t>(old / 2);
  }
  return true;
}

int cResampler::Render(float* out, int frames, const Pull& pull) {
  if (m_src == m_dst) {
    // Equal rates: the input as it comes, through what is still held.
    int done = 0;
    while (done < frames) {
      // At equal rates everything copied is erased, the silent prefix too, so m_in holds only
      // unconsumed frames.
      Fill(m_pos + 1, pull);
      const std::int64_t held = m_base + static_cast<std::int64_t>(m_in.size() / 2);
      if (m_pos >= held) break;
      const int n = static_cast<int>(std::min<std::int64_t>(frames - done, held - m_pos));
      std::copy_n(m_in.data() + (m_pos - m_base) * 2, n * 2, out + done * 2);
      m_pos += n;
      done += n;
      const std::int64_t drop = m_pos - m_base;
      m_in.erase(m_in.begin(), m_in.begin() + drop * 2);
      m_base = m_pos;
    }
    return done;
  }
  int done = 0;
  for (; done < frames; ++done) {
    // Output stops once the position passes the last input frame.
    if (m_inputEnd >= 0 && m_pos >= m_inputEnd) break;
    Fill(m_pos + m_halfWidth + 1, pull);
    if (m_inputEnd >= 0 && m_pos >= m_inputEnd) break;
    const double t = static_cast<double>(m_frac) / m_dst;
    float l = 0.0f, r = 0.0f;
    const std::int64_t first = m_pos - m_halfWidth + 1, last = m_pos + m_halfWidth;
    const std::int64_t held = m_base + static_cast<std::int64_t>(m_in.size() / 2);
    // Frames beyond the held input are skipped, which counts them as zero.
    const std::int64_t from = std::max(first, m_base), to = std::min(last + 1, held);
    if (!m_bank.empty()) {
      // The same weights as below, looked up: the sums come out bit for bit alike.
      const float* w = &m_bank[static_cast<size_t>(m_frac / m_phaseStep) * static_cast<size_t>(2 * m_halfWidth)];
      const float* s = &m_in[static_cast<size_t>(from - m_base) * 2];
      for (std::int64_t k = from; k < to; ++k, s += 2) {
        l += s[0] * w[k - first];
        r += s[1] * w[k - first];
      }
    } else {
      for (std::int64_t k = from; k < to; ++k) {
        const float w = Kernel(static_cast<double>(k - m_pos) - t);
        const float* s = &m_in[static_cast<size_t>(k - m_base) * 2];
        l += s[0] * w;
        r += s[1] * w;
      }
    }
    out[done * 2] = l;
    out[done * 2 + 1] = r;
    // From 44100 to 48000, m_pos advances each time m_frac reaches 48000, so 48000 outputs move it
    // exactly 44100 frames.
    m_frac += m_src;
    m_pos += m_frac / m_dst;
    m_frac %= m_dst;
    // Drop input that no later output reaches, in chunks to keep the erase rare.
    const std::int64_t keepFrom = m_pos - m_halfWidth + 1;
    if (keepFrom - m_base > kPullChunk) {
      const std::int64_t drop = keepFrom - m_base;
      m_in.erase(m_in.begin(), m_in.begin() + drop * 2);
      m_base = keepFrom;
    }
  }
  return done;
}

std::vector<float> ResampleClip(const float* stereo, std::size_t frames, int srcRate, int dstRate) {
  if (srcRate == dstRate) return std::vector<float>(stereo, stereo + frames * 2);
  cResampler r(srcRate, dstRate);
  return ResampleClip(r, stereo, frames);
}

std::vector<float> ResampleClip(cResampler& r, const float* stereo, std::size_t frames) {
  const int srcRate = r.SrcRate(), dstRate = r.DstRate();
  if (srcRate == dstRate) return std::vector<float>(stereo, stereo + frames * 2);
  r.Reset();
  std::size_t given = 0;
  const cResampler::Pull pull = [&](float* buf, int n) {
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), frames - given);
    std::copy_n(stereo + given * 2, take * 2, buf);
    given += take;
    return static_cast<int>(take);
  };
  // The output length is the ceiling of frames * dst / src, taken in 128 bits against overflow.
  // 1000 frames from 44100 to 48000 give 1089.
  const std::size_t outFrames = static_cast<std::size_t>(
      (static_cast<unsigned __int128>(frames) * static_cast<unsigned>(dstRate) + static_cast<unsigned>(srcRate) - 1) /
      static_cast<unsigned>(srcRate));
  std::vector<float> out(outFrames * 2);
  const int chunk = 4096;
  std::size_t done = 0;
  while (done < outFrames) {
    const int want = static_cast<int>(std::min<std::size_t>(chunk, outFrames - done));
    const int got = r.Render(out.data() + done * 2, want, pull);
    done += static_cast<std::size_t>(got);
    // A short render means the input has ended.
    if (got < want) break;
  }
  out.resize(done * 2);
  return out;
}

}  // namespace m4::audio

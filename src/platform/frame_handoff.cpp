/*
 * Turns finished frames into tightly packed 0x00RRGGBB buffers and passes the newest one between
 * threads. Indexed frames go through ConvertIndexedToXrgb, which tries the AVX-512 VBMI path, then
 * AVX2, then the plain loop, and uses the first one the processor supports. 32-bit frames are
 * masked or copied row by row. Submit converts into the drawing thread's own buffer outside the
 * lock and only swaps buffers under the mutex, so the lock is held for a swap, not for a
 * conversion. TakeNewest and CopyNewest copy the ready buffer out under the same mutex.
 */
#include "platform/frame_handoff.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace m4::platform {

namespace {

using RowConverter = void (*)(const std::uint8_t* in, std::uint32_t* out, int width, const std::uint32_t* pal);

void ConvertRowScalar(const std::uint8_t* in, std::uint32_t* out, int width, const std::uint32_t* pal) {
  for (int x = 0; x < width; ++x) out[x] = pal[in[x]];
}

#if defined(__x86_64__) || defined(__i386__)
// Eight table reads gathered into one 32-byte store: on this kind of work the
// store port, not the reads, is what limits a plain loop.
__attribute__((target("avx2"))) void ConvertRowAvx2(const std::uint8_t* in, std::uint32_t* out, int width,
                                                    const std::uint32_t* pal) {
  int x = 0;
  // Each step reads eight index bytes as one little-endian word, so byte i is pixel x+i. The
  // scalar tail handles the last width % 8 pixels, e.g. 5 of a 637-pixel row.
  for (; x + 8 <= width; x += 8) {
    std::uint64_t q;
    std::memcpy(&q, in + x, 8);
    // _mm256_set_epi32 takes its highest element first, so pal[q >> 56], which is pixel x+7, comes
    // first in the list.
    __m256i v = _mm256_set_epi32(
        static_cast<int>(pal[q >> 56]), static_cast<int>(pal[(q >> 48) & 0xFF]),
        static_cast<int>(pal[(q >> 40) & 0xFF]), static_cast<int>(pal[(q >> 32) & 0xFF]),
        static_cast<int>(pal[(q >> 24) & 0xFF]), static_cast<int>(pal[(q >> 16) & 0xFF]),
        static_cast<int>(pal[(q >> 8) & 0xFF]), static_cast<int>(pal[q & 0xFF]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), v);
  }
  ConvertRowScalar(in + x, out + x, width - x, pal);
}
#endif

// GCC 12's own _mm512_shuffle_i32x4 trips its uninitialised-value check.
#if defined(__x86_64__) || defined(__i386__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// 64 pixels per step: each byte of the palette entries is looked up for 64
// indices at once through two 128-byte permutes, then the four byte planes are
// interleaved into pixels.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void ConvertFrameVbmi(const cFrameView& v,
                                                                            std::uint32_t* dst, int dstPitchPixels) {
  const std::uint32_t* pal = v.palette;
  // planes[b][i] is byte b of palette entry i, with byte 0 the lowest.
  alignas(64) std::uint8_t planes[4][256];
  for (int i = 0; i < 256; ++i)
    for (int b = 0; b < 4; ++b) planes[b][i] = static_cast<std::uint8_t>(pal[i] >> (8 * b));
  __m512i t[4][4];
  // t[b][q] holds entries 64q..64q+63 of plane b, so t[b][0..1] cover indices 0..127 and
  // t[b][2..3] cover 128..255.
  for (int b = 0; b < 4; ++b)
    for (int q = 0; q < 4; ++q) t[b][q] = _mm512_load_si512(planes[b] + 64 * q);
  for (int y = 0; y < v.height; ++y) {
    const auto* in = static_cast<const std::uint8_t*>(v.pixels) + static_cast<size_t>(y) * v.pitchBytes;
    std::uint32_t* out = dst + static_cast<size_t>(y) * dstPitchPixels;
    int x = 0;
    for (; x + 64 <= v.width; x += 64) {
      const __m512i idx = _mm512_loadu_si512(in + x);
      // Bit 7 of each index picks the upper half of the table; the permutes below use only the low
      // seven bits.
      const __mmask64 high = _mm512_movepi8_mask(idx);
      __m512i p[4];
      for (int b = 0; b < 4; ++b) {
        // Example: index 200 has bit 7 set and low bits 72, so hi takes byte 72 of
        // t[b][2]:t[b][3], which is byte 8 of t[b][3], plane entry 128 + 64 + 8 = 200.
        const __m512i lo = _mm512_permutex2var_epi8(t[b][0], idx, t[b][1]);
        const __m512i hi = _mm512_permutex2var_epi8(t[b][2], idx, t[b][3]);
        p[b] = _mm512_mask_blend_epi8(high, lo, hi);
      }
      // Interleaving planes 0 and 1, then 2 and 3, then the two 16-bit results rebuilds each entry
      // low byte first. The unpacks work inside 128-bit lanes, so the pixels come out
      // lane-scrambled.
      const __m512i bgLo = _mm512_unpacklo_epi8(p[0], p[1]), bgHi = _mm512_unpackhi_epi8(p[0], p[1]);
      const __m512i raLo = _mm512_unpacklo_epi8(p[2], p[3]), raHi = _mm512_unpackhi_epi8(p[2], p[3]);
      const __m512i q0 = _mm512_unpacklo_epi16(bgLo, raLo), q1 = _mm512_unpackhi_epi16(bgLo, raLo);
      const __m512i q2 = _mm512_unpacklo_epi16(bgHi, raHi), q3 = _mm512_unpackhi_epi16(bgHi, raHi);
      // q0..q3 hold pixels 0-3, 4-7, 8-11, 12-15 of every 16-pixel lane: transpose the lanes.
      const __m512i t0 = _mm512_shuffle_i32x4(q0, q1, 0x44), t1 = _mm512_shuffle_i32x4(q0, q1, 0xEE);
      const __m512i t2 = _mm512_shuffle_i32x4(q2, q3, 0x44), t3 = _mm512_shuffle_i32x4(q2, q3, 0xEE);
      _mm512_storeu_si512(out + x, _mm512_shuffle_i32x4(t0, t2, 0x88));
      _mm512_storeu_si512(out + x + 16, _mm512_shuffle_i32x4(t0, t2, 0xDD));
      _mm512_storeu_si512(out + x + 32, _mm512_shuffle_i32x4(t1, t3, 0x88));
      _mm512_storeu_si512(out + x + 48, _mm512_shuffle_i32x4(t1, t3, 0xDD));
    }
    // The last width % 64 pixels go through the table one at a time.
    for (; x < v.width; ++x) out[x] = pal[in[x]];
  }
}
#pragma GCC diagnostic pop

bool HasVbmi() {
  // Checked once and cached; the VBMI path also needs AVX-512 BW for its byte masks and blends.
  static const bool has = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
  return has;
}
#endif

bool HasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

// Rows are converted one at a time because the source pitch may exceed the width, and the
// destination is addressed by dstPitchPixels.
void ConvertRows(RowConverter convert, const cFrameView& src, std::uint32_t* dst, int dstPitchPixels) {
  // A private copy of the palette: the compiler then knows the stores cannot change it.
  std::uint32_t pal[256];
  // The copy reads 256 entries, so an indexed frame's palette must hold all of them.
  std::memcpy(pal, src.palette, sizeof pal);
  for (int y = 0; y < src.height; ++y) {
    const auto* in = static_cast<const std::uint8_t*>(src.pixels) + static_cast<std::size_t>(y) * src.pitchBytes;
    convert(in, dst + static_cast<std::size_t>(y) * dstPitchPixels, src.width, pal);
  }
}

}  // namespace

bool ConvertIndexedToXrgbWith(eConvertPath path, const cFrameView& src, std::uint32_t* dst, int dstPitchPixels) {
  // Returns false only when the requested path is not built for this architecture or the processor
  // lacks it; kPlain always succeeds.
  switch (path) {
    case eConvertPath::kPlain:
      ConvertRows(&ConvertRowScalar, src, dst, dstPitchPixels);
      return true;
    case eConvertPath::kAvx2:
#if defined(__x86_64__) || defined(__i386__)
      if (!HasAvx2()) return false;
      ConvertRows(&ConvertRowAvx2, src, dst, dstPitchPixels);
      return true;
#else
      return false;
#endif
    case eConvertPath::kAvx512Vbmi:
#if defined(__x86_64__) || defined(__i386__)
      if (!HasVbmi()) return false;
      ConvertFrameVbmi(src, dst, dstPitchPixels);
      return true;
#else
      return false;
#endif
  }
  return false;
}

void ConvertIndexedToXrgb(const cFrameView& src, std::uint32_t* dst, int dstPitchPixels) {
  // Fastest path first; kPlain always returns true, so the frame is always converted.
  for (eConvertPath path : {eConvertPath::kAvx512Vbmi, eConvertPath::kAvx2, eConvertPath::kPlain})
    if (ConvertIndexedToXrgbWith(path, src, dst, dstPitchPixels)) return;
}

void CopyFrameToXrgb(const cFrameView& src, std::uint32_t* dst) {
  // The destination is packed, so its pitch is the frame's width in pixels.
  if (src.bitsPerPixel == 8) {
    ConvertIndexedToXrgb(src, dst, src.width);
    return;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(src.width) * 4;
  // Keeps only the low 24 bits of each pixel, so the top byte reads as 0 whatever the drawing left
  // there.
  if (src.topByteUnused) {
    for (int y = 0; y < src.height; ++y) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(src.pixels) +
                                                              static_cast<std::size_t>(y) * src.pitchBytes);
      std::uint32_t* out = dst + static_cast<std::size_t>(y) * src.width;
      for (int x = 0; x < src.width; ++x) out[x] = in[x] & 0xFFFFFFu;
    }
    return;
  }
  // When rows are already packed, one copy moves the whole frame; otherwise each row is copied
  // without its padding.
  if (src.pitchBytes == static_cast<int>(rowBytes)) {
    std::memcpy(dst, src.pixels, rowBytes * src.height);
    return;
  }
  for (int y = 0; y < src.height; ++y)
    std::memcpy(dst + static_cast<std::size_t>(y) * src.width,
                static_cast<const std::uint8_t*>(src.pixels) + static_cast<std::size_t>(y) * src.pitchBytes, rowBytes);
}

void cFrameHandoff::Submit(const cFrameView& frame) {
  // Empty frames and indexed frames without a palette are dropped, and the previous ready frame
  // stays.
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return;
  if (frame.bitsPerPixel == 8 && !frame.palette) return;
  // m_drawing belongs to the drawing thread alone, so it is resized and filled without the lock.
  m_drawing.resize(static_cast<std::size_t>(frame.width) * frame.height);
  CopyFrameToXrgb(frame, m_drawing.data());
  {
    std::lock_guard lock(m_mutex);
    // After the swap, m_drawing holds the previous ready buffer, whose storage the next Submit
    // reuses through resize.
    m_ready.swap(m_drawing);
    m_width = frame.width;
    m_height = frame.height;
    m_fresh = true;
  }
  // The counter is atomic and counts only frames that passed the checks above.
  ++m_serial;
}

bool cFrameHandoff::TakeNewest(std::vector<std::uint32_t>& out, int& width, int& height) {
  std::lock_guard lock(m_mutex);
  // m_fresh is cleared below, so each frame is taken at most once; a second call before the next
  // Submit returns false.
  if (!m_fresh) return false;
  // Copy rather than swap: the newest frame stays available for screenshots.
  out = m_ready;
  width = m_width;
  height = m_height;
  m_fresh = false;
  return true;
}

bool cFrameHandoff::CopyNewest(std::vector<std::uint32_t>& out, int& width, int& height) const {
  std::lock_guard lock(m_mutex);
  // Unlike TakeNewest, this ignores m_fresh and leaves it unchanged; it fails only before the
  // first frame is submitted.
  if (m_ready.empty()) return false;
  out = m_ready;
  width = m_width;
  height = m_height;
  return true;
}

}  // namespace m4::platform

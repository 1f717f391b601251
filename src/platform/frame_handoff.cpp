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
  for (; x + 8 <= width; x += 8) {
    std::uint64_t q;
    std::memcpy(&q, in + x, 8);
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

RowConverter ChooseRowConverter() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx2")) return &ConvertRowAvx2;
#endif
  return &ConvertRowScalar;
}

}  // namespace

void ConvertIndexedToXrgb(const cFrameView& src, std::uint32_t* dst, int dstPitchPixels) {
  static const RowConverter convert = ChooseRowConverter();
  // A private copy of the palette: the compiler then knows the stores cannot change it.
  std::uint32_t pal[256];
  std::memcpy(pal, src.palette, sizeof pal);
  for (int y = 0; y < src.height; ++y) {
    const auto* in = static_cast<const std::uint8_t*>(src.pixels) + static_cast<std::size_t>(y) * src.pitchBytes;
    convert(in, dst + static_cast<std::size_t>(y) * dstPitchPixels, src.width, pal);
  }
}

void CopyFrameToXrgb(const cFrameView& src, std::uint32_t* dst) {
  if (src.bitsPerPixel == 8) {
    ConvertIndexedToXrgb(src, dst, src.width);
    return;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(src.width) * 4;
  if (src.pitchBytes == static_cast<int>(rowBytes)) {
    std::memcpy(dst, src.pixels, rowBytes * src.height);
    return;
  }
  for (int y = 0; y < src.height; ++y)
    std::memcpy(dst + static_cast<std::size_t>(y) * src.width,
                static_cast<const std::uint8_t*>(src.pixels) + static_cast<std::size_t>(y) * src.pitchBytes, rowBytes);
}

void cFrameHandoff::Submit(const cFrameView& frame) {
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return;
  if (frame.bitsPerPixel == 8 && !frame.palette) return;
  m_drawing.resize(static_cast<std::size_t>(frame.width) * frame.height);
  CopyFrameToXrgb(frame, m_drawing.data());
  {
    std::lock_guard lock(m_mutex);
    m_ready.swap(m_drawing);
    m_width = frame.width;
    m_height = frame.height;
    m_fresh = true;
  }
  ++m_serial;
}

bool cFrameHandoff::TakeNewest(std::vector<std::uint32_t>& out, int& width, int& height) {
  std::lock_guard lock(m_mutex);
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
  if (m_ready.empty()) return false;
  out = m_ready;
  width = m_width;
  height = m_height;
  return true;
}

}  // namespace m4::platform

#include "platform/frame_handoff.h"

#include <cstring>

namespace m4::platform {

void ConvertIndexedToXrgb(const cFrameView& src, std::uint32_t* dst, int dstPitchPixels) {
  const std::uint32_t* pal = src.palette;
  for (int y = 0; y < src.height; ++y) {
    const auto* in = static_cast<const std::uint8_t*>(src.pixels) + static_cast<std::size_t>(y) * src.pitchBytes;
    std::uint32_t* out = dst + static_cast<std::size_t>(y) * dstPitchPixels;
    int x = 0;
    // Four at a time: one 32-bit load of indices, four table reads.
    for (; x + 4 <= src.width; x += 4) {
      std::uint32_t quad;
      std::memcpy(&quad, in + x, 4);
      out[x] = pal[quad & 0xFF];
      out[x + 1] = pal[(quad >> 8) & 0xFF];
      out[x + 2] = pal[(quad >> 16) & 0xFF];
      out[x + 3] = pal[quad >> 24];
    }
    for (; x < src.width; ++x) out[x] = pal[in[x]];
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

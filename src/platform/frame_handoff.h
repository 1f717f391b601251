#pragma once
// Hands finished 640x480 frames from the thread that draws them to the main
// thread that shows them. The drawing thread converts into a back buffer and
// swaps; the main thread takes the newest frame when it next presents.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace m4::platform {

// A finished frame as the drawing code has it: 8-bit indexed with a palette of
// 0x00RRGGBB entries, or 32-bit 0x00RRGGBB pixels.
struct cFrameView {
  const void* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitchBytes = 0;
  int bitsPerPixel = 32;
  const std::uint32_t* palette = nullptr;  // 256 entries when bitsPerPixel is 8
  // 32-bit pixels whose top byte is the drawing's own business (alpha), not the
  // picture's: readers take it as 0. Saves a pass over the frame to clear it.
  bool topByteUnused = false;
};

// Converts an indexed frame to 32-bit pixels through the palette, with the
// fastest way this processor offers.
void ConvertIndexedToXrgb(const cFrameView& src, std::uint32_t* dst, int dstPitchPixels);
// One particular way (for tests of each); false when this processor lacks it.
enum class eConvertPath { kPlain, kAvx2, kAvx512Vbmi };
bool ConvertIndexedToXrgbWith(eConvertPath path, const cFrameView& src, std::uint32_t* dst, int dstPitchPixels);
// Copies (or converts) any frame into a tightly packed 32-bit 0x00RRGGBB buffer.
void CopyFrameToXrgb(const cFrameView& src, std::uint32_t* dst);

class cFrameHandoff {
 public:
  // Drawing thread: copies the frame; never blocks on the main thread.
  void Submit(const cFrameView& frame);
  // Main thread: when a frame newer than the last one taken exists, swaps it into
  // `out` and returns true.
  bool TakeNewest(std::vector<std::uint32_t>& out, int& width, int& height);
  // Any thread: a copy of the newest frame (for screenshots and tests).
  bool CopyNewest(std::vector<std::uint32_t>& out, int& width, int& height) const;
  std::uint64_t FramesSubmitted() const { return m_serial.load(); }

 private:
  std::vector<std::uint32_t> m_drawing;  // touched only by the drawing thread
  mutable std::mutex m_mutex;
  std::vector<std::uint32_t> m_ready;
  int m_width = 0;
  int m_height = 0;
  bool m_fresh = false;
  std::atomic<std::uint64_t> m_serial{0};
};

}  // namespace m4::platform

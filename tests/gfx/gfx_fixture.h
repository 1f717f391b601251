/*
 * Shared tools for the graphics tests. WriteBmp builds BMP file bytes from a cBmpLayout, and
 * GfxFixture gives each test its own temporary folder that bitmap names resolve into, plus a sink
 * that records what the graphics code reports. InitMode writes a generated palette bitmap, starts
 * a display personality and loads that palette. FramePixels, Hash and FrameIs read the presented
 * frame as 0x00RRGGBB and compare it with an expected one. TearDown releases the device and resets
 * the global sink, path resolver and device caps that SetUp installed.
 */
#pragma once
// Shared helpers of the graphics tests: a bitmap writer, a temporary project
// folder, a sink that keeps what the graphics code says, and frame hashes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "gfx/blit.h"
#include "gfx/frame_view.h"
#include "gfx/gfx_sink.h"
#include "gfx/surface.h"

namespace m4::gfx::test {

// px gets picture coordinates with y counted from the top, whatever topDown says. For compressed
// layouts it must return a palette index.
struct cBmpLayout {
  int w = 1, h = 1, bpp = 24;
  bool topDown = false;
  int compression = 0;  // 0 none, 1 RLE8, 2 RLE4
  std::vector<std::uint32_t> palette;         // 0x00RRGGBB
  std::function<std::uint32_t(int, int)> px;  // index at <= 8 bits, 0x00RRGGBB otherwise
};

// Little-endian, low byte first, which is how BMP header fields are stored.
inline void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(x & 255);
  v.push_back((x >> 8) & 255);
}
inline void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

inline std::vector<std::uint8_t> WriteBmp(const cBmpLayout& s) {
  std::vector<std::uint8_t> bits;
  if (s.compression == 0) {
    // Each row is padded to a multiple of 4 bytes; for example, w = 3 at 24 bits gives (72 + 31) /
    // 32 * 4 = 12 bytes.
    const size_t stride = ((static_cast<size_t>(s.w) * s.bpp + 31) / 32) * 4;
    for (int r = 0; r < s.h; ++r) {
      // A bottom-up file stores the last picture row first.
      const int y = s.topDown ? r : s.h - 1 - r;
      std::vector<std::uint8_t> row(stride, 0);
      for (int x = 0; x < s.w; ++x) {
        const std::uint32_t v = s.px(x, y);
        if (s.bpp <= 8) {
          const int bit = x * s.bpp;
          // Packs pixels from the high bits down; at 4 bits, x = 1 sits at bit 4 and shifts by 8 -
          // 4 - 4 = 0 into the low nibble. A value wider than bpp bits spills into its neighbour.
          row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - s.bpp - bit % 8));
        } else if (s.bpp == 16) {
          // Keeps the top 5 bits of each channel in 5-5-5 order, red highest.
          const std::uint32_t p = (((v >> 19) & 31) << 10) | (((v >> 11) & 31) << 5) | ((v >> 3) & 31);
          row[x * 2] = p & 255;
          row[x * 2 + 1] = p >> 8;
        } else {
          // Writes blue, green, red; at 32 bits the fourth byte stays 0.
          const int n = s.bpp / 8;
          row[x * n] = v & 255;
          row[x * n + 1] = (v >> 8) & 255;
          row[x * n + 2] = (v >> 16) & 255;
        }
      }
      bits.insert(bits.end(), row.begin(), row.end());
    }
  } else {
    // Encoded runs of one value per row, bottom-up, then the end mark.
    for (int r = 0; r < s.h; ++r) {
      // Encoded rows are always written bottom-up, and topDown is ignored.
      const int y = s.h - 1 - r;
      int x = 0;
      while (x < s.w) {
        const std::uint32_t v = s.px(x, y);
        int n = 1;
        while (x + n < s.w && n < 255 && s.px(x + n, y) == v) ++n;
        bits.push_back(static_cast<std::uint8_t>(n));
        // RLE4 repeats the index in both nibbles, so every pixel of the run gets the same value.
        bits.push_back(static_cast<std::uint8_t>(s.compression == 2 ? (v << 4 | v) : v));
        x += n;
      }
      // 0, 0 ends a row; 0, 1 below ends the bitmap.
      bits.push_back(0);
      bits.push_back(0);
    }
    bits.push_back(0);
    bits.push_back(1);
  }
  std::vector<std::uint8_t> f = {'B', 'M'};
  // Pixel data follows the 14-byte file header, the 40-byte info header and 4 bytes per palette
  // entry; 256 entries give an offset of 1078.
  const std::uint32_t off = 14 + 40 + static_cast<std::uint32_t>(s.palette.size()) * 4;
  Put32(f, off + static_cast<std::uint32_t>(bits.size()));
  Put32(f, 0);
  Put32(f, off);
  Put32(f, 40);
  Put32(f, static_cast<std::uint32_t>(s.w));
  // A negative height marks a top-down file.
  Put32(f, static_cast<std::uint32_t>(s.topDown ? -s.h : s.h));
  Put16(f, 1);
  Put16(f, static_cast<std::uint32_t>(s.bpp));
  Put32(f, static_cast<std::uint32_t>(s.compression));
  Put32(f, static_cast<std::uint32_t>(bits.size()));
  // The two resolution fields.
  Put32(f, 2835);
  Put32(f, 2835);
  // The count of colours used equals the palette size; the important-colours field after it is 0.
  Put32(f, static_cast<std::uint32_t>(s.palette.size()));
  Put32(f, 0);
  // Written little-endian, each entry lands as blue, green, red, 0.
  for (std::uint32_t c : s.palette) Put32(f, c & 0xFFFFFF);
  f.insert(f.end(), bits.begin(), bits.end());
  return f;
}

// A display personality to run a case under.
struct cMode {
  const char* name;
  bool d3d;
  int bpp;
  // InitMode passes this to DDInit and to the palette load; together with d3d it picks the 16-bit
  // format in Shown.
  bool windowed;
};
inline constexpr cMode kDD8{"DirectDraw 8", false, 8, false};
inline constexpr cMode kDD16{"DirectDraw 16", false, 16, false};
inline constexpr cMode kDD32{"DirectDraw 32", false, 32, true};
inline constexpr cMode kD3D16{"Direct3D 16 window", true, 16, true};
inline constexpr cMode kD3D32{"Direct3D 32", true, 32, true};

// Colour-table entry i of the test palette: entry 0 is the transparent magenta.
inline std::uint32_t TestPaletteColour(int i) {
  if (i == 0) return 0xFF00FF;
  // Red is i and green is 255 - i. Blue is i * 37 with its low 3 bits cleared; for example, i = 1
  // gives 0x01FE20.
  return (static_cast<std::uint32_t>(i) << 16) | (static_cast<std::uint32_t>(255 - i) << 8) |
         static_cast<std::uint32_t>((i * 37) & 0xF8);
}

// A palette bitmap as projects have it: 8 bits, key pixel at (0, 0), entries
// 0-255 in the 16 x 16 block at (0, 8).
inline cBmpLayout PaletteBitmap() {
  cBmpLayout s;
  s.w = 16;
  s.h = 24;
  s.bpp = 8;
  for (int i = 0; i < 256; ++i) s.palette.push_back(TestPaletteColour(i));
  // Rows 0-7 are all index 0, so (0, 0) holds the key; below them, (3, 10) holds index 2 * 16 + 3
  // = 35.
  s.px = [](int x, int y) { return y < 8 ? 0u : static_cast<std::uint32_t>((y - 8) * 16 + x); };
  return s;
}

// Keeps every line the graphics code writes.
struct cCaptureSink : cGfxSink {
  // Each list grows in call order; ErrorBox keeps only its first argument.
  std::vector<std::string> reports, traces, boxes;
  int closes = 0;
  void Report(const std::string& s) override { reports.push_back(s); }
  void Trace(const std::string& s) override { traces.push_back(s); }
  void ErrorBox(const std::string& s, const std::string&) override { boxes.push_back(s); }
  void RequestClose() override { ++closes; }
  // True only for a trace equal to s in full.
  bool Traced(const std::string& s) const {
    for (const auto& t : traces)
      if (t == s) return true;
    return false;
  }
};

// A project folder of generated bitmaps; bitmap names resolve inside it.
class GfxFixture : public ::testing::Test {
 protected:
  std::filesystem::path m_dir;
  cCaptureSink m_sink;

  void SetUp() override {
    // The process id and test name keep the folders of concurrent runs and of different tests
    // apart.
    m_dir = std::filesystem::temp_directory_path() /
            ("m4gfx_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_dir);
    SetGfxSink(&m_sink);
    // Device caps return to their defaults before every test.
    DDSetDeviceCaps(cDeviceCaps{});
    const auto dir = m_dir;
    // Backslashes become slashes under the test folder, so "bmp\plt\Palette.bmp" resolves to
    // m_dir/bmp/plt/Palette.bmp.
    DDSetPathResolver([dir](const std::string& name) {
      std::string s = name;
      for (char& c : s)
        if (c == '\\') c = '/';
      return dir / s;
    });
  }
  void TearDown() override {
    DDRelease();
    SetGfxSink(nullptr);
    DDSetPathResolver(nullptr);
    DDSetDeviceCaps(cDeviceCaps{});
    // The error_code form keeps a failed removal from throwing during TearDown.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string s = name;
    for (char& c : s)
      if (c == '\\') c = '/';
    const auto p = m_dir / s;
    // Creates any subfolders the name contains before writing.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
  }
  void WriteBitmap(const std::string& name, const cBmpLayout& layout) { WriteFile(name, WriteBmp(layout)); }

  // Starts a personality with the test palette and its transparent colour, as
  // start-up does.
  void InitMode(const cMode& m, DDSURFACEDATA* table = nullptr, const DDSURFACEINFO* infos = nullptr, int n = 0) {
    // Rewritten on every call, so a test may call InitMode after another personality was released.
    WriteBitmap("bmp\\plt\\Palette.bmp", PaletteBitmap());
    ASSERT_TRUE(DDInit(m.d3d, nullptr, 640, 480, m.bpp, false, m.windowed ? 1 : 0, 1, 60, true, table, infos, n));
    ASSERT_TRUE(DDLoadPaletteFromFile(&DDPalette(), "bmp\\plt\\Palette.bmp", m.windowed));
    // The loaded palette is also kept in DDPaletteCopy.
    DDPaletteCopy() = DDPalette();
    ASSERT_TRUE(SetTrans("bmp\\plt\\Palette.bmp"));
  }

  // The colour palette number n shows on the screen in this mode.
  static std::uint32_t Shown(const cMode& m, int n) {
    const std::uint32_t c = TestPaletteColour(n);
    if (m.bpp != 16) return c;
    // 16-bit personalities show the quantised colour: windowed Direct3D uses ARGB 1555 and the
    // rest RGB 565. The alpha bits are masked off.
    const ePixFmt f = m.d3d && m.windowed ? ePixFmt::kArgb1555 : ePixFmt::kRgb565;
    return Quantise(f, c) & 0xFFFFFF;
  }
};

// 0x00RRGGBB pixels of the presented frame.
inline std::vector<std::uint32_t> FramePixels() {
  const auto v = DDGetFrameView();
  std::vector<std::uint32_t> out(static_cast<size_t>(v.width) * v.height);
  // A frame with no pixels leaves the vector empty and skips the copy.
  if (!out.empty()) m4::platform::CopyFrameToXrgb(v, out.data());
  return out;
}

inline std::uint64_t Hash(const std::vector<std::uint32_t>& px) {
  // FNV-1a 64 over the four bytes of each pixel, low byte first.
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint32_t p : px)
    for (int i = 0; i < 4; ++i) h = (h ^ ((p >> (8 * i)) & 255)) * 1099511628211ull;
  return h;
}

// Compares the frame with an expected one, naming the first differing pixel.
inline ::testing::AssertionResult FrameIs(const std::vector<std::uint32_t>& expected) {
  const auto got = FramePixels();
  // The hash is only a quick first test; full vector equality still decides a match.
  if (Hash(got) == Hash(expected) && got == expected) return ::testing::AssertionSuccess();
  if (got.size() != expected.size()) return ::testing::AssertionFailure() << "frame size differs";
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != expected[i])
      return ::testing::AssertionFailure() << "pixel (" << i % 640 << "," << i / 640 << ") is " << std::hex << got[i]
                                           << " not " << expected[i];
  return ::testing::AssertionFailure();
}

}  // namespace m4::gfx::test

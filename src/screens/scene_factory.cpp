#include "screens/scene_factory.h"

#include <array>
#include <cstdint>
#include <vector>

#include "app/scene_manager.h"

namespace m4::screens {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// An 8-bit picture with a palette, as the stand-in scenes draw it.
struct cCanvas {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * kHeight);
  std::array<std::uint32_t, 256> palette{};
  std::array<std::uint32_t, 256> base{};
  cCanvas() {
    for (int i = 0; i < 256; ++i) {
      // A simple spread of hues so that each kind has its own colour.
      std::uint32_t r = (i * 37) & 0xFF, g = (i * 91) & 0xFF, b = (i * 53) & 0xFF;
      base[static_cast<std::size_t>(i)] = (r << 16) | (g << 8) | b;
    }
    base[0] = 0;
    base[255] = 0xFFFFFF;
    palette = base;
  }
  void Fill(int x, int y, int w, int h, std::uint8_t colour) {
    for (int j = std::max(y, 0); j < std::min(y + h, kHeight); ++j)
      for (int i = std::max(x, 0); i < std::min(x + w, kWidth); ++i)
        pixels[static_cast<std::size_t>(j) * kWidth + static_cast<std::size_t>(i)] = colour;
  }
  void SetBrightness(int brightness) {
    for (std::size_t i = 0; i < 256; ++i) {
      std::uint32_t c = base[i];
      std::uint32_t r = ((c >> 16) & 0xFF) * static_cast<std::uint32_t>(brightness) / 256;
      std::uint32_t g = ((c >> 8) & 0xFF) * static_cast<std::uint32_t>(brightness) / 256;
      std::uint32_t b = (c & 0xFF) * static_cast<std::uint32_t>(brightness) / 256;
      palette[i] = (r << 16) | (g << 8) | b;
    }
  }
};

cCanvas& Canvas() {
  static cCanvas canvas;
  return canvas;
}

// Stands in for a screen whose subsystem is not built yet: a coloured field with
// a moving bar and one block per scene kind, so that switches are visible.
class cPlaceholderScene final : public app::cPhasedScene {
 public:
  cPlaceholderScene(app::cSceneManager& manager, int kind) : cPhasedScene(manager, kind) {
    SetPhases({[this] {
      ++m_nTick;
      m_nBrightness = 256;
      Draw();
    }});
  }

 protected:
  void Draw() override {
    cCanvas& c = Canvas();
    c.SetBrightness(m_nBrightness);
    c.Fill(0, 0, kWidth, kHeight, static_cast<std::uint8_t>(16 + m_nOwnKind * 20));
    for (int k = 0; k <= m_nOwnKind; ++k) c.Fill(40 + k * 48, 40, 32, 32, 255);
    c.Fill((m_nTick * 4) % kWidth, 400, 64, 16, 255);
  }

 private:
  int m_nTick = 0;
};

}  // namespace

std::unique_ptr<app::cScene> MakeScene(app::cSceneManager& manager, int kind) {
  return std::make_unique<cPlaceholderScene>(manager, kind);
}

platform::cFrameView PlaceholderFrame() {
  cCanvas& c = Canvas();
  platform::cFrameView v;
  v.pixels = c.pixels.data();
  v.width = kWidth;
  v.height = kHeight;
  v.pitchBytes = kWidth;
  v.bitsPerPixel = 8;
  v.palette = c.palette.data();
  return v;
}

}  // namespace m4::screens

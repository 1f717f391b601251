// sample-art: draws every picture and makes every sound and tune of the sample
// game, into a project folder.
//   sample-art OUT_DIR
// Everything is computed from fixed shapes, notes and a fixed palette, so two runs
// write the same bytes and the build can regenerate the pictures at will.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "data/bmp_writer.h"
#include "sounds.h"

namespace fs = std::filesystem;

namespace {

// Palette plan: 0 is the transparent key (Palette.bmp's top-left pixel), 1-15
// a few fixed interface colours, 16-207 twelve ramps of sixteen shades, 208-239
// the animated range (water then lava, in groups of four), 240-255 greys.
enum : std::uint8_t { KEY = 0, INK = 1, WHITE = 2 };
enum eHue { SKY, GRASS, EARTH, BRICK, STONE, GOLD, SKIN, RED, BLUE, ICE, PURPLE, METAL };
constexpr std::uint8_t Shade(eHue hue, int level) { return static_cast<std::uint8_t>(16 + hue * 16 + level); }
constexpr std::uint8_t WATER = 208, LAVA = 224;
constexpr std::uint8_t Grey(int level) { return static_cast<std::uint8_t>(240 + level); }

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int num, int den) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>(ca + (cb - ca) * num / den) << shift;
  }
  return out;
}

std::array<std::uint32_t, 256> Palette() {
  std::array<std::uint32_t, 256> pal{};
  const std::uint32_t fixed[16] = {0xFF00FF, 0x1A1420, 0xFFFFFF, 0xD8D8E0, 0x9090A0, 0x505060, 0xE03030, 0x801818,
                                   0xFFE040, 0xFF9020, 0xF0C090, 0x603818, 0x3060E0, 0x182870, 0x40C040, 0x186020};
  std::copy(std::begin(fixed), std::end(fixed), pal.begin());
  const std::uint32_t hues[12] = {0x68A8F0, 0x50B030, 0x9A6430, 0xC05838, 0x8C8C9C, 0xF0C030,
                                  0xF0B088, 0xD83838, 0x3858D0, 0x90D8F0, 0x9050C0, 0xA0A8B8};
  // Each ramp runs from near black through the hue (level 10) to near white.
  for (int h = 0; h < 12; ++h)
    for (int s = 0; s < 16; ++s)
      pal[static_cast<size_t>(16 + h * 16 + s)] =
          s <= 10 ? Mix(0x100C18, hues[h], s + 1, 11) : Mix(hues[h], 0xF8F8FF, s - 10, 7);
  // The animation rotates each group of four entries by one place, so every
  // group holds one wave of four shades: groups 0-3 water, 4-7 lava.
  const int wave[4] = {0, 3, 7, 3};
  for (int g = 0; g < 8; ++g)
    for (int k = 0; k < 4; ++k)
      pal[static_cast<size_t>(WATER + g * 4 + k)] =
          g < 4 ? Mix(0x1848B0, 0x80D0FF, wave[k], 7) : Mix(0xB02008, 0xFFD040, wave[k], 7);
  for (int i = 0; i < 16; ++i) pal[static_cast<size_t>(240 + i)] = Mix(0x000000, 0xFFFFFF, i, 15);
  return pal;
}

class cPicture {
 public:
  cPicture(int w, int h, std::uint8_t fill = KEY) : m_w(w), m_h(h), m_px(static_cast<size_t>(w) * h, fill) {}
  void Set(int x, int y, std::uint8_t c) {
    if (x >= 0 && y >= 0 && x < m_w && y < m_h) m_px[static_cast<size_t>(y) * m_w + x] = c;
  }
  std::uint8_t Get(int x, int y) const { return m_px[static_cast<size_t>(y) * m_w + x]; }
  void Fill(int x, int y, int w, int h, std::uint8_t c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, c);
  }
  void Frame(int x, int y, int w, int h, std::uint8_t c) {
    Fill(x, y, w, 1, c), Fill(x, y + h - 1, w, 1, c), Fill(x, y, 1, h, c), Fill(x + w - 1, y, 1, h, c);
  }
  void Disc(int cx, int cy, int r, std::uint8_t c) {
    for (int j = -r; j <= r; ++j)
      for (int i = -r; i <= r; ++i)
        if (i * i + j * j <= r * r + r) Set(cx + i, cy + j, c);
  }
  // Rings every opaque area with the ink colour, as hand-drawn sprites are.
  void Outline(int x0, int y0, int w, int h) {
    std::vector<std::pair<int, int>> edge;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        if (Get(x, y) != KEY) continue;
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
          const int nx = x + dx[k], ny = y + dy[k];
          if (nx >= x0 && ny >= y0 && nx < x0 + w && ny < y0 + h && Get(nx, ny) != KEY && Get(nx, ny) != INK) {
            edge.emplace_back(x, y);
            break;
          }
        }
      }
    for (auto [x, y] : edge) Set(x, y, INK);
  }
  bool Save(const fs::path& path, const std::array<std::uint32_t, 256>& pal) const {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return m4::data::WriteBmp8(path, m_w, m_h, pal, m_px);
  }
  int W() const { return m_w; }
  int H() const { return m_h; }

 private:
  int m_w, m_h;
  std::vector<std::uint8_t> m_px;
};

// A 5 x 7 capital font: each glyph is seven rows of five bits, high bit left.
struct cGlyph {
  char c;
  std::uint8_t rows[7];
};
constexpr cGlyph kFont[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}}, {'C', {14, 17, 16, 16, 16, 17, 14}},
    {'D', {30, 17, 17, 17, 17, 17, 30}}, {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
    {'J', {7, 2, 2, 2, 2, 18, 12}},      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}},
    {'V', {17, 17, 17, 17, 17, 10, 4}},  {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},     {'0', {14, 17, 19, 21, 25, 17, 14}},
    {'1', {4, 12, 4, 4, 4, 4, 14}},      {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {30, 1, 1, 14, 1, 1, 30}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},   {'6', {6, 8, 16, 30, 17, 17, 14}},
    {'7', {31, 1, 2, 4, 8, 8, 8}},       {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'.', {0, 0, 0, 0, 0, 12, 12}},      {'!', {4, 4, 4, 4, 4, 0, 4}},        {'-', {0, 0, 0, 31, 0, 0, 0}},
    {':', {0, 12, 12, 0, 12, 12, 0}},    {'/', {1, 1, 2, 4, 8, 16, 16}},      {'?', {14, 17, 1, 2, 4, 0, 4}},
};

// Text at scale `s` (a glyph is 6s wide with its gap), with a one-pixel-scaled
// shadow when `shadow` is not the key.
void Text(cPicture& p, int x, int y, const std::string& text, int s, std::uint8_t c, std::uint8_t shadow = KEY) {
  for (int pass = shadow == KEY ? 1 : 0; pass < 2; ++pass) {
    const int off = pass == 0 ? std::max(1, s / 2) : 0;
    int cx = x;
    for (char ch : text) {
      for (const cGlyph& g : kFont)
        if (g.c == ch)
          for (int r = 0; r < 7; ++r)
            for (int b = 0; b < 5; ++b)
              if (g.rows[r] & (16 >> b)) p.Fill(cx + b * s + off, y + r * s + off, s, s, pass == 0 ? shadow : c);
      cx += 6 * s;
    }
  }
}
int TextWidth(const std::string& text, int s) { return static_cast<int>(text.size()) * 6 * s - s; }

// A cheap, fixed noise for texture, the same on every machine.
int Noise(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<int>((h ^ (h >> 16)) & 0xFF);
}

// ---- blocks: picture n sits at column n / 15, row n % 15 ----
void Cell(int n, int& x, int& y) { x = (n / 15) * 32, y = (n % 15) * 32; }

void Earth(cPicture& p, int x, int y) {
  for (int j = 0; j < 32; ++j)
    for (int i = 0; i < 32; ++i) p.Set(x + i, y + j, Shade(EARTH, Noise(i, j, 1) < 40 ? 7 : Noise(i, j, 2) < 30 ? 11 : 9));
}

void DrawBlocks(cPicture& p) {
  int x, y;
  Cell(1, x, y);  // ground with a grass top
  Earth(p, x, y);
  for (int i = 0; i < 32; ++i) {
    const int depth = 6 + (Noise(i, 0, 3) & 3);
    p.Fill(x + i, y, 1, depth, Shade(GRASS, 10));
    p.Set(x + i, y + depth, Shade(GRASS, 6));
    p.Set(x + i, y, Shade(GRASS, 13));
  }
  Cell(2, x, y);
  Earth(p, x, y);
  Cell(3, x, y);  // brick: two courses of offset bricks with mortar
  p.Fill(x, y, 32, 32, Shade(BRICK, 9));
  for (int row = 0; row < 4; ++row) {
    p.Fill(x, y + row * 8 + 7, 32, 1, Shade(STONE, 12));
    for (int k = 0; k < 3; ++k) p.Fill(x + ((row & 1) * 8 + k * 16) % 32, y + row * 8, 1, 7, Shade(STONE, 12));
    p.Fill(x, y + row * 8, 32, 1, Shade(BRICK, 11));
  }
  Cell(4, x, y);  // spikes on a steel plate
  p.Fill(x, y + 24, 32, 8, Shade(METAL, 7));
  p.Fill(x, y + 24, 32, 1, Shade(METAL, 12));
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 22; ++j) {
      const int half = (j * 4) / 22;
      p.Fill(x + k * 8 + 4 - half, y + 2 + j, half * 2 + 1, 1, Shade(METAL, 9));
      p.Set(x + k * 8 + 4 - half, y + 2 + j, Shade(METAL, 13));
    }
  p.Outline(x, y, 32, 32);
  Cell(5, x, y);  // spring: a coil under a red pad
  p.Fill(x + 2, y + 28, 28, 4, Shade(METAL, 6));
  for (int k = 0; k < 4; ++k) p.Fill(x + 6 + (k & 1) * 2, y + 12 + k * 4, 18, 2, Shade(METAL, 11));
  p.Fill(x + 2, y + 6, 28, 6, Shade(RED, 10));
  p.Fill(x + 2, y + 6, 28, 1, Shade(RED, 13));
  p.Outline(x, y, 32, 32);
  Cell(6, x, y);  // ice with a highlight streak
  p.Fill(x, y, 32, 32, Shade(ICE, 10));
  for (int k = 0; k < 10; ++k) p.Set(x + 4 + k, y + 14 - k, Shade(ICE, 15)), p.Set(x + 18 + k, y + 26 - k, Shade(ICE, 14));
  p.Frame(x, y, 32, 32, Shade(ICE, 7));
  for (int dir = 0; dir < 2; ++dir) {  // conveyors: 7 runs left, 8 runs right
    Cell(7 + dir, x, y);
    p.Fill(x, y, 32, 32, Shade(METAL, 5));
    p.Fill(x, y, 32, 3, Shade(METAL, 11));
    p.Fill(x, y + 29, 32, 3, Shade(METAL, 11));
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 7; ++j) {
        const int tip = x + 5 + k * 10 + (dir ? 6 - std::abs(j - 3) : std::abs(j - 3));
        p.Fill(tip, y + 12 + j, 3, 1, Shade(GOLD, 10));
      }
  }
  Cell(9, x, y);  // a tuft of grass the hero walks through
  for (int k = 0; k < 7; ++k) {
    const int bx = x + 4 + k * 4, h = 8 + (Noise(k, 9, 4) % 9);
    for (int j = 0; j < h; ++j) p.Set(bx + (j * ((k & 1) ? 1 : -1)) / 6, y + 31 - j, Shade(GRASS, 8 + (j * 5) / h));
  }
  p.Outline(x, y, 32, 32);
  Cell(10, x, y);  // ghost brick: only the outline, for the pass group
  for (int i = 0; i < 32; i += 2) p.Set(x + i, y, Shade(PURPLE, 12)), p.Set(x + i, y + 31, Shade(PURPLE, 12));
  for (int j = 0; j < 32; j += 2) p.Set(x, y + j, Shade(PURPLE, 12)), p.Set(x + 31, y + j, Shade(PURPLE, 12));
  p.Fill(x + 8, y + 8, 16, 16, Shade(PURPLE, 8));
  Cell(11, x, y);  // water and lava take the animated colours
  for (int j = 0; j < 32; ++j)
    for (int i = 0; i < 32; ++i) p.Set(x + i, y + j, static_cast<std::uint8_t>(WATER + ((i / 4 + j / 8) & 3)));
  Cell(12, x, y);
  for (int j = 0; j < 32; ++j)
    for (int i = 0; i < 32; ++i) p.Set(x + i, y + j, static_cast<std::uint8_t>(LAVA + ((i / 4 + j / 4) & 3)));
}

// ---- characters: four 32 x 32 frames each ----
void Hero(cPicture& p, int x, int y, int frame) {
  const int step = (frame & 1) ? 2 : 0;
  p.Fill(x + 10, y + 4, 12, 10, Shade(SKIN, 10));  // head
  p.Fill(x + 9, y + 2, 14, 4, Shade(RED, 9));     // cap
  p.Fill(x + 21, y + 5, 4, 2, Shade(RED, 7));     // peak, facing right
  p.Set(x + 19, y + 8, INK);
  p.Fill(x + 9, y + 14, 14, 9, Shade(BLUE, 10));  // tunic
  p.Fill(x + 9, y + 19, 14, 2, Shade(GOLD, 11));  // belt
  p.Fill(x + 10 - step, y + 23, 5, 6, Shade(EARTH, 6));
  p.Fill(x + 17 + step, y + 23, 5, 6, Shade(EARTH, 6));
  p.Fill(x + 9 - step, y + 28, 6, 3, Shade(EARTH, 3));
  p.Fill(x + 17 + step, y + 28, 6, 3, Shade(EARTH, 3));
  p.Outline(x, y, 32, 32);
}
void Slime(cPicture& p, int x, int y, int frame) {
  const int squash = frame & 1;
  for (int j = 0; j < 16 - squash * 2; ++j) {
    const int half = std::min(14, 6 + j);
    p.Fill(x + 16 - half, y + 31 - (16 - squash * 2) + j, half * 2, 1, Shade(GRASS, 9 + (j < 3 ? 3 : 0)));
  }
  p.Fill(x + 11, y + 20 + squash, 3, 4, WHITE), p.Fill(x + 18, y + 20 + squash, 3, 4, WHITE);
  p.Set(x + 13, y + 22 + squash, INK), p.Set(x + 20, y + 22 + squash, INK);
  p.Outline(x, y, 32, 32);
}
// The Magma King's own bitmap (the project's extra character bitmap 1): a
// rock giant with a glowing core that pulses over its four frames.
void MagmaKing(cPicture& p, int x, int y, int frame) {
  p.Fill(x + 7, y + 10, 18, 20, Shade(STONE, 5));
  p.Fill(x + 9, y + 4, 14, 8, Shade(STONE, 6));
  p.Fill(x + 3, y + 12, 5, 12, Shade(STONE, 4)), p.Fill(x + 24, y + 12, 5, 12, Shade(STONE, 4));
  p.Fill(x + 8, y + 28, 6, 3, Shade(STONE, 3)), p.Fill(x + 18, y + 28, 6, 3, Shade(STONE, 3));
  p.Disc(x + 16, y + 19, 3 + (frame & 1), LAVA + 4 * (frame % 4));
  p.Fill(x + 11, y + 7, 3, 2, Shade(GOLD, 12)), p.Fill(x + 18, y + 7, 3, 2, Shade(GOLD, 12));
  p.Outline(x, y, 32, 32);
}

void Turret(cPicture& p, int x, int y, int frame) {
  p.Fill(x + 6, y + 14, 20, 17, Shade(STONE, 8));
  p.Fill(x + 6, y + 14, 20, 2, Shade(STONE, 12));
  p.Fill(x + (frame & 1 ? 20 : 22), y + 18, 10, 6, Shade(METAL, 6));
  p.Disc(x + 14, y + 22, 3, Shade(RED, frame & 1 ? 13 : 9));
  p.Outline(x, y, 32, 32);
}
void Bat(cPicture& p, int x, int y, int frame) {
  p.Disc(x + 16, y + 16, 6, Shade(PURPLE, 7));
  const int lift = frame & 1 ? -5 : 3;
  for (int k = 0; k < 10; ++k) {
    p.Fill(x + 10 - k, y + 14 + (k * lift) / 10, 1, 4, Shade(PURPLE, 9));
    p.Fill(x + 22 + k, y + 14 + (k * lift) / 10, 1, 4, Shade(PURPLE, 9));
  }
  p.Set(x + 14, y + 15, Shade(GOLD, 13)), p.Set(x + 18, y + 15, Shade(GOLD, 13));
  p.Outline(x, y, 32, 32);
}

// The lift is a block character: the whole 32 x 32 cell is solid, so it is
// drawn edge to edge, a plank on a girder.
void Lift(cPicture& p, int x, int y, int frame) {
  p.Fill(x, y, 32, 32, Shade(METAL, 6));
  p.Fill(x, y, 32, 8, Shade(EARTH, 9));
  p.Fill(x, y, 32, 2, Shade(EARTH, 12));
  for (int k = 0; k < 4; ++k) p.Fill(x + 2 + k * 8, y + 12 + ((k + frame) & 1) * 8, 4, 4, Shade(METAL, 11));
  p.Frame(x, y, 32, 32, Shade(METAL, 3));
}

// Stage props, kept below the lift on its sheet and chosen by picture offset:
// a key (offset 16, two glinting flyer frames), a gate (offset 16 as a block
// character, so cells 24-27), and a floor switch (offset 32 up, 33 pressed).
void Key(cPicture& p, int x, int y, int frame) {
  const std::uint8_t gold = Shade(GOLD, 10), dark = Shade(GOLD, 6);
  p.Disc(x + 10, y + 16, 6, gold), p.Disc(x + 10, y + 16, 2, KEY);
  p.Fill(x + 15, y + 15, 13, 3, gold);
  p.Fill(x + 22, y + 18, 2, 4, dark), p.Fill(x + 26, y + 18, 2, 5, dark);
  if (frame & 1) p.Fill(x + 7, y + 11, 2, 2, WHITE), p.Fill(x + 20, y + 15, 2, 1, WHITE);
  p.Outline(x, y, 32, 32);
}
void Gate(cPicture& p, int x, int y) {
  p.Fill(x, y, 32, 32, Shade(STONE, 3));
  for (int k = 0; k < 4; ++k) p.Fill(x + 3 + k * 8, y, 4, 32, Shade(METAL, 9)), p.Fill(x + 3 + k * 8, y, 1, 32, Shade(METAL, 13));
  p.Fill(x, y + 4, 32, 3, Shade(METAL, 6)), p.Fill(x, y + 25, 32, 3, Shade(METAL, 6));
  p.Frame(x, y, 32, 32, Shade(METAL, 3));
}
void Switch(cPicture& p, int x, int y, bool pressed) {
  p.Fill(x + 4, y + 26, 24, 6, Shade(STONE, 7)), p.Fill(x + 4, y + 26, 24, 1, Shade(STONE, 11));
  const int h = pressed ? 2 : 7;
  p.Fill(x + 9, y + 26 - h, 14, h, Shade(pressed ? GRASS : RED, 9));
  p.Fill(x + 9, y + 26 - h, 14, 1, Shade(pressed ? GRASS : RED, 13));
  p.Outline(x, y, 32, 32);
}
void DrawProps(cPicture& sheet) {
  for (int f = 0; f < 4; ++f) Key(sheet, f * 32, 32, f), Gate(sheet, (8 + f) * 32, 32);
  Switch(sheet, 0, 64, false), Switch(sheet, 32, 64, true);
}

// Character sheet n holds one character, its four frames along the top row, so
// a definition's picture number alone picks the character (offset 0).
void (*const kCharacters[])(cPicture&, int, int, int) = {&Hero, &Slime, &Turret, &Bat, &Lift};

// ---- items, shots, marks ----
// What the world map and the lists take from bmp\Accessory.bmp: the clear mark
// at (96, 0), the life icon at (0, 48), and the hero walking the map in four
// facings of two frames each (down, up, left, right).
void MapAccessories(cPicture& p) {
  for (int j = 0; j < 12; ++j) p.Fill(100 + j, 14 + j / 2 + (j < 6 ? j : 12 - j) / 2, 3, 3, Shade(GRASS, 12));  // a tick
  p.Outline(96, 0, 32, 32);
  p.Disc(8, 56, 6, Shade(RED, 10)), p.Fill(5, 52, 6, 3, Shade(RED, 13));  // a red ball: a life
  p.Outline(0, 48, 16, 16);
  struct cFacing { int x, y; };
  const cFacing facings[] = {{0, 64}, {64, 64}, {64, 96}, {0, 96}};
  for (const cFacing& f : facings)
    for (int frame = 0; frame < 2; ++frame) Hero(p, f.x + 32 * frame, f.y, frame);
}

void Coin(cPicture& p, int x, int y, int size) {
  p.Disc(x + size / 2, y + size / 2, size * 5 / 16, Shade(GOLD, 10));
  p.Fill(x + size / 2 - size / 16, y + size / 4, std::max(1, size / 8), size / 2, Shade(GOLD, 14));
  p.Outline(x, y, size, size);
}
void Heart(cPicture& p, int x, int y, int size) {
  const int r = size / 5;
  p.Disc(x + size / 2 - r, y + size / 3, r, Shade(RED, 10));
  p.Disc(x + size / 2 + r, y + size / 3, r, Shade(RED, 10));
  for (int j = 0; j < size / 2; ++j) {
    const int half = 2 * r - (j * 2 * r) / (size / 2);
    p.Fill(x + size / 2 - half, y + size / 3 + j, half * 2, 1, Shade(RED, 10));
  }
  p.Outline(x, y, size, size);
}
void Gem(cPicture& p, int x, int y, int size) {
  for (int j = 0; j < size * 3 / 4; ++j) {
    const int half = j < size / 4 ? size / 4 + j : size / 2 - (j - size / 4) * size / 2 / (size / 2);
    p.Fill(x + size / 2 - half, y + size / 8 + j, half * 2, 1, Shade(BLUE, j < size / 4 ? 13 : 9));
  }
  p.Outline(x, y, size, size);
}
// The goal of a stage: a flag on a pole.
void Flag(cPicture& p, int x, int y, int size) {
  p.Fill(x + size / 4, y + size / 8, std::max(1, size / 16), size * 3 / 4, Shade(METAL, 11));
  for (int j = 0; j < size / 3; ++j) p.Fill(x + size / 4 + 1, y + size / 8 + j, size / 2 - j, 1, Shade(RED, 11));
  p.Outline(x, y, size, size);
}

// The ranking table's marker before the place just reached, at (16, 48) of
// bmp\Accessory.bmp: a gold arrow pointing at the row.
void RankingMarker(cPicture& p) {
  for (int j = 0; j < 10; ++j) p.Fill(19, 51 + j, 1 + (j < 5 ? j : 9 - j) * 2, 1, Shade(GOLD, 12));
  p.Outline(16, 48, 16, 16);
}

// ---- the status bar's cells of Accessory.bmp ----
// Icons in row 32 (run score, stage score, HP, SP, lives), and for HP at x 0
// and SP at x 64: the 50 x 16 bar frame in row 128, its fill in row 144 and its
// low fill in row 160. The extra-life symbol is the map's life icon at (0, 48).
void DrawHudAccessories(cPicture& p) {
  Coin(p, 0, 32, 16), Gem(p, 16, 32, 16), Heart(p, 32, 32, 16);
  p.Disc(56, 40, 5, Shade(BLUE, 10)), p.Disc(56, 40, 2, WHITE), p.Outline(48, 32, 16, 16);  // SP: a blue orb
  p.Fill(68, 36, 8, 9, Shade(SKIN, 10)), p.Fill(67, 34, 10, 3, Shade(RED, 9)), p.Set(73, 39, INK);  // lives: the hero's head
  p.Outline(64, 32, 16, 16);
  const eHue hues[2] = {RED, BLUE};
  for (int g = 0; g < 2; ++g) {
    const int x = g * 64;
    p.Fill(x, 128, 50, 16, Grey(2));
    p.Frame(x, 128, 50, 16, Grey(12));
    p.Fill(x, 144, 50, 16, KEY);
    p.Fill(x + 2, 146, 48, 12, Shade(hues[g], 10));
    p.Fill(x + 2, 146, 48, 4, Shade(hues[g], 13));
    p.Fill(x, 160, 50, 16, KEY);
    p.Fill(x + 2, 162, 48, 12, Shade(GOLD, 11));
    p.Fill(x + 2, 162, 48, 4, Shade(GOLD, 14));
  }
}

// Half-blend tables for 8-bit screens, one per screen level: entry a * 256 + b
// is the palette colour nearest to the average of a and b under that level's
// palette (levels 0-11 rotate the twelve ramps, 12-23 repeat one ramp).
bool WriteBlendTables(const fs::path& out, const std::array<std::uint32_t, 256>& pal) {
  std::error_code ec;
  fs::create_directories(out / "bmp/hbt", ec);
  for (int level = 0; level < 24; ++level) {
    std::array<std::uint32_t, 256> p = pal;
    for (int r = 0; r < 12; ++r)
      for (int k = 0; k < 16; ++k)
        p[static_cast<size_t>(16 + r * 16 + k)] =
            pal[static_cast<size_t>(16 + (level < 12 ? (r + level) % 12 : level - 12) * 16 + k)];
    auto c = [&](int i, int shift) { return static_cast<int>((p[static_cast<size_t>(i)] >> shift) & 0xFF); };
    std::string table(65536, '\0');
    for (int a = 0; a < 256; ++a)
      for (int b = a; b < 256; ++b) {
        const int r = (c(a, 16) + c(b, 16)) / 2, g = (c(a, 8) + c(b, 8)) / 2, bl = (c(a, 0) + c(b, 0)) / 2;
        int best = 1, bestD = 1 << 30;
        // The key colour and the animated range are never the answer: one is
        // not drawn, the other changes under the table.
        for (int i = 1; i < 256; ++i) {
          if (i >= 208 && i < 240) continue;
          const int dr = c(i, 16) - r, dg = c(i, 8) - g, db = c(i, 0) - bl;
          const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
          if (d < bestD) best = i, bestD = d;
        }
        table[static_cast<size_t>(a * 256 + b)] = table[static_cast<size_t>(b * 256 + a)] = static_cast<char>(best);
      }
    char name[32];
    std::snprintf(name, sizeof name, "bmp/hbt/hbt%02d.dat", level);
    std::FILE* f = std::fopen((out / name).string().c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(table.data(), 1, table.size(), f) == table.size();
    if (std::fclose(f) != 0 || !ok) return false;
  }
  return true;
}

bool Saved(bool ok, const fs::path& path) {
  if (!ok) std::fprintf(stderr, "sample-art: %s: cannot be written\n", path.string().c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sample-art OUT_DIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  const auto pal = Palette();
  bool ok = true;
  auto save = [&](const cPicture& p, const char* rel) { ok = Saved(p.Save(out / rel, pal), out / rel) && ok; };

  cPicture palette(16, 24);  // every entry once, below eight rows of the key colour
  for (int i = 0; i < 256; ++i) palette.Set(i % 16, 8 + i / 16, static_cast<std::uint8_t>(i));
  save(palette, "bmp/plt/Palette.bmp");

  cPicture blocks(512, 480);
  DrawBlocks(blocks);
  save(blocks, "bmp/Block.bmp");

  for (size_t c = 0; c < std::size(kCharacters); ++c) {
    cPicture sheet(512, 512);
    for (int f = 0; f < 4; ++f) kCharacters[c](sheet, f * 32, 0, f);
    // Block characters draw from the animation set's block offset (8 cells on).
    if (kCharacters[c] == &Lift) {
      for (int f = 0; f < 4; ++f) Lift(sheet, (8 + f) * 32, 0, f);
      DrawProps(sheet);
    }
    save(sheet, ("bmp/Character" + std::to_string(c + 1) + ".bmp").c_str());
  }

  cPicture king(128, 32);  // the project's extra character bitmaps
  for (int f = 0; f < 4; ++f) MagmaKing(king, f * 32, 0, f);
  save(king, "bmp/MagmaKing.bmp");

  cPicture shots(256, 256);  // 16 x 16 cells: a fireball and a pellet
  shots.Disc(8, 8, 5, Shade(GOLD, 11)), shots.Disc(8, 8, 2, WHITE), shots.Outline(0, 0, 16, 16);
  shots.Disc(24, 8, 3, Shade(RED, 10)), shots.Outline(16, 0, 16, 16);
  save(shots, "bmp/Shot.bmp");

  // The sword's swing, three 32 x 16 cells pointing right as the shot pictures
  // do (the player mirrors them for a hero facing left): raised, level, lowered.
  // The second sheet holds the same blade upright for swings above and below.
  cPicture blade(96, 16), upright(48, 32);
  for (int f = 0; f < 3; ++f) {
    const int x0 = f * 32, tilt = 1 - f;  // 1, 0, -1: the tip's rise per 8 dots
    for (int i = 0; i < 26; ++i) {
      const int y = 7 - tilt * i / 8;
      blade.Set(x0 + 6 + i, y, Shade(METAL, 13)), blade.Set(x0 + 6 + i, y + 1, Shade(METAL, 9));
    }
    blade.Fill(x0 + 4, 4, 2, 8, Shade(GOLD, 10)), blade.Fill(x0, 7, 4, 2, Shade(EARTH, 8));
    blade.Outline(x0, 0, 32, 16);
    for (int j = 0; j < 24; ++j) upright.Set(f * 16 + 7, j, Shade(METAL, 13)), upright.Set(f * 16 + 8, j, Shade(METAL, 9));
    upright.Fill(f * 16 + 4, 24, 8, 2, Shade(GOLD, 10)), upright.Fill(f * 16 + 7, 26, 2, 5, Shade(EARTH, 8));
    upright.Outline(f * 16, 0, 16, 32);
  }
  save(blade, "bmp/sword/blade.bmp");
  save(upright, "bmp/sword/blade_v.bmp");

  cPicture items(512, 480);
  // Picture n is the n-th 32-dot cell counted row by row from the top left.
  Coin(items, 32, 0, 32), Heart(items, 64, 0, 32), Gem(items, 96, 0, 32), Flag(items, 128, 0, 32);
  save(items, "bmp/Item.bmp");
  cPicture mini(256, 256);
  Coin(mini, 16, 0, 16), Heart(mini, 32, 0, 16), Gem(mini, 48, 0, 16), Flag(mini, 64, 0, 16);
  save(mini, "bmp/Item_Mini.bmp");

  cPicture mark(256, 64);  // an exclamation mark and an arrow over characters
  mark.Fill(12, 4, 8, 16, Shade(GOLD, 11)), mark.Fill(12, 24, 8, 6, Shade(GOLD, 11)), mark.Outline(0, 0, 32, 32);
  for (int j = 0; j < 10; ++j) mark.Fill(48 - (10 - j), 10 + j, (10 - j) * 2, 1, Shade(RED, 10));
  mark.Outline(32, 0, 32, 32);
  save(mark, "bmp/Mark.bmp");

  // The background of every text window: its top-left corner is copied at the
  // window's size, so it is screen-sized, darkening from top to bottom.
  cPicture window(640, 480);
  for (int y = 0; y < 480; ++y) window.Fill(0, y, 640, 1, Shade(BLUE, y < 24 ? 4 : y < 120 ? 3 : 2));
  save(window, "bmp/Window.bmp");
  cPicture status(640, 20, Shade(BLUE, 2));  // the status bar's background
  status.Fill(0, 0, 640, 2, Shade(BLUE, 5)), status.Fill(0, 18, 640, 2, Shade(BLUE, 1));
  status.Frame(0, 0, 640, 20, Shade(BLUE, 12));
  save(status, "bmp/StatusWindow.bmp");

  cPicture title(640, 480);
  for (int y = 0; y < 480; ++y)  // sky banded like a dusk, then two ranges of hills
    title.Fill(0, y, 640, 1, Shade(SKY, std::clamp(13 - y / 40, 4, 13)));
  for (int x = 0; x < 640; ++x) {
    const int far = 300 + static_cast<int>(40 * ((x * 7 % 160) < 80 ? (x * 7 % 160) : 160 - (x * 7 % 160)) / 80);
    title.Fill(x, 400 - (far - 300), 1, 480, Shade(GRASS, 5));
    const int nearH = 420 + ((x / 3) % 40 < 20 ? (x / 3) % 20 : 20 - (x / 3) % 20);
    title.Fill(x, nearH, 1, 480 - nearH, Shade(GRASS, 9));
  }
  const std::string name = "MORVANE QUEST";
  Text(title, (640 - TextWidth(name, 7)) / 2, 96, name, 7, Shade(GOLD, 12), INK);
  Text(title, (640 - TextWidth("PRESS ENTER", 3)) / 2, 200, "PRESS ENTER", 3, WHITE, INK);
  Hero(title, 304, 388, 0);
  save(title, "bmp/Title.bmp");

  cPicture loading(640, 480, Shade(BLUE, 1));
  Text(loading, 640 - TextWidth("LOADING...", 3) - 32, 480 - 21 - 32, "LOADING...", 3, WHITE);
  save(loading, "bmp/Loading.bmp");

  const char* modes[] = {"NEW GAME", "CONTINUE", "CHALLENGE", "FREE PLAY", "REPLAYS", "OPTIONS", "QUIT"};
  cPicture gameMode(256, 224);
  for (int i = 0; i < 7; ++i) Text(gameMode, 4, i * 32 + 6, modes[i], 3, WHITE, INK);
  save(gameMode, "bmp/GameMode.bmp");

  cPicture accessory(128, 192);  // big cursor at (0, 0), small ones at (64, 0) and (80, 0), then the map and HUD cells
  for (int j = 0; j < 16; ++j) accessory.Fill(8, 8 + j, j < 8 ? j + 1 : 16 - j, 1, Shade(GOLD, 11));
  accessory.Outline(0, 0, 32, 32);
  for (int j = 0; j < 8; ++j) accessory.Fill(68, 4 + j, j < 4 ? j + 1 : 8 - j, 1, Shade(GOLD, 11));
  for (int j = 0; j < 8; ++j) accessory.Fill(84, 4 + j, j < 4 ? j + 1 : 8 - j, 1, Shade(RED, 10));
  accessory.Outline(64, 0, 32, 16);
  MapAccessories(accessory);
  DrawHudAccessories(accessory);
  RankingMarker(accessory);
  save(accessory, "bmp/Accessory.bmp");

  cPicture word(512, 256);  // words the stage shows
  Text(word, 0, 0, "READY?", 4, WHITE, INK), Text(word, 0, 40, "GO!", 4, Shade(GOLD, 12), INK);
  // The stage end shows 128 x 32 dots of row 80, the game over 144 x 32 of row 120: two lines each.
  Text(word, 34, 81, "STAGE", 2, Shade(GOLD, 12), INK), Text(word, 28, 97, "CLEAR!", 2, Shade(GOLD, 12), INK);
  Text(word, 48, 121, "GAME", 2, Shade(RED, 11), INK), Text(word, 48, 137, "OVER", 2, Shade(RED, 11), INK);
  Text(word, 0, 160, "PAUSE", 4, WHITE, INK);
  save(word, "bmp/Word.bmp");
  cPicture symbol(256, 128);  // digits and signs the status lines use
  Text(symbol, 0, 0, "0123456789", 2, WHITE), Text(symbol, 0, 16, ":-/!?.", 2, WHITE);
  save(symbol, "bmp/Symbol.bmp");
  cPicture debug(256, 128);
  Text(debug, 0, 0, "0123456789", 1, WHITE);
  save(debug, "bmp/Debug.bmp");

  cPicture chips(160, 64);  // map chips 0 sea, 1 grass, 2 road, five to a row
  for (int j = 0; j < 32; ++j)
    for (int i = 0; i < 32; ++i) {
      chips.Set(i, j, static_cast<std::uint8_t>(WATER + 4 + ((i / 8 + j / 4) & 3)));
      chips.Set(32 + i, j, Shade(GRASS, Noise(i, j, 5) < 40 ? 8 : 10));
      chips.Set(64 + i, j, Shade(EARTH, Noise(i, j, 6) < 40 ? 11 : 12));
    }
  save(chips, "bmp/WorldMapChip.bmp");
  cPicture events(256, 256);  // a flag per row: waiting and cleared
  for (int r = 0; r < 2; ++r) {
    events.Fill(8, r * 32 + 4, 2, 26, Shade(METAL, 9));
    events.Fill(10, r * 32 + 4, 14, 10, r ? Shade(GOLD, 11) : Shade(RED, 10));
    events.Outline(0, r * 32, 32, 32);
  }
  save(events, "bmp/WorldEvent.bmp");
  // Stage backgrounds, drawn behind the blocks with parallax.
  cPicture sky(640, 480);
  for (int y = 0; y < 480; ++y) sky.Fill(0, y, 640, 1, Shade(SKY, std::clamp(14 - y / 60, 8, 14)));
  for (int k = 0; k < 6; ++k) {  // clouds
    const int cx = 60 + k * 107, cy = 60 + (Noise(k, 0, 7) % 120);
    for (int b = 0; b < 4; ++b) sky.Disc(cx + b * 14 - 20, cy - (b == 1 || b == 2 ? 8 : 0), 14, WHITE);
  }
  for (int x = 0; x < 640; ++x) {  // far mountains, a wave that joins itself at the edges
    const int h = 120 + static_cast<int>(50 * std::sin(x * 2 * M_PI / 320) + 25 * std::sin(x * 2 * M_PI / 128));
    sky.Fill(x, 480 - h, 1, h, Shade(SKY, 5));
  }
  save(sky, "bmp/back/hills.bmp");
  cPicture cave(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) cave.Set(x, y, Shade(STONE, Noise(x / 8, y / 8, 8) < 60 ? 3 : 2));
  for (int k = 0; k < 9; ++k) {  // crystals glinting in the dark
    const int cx = 30 + k * 70, cy = 80 + Noise(k, 1, 9) % 300;
    for (int j = 0; j < 18; ++j) cave.Fill(cx - (18 - j) / 3, cy + j, 2 * ((18 - j) / 3) + 1, 1, Shade(ICE, 6 + j / 3));
  }
  save(cave, "bmp/back/cave.bmp");
  cPicture keep(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool mortar = y % 24 == 0 || (x + (y / 24 % 2) * 24) % 48 == 0;
      keep.Set(x, y, mortar ? Shade(BRICK, 2) : Shade(BRICK, y > 380 ? 6 : 4));
    }
  save(keep, "bmp/back/keep.bmp");

  cPicture worldBack(640, 480, Shade(BLUE, 4));
  save(worldBack, "bmp/WorldBack.bmp");
  if (!WriteBlendTables(out, pal)) {
    std::fprintf(stderr, "sample-art: the blend tables cannot be written under %s\n", out.string().c_str());
    ok = false;
  }
  if (!WriteSampleSounds(out)) {
    std::fprintf(stderr, "sample-art: the sounds cannot be written under %s\n", out.string().c_str());
    ok = false;
  }
  return ok ? 0 : 1;
}

#pragma once
// The stress stage of the frame benchmarks: 300 x 40 blocks (a floor every ten
// rows, walls, scattered blocks), 500 always-awake characters in 8 Z layers near
// the screen, a parallax background. With `fights` the characters and the hero
// are on opposite sides and have shot boxes.
#include <ctime>
#include <string>

#include "data/stage.h"
#include "gfx/gfx_sink.h"

namespace m4::bench {

inline constexpr int kW = 300, kH = 40, kCharas = 500;
inline constexpr double kBudgetUs = 1e6 / 60;

inline double ThreadCpuUs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

struct cQuiet : gfx::cGfxSink {
  void Trace(const std::string&) override {}
  void Report(const std::string&) override {}
};

inline data::cStage StressStage(bool fights) {
  data::cStage s;
  s.Field(13) = 60;
  s.Real(21) = 1.0;
  s.Field(22) = 1;
  s.m_Blocks.resize(2);
  s.m_Blocks[1].m_nPicture = 1;
  s.m_Blocks[1].m_nSolidity = 1;
  s.m_Charas.resize(2);
  s.m_Charas[1].m_nKind = 0;  // the hero
  s.m_Charas[1].m_nPicture = 1;
  s.m_PlacedCharas.push_back(s.m_Charas[1]);
  s.Field(1) = kW;
  s.Field(4) = kH;
  s.Field(27) = 1;  // Z layers
  if (fights)
    for (int f : {76, 77, 80, 81}) s.Field(f) = 10;  // shot boxes
  const int boxes[][6] = {{36, 37, 48, 24, 30, 1}, {38, 39, 49, 24, 24, 0}, {60, 61, 70, 24, 30, 1},
                          {62, 63, 71, 24, 24, 0}, {40, 41, 50, 20, 26, 1}, {64, 65, 72, 20, 26, 1},
                          {44, 45, 0, 16, 16, 0},  {68, 69, 0, 16, 16, 0},  {46, 47, 0, 24, 30, 0}};
  for (const auto& b : boxes) {
    s.Field(b[0]) = b[3];
    s.Field(b[1]) = b[4];
    if (b[2]) s.Field(b[2]) = b[5];
  }
  s.RecomputeDerived();
  // A floor every ten rows, walls every 25 columns, and scattered blocks.
  s.m_PlacedBlocks.clear();
  data::cBlock b = s.m_Blocks[1];
  unsigned r = 12345;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      r = r * 1103515245u + 12345u;
      const bool block = y % 10 == 9 || (x % 25 == 0 && y % 10 >= 7) || (r >> 16) % 17 == 0;
      if (!block) continue;
      b.m_nX = static_cast<int16_t>(x);
      b.m_nY = static_cast<int16_t>(y);
      b.m_nPicture = static_cast<int16_t>(1 + (x + y) % 40);
      b.m_nLayer = static_cast<uint8_t>((x * 7 + y) % 5 == 0);
      s.m_PlacedBlocks.push_back(b);
    }
  s.m_PlacedCharas.front().m_nMaxHp = 10;
  s.m_PlacedCharas.front().m_nX = 150;
  s.m_PlacedCharas.front().m_nY = 27;
  if (fights) s.m_PlacedCharas.front().m_nGroup = 0;  // the hero's shots hit the others and theirs the hero
  for (int i = 0; i < kCharas; ++i) {
    data::cCharaDef c = s.m_PlacedCharas.front();
    c.m_nKind = 1;
    if (fights) c.m_nGroup = 1;
    c.m_nPicture = static_cast<int16_t>(1 + i % 8);
    c.m_nZ = static_cast<uint8_t>(i % 8);
    c.m_nMaxHp = 5;
    c.m_nActivation = 3;  // always awake
    c.m_nDirection = static_cast<uint8_t>(i % 2);
    c.m_nX = static_cast<int16_t>(130 + (i * 7) % 60);  // most of them near the screen
    c.m_nY = static_cast<int16_t>(8 + (i % 4) * 10);
    s.m_PlacedCharas.push_back(c);
  }
  data::cBackLayer layer;
  layer.m_dRatioX = 0.5;
  layer.m_dRatioY = 0.5;
  layer.m_strFile = "back.bmp";
  s.m_Layers.push_back(layer);
  return s;
}

}  // namespace m4::bench

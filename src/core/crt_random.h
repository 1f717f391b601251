#pragma once
// The game's one random generator. It reproduces the sequence of the Windows C
// runtime's rand(), which the projects' behaviour was tuned against, so the same
// seed gives the same stage on every machine.
#include <cstdint>

namespace m4::core {

class cCrtRandom {
 public:
  static constexpr int kMax = 0x7FFF;
  explicit cCrtRandom(std::uint32_t seed = 1) : m_state(seed) {}
  void Seed(std::uint32_t seed) { m_state = seed; }
  int Next() {
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFF);
  }
  std::uint32_t State() const { return m_state; }

 private:
  std::uint32_t m_state;
};

}  // namespace m4::core

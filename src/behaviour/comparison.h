#pragma once
// The comparison operators, percent rounding and ranged random draws shared by
// conditions, arrangements and the status commands.
#include <cstdint>

#include "core/crt_random.h"

namespace m4::behaviour {

// Comparison operators of conditions (0..7); any other value never holds.
enum eCompare : int {
  CMP_EQUAL = 0,         // "である"
  CMP_NOT_EQUAL = 1,     // "でない"
  CMP_AT_LEAST = 2,      // "以上"
  CMP_AT_MOST = 3,       // "以下"
  CMP_ABOVE = 4,         // "より上"
  CMP_BELOW = 5,         // "より下"
  CMP_MULTIPLE = 6,      // "の倍数である"
  CMP_NOT_MULTIPLE = 7,  // "の倍数でない"
};
inline constexpr int kCompareOperators = 8;

// Worked in 64 bits so that no operand pair overflows (|INT32_MIN|, % -1).
bool Compare(int op, int64_t l, int64_t r);

// round(base * percent / 100), halves away from zero.
int64_t RoundPercent(int64_t base, int64_t percent);

// An integer between a and b inclusive, in either order, from the game's
// generator: lo + rand() mod (hi - lo + 1).
int32_t DrawBetween(core::cCrtRandom& random, int32_t a, int32_t b);

struct cRange {
  int32_t lo = 0, hi = 0;
  int64_t Clamp(int64_t v) const { return v < lo ? lo : v > hi ? hi : v; }
};

}  // namespace m4::behaviour

#include "behaviour/comparison.h"

#include <algorithm>

#include "core/crt_random.h"

namespace m4::behaviour {

namespace {

bool IsMultiple(int64_t l, int64_t r) { return r == 0 || (l < 0 ? -l : l) % r == 0; }

using CompareFn = bool (*)(int64_t, int64_t);
constexpr CompareFn kOperators[kCompareOperators] = {
    [](int64_t l, int64_t r) { return l == r; },
    [](int64_t l, int64_t r) { return l != r; },
    [](int64_t l, int64_t r) { return l >= r; },
    [](int64_t l, int64_t r) { return l <= r; },
    [](int64_t l, int64_t r) { return l > r; },
    [](int64_t l, int64_t r) { return l < r; },
    [](int64_t l, int64_t r) { return IsMultiple(l, r); },
    [](int64_t l, int64_t r) { return r != 0 && !IsMultiple(l, r); },
};

}  // namespace

bool Compare(int op, int64_t l, int64_t r) {
  if (op < 0 || op >= kCompareOperators) return false;
  return kOperators[op](l, r);
}

int64_t RoundPercent(int64_t base, int64_t percent) {
  const int64_t n = base * percent;
  const int64_t q = ((n < 0 ? -n : n) + 50) / 100;
  return n < 0 ? -q : q;
}

int32_t DrawBetween(core::cCrtRandom& random, int32_t a, int32_t b) {
  const int64_t lo = std::min(a, b), hi = std::max(a, b);
  // The span is taken in 64 bits: bounds of the full int32 range would make
  // hi - lo + 1 wrap to zero and divide by it.
  const int64_t span = hi - lo + 1;
  return static_cast<int32_t>(lo + random.Next() % span);
}

}  // namespace m4::behaviour

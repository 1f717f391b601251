// Pixel helpers of the effects.
#include <cstdint>

#include <gtest/gtest.h>

#include "gfx/effect_pixels.h"

namespace m4::gfx::test {
namespace {

// The divider must agree with a division for every count it tables, at the
// top of each quotient's range (sum = q * n + n - 1, where a reciprocal that
// is too small or too large shows first) and at the exact multiples, up to
// the largest sum n pixels can give; and past the table it divides.
TEST(MeanOf, AgreesWithDivisionForEveryCountAndQuotient) {
  for (std::uint32_t n = 1; n <= detail::cMeanOf::kTabled + 3; ++n) {
    const detail::cMeanOf div(n);
    for (std::uint32_t q = 0; q <= 255; ++q) {
      const std::uint32_t exact = q * n, top = q * n + n - 1;
      ASSERT_EQ(div(exact), q) << "n " << n;
      if (q < 255) {
        ASSERT_EQ(div(top), q) << "n " << n;
      }
    }
  }
}

}  // namespace
}  // namespace m4::gfx::test

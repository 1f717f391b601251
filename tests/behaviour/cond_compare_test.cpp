// The comparison operators and percent rounding, and the kinds' variable reads.
#include <climits>

#include "behaviour/comparison.h"
#include "cond_fixture.h"

namespace m4::test {
namespace {

// `op` is an operator code as StageVarCond passes it, and `holds` is the expected answer for stage
// variable = l.
struct cCompareCase {
  int l, op, r;
  bool holds;
};

// From the rows: 0 is equal, 1 not equal, 2 at least, 3 at most, 4 greater and 5 less. Code 6
// holds when l is a multiple of r, signs included (-6 against 3 holds, -7 does not), and it holds
// whenever r is 0. Code 7 is its opposite except that it fails for r = 0. Codes 8 and 255 never
// hold.
TEST_F(CondTest, OperatorsCompareAStageVariableWithTheValue) {
  const cCompareCase cases[] = {
      {5, 0, 5, true},      {5, 0, 6, false},     {5, 1, 6, true},       {5, 1, 5, false},
      {5, 2, 5, true},      {4, 2, 5, false},     {5, 3, 5, true},       {6, 3, 5, false},
      {6, 4, 5, true},      {5, 4, 5, false},     {4, 5, 5, true},       {5, 5, 5, false},
      {9, 6, 3, true},      {10, 6, 3, false},    {-6, 6, 3, true},      {-7, 6, 3, false},
      {7, 6, 0, true},      {0, 6, 0, true},      {-6, 6, -3, true},     {10, 7, 3, true},
      {9, 7, 3, false},     {-6, 7, 3, false},    {7, 7, 0, false},      {0, 7, 0, false},
      {5, 8, 5, false},     {5, 255, 5, false},
  };
  for (const cCompareCase& k : cases) {
    world.m_variables[3] = k.l;
    EXPECT_EQ(Check(StageVarCond(3, k.op, k.r), nullptr), k.holds) << k.l << " op " << k.op << " " << k.r;
  }
}

// INT_MIN % -1 traps on common hardware, so these rows check that the multiple tests still answer.
// INT_MIN < INT_MAX must also hold without an overflowing subtraction.
TEST(Comparison, ExtremeOperandsNeitherOverflowNorTrap) {
  EXPECT_TRUE(behaviour::Compare(behaviour::CMP_MULTIPLE, INT_MIN, -1));
  EXPECT_TRUE(behaviour::Compare(behaviour::CMP_MULTIPLE, INT_MIN, 2));
  EXPECT_FALSE(behaviour::Compare(behaviour::CMP_NOT_MULTIPLE, INT_MIN, INT_MIN));
  EXPECT_TRUE(behaviour::Compare(behaviour::CMP_BELOW, INT_MIN, INT_MAX));
}

// 35 × 50% is 17.5, which rounds to 18 and to -18 when negative. 33 × 50% is 16.5, which gives 17.
// 10 × 4% is 0.4, which gives 0, and 10 × 5% is 0.5, which gives 1. 999999 × 200% stays 1999998,
// because RoundPercent does not clamp it.
TEST(Comparison, PercentRoundsHalvesAwayFromZero) {
  const struct {
    int base, percent, expected;
  } cases[] = {{35, 50, 18}, {35, -50, -18}, {-35, 50, -18}, {33, 50, 17}, {10, 4, 0}, {10, 5, 1},
               {999999, 200, 1999998}, {0, 50, 0}};
  for (const auto& k : cases)
    EXPECT_EQ(behaviour::RoundPercent(k.base, k.percent), k.expected) << k.base << " x " << k.percent << "%";
}

// Kind 1 reads common variable 1000, kind 2 reads stage variable 999 (the last of 1000), and kind
// 3 reads variable 8 of the evaluated character. Kinds 0, 8 and 255 fail.
TEST_F(CondTest, VariableKindsReadTheirOwnArrays) {
  stage::cHero& hero = fx.MakeHero();
  fx.world.CommonVariables()[1000] = 7;
  world.m_variables[999] = 8;
  hero.m_v[8] = 9;
  auto var = [](int kind, int index, int value) {
    return Cond(kind, [=](data::cCond& c) {
      c.m_nIndex = static_cast<int16_t>(index);
      c.m_nValue = value;
    });
  };
  EXPECT_TRUE(Check(var(1, 1000, 7), &hero));
  EXPECT_TRUE(Check(var(2, 999, 8), &hero));
  EXPECT_TRUE(Check(var(3, 8, 9), &hero));
  EXPECT_FALSE(Check(var(1, 1000, 8), &hero));
  EXPECT_FALSE(Check(var(3, 8, 9), nullptr)) << "a character variable needs a character";
  for (int kind : {0, 8, 255}) EXPECT_FALSE(Check(var(kind, 0, 0), &hero)) << "kind " << kind;
}

}  // namespace
}  // namespace m4::test

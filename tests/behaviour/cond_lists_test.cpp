// Condition lists: rules, early stop, the latch and commands' lists.
#include "cond_fixture.h"

namespace m4::test {
namespace {

using behaviour::CheckConditionList;

// A kind-4 "乱数" condition: its value field shows whether it was evaluated.
data::cCond RandomCond() {
  // The random bounds are both 42, so the draw is fixed. An evaluation replaces the -1 in the
  // value field with 42, and that change is what marks the condition as evaluated.
  return Cond(4, [](data::cCond& c) {
    c.m_nWhose = 5;  // the system's time, always readable
    // Right type 1 draws the right-hand value between the two random bounds.
    c.m_nRightType = 1;
    c.m_nRandLow = c.m_nRandHigh = 42;
    c.m_nValue = -1;
    c.m_nOperator = 1;
  });
}

// Rule 0 (all) holds on an empty list, rule 1 (any) fails on it, and rule 2, which is unknown,
// fails too.
TEST_F(CondTest, EmptyListsHoldUnderAllAndFailUnderAny) {
  std::vector<data::cCond> none;
  EXPECT_TRUE(CheckConditionList(world, none, 0, nullptr));
  EXPECT_FALSE(CheckConditionList(world, none, 1, nullptr));
  EXPECT_FALSE(CheckConditionList(world, none, 2, nullptr));
}

// The random condition comes second, so whether it was evaluated shows where the list stopped.
// Under "any" with a failing first condition, the list only holds through the random one.
TEST_F(CondTest, RulesStopAtTheFirstDecisiveCondition) {
  world.m_variables[0] = 1;
  const data::cCond yes = StageVarCond(0, 0, 1), no = StageVarCond(0, 0, 2);
  struct {
    int rule;
    data::cCond first;
    bool holds, randomEvaluated;
  } cases[] = {
      {0, yes, true, true},   // all: goes on while conditions hold
      {0, no, false, false},  // all: the first failure decides
      {1, yes, true, false},  // any: the first success decides
      {1, no, true, true},
      {2, yes, false, false},  // no such rule
  };
  // A fresh list is built for each row, because evaluation writes the drawn value back into the
  // record.
  for (auto& k : cases) {
    std::vector<data::cCond> list{k.first, RandomCond()};
    EXPECT_EQ(CheckConditionList(world, list, k.rule, nullptr), k.holds) << "rule " << k.rule;
    EXPECT_EQ(list[1].m_nValue == 42, k.randomEvaluated) << "rule " << k.rule;
  }
}

// `met` stays 0 while the list fails and becomes 1 once it holds. With the latch on, later checks
// hold even after stage variable 5 returns to 0. Without the latch, the list is evaluated again
// and fails.
TEST_F(CondTest, ALatchedListKeepsHoldingAfterTheVariableChangesBack) {
  std::vector<data::cCond> list{StageVarCond(5, 0, 1)};
  int met = 0;
  EXPECT_FALSE(behaviour::CheckLatchedList(world, list, 0, true, met, nullptr));
  world.m_variables[5] = 1;
  EXPECT_TRUE(behaviour::CheckLatchedList(world, list, 0, true, met, nullptr));
  EXPECT_EQ(met, 1);
  world.m_variables[5] = 0;
  EXPECT_TRUE(behaviour::CheckLatchedList(world, list, 0, true, met, nullptr));
  EXPECT_FALSE(behaviour::CheckLatchedList(world, list, 0, false, met, nullptr)) << "without the latch";
}

// A null list holds, and so does a list with m_nUse of 0 even though both of its conditions fail.
// With m_nUse 1, stage variable 0 stays 0, so "all" keeps failing while "any" holds through stage
// variable 1.
TEST_F(CondTest, ACommandListHoldsWhenUnusedAndOtherwiseByItsRule) {
  EXPECT_TRUE(behaviour::CheckCommandConditions(world, nullptr, nullptr));
  data::cCondList list;
  list.m_Conds = {StageVarCond(0, 0, 3), StageVarCond(1, 0, 3)};
  EXPECT_TRUE(behaviour::CheckCommandConditions(world, &list, nullptr)) << "not used";
  list.m_nUse = 1;
  EXPECT_FALSE(behaviour::CheckCommandConditions(world, &list, nullptr));
  world.m_variables[1] = 3;
  EXPECT_FALSE(behaviour::CheckCommandConditions(world, &list, nullptr)) << "all";
  list.m_nRule = 1;
  EXPECT_TRUE(behaviour::CheckCommandConditions(world, &list, nullptr)) << "any";
}

}  // namespace
}  // namespace m4::test

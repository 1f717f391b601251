#pragma once
// A small stage world for condition tests: the minimal stage with its hero,
// stage variables, common variables cleared, and a condition builder.
#include <gtest/gtest.h>

#include <functional>

#include "behaviour/conditions.h"
#include "stage/world_fixture.h"

namespace m4::test {

// A condition of `kind`, adjusted by `adjust`.
inline data::cCond Cond(int kind, const std::function<void(data::cCond&)>& adjust = nullptr) {
  data::cCond c;
  c.m_nKind = static_cast<uint8_t>(kind);
  if (adjust) adjust(c);
  return c;
}

// Kind 2: stage variable `index` compared with `value` by `op`.
inline data::cCond StageVarCond(int index, int op, int value) {
  return Cond(2, [&](data::cCond& c) {
    c.m_nIndex = static_cast<int16_t>(index);
    c.m_nOperator = static_cast<uint8_t>(op);
    c.m_nValue = value;
  });
}

struct CondTest : ::testing::Test {
  CondTest() {
    fx.Build();
    fx.world.m_variables.assign(1000, 0);
  }
  // Lvalues see what the evaluation writes back into the record.
  bool Check(data::cCond& c, stage::cChara* evaluated) { return behaviour::CheckCondition(fx.world, c, evaluated); }
  bool Check(data::cCond&& c, stage::cChara* evaluated) { return Check(c, evaluated); }

  cWorldFixture fx;
  stage::cStageWorld& world = fx.world;
};

}  // namespace m4::test

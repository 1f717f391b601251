#pragma once
// The evaluators behind the condition kinds' dispatch table, and what they share.
#include <cstdint>

#include "data/behaviour_records.h"

namespace m4::stage {
class cStageWorld;
class cChara;
}  // namespace m4::stage

namespace m4::behaviour {

enum eCondKind : int {
  COND_COMMON_VAR = 1,  // "コモン変数条件"
  COND_STAGE_VAR = 2,   // "ステージ変数条件"
  COND_CHARA_VAR = 3,   // "キャラ変数条件"
  COND_STATUS = 4,      // "ステータス条件"
  COND_FLAG = 5,        // "ステータス条件2"
  COND_STATE = 6,       // "ステータス条件3"
  COND_DISTANCE = 7,    // "距離条件"
};
inline constexpr int kCondKinds = 8;  // 1..7 used

// "whose" values of kinds 4-6: 0 the evaluated character, 1-4 its target slots, 5 the system.
inline constexpr int kWhoseSelf = 0;
inline constexpr int kWhoseSystem = 5;

struct cCondArgs {
  stage::cStageWorld& world;
  data::cCond& cond;
  stage::cChara* evaluated;
};

bool CheckVariableCond(const cCondArgs& a);
bool CheckStatusCond(const cCondArgs& a);
bool CheckFlagCond(const cCondArgs& a);
bool CheckStateCond(const cCondArgs& a);
bool CheckDistanceCond(const cCondArgs& a);

// The character chosen by a whose value 0-4 (null when absent or out of range).
stage::cChara* WhoseChara(stage::cChara* evaluated, int whose);
// Variable kind 0: a common variable, 1: a stage variable (checked access);
// null for any other kind.
int32_t* Variable(stage::cStageWorld& world, int kind, int index);

}  // namespace m4::behaviour

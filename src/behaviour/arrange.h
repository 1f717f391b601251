#pragma once
// The items that an arrangement can change in a command, per command kind
// (the common index: event type t counts as character type t + 15).
#include <cstdint>
#include <vector>

#include "data/behaviour_records.h"

namespace m4::behaviour {

// Where an item's value lives in the command.
enum eItemBinding : uint8_t {
  BIND_NONE,        // no value this player keeps (or its kind is not run yet): the item does nothing
  BIND_PARAM,       // integer parameter `index`
  BIND_START_SOUND, // the command's start sound
  BIND_TARGET_X,    // the movement record's fields
  BIND_TARGET_X_DOTS,
  BIND_TARGET_Y,
  BIND_TARGET_Y_DOTS,
  BIND_ANGLE,
  BIND_ANGLE_PER_CLONE,
  BIND_RADIUS,
  BIND_RADIUS_PER_CLONE,
  BIND_DISTANCE,
  BIND_DISTANCE_PER_CLONE,
  BIND_SHOT,        // the shot record's field `index` (an eShotField)
};

// The shot record's fields an arrangement reaches ("ショット", "ソード" and the
// summons), named by their meaning in this player (see behaviour/shot_cmds.cpp).
enum eShotField : int {
  SF_PICTURE, SF_Z, SF_FORMATION_1, SF_FORMATION_2, SF_FORMATION_3, SF_COUNT,
  SF_ANGLE, SF_ANGLE_PER_LAUNCH, SF_RANDOM_ANGLE,
  SF_OFFSET_X, SF_OFFSET_X_PER_LAUNCH, SF_OFFSET_Y, SF_OFFSET_Y_PER_LAUNCH,
  SF_FLIGHT_1, SF_FLIGHT_2, SF_FLIGHT_3,
  SF_SPEED, SF_SPEED_PER_LAUNCH, SF_ACCEL, SF_ACCEL_PER_LAUNCH,
  SF_RANGE, SF_RANGE_PER_LAUNCH, SF_LIFE, SF_LIFE_PER_LAUNCH,
  SF_STRENGTH, SF_POWER, SF_IMPACT, SF_HIT_EFFECT, SF_DROP_ITEM, SF_NUMBER,
};

struct cArrangeItem {
  const char* label;
  int32_t min;
  int32_t max;
  eItemBinding binding = BIND_NONE;
  int index = 0;
};

// The items of kind `kind` (0-39); empty for kinds without items.
const std::vector<cArrangeItem>& ArrangeItems(int kind);

// Reads and writes an item's value; false when the command has no such value.
bool ReadItem(const data::cFlowCmd& cmd, const cArrangeItem& item, int32_t& value);
void WriteItem(data::cFlowCmd& cmd, const cArrangeItem& item, int32_t value);

// X combined with V by operation 0-6; false when the operation does nothing.
bool CombineArranged(int op, int32_t x, int32_t v, int32_t min, int32_t max, int32_t& out);

}  // namespace m4::behaviour

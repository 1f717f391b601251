// The arrangeable-item table and the application of arrangements to a command.
#include "behaviour/arrange.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "behaviour/commands.h"
#include "behaviour/conditions.h"
#include "behaviour/flows.h"
#include "stage/shot.h"

namespace m4::behaviour {

namespace {

// The largest int32, used as the upper end of the formation and flight ranges and as the overflow
// limit for multiplication.
constexpr int32_t kIntMax = 2147483647;

// P binds an item to command parameter `index`, M binds it to a movement field, and S keeps its
// shot field in `index`. U leaves it unbound, so the item is listed but never read or written.
cArrangeItem P(const char* label, int32_t min, int32_t max, int index) { return {label, min, max, BIND_PARAM, index}; }
cArrangeItem M(const char* label, int32_t min, int32_t max, eItemBinding b) { return {label, min, max, b, 0}; }
cArrangeItem U(const char* label, int32_t min, int32_t max) { return {label, min, max, BIND_NONE, 0}; }
cArrangeItem S(const char* label, int32_t min, int32_t max, eShotField f) { return {label, min, max, BIND_SHOT, f}; }

// One list per command kind, indexed by the kind. An arrangement picks an item by its position in
// the list, so inserting or reordering items changes which field existing arrangements touch.
// Kinds left unset get an empty list, and arrangements for them are skipped.
std::array<std::vector<cArrangeItem>, kCharaCommandKinds> BuildTable() {
  std::array<std::vector<cArrangeItem>, kCharaCommandKinds> t;
  // Kinds 2, 5 and 6 bind movement fields only. If a command has no movement record, ReadItem
  // fails and these items are ignored.
  t[2] = {M("目標X", -16383, 16383, BIND_TARGET_X), M("目標X(dot)", -640, 640, BIND_TARGET_X_DOTS),
          M("目標Y", -16383, 16383, BIND_TARGET_Y), M("目標Y(dot)", -640, 640, BIND_TARGET_Y_DOTS),
          M("角度", -7200, 7200, BIND_ANGLE), M("分身値による増加角度", -7200, 7200, BIND_ANGLE_PER_CLONE)};
  t[5] = {M("目標のズレX(bl)", -640, 640, BIND_TARGET_X), M("目標Xのズレ(dot)", -640, 640, BIND_TARGET_X_DOTS),
          M("目標Yのズレ(bl)", -640, 640, BIND_TARGET_Y), M("目標Yのズレ(dot)", -640, 640, BIND_TARGET_Y_DOTS),
          M("角度", -7200, 7200, BIND_ANGLE), M("分身値による増加角度", -7200, 7200, BIND_ANGLE_PER_CLONE)};
  t[6] = {M("誘導性能の悪さ", 0, 10, BIND_RADIUS), M("分身値による増加誘導性能の悪さ", 0, 10, BIND_RADIUS_PER_CLONE),
          M("目標Xのズレ(bl)", -640, 640, BIND_TARGET_X), M("目標Xのズレ(dot)", -640, 640, BIND_TARGET_X_DOTS),
          M("目標Yのズレ(bl)", -640, 640, BIND_TARGET_Y), M("目標Yのズレ(dot)", -640, 640, BIND_TARGET_Y_DOTS)};
  // The start sound is read from the command itself with no record check, so these items can
  // always be read.
  t[9] = {M("効果音", 1, 9999, BIND_START_SOUND)};
  t[10] = {M("効果音", 1, 9999, BIND_START_SOUND)};
  // "勢力" and "発射数に対する分身数" stay unbound: a shot takes its owner's
  // group and a summon its definition's, and the record holds no copy count.
  t[11] = {S("グラフィック", 1, 120, SF_PICTURE), S("Z座標", 0, 7, SF_Z),
           S("フォーメーション固有1", 0, kIntMax, SF_FORMATION_1), S("フォーメーション固有2", 0, kIntMax, SF_FORMATION_2),
           S("フォーメーション固有3", 0, kIntMax, SF_FORMATION_3), S("発射数", 1, 127, SF_COUNT),
           U("発射数に対する分身数", 0, 20), S("角度のズレ", -7200, 7200, SF_ANGLE),
           S("分身値による角度のズレ", -7200, 7200, SF_ANGLE_PER_LAUNCH), S("分散角度", 0, 180, SF_RANDOM_ANGLE),
           S("発射位置のズレX(dot)", -640, 640, SF_OFFSET_X),
           S("分身値による発射位置のズレX(dot)", -640, 640, SF_OFFSET_X_PER_LAUNCH),
           S("発射位置のズレY(dot)", -640, 640, SF_OFFSET_Y),
           S("分身値による発射位置のズレY(dot)", -640, 640, SF_OFFSET_Y_PER_LAUNCH),
           M("効果音", 1, 9999, BIND_START_SOUND), U("勢力", 0, 7),
           S("移動タイプ固有1", 0, kIntMax, SF_FLIGHT_1), S("移動タイプ固有2", 0, kIntMax, SF_FLIGHT_2),
           S("移動タイプ固有3", 0, kIntMax, SF_FLIGHT_3), S("速度", -200, 200, SF_SPEED),
           S("分身値による増加速度", -200, 200, SF_SPEED_PER_LAUNCH), S("加速度", -200, 200, SF_ACCEL),
           S("分身値による増加加速度", -200, 200, SF_ACCEL_PER_LAUNCH), S("飛距離(hbl)", 0, 64, SF_RANGE),
           S("分身値による増加飛距離", -40, 40, SF_RANGE_PER_LAUNCH), S("存在時間(1/10s)", 1, 999, SF_LIFE),
           S("分身値よる増加存在時間", -99, 99, SF_LIFE_PER_LAUNCH), S("消滅値", 1, 9, SF_STRENGTH),
           S("威力", -999999, 999999, SF_POWER), S("衝撃", -20, 20, SF_IMPACT), S("エフェクト", 1, 999, SF_HIT_EFFECT),
           S("取得アイテム", 1, 9999, SF_DROP_ITEM)};
  // Kinds 11 to 15 mix shot-record fields with the start sound. Their shot items are skipped when
  // the command has no shot record.
  t[12] = {U("勢力", 0, 7), S("Z座標", 0, 7, SF_Z), S("威力", -999999, 999999, SF_POWER), S("衝撃", -20, 20, SF_IMPACT),
           S("エフェクト", 1, 999, SF_HIT_EFFECT), S("取得アイテム", 1, 9999, SF_DROP_ITEM),
           M("効果音", 1, 9999, BIND_START_SOUND)};
  // Here the first item writes the shot record's m_nNumber, ranged 1..9999.
  t[13] = {S("ブロック", 1, 9999, SF_NUMBER), S("フォーメーション固有1", 0, kIntMax, SF_FORMATION_1),
           S("フォーメーション固有2", 0, kIntMax, SF_FORMATION_2), S("フォーメーション固有3", 0, kIntMax, SF_FORMATION_3),
           S("数", 1, 127, SF_COUNT), S("召喚位置のズレX(dot)", -640, 640, SF_OFFSET_X),
           S("召喚位置のズレY(dot)", -640, 640, SF_OFFSET_Y), M("効果音", 1, 9999, BIND_START_SOUND)};
  t[14] = {S("キャラ", 1, 9999, SF_NUMBER), S("存在時間(1/10s)", 1, 9999, SF_LIFE), U("勢力", 0, 7),
           S("フォーメーション固有1", 0, kIntMax, SF_FORMATION_1), S("フォーメーション固有2", 0, kIntMax, SF_FORMATION_2),
           S("フォーメーション固有3", 0, kIntMax, SF_FORMATION_3), S("数", 1, 127, SF_COUNT),
           S("召喚位置のズレX(dot)", -640, 640, SF_OFFSET_X), S("召喚位置のズレY(dot)", -640, 640, SF_OFFSET_Y),
           M("効果音", 1, 9999, BIND_START_SOUND)};
  t[15] = {S("アイテム", 1, 9999, SF_NUMBER), S("存在時間(1/10s)", 1, 9999, SF_LIFE),
           S("フォーメーション固有1", 0, kIntMax, SF_FORMATION_1), S("フォーメーション固有2", 0, kIntMax, SF_FORMATION_2),
           S("フォーメーション固有3", 0, kIntMax, SF_FORMATION_3), S("数", 1, 127, SF_COUNT),
           S("召喚位置のズレX(dot)", -640, 640, SF_OFFSET_X), S("召喚位置のズレY(dot)", -640, 640, SF_OFFSET_Y),
           M("効果音", 1, 9999, BIND_START_SOUND)};
  // "ステージクリア": 0 mode, 1 stage number, 2-4 map position, 5-8 the next stage's entry.
  t[17] = {P("次のステージの番号", 1, 99, 1), P("次のステージの初期位置X(bl)", 0, 999, 6),
           P("次のステージの初期位置Y(bl)", 0, 999, 7), P("クリア後のワールドマップの位置X", 0, 999, 3),
           P("クリア後のワールドマップの位置Y", 0, 999, 4)};
  // The first item writes parameter 13, so an item's position and its parameter index are
  // independent of each other.
  t[19] = {P("メッセージID", 0, 999, 13), P("座標X", 0, 16383, 1), P("座標Y", 0, 16383, 2),
           P("表示位置のズレX(dot)", -999, 999, 3), P("表示位置のズレY(dot)", -999, 999, 4)};
  // All six items of kind 20 need a movement record, including the two distance fields.
  t[20] = {M("距離(hbl)", 0, 64, BIND_DISTANCE), M("分身値による増加距離(hbl)", -40, 40, BIND_DISTANCE_PER_CLONE),
           M("目標X", -16383, 16383, BIND_TARGET_X), M("目標Y", -16383, 16383, BIND_TARGET_Y),
           M("目標Xのズレ(dot)", -640, 640, BIND_TARGET_X_DOTS), M("目標Yのズレ(dot)", -640, 640, BIND_TARGET_Y_DOTS)};
  // "ターゲットの設定": 2 the group, 4 the ID of the candidate search.
  t[21] = {P("対象勢力", 0, 7, 2), P("対象キャラID", 0, 99, 4), U("キャラ変数と比較する数値", -999999, 999999)};
  // "ステータスの操作": 2 the variable written, 7 the constant, 8-9 the random
  // range, 11 the variable read.
  t[22] = {P("変数（左辺）", 1, 999, 2), P("定数", -999999, 999999, 7), P("乱数の最小値", -999999, 999999, 8),
           P("乱数の最大値", -999999, 999999, 9), P("変数（右辺）", 1, 999, 11)};
  // Kind 24's only item is unbound, so every arrangement for it is skipped at ReadItem.
  t[24] = {U("対象勢力", 0, 7)};
  // "アイテムの取得": 0 palette, 1 item number.
  t[25] = {P("アイテム", 1, 9999, 1)};
  // "グラフィックの変更": 0 palette kind, 1 graphic, 2 its further setting.
  t[26] = {P("グラフィック", 1, 999, 1), P("ズレ", -999, 999, 2)};
  // All six items of kind 29 are unbound, as are all four of kind 33, so arrangements for these
  // two kinds change nothing.
  t[29] = {U("エフェクト", 1, 999), U("座標X", 0, 16383), U("座標Y", 0, 16383), U("表示位置のズレX(dot)", -999, 999),
           U("表示位置のズレY(dot)", -999, 999), U("表示倍率(%)", 1, 1000)};
  t[30] = {P("キャラエフェクト", 1, 999, 0)};
  t[31] = {P("画面エフェクト", 1, 999, 0)};
  // "ピクチャーの表示": parameters 0-6 in the order of its items.
  t[32] = {P("ピクチャー", 1, 9999, 0), P("ピクチャーID", 0, 999, 1), P("座標X", 0, 16383, 2), P("座標Y", 0, 16383, 3),
           P("表示位置のズレX(dot)", -999, 999, 4), P("表示位置のズレY(dot)", -999, 999, 5), P("表示倍率(%)", 1, 1000, 6)};
  t[33] = {U("R", 0, 255), U("G", 0, 255), U("B", 0, 255), U("%", 0, 100)};
  t[34] = {P("背景番号", 1, 8, 0)};
  t[35] = {P("効果音", 1, 9999, 0)};
  t[36] = {P("BGM", 1, 999, 0)};
  return t;
}

// Returns a pointer to the 16-bit movement field for a movement binding, and null for any other
// binding.
int16_t* MoveField(data::cEdMove& m, eItemBinding b) {
  switch (b) {
    case BIND_TARGET_X: return &m.m_nTargetX;
    case BIND_TARGET_X_DOTS: return &m.m_nTargetXDots;
    case BIND_TARGET_Y: return &m.m_nTargetY;
    case BIND_TARGET_Y_DOTS: return &m.m_nTargetYDots;
    case BIND_ANGLE: return &m.m_nAngle;
    case BIND_ANGLE_PER_CLONE: return &m.m_nAnglePerClone;
    case BIND_RADIUS: return &m.m_nRadius;
    case BIND_RADIUS_PER_CLONE: return &m.m_nRadiusPerClone;
    case BIND_DISTANCE: return &m.m_nDistance;
    case BIND_DISTANCE_PER_CLONE: return &m.m_nDistancePerClone;
    default: return nullptr;
  }
}

// A field of the shot record, whatever its width.
struct cShotFieldRef {
  // Exactly one pointer is set for a known field; all three stay null for an unknown one.
  uint8_t* u8 = nullptr;
  int16_t* i16 = nullptr;
  int32_t* i32 = nullptr;
};

// Maps a field id to its member and width: Z, count and strength are unsigned 8-bit, power is
// 32-bit, and the rest are signed 16-bit.
cShotFieldRef ShotField(data::cEdShot& r, int field) {
  cShotFieldRef f;
  switch (field) {
    case SF_PICTURE: f.i16 = &r.m_n20; break;
    case SF_Z: f.u8 = &r.m_n18; break;
    case SF_FORMATION_1: f.i16 = &r.m_aFormation[0]; break;
    case SF_FORMATION_2: f.i16 = &r.m_aFormation[1]; break;
    case SF_FORMATION_3: f.i16 = &r.m_aFormation[2]; break;
    case SF_COUNT: f.u8 = &r.m_nCount; break;
    case SF_ANGLE: f.i16 = &r.m_nAngle; break;
    case SF_ANGLE_PER_LAUNCH: f.i16 = &r.m_nAnglePerLaunch; break;
    case SF_RANDOM_ANGLE: f.i16 = &r.m_nRandomAngle; break;
    case SF_OFFSET_X: f.i16 = &r.m_aShot[0]; break;
    case SF_OFFSET_X_PER_LAUNCH: f.i16 = &r.m_aShot[1]; break;
    case SF_OFFSET_Y: f.i16 = &r.m_aShot[2]; break;
    case SF_OFFSET_Y_PER_LAUNCH: f.i16 = &r.m_aShot[3]; break;
    case SF_FLIGHT_1: f.i16 = &r.m_a29[0]; break;
    case SF_FLIGHT_2: f.i16 = &r.m_a29[1]; break;
    case SF_FLIGHT_3: f.i16 = &r.m_a29[2]; break;
    case SF_SPEED: f.i16 = &r.m_nSpeed; break;
    case SF_SPEED_PER_LAUNCH: f.i16 = &r.m_nSpeedPerLaunch; break;
    case SF_ACCEL: f.i16 = &r.m_n34b; break;
    case SF_ACCEL_PER_LAUNCH: f.i16 = &r.m_n34c; break;
    case SF_RANGE: f.i16 = &r.m_nValueA; break;
    case SF_RANGE_PER_LAUNCH: f.i16 = &r.m_nValueAPerLaunch; break;
    case SF_LIFE: f.i16 = &r.m_nValueB; break;
    case SF_LIFE_PER_LAUNCH: f.i16 = &r.m_nValueBPerLaunch; break;
    case SF_STRENGTH: f.u8 = &r.m_n43b; break;
    case SF_POWER: f.i32 = &r.m_n43c; break;
    case SF_IMPACT: f.i16 = &r.m_n43d; break;
    case SF_HIT_EFFECT: f.i16 = &r.m_n43f; break;
    case SF_DROP_ITEM: f.i16 = &r.m_n43h; break;
    case SF_NUMBER: f.i16 = &r.m_nNumber; break;
    default: break;
  }
  return f;
}

// The range of the flight values (items 16-18 of "ショット") by the shot's
// flight kind: distances in half blocks, the wave's speed and start angle in
// degrees, and a group for the kinds that pick the nearest character.
struct cFlightRange {
  int32_t min, max;
};
// {0, 0} marks a flight value that the kind does not use; clamping to it forces any arranged
// result to 0.
constexpr cFlightRange kNoFlightValue{0, 0};
constexpr cFlightRange kHalfBlocks{0, 64};
constexpr cFlightRange kGroup{0, 7};
// Rows are the shot's flight kind (m_n12) and columns the three flight values. These ranges
// replace the 0..kIntMax that kind 11 lists for its items 16 to 18.
constexpr cFlightRange kFlightRanges[stage::FLIGHT_KINDS][3] = {
    {kNoFlightValue, kNoFlightValue, kNoFlightValue},  // "直進"
    {kHalfBlocks, kNoFlightValue, kNoFlightValue},     // "主人公を狙う"
    {kHalfBlocks, kNoFlightValue, kGroup},             // "近いキャラを狙う"
    {kHalfBlocks, kNoFlightValue, kNoFlightValue},     // "ターゲットを狙う"
    {kHalfBlocks, kHalfBlocks, kNoFlightValue},        // "主人公へ誘導"
    {kHalfBlocks, kHalfBlocks, kGroup},                // "近いキャラへ誘導（対象死亡時、誘導を無効化）"
    {kHalfBlocks, kHalfBlocks, kNoFlightValue},        // "ターゲットへ誘導"
    {kHalfBlocks, kHalfBlocks, kGroup},                // "近いキャラへ誘導（対象死亡時、対象を変更）"
    {kHalfBlocks, {-360, 360}, {0, 359}},              // "ウェーブ": amplitude, speed, start angle
    {kHalfBlocks, kNoFlightValue, kNoFlightValue},     // "落下"
};

// The variable an arrangement reads; false when its index is outside the array.
bool ReadVariable(stage::cChara& c, int source, int index, int32_t& v) {
  // Sources: 0 is the common variables, 1 the world's m_variables, and 2 the character's m_v. Any
  // other source fails.
  switch (source) {
    case 0: {
      const std::vector<int32_t>& vars = c.World().CommonVariables();
      // Index 0 is refused for both world arrays, while source 2 accepts index 0.
      if (index <= 0 || static_cast<size_t>(index) >= vars.size()) return false;
      v = vars[static_cast<size_t>(index)];
      return true;
    }
    case 1: {
      const std::vector<int>& vars = c.World().m_variables;
      if (index <= 0 || static_cast<size_t>(index) >= vars.size()) return false;
      v = vars[static_cast<size_t>(index)];
      return true;
    }
    case 2:
      if (index < 0 || static_cast<size_t>(index) >= c.m_v.size()) return false;
      v = c.m_v[static_cast<size_t>(index)];
      return true;
    default: return false;
  }
}

}  // namespace

// The table is built once, on the first call. A kind outside 0..kCharaCommandKinds-1 gets the
// empty list.
const std::vector<cArrangeItem>& ArrangeItems(int kind) {
  static const auto table = BuildTable();
  static const std::vector<cArrangeItem> none;
  return kind >= 0 && kind < kCharaCommandKinds ? table[static_cast<size_t>(kind)] : none;
}

// Widens the bound field into `value`. It returns false for unbound items and for a missing
// parameter, shot record or movement record, and the caller then skips the arrangement.
bool ReadItem(const data::cFlowCmd& cmd, const cArrangeItem& item, int32_t& value) {
  switch (item.binding) {
    case BIND_NONE: return false;
    case BIND_PARAM:
      if (item.index < 0 || static_cast<size_t>(item.index) >= cmd.m_Params.size()) return false;
      value = cmd.m_Params[static_cast<size_t>(item.index)];
      return true;
    case BIND_START_SOUND: value = cmd.m_nStartSound; return true;
    case BIND_SHOT: {
      if (!cmd.m_Shot) return false;
      // ShotField takes a mutable record, but only reads happen through it here.
      const cShotFieldRef f = ShotField(const_cast<data::cEdShot&>(*cmd.m_Shot), item.index);
      if (f.u8) value = *f.u8;
      else if (f.i16) value = *f.i16;
      else if (f.i32) value = *f.i32;
      else return false;
      return true;
    }
    default:
      if (!cmd.m_Move) return false;
      // Every binding that reaches this point is a movement binding.
      value = *MoveField(const_cast<data::cEdMove&>(*cmd.m_Move), item.binding);
      return true;
  }
}

// Narrows `value` back to the field's width; ApplyArrangements clamps it to the item's range
// first.
void WriteItem(data::cFlowCmd& cmd, const cArrangeItem& item, int32_t value) {
  // Every range fits the field it is bound to.
  switch (item.binding) {
    case BIND_NONE: return;
    case BIND_PARAM: cmd.m_Params[static_cast<size_t>(item.index)] = value; return;
    case BIND_START_SOUND: cmd.m_nStartSound = static_cast<int16_t>(value); return;
    case BIND_SHOT: {
      if (!cmd.m_Shot) return;
      const cShotFieldRef f = ShotField(*cmd.m_Shot, item.index);
      if (f.u8) *f.u8 = static_cast<uint8_t>(value);
      else if (f.i16) *f.i16 = static_cast<int16_t>(value);
      else if (f.i32) *f.i32 = value;
      return;
    }
    default:
      if (cmd.m_Move) *MoveField(*cmd.m_Move, item.binding) = static_cast<int16_t>(value);
      return;
  }
}

// Combines the item's current value x with the variable v by op: 0 set, 1 add, 2 subtract, 3
// multiply, 4 divide, 5 remainder, 6 percent. The result is clamped to [min, max]. Division or
// remainder by zero, and any unknown op, return false, which leaves the field unchanged.
bool CombineArranged(int op, int32_t x, int32_t v, int32_t min, int32_t max, int32_t& out) {
  // Computed in 64 bits, so sums, differences and products of two int32 values cannot overflow
  // before the clamp.
  long long r;
  switch (op) {
    case 0: r = v; break;
    case 1: r = static_cast<long long>(x) + v; break;
    case 2: r = static_cast<long long>(x) - v; break;
    case 3: {
      const long long p = static_cast<long long>(x) * v;
      // An overflowing product takes the limit of the sign the operands give.
      if (p > kIntMax || p < -kIntMax - 1LL) r = (x < 0) == (v < 0) ? max : min;
      else r = p;
      break;
    }
    case 4:
      if (v == 0) return false;
      // Division truncates toward zero, so -7 / 2 gives -3. With %, the sign follows x, so -7 % 2
      // gives -1.
      r = static_cast<long long>(x) / v;
      break;
    case 5:
      if (v == 0) return false;
      r = static_cast<long long>(x) % v;
      break;
    case 6: {
      // Takes v percent of x, rounded half away from zero. With x = 150 and v = 33: p = 4950, r =
      // 49 and rest = 50, so the result is 50; x = -150 gives -50.
      const long long p = static_cast<long long>(x) * v;
      r = p / 100;
      const long long rest = p % 100;
      if (std::llabs(rest) * 2 >= 100) r += p < 0 ? -1 : 1;
      break;
    }
    default: return false;
  }
  // The clamp also absorbs -2147483648 / -1: its 64-bit result, 2147483648, is brought to at most
  // max.
  out = static_cast<int32_t>(std::clamp<long long>(r, min, max));
  return true;
}

// Applies every arrangement for this command's kind in list order. Each one reads the field as
// earlier arrangements left it, so two adds on one field accumulate.
void ApplyArrangements(stage::cChara& c, std::vector<cArrange>& list, data::cFlowCmd& cmd) {
  const int kind = cmd.CommonType();
  for (const cArrange& a : list) {
    if (a.p[0] != kind) continue;
    int32_t v = 0;
    // p[3] is the variable source and p[4] its index; an unreadable variable skips this
    // arrangement.
    if (!ReadVariable(c, a.p[3], a.p[4], v)) continue;
    const std::vector<cArrangeItem>& items = ArrangeItems(kind);
    // p[1] is the item's position in the kind's list.
    if (a.p[1] < 0 || static_cast<size_t>(a.p[1]) >= items.size()) continue;
    // The item is copied, so the flight-range override below never changes the shared table.
    cArrangeItem item = items[static_cast<size_t>(a.p[1])];
    if (item.binding == BIND_SHOT && item.index >= SF_FLIGHT_1 && item.index <= SF_FLIGHT_3 && cmd.m_Shot) {
      const int flight = cmd.m_Shot->m_n12;
      // Flight kinds beyond the table take {0, 0}, which forces the value to 0.
      const cFlightRange r =
          flight < stage::FLIGHT_KINDS ? kFlightRanges[flight][item.index - SF_FLIGHT_1] : kNoFlightValue;
      item.min = r.min, item.max = r.max;
    }
    int32_t x = 0, out = 0;
    // p[2] is the operation. A failed read or combine leaves the command as it was.
    if (!ReadItem(cmd, item, x)) continue;
    if (CombineArranged(a.p[2], x, v, item.min, item.max, out)) WriteItem(cmd, item, out);
  }
}

}  // namespace m4::behaviour

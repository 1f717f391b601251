// The arrangeable-item table and the application of arrangements to a command.
#include "behaviour/arrange.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "behaviour/commands.h"
#include "behaviour/conditions.h"
#include "behaviour/flows.h"

namespace m4::behaviour {

namespace {

constexpr int32_t kIntMax = 2147483647;

cArrangeItem P(const char* label, int32_t min, int32_t max, int index) { return {label, min, max, BIND_PARAM, index}; }
cArrangeItem M(const char* label, int32_t min, int32_t max, eItemBinding b) { return {label, min, max, b, 0}; }
cArrangeItem U(const char* label, int32_t min, int32_t max) { return {label, min, max, BIND_NONE, 0}; }

std::array<std::vector<cArrangeItem>, kCharaCommandKinds> BuildTable() {
  std::array<std::vector<cArrangeItem>, kCharaCommandKinds> t;
  t[2] = {M("目標X", -16383, 16383, BIND_TARGET_X), M("目標X(dot)", -640, 640, BIND_TARGET_X_DOTS),
          M("目標Y", -16383, 16383, BIND_TARGET_Y), M("目標Y(dot)", -640, 640, BIND_TARGET_Y_DOTS),
          M("角度", -7200, 7200, BIND_ANGLE), M("分身値による増加角度", -7200, 7200, BIND_ANGLE_PER_CLONE)};
  t[5] = {M("目標のズレX(bl)", -640, 640, BIND_TARGET_X), M("目標Xのズレ(dot)", -640, 640, BIND_TARGET_X_DOTS),
          M("目標Yのズレ(bl)", -640, 640, BIND_TARGET_Y), M("目標Yのズレ(dot)", -640, 640, BIND_TARGET_Y_DOTS),
          M("角度", -7200, 7200, BIND_ANGLE), M("分身値による増加角度", -7200, 7200, BIND_ANGLE_PER_CLONE)};
  t[6] = {M("誘導性能の悪さ", 0, 10, BIND_RADIUS), M("分身値による増加誘導性能の悪さ", 0, 10, BIND_RADIUS_PER_CLONE),
          M("目標Xのズレ(bl)", -640, 640, BIND_TARGET_X), M("目標Xのズレ(dot)", -640, 640, BIND_TARGET_X_DOTS),
          M("目標Yのズレ(bl)", -640, 640, BIND_TARGET_Y), M("目標Yのズレ(dot)", -640, 640, BIND_TARGET_Y_DOTS)};
  t[9] = {M("効果音", 1, 9999, BIND_START_SOUND)};
  t[10] = {M("効果音", 1, 9999, BIND_START_SOUND)};
  t[11] = {U("グラフィック", 1, 120), U("Z座標", 0, 7), U("フォーメーション固有1", 0, kIntMax),
           U("フォーメーション固有2", 0, kIntMax), U("フォーメーション固有3", 0, kIntMax), U("発射数", 1, 127),
           U("発射数に対する分身数", 0, 20), U("角度のズレ", -7200, 7200), U("分身値による角度のズレ", -7200, 7200),
           U("分散角度", 0, 180), U("発射位置のズレX(dot)", -640, 640), U("分身値による発射位置のズレX(dot)", -640, 640),
           U("発射位置のズレY(dot)", -640, 640), U("分身値による発射位置のズレY(dot)", -640, 640), U("効果音", 1, 9999),
           U("勢力", 0, 7), U("移動タイプ固有1", 0, kIntMax), U("移動タイプ固有2", 0, kIntMax),
           U("移動タイプ固有3", 0, kIntMax), U("速度", -200, 200), U("分身値による増加速度", -200, 200),
           U("加速度", -200, 200), U("分身値による増加加速度", -200, 200), U("飛距離(hbl)", 0, 64),
           U("分身値による増加飛距離", -40, 40), U("存在時間(1/10s)", 1, 999), U("分身値よる増加存在時間", -99, 99),
           U("消滅値", 1, 9), U("威力", -999999, 999999), U("衝撃", -20, 20), U("エフェクト", 1, 999),
           U("取得アイテム", 1, 9999)};
  t[12] = {U("勢力", 0, 7), U("Z座標", 0, 7), U("威力", -999999, 999999), U("衝撃", -20, 20), U("エフェクト", 1, 999),
           U("取得アイテム", 1, 9999), U("効果音", 1, 9999)};
  t[13] = {U("ブロック", 1, 9999), U("フォーメーション固有1", 0, kIntMax), U("フォーメーション固有2", 0, kIntMax),
           U("フォーメーション固有3", 0, kIntMax), U("数", 1, 127), U("召喚位置のズレX(dot)", -640, 640),
           U("召喚位置のズレY(dot)", -640, 640), U("効果音", 1, 9999)};
  t[14] = {U("キャラ", 1, 9999), U("存在時間(1/10s)", 1, 9999), U("勢力", 0, 7), U("フォーメーション固有1", 0, kIntMax),
           U("フォーメーション固有2", 0, kIntMax), U("フォーメーション固有3", 0, kIntMax), U("数", 1, 127),
           U("召喚位置のズレX(dot)", -640, 640), U("召喚位置のズレY(dot)", -640, 640), U("効果音", 1, 9999)};
  t[15] = {U("アイテム", 1, 9999), U("存在時間(1/10s)", 1, 9999), U("フォーメーション固有1", 0, kIntMax),
           U("フォーメーション固有2", 0, kIntMax), U("フォーメーション固有3", 0, kIntMax), U("数", 1, 127),
           U("召喚位置のズレX(dot)", -640, 640), U("召喚位置のズレY(dot)", -640, 640), U("効果音", 1, 9999)};
  // "ステージクリア": 0 mode, 1 stage number, 2-4 map position, 5-8 the next stage's entry.
  t[17] = {P("次のステージの番号", 1, 99, 1), P("次のステージの初期位置X(bl)", 0, 999, 6),
           P("次のステージの初期位置Y(bl)", 0, 999, 7), P("クリア後のワールドマップの位置X", 0, 999, 3),
           P("クリア後のワールドマップの位置Y", 0, 999, 4)};
  t[19] = {U("メッセージID", 0, 999), U("座標X", 0, 16383), U("座標Y", 0, 16383), U("表示位置のズレX(dot)", -999, 999),
           U("表示位置のズレY(dot)", -999, 999)};
  t[20] = {M("距離(hbl)", 0, 64, BIND_DISTANCE), M("分身値による増加距離(hbl)", -40, 40, BIND_DISTANCE_PER_CLONE),
           M("目標X", -16383, 16383, BIND_TARGET_X), M("目標Y", -16383, 16383, BIND_TARGET_Y),
           M("目標Xのズレ(dot)", -640, 640, BIND_TARGET_X_DOTS), M("目標Yのズレ(dot)", -640, 640, BIND_TARGET_Y_DOTS)};
  // "ターゲットの設定": 2 the group, 4 the ID of the candidate search.
  t[21] = {P("対象勢力", 0, 7, 2), P("対象キャラID", 0, 99, 4), U("キャラ変数と比較する数値", -999999, 999999)};
  // "ステータスの操作": 2 the variable written, 7 the constant, 8-9 the random
  // range, 11 the variable read.
  t[22] = {P("変数（左辺）", 1, 999, 2), P("定数", -999999, 999999, 7), P("乱数の最小値", -999999, 999999, 8),
           P("乱数の最大値", -999999, 999999, 9), P("変数（右辺）", 1, 999, 11)};
  t[24] = {U("対象勢力", 0, 7)};
  // "アイテムの取得": 0 palette, 1 item number.
  t[25] = {P("アイテム", 1, 9999, 1)};
  // "グラフィックの変更": 0 palette kind, 1 graphic, 2 its further setting.
  t[26] = {P("グラフィック", 1, 999, 1), P("ズレ", -999, 999, 2)};
  t[29] = {U("エフェクト", 1, 999), U("座標X", 0, 16383), U("座標Y", 0, 16383), U("表示位置のズレX(dot)", -999, 999),
           U("表示位置のズレY(dot)", -999, 999), U("表示倍率(%)", 1, 1000)};
  t[30] = {P("キャラエフェクト", 1, 999, 0)};
  t[31] = {P("画面エフェクト", 1, 999, 0)};
  t[32] = {U("ピクチャー", 1, 9999), U("ピクチャーID", 0, 999), U("座標X", 0, 16383), U("座標Y", 0, 16383),
           U("表示位置のズレX(dot)", -999, 999), U("表示位置のズレY(dot)", -999, 999), U("表示倍率(%)", 1, 1000)};
  t[33] = {U("R", 0, 255), U("G", 0, 255), U("B", 0, 255), U("%", 0, 100)};
  t[34] = {P("背景番号", 1, 8, 0)};
  t[35] = {P("効果音", 1, 9999, 0)};
  t[36] = {P("BGM", 1, 999, 0)};
  return t;
}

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

// The variable an arrangement reads; false when its index is outside the array.
bool ReadVariable(stage::cChara& c, int source, int index, int32_t& v) {
  switch (source) {
    case 0: {
      const std::vector<int32_t>& vars = c.World().CommonVariables();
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

const std::vector<cArrangeItem>& ArrangeItems(int kind) {
  static const auto table = BuildTable();
  static const std::vector<cArrangeItem> none;
  return kind >= 0 && kind < kCharaCommandKinds ? table[static_cast<size_t>(kind)] : none;
}

bool ReadItem(const data::cFlowCmd& cmd, const cArrangeItem& item, int32_t& value) {
  switch (item.binding) {
    case BIND_NONE: return false;
    case BIND_PARAM:
      if (item.index < 0 || static_cast<size_t>(item.index) >= cmd.m_Params.size()) return false;
      value = cmd.m_Params[static_cast<size_t>(item.index)];
      return true;
    case BIND_START_SOUND: value = cmd.m_nStartSound; return true;
    default:
      if (!cmd.m_Move) return false;
      value = *MoveField(const_cast<data::cEdMove&>(*cmd.m_Move), item.binding);
      return true;
  }
}

void WriteItem(data::cFlowCmd& cmd, const cArrangeItem& item, int32_t value) {
  // Every range fits the field it is bound to.
  switch (item.binding) {
    case BIND_NONE: return;
    case BIND_PARAM: cmd.m_Params[static_cast<size_t>(item.index)] = value; return;
    case BIND_START_SOUND: cmd.m_nStartSound = static_cast<int16_t>(value); return;
    default:
      if (cmd.m_Move) *MoveField(*cmd.m_Move, item.binding) = static_cast<int16_t>(value);
      return;
  }
}

bool CombineArranged(int op, int32_t x, int32_t v, int32_t min, int32_t max, int32_t& out) {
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
      r = static_cast<long long>(x) / v;
      break;
    case 5:
      if (v == 0) return false;
      r = static_cast<long long>(x) % v;
      break;
    case 6: {
      const long long p = static_cast<long long>(x) * v;
      r = p / 100;
      const long long rest = p % 100;
      if (std::llabs(rest) * 2 >= 100) r += p < 0 ? -1 : 1;
      break;
    }
    default: return false;
  }
  out = static_cast<int32_t>(std::clamp<long long>(r, min, max));
  return true;
}

void ApplyArrangements(stage::cChara& c, std::vector<cArrange>& list, data::cFlowCmd& cmd) {
  const int kind = cmd.CommonType();
  for (const cArrange& a : list) {
    if (a.p[0] != kind) continue;
    int32_t v = 0;
    if (!ReadVariable(c, a.p[3], a.p[4], v)) continue;
    const std::vector<cArrangeItem>& items = ArrangeItems(kind);
    if (a.p[1] < 0 || static_cast<size_t>(a.p[1]) >= items.size()) continue;
    const cArrangeItem& item = items[static_cast<size_t>(a.p[1])];
    int32_t x = 0, out = 0;
    if (!ReadItem(cmd, item, x)) continue;
    if (CombineArranged(a.p[2], x, v, item.min, item.max, out)) WriteItem(cmd, item, out);
  }
}

}  // namespace m4::behaviour

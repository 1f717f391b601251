// The commands that change what conditions and expressions read: statuses and
// variables ("ステータスの操作"), status flags ("ステータスの操作2"), target
// slots ("ターゲットの設定"), the position ("ワープ"), and "コードの実行".
// Like every event-like kind, each execution does the whole of it.
#include <algorithm>
#include <cmath>
#include <optional>

#include "behaviour/arrange.h"
#include "behaviour/code.h"
#include "behaviour/commands.h"
#include "behaviour/comparison.h"
#include "behaviour/condition_kinds.h"
#include "behaviour/condition_statuses.h"
#include "behaviour/conditions.h"
#include "behaviour/flows.h"
#include "behaviour/handlers.h"
#include "behaviour/move_geometry.h"
#include "behaviour/status_ops.h"
#include "data/stage.h"
#include "stage/collision.h"

namespace m4::behaviour {

namespace {

using stage::cChara;
using stage::cStageWorld;

// ---- "ステータスの操作": parameter numbers ----
enum eStatusParam : size_t {
  SP_TARGET_KIND = 0,     // 0 "ステータス", 1 "変数"
  SP_VAR_KIND = 1,        // 0 common, 1 stage
  SP_INDEX = 2,           // the variable, or the character variable of "キャラ変数"
  SP_WHOSE = 3,           // 0 self, 1-4 target slot, 5 system
  SP_STATUS = 4,
  SP_OPERATION = 5,       // the arrangement's combine operations 0-6
  SP_OPERAND = 6,         // 0 "定数", 1 "乱数", 2 "ステータス", 3 "変数"
  SP_CONSTANT = 7,
  SP_RANDOM_LOW = 8,
  SP_RANDOM_HIGH = 9,
  SP_OPERAND_VAR_KIND = 10,
  SP_OPERAND_INDEX = 11,
  SP_OPERAND_WHOSE = 12,
  SP_OPERAND_STATUS = 13,
  SP_PERCENT = 14,        // V is a percentage of the target's current value
  SP_HP_MODE = 15,        // HP and SP: "通常の計算", "最大値に対する％で指定", "現在値に対する％で指定"
  SP_HP_OPTION = 16,
  SP_SPARE_INVINCIBLE = 17,
  SP_COORD = 18,
  SP_OPERAND_COORD = 19,
  SP_BASE = 20,
  SP_OPERAND_BASE = 21,
};
enum eTargetKind : int { TARGET_STATUS = 0, TARGET_VARIABLE = 1 };
enum eOperandKind : int { OPERAND_CONSTANT = 0, OPERAND_RANDOM = 1, OPERAND_STATUS = 2, OPERAND_VARIABLE = 3 };
enum eHpMode : int { HP_PLAIN = 0, HP_OF_MAX = 1, HP_OF_CURRENT = 2 };


int P(const data::cFlowCmd& cmd, size_t i) { return Param(cmd, i); }

int32_t ToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The character chosen by a "whose" value: self, a target slot, or null
// (the system, or an empty slot: `empty` tells them apart).
cChara* Whose(cChara& c, int whose, bool& empty) {
  empty = false;
  if (whose == 0) return &c;
  if (whose >= 1 && whose <= data::kTargetSlots) {
    cChara* t = c.Target(whose - 1);
    empty = t == nullptr;
    return t;
  }
  return nullptr;
}

std::optional<int> Operand(cChara& c, const data::cFlowCmd& cmd) {
  cStageWorld& w = c.World();
  switch (P(cmd, SP_OPERAND)) {
    case OPERAND_CONSTANT: return P(cmd, SP_CONSTANT);
    case OPERAND_RANDOM: return DrawBetween(w.m_random, P(cmd, SP_RANDOM_LOW), P(cmd, SP_RANDOM_HIGH));
    case OPERAND_STATUS: {
      const int whose = P(cmd, SP_OPERAND_WHOSE);
      if (whose == kWhoseSystem) return SystemStatus(w, P(cmd, SP_OPERAND_STATUS));
      bool empty = false;
      cChara* obj = Whose(c, whose, empty);
      if (!obj) return std::nullopt;
      const int index = P(cmd, SP_OPERAND_INDEX);
      if (P(cmd, SP_OPERAND_STATUS) == ST_CHARA_VAR && (index < 0 || static_cast<size_t>(index) >= obj->m_v.size()))
        return std::nullopt;
      return CharaStatus(w, *obj, P(cmd, SP_OPERAND_STATUS), index,
                         {P(cmd, SP_OPERAND_COORD), P(cmd, SP_OPERAND_BASE)}, &c);
    }
    case OPERAND_VARIABLE: {
      const int32_t* v = Variable(w, P(cmd, SP_OPERAND_VAR_KIND), P(cmd, SP_OPERAND_INDEX));
      if (!v) return std::nullopt;
      return *v;
    }
    default: return std::nullopt;
  }
}

// current op V within [lo, hi]; nothing for a division by 0.
std::optional<int32_t> Combined(int op, int64_t current, int64_t v, cRange range) {
  int32_t out = 0;
  if (!CombineArranged(op, ToInt32(current), ToInt32(v), range.lo, range.hi, out)) return std::nullopt;
  return out;
}

void ChangeCharaStatus(cChara& c, cChara& obj, const data::cFlowCmd& cmd, int64_t v) {
  const int status = P(cmd, SP_STATUS);
  const int op = P(cmd, SP_OPERATION);
  if (status == ST_HP || status == ST_SP) {
    int& current = status == ST_HP ? obj.m_nHp : obj.m_nSp;
    const int max = status == ST_HP ? obj.m_def.m_nMaxHp : obj.m_def.m_nMaxSp;
    switch (P(cmd, SP_HP_MODE)) {
      case HP_OF_MAX: v = RoundPercent(max, v); break;
      case HP_OF_CURRENT: v = RoundPercent(current, v); break;
      default: break;
    }
    const std::optional<int32_t> next = Combined(op, current, v, CharaStatusRange(status));
    if (!next) return;
    const int64_t delta = static_cast<int64_t>(*next) - current;
    if (status == ST_HP)
      ChangeHp(obj, delta, P(cmd, SP_HP_OPTION));
    else
      ChangeSp(obj, delta, P(cmd, SP_HP_OPTION));
    return;
  }
  // Only the hero has a sight to change.
  if (status == ST_SIGHT && !obj.IsHero()) return;
  const int index = P(cmd, SP_INDEX);
  if (status == ST_CHARA_VAR && (index < 0 || static_cast<size_t>(index) >= obj.m_v.size())) return;
  const cCoord coord{P(cmd, SP_COORD), P(cmd, SP_BASE)};
  const std::optional<int> current = CharaStatus(c.World(), obj, status, index, coord, &c);
  if (!current) return;
  if (P(cmd, SP_PERCENT)) v = RoundPercent(*current, v);
  // The write ranges of the status commands (wider than those conditions clamp to).
  const cRange range = status == ST_POWER || status == ST_SCORE ? kVariableRange : CharaStatusRange(status);
  const std::optional<int32_t> next = Combined(op, *current, v, range);
  if (!next) return;
  WriteCharaStatus(obj, status, index, *next, coord, &c);
}

}  // namespace

int ChangeStatus(cChara& c, data::cFlowCmd& cmd) {
  cStageWorld& w = c.World();
  const std::optional<int> operand = Operand(c, cmd);
  if (!operand) return 0;
  int64_t v = *operand;
  const int op = P(cmd, SP_OPERATION);

  if (P(cmd, SP_TARGET_KIND) == TARGET_VARIABLE) {
    int32_t* var = Variable(w, P(cmd, SP_VAR_KIND), P(cmd, SP_INDEX));
    if (!var) return 0;
    if (P(cmd, SP_PERCENT)) v = RoundPercent(*var, v);
    if (const std::optional<int32_t> next = Combined(op, *var, v, kVariableRange)) *var = *next;
    return 0;
  }
  if (P(cmd, SP_TARGET_KIND) != TARGET_STATUS) return 0;

  const int whose = P(cmd, SP_WHOSE);
  const int status = P(cmd, SP_STATUS);
  if (whose == kWhoseSystem) {
    const std::optional<int> current = SystemStatus(w, status);
    if (!current) return 0;
    if (status == SYS_LIVES && w.m_nLives == stage::kUnlimitedLives) return 0;
    if (P(cmd, SP_PERCENT)) v = RoundPercent(*current, v);
    if (const std::optional<int32_t> next = Combined(op, *current, v, SystemStatusRange(status)))
      WriteSystemStatus(w, status, *next);
    return 0;
  }
  bool empty = false;
  cChara* obj = Whose(c, whose, empty);
  if (!obj || status < 0 || status >= kCharaStatuses) return 0;
  if (P(cmd, SP_SPARE_INVINCIBLE) && obj->m_def.m_nInvincible) return 0;
  ChangeCharaStatus(c, *obj, cmd, v);
  if (obj != &c && obj->m_nHp < 1) w.m_nPendingStatus = 1;
  return 0;
}

// ---- "ステータスの操作2" ----
namespace {

enum eFlagParam : size_t { FP_WHOSE = 0, FP_FLAG = 1, FP_VALUE = 2, FP_OPTION_A = 3, FP_OPTION_B = 4 };
constexpr int kMaxGiant = 10;
constexpr int kGraceSubSteps = 2;
// System.dat field 68: a size change keeps the character's animation state.
constexpr int kSwitchGiantKeepsAnimation = 68;

void ChangeGiant(cChara& obj, int value) {
  const int next = std::clamp(value, 1, kMaxGiant);
  const int old = obj.Giant();
  obj.m_def.m_nGiant = static_cast<uint8_t>(next);
  if (next == old) return;
  obj.SetScale(next, old, obj.IsWalker());
  obj.m_nGrace = kGraceSubSteps;
  if (!obj.World().Switch(kSwitchGiantKeepsAnimation))
    obj.m_anim.Set(obj.IsWalker() ? stage::ANIM_STAND : stage::ANIM_FLY, true);
}

}  // namespace

int ChangeStatusFlag(cChara& c, data::cFlowCmd& cmd) {
  cStageWorld& w = c.World();
  const int whose = P(cmd, FP_WHOSE), flag = P(cmd, FP_FLAG), value = P(cmd, FP_VALUE);
  if (whose == kWhoseSystem) {
    // The system's flags 0 and 1: auto-scroll of X and Y, restarted at the
    // speed they run (or the stage's own when they stand).
    if (flag < 0 || flag > 1) return 0;
    stage::cScrollAxis& axis = w.m_scroll[flag];
    int tenths = static_cast<int>(std::lround(axis.m_dAutoSpeed * w.m_phys.subSteps * 10.0));
    if (tenths == 0 && w.m_pStage)
      tenths = w.m_pStage->Field(flag == 0 ? data::STG_X_AUTO_SPEED : data::STG_Y_AUTO_SPEED);
    RestartScroll(w, flag, value != 0, tenths);
    return 0;
  }
  cChara* obj = &c;
  if (whose >= 1 && whose <= data::kTargetSlots) {
    obj = c.Target(whose - 1);
    if (!obj) return 0;
  }
  switch (flag) {
    case FLAG_VANISH:
      if (obj->IsHero())
        obj->m_nHp = 0;
      else
        obj->m_bRemoveMark = 1;
      if (obj != &c || obj->m_bRemoveMark) w.m_nPendingStatus = 1;
      break;
    case FLAG_TRANSPARENT: obj->m_def.m_nTransparent = static_cast<uint8_t>(value); break;
    case FLAG_FACING_FIXED: obj->m_def.m_nFacingFixed = static_cast<uint8_t>(value); break;
    case FLAG_FLYING:
      if (obj->IsHero())
        static_cast<stage::cHero*>(obj)->SwitchMoveType(value, P(cmd, FP_OPTION_A) != 0, P(cmd, FP_OPTION_B) != 0);
      break;
    case FLAG_INVINCIBLE: obj->m_def.m_nInvincible = static_cast<uint8_t>(value); break;
    case FLAG_GIANT: ChangeGiant(*obj, value); break;
    case FLAG_SCROLL_SYNC: obj->m_bAutoScrollSync = value; break;
    default: break;
  }
  return 0;
}

// ---- "ターゲットの設定" ----
namespace {

enum eTargetParam : size_t {
  TP_SLOT = 0,
  TP_CHOICE = 1,
  TP_GROUP = 2,
  TP_ALL_GROUPS = 3,
  // The candidate filters (the rest of 4-14 are not read by this player).
  TP_ID = 4,            // the ID of choice 3, and of the ID filter
  TP_ID_FILTER = 5,     // nonzero: candidates of choices 2 and 6 must have that ID
  TP_ON_SCREEN = 6,     // nonzero: only candidates on screen
  TP_KEEP = 15,         // 0 "ターゲット無し", 1 "ターゲットを変更しない"
};
enum eTargetChoice : int {
  CHOOSE_HERO = 0,
  CHOOSE_SELF = 1,
  CHOOSE_NEAREST = 2,
  CHOOSE_BY_ID = 3,
  CHOOSE_PARENT = 4,
  CHOOSE_LAST_CHILD = 5,
  CHOOSE_CHILD_FILTERED = 6,
  CHOOSE_OWN_TARGET_1 = 7,  // 7-10: the character in its own slot 1-4
};

bool Passes(const cChara& c, const cChara& cand, const data::cFlowCmd& cmd, bool byId) {
  if (&cand == &c || cand.m_bVanished || cand.m_bRemoveMark) return false;
  if ((byId || P(cmd, TP_ID_FILTER)) && cand.m_def.m_nCid != P(cmd, TP_ID)) return false;
  if (P(cmd, TP_ON_SCREEN) && !cand.m_bOnScreen) return false;
  return true;
}

// Candidates from the chosen group or all eight, in group order.
template <class Fn>
void ForCandidates(cChara& c, const data::cFlowCmd& cmd, Fn fn) {
  cStageWorld& w = c.World();
  const bool all = P(cmd, TP_ALL_GROUPS) != 0;
  const int group = P(cmd, TP_GROUP);
  for (int g = 0; g < stage::kGroups; ++g) {
    if (!all && g != group) continue;
    for (cChara* cand : w.m_groups[static_cast<size_t>(g)])
      if (cand) fn(*cand);
  }
}

// The characters it summoned, newest last: those whose parent link points at it.
std::vector<cChara*> Children(cChara& c) {
  std::vector<cChara*> out;
  for (const cChara::cBackRef& r : c.m_backRefs) {
    if (r.slot != stage::kParentSlot) continue;
    if (cChara* child = c.World().FindChara(r.serial)) out.push_back(child);
  }
  return out;
}

cChara* Choose(cChara& c, const data::cFlowCmd& cmd) {
  cStageWorld& w = c.World();
  const int choice = P(cmd, TP_CHOICE);
  switch (choice) {
    case CHOOSE_HERO: return w.Hero();
    case CHOOSE_SELF: return &c;
    case CHOOSE_NEAREST: {
      cChara* best = nullptr;
      double bestD = 0;
      ForCandidates(c, cmd, [&](cChara& cand) {
        if (!Passes(c, cand, cmd, false)) return;
        const double dx = cand.CentreX() - c.CentreX(), dy = cand.CentreY() - c.CentreY();
        const double d = dx * dx + dy * dy;
        if (!best || d < bestD) best = &cand, bestD = d;
      });
      return best;
    }
    case CHOOSE_BY_ID: {
      cChara* found = nullptr;
      ForCandidates(c, cmd, [&](cChara& cand) {
        if (!found && Passes(c, cand, cmd, true)) found = &cand;
      });
      return found;
    }
    case CHOOSE_PARENT: return c.Target(stage::kParentSlot);
    case CHOOSE_LAST_CHILD: {
      const std::vector<cChara*> kids = Children(c);
      return kids.empty() ? nullptr : kids.back();
    }
    case CHOOSE_CHILD_FILTERED: {
      const std::vector<cChara*> kids = Children(c);
      for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (Passes(c, **it, cmd, false)) return *it;
      return nullptr;
    }
    default:
      if (choice >= CHOOSE_OWN_TARGET_1 && choice < CHOOSE_OWN_TARGET_1 + data::kTargetSlots)
        return c.Target(choice - CHOOSE_OWN_TARGET_1);
      return nullptr;
  }
}

}  // namespace

int SetTargetSlot(cChara& c, data::cFlowCmd& cmd) {
  const int slot = P(cmd, TP_SLOT);
  if (slot < 0 || slot >= data::kTargetSlots) return 0;
  cChara* chosen = Choose(c, cmd);
  // A character on its way out (its death running) is no target.
  if (chosen && chosen->m_bVanished) chosen = nullptr;
  if (!chosen && P(cmd, TP_KEEP)) return 0;
  c.SetTarget(slot, chosen);
  return 0;
}

// ---- "ワープ" ----
namespace {

// The movement record's aim for a warp.
enum eWarpAim : int {
  WARP_DIRECTION = 0,  // "方向と距離で指定"
  WARP_FROM_TARGET_1 = 1,  // 1-4: "ターゲットNからの方向と距離で指定"
  WARP_POINT = 5,      // "目標座標で指定"
};
enum eCoordModeMove : int { MOVE_FROM_PLACEMENT = 0, MOVE_RELATIVE = 1, MOVE_ABSOLUTE = 2, MOVE_SCREEN = 3 };
constexpr double kHblDots = 16;

// The offset of a warp by direction and distance.
void DirectionOffset(cChara& c, const data::cEdMove& m, double& dx, double& dy) {
  const int clone = Flows(c).clone;
  const double d = (m.m_nDistance + static_cast<double>(m.m_nDistancePerClone) * clone) * kHblDots;
  const cFlowInst* inst = c.World().m_pCurrentChara == &c ? c.World().m_pCurrentFlow : nullptr;
  const int dir = AbsoluteDirection(c, m.m_nKindOption, inst ? inst->keyState : 5);
  const double diag = d / std::sqrt(2.0);
  dx = dy = 0;
  switch (dir) {
    case DIR_LEFT: dx = -d; break;
    case DIR_RIGHT: dx = d; break;
    case DIR_UP: dy = -d; break;
    case DIR_DOWN: dy = d; break;
    case DIR_LEFT_UP: dx = -diag, dy = -diag; break;
    case DIR_LEFT_DOWN: dx = -diag, dy = diag; break;
    case DIR_RIGHT_UP: dx = diag, dy = -diag; break;
    case DIR_RIGHT_DOWN: dx = diag, dy = diag; break;
    default: break;
  }
}

// The centre a warp to the target point puts the character at.
void PointCentre(cChara& c, const data::cEdMove& m, double& x, double& y) {
  const cStageWorld& w = c.World();
  const bool blocks = m.m_nUnit == 0;
  double px = blocks ? m.m_nTargetX * 32.0 + m.m_nTargetXDots : static_cast<double>(m.m_nTargetX) + m.m_nTargetXDots;
  double py = blocks ? m.m_nTargetY * 32.0 + m.m_nTargetYDots : static_cast<double>(m.m_nTargetY) + m.m_nTargetYDots;
  if (c.m_nDirection == 1) {
    if (m.m_nFlipX) px = -px;
    if (m.m_nFlipY) py = -py;
  }
  const double cellCentre = blocks ? stage::kBlockDots / 2.0 : 0.0;
  double nx, ny;
  switch (m.m_nCoordMode) {
    case MOVE_FROM_PLACEMENT:
      nx = c.m_dPlaceX + c.Width() / 2.0 + px;
      ny = c.m_dPlaceY + c.Height() / 2.0 + py;
      break;
    case MOVE_RELATIVE: nx = c.CentreX() + px, ny = c.CentreY() + py; break;
    case MOVE_ABSOLUTE:
      nx = px + stage::kBorderDots + cellCentre;
      ny = py + stage::kBorderDots + cellCentre;
      break;
    default:
      nx = px + w.m_scroll[0].m_dPos + cellCentre;
      ny = py + w.m_scroll[1].m_dPos + cellCentre;
      break;
  }
  x = m.m_nMoveX ? std::round(nx) : c.CentreX();
  y = m.m_nMoveY ? std::round(ny) : c.CentreY();
}

// True when the body box covers a block that is not passable for it.
bool InBlocks(const cChara& c) {
  const cStageWorld& w = c.World();
  const int x0 = static_cast<int>(std::floor(c.m_dX / stage::kBlockDots));
  const int x1 = static_cast<int>(std::floor(c.m_dRight / stage::kBlockDots));
  const int y0 = static_cast<int>(std::floor(c.m_dY / stage::kBlockDots));
  const int y1 = static_cast<int>(std::floor(c.m_dBottom / stage::kBlockDots));
  for (int row = y0; row <= y1; ++row)
    for (int col = x0; col <= x1; ++col)
      if (stage::Judge(c, w.m_map.Cell(col, row)) != 0) return true;
  return false;
}

}  // namespace

int Warp(cChara& c, data::cFlowCmd& cmd) {
  if (!cmd.m_Move) return 0;
  const data::cEdMove& m = *cmd.m_Move;
  cStageWorld& w = c.World();
  double x = c.CentreX(), y = c.CentreY();
  const int aim = m.m_nAimMode;
  if (aim == WARP_POINT) {
    PointCentre(c, m, x, y);
  } else if (aim >= WARP_DIRECTION && aim < WARP_POINT) {
    if (aim >= WARP_FROM_TARGET_1) {
      const cChara* t = c.Target(aim - WARP_FROM_TARGET_1);
      if (!t || t->m_bVanished) return 0;
      x = t->CentreX(), y = t->CentreY();
    }
    double dx = 0, dy = 0;
    DirectionOffset(c, m, dx, dy);
    x += dx, y += dy;
  } else {
    return 0;
  }
  // Everything a refused warp has to put back: the body box and the camera.
  const double oldX = c.m_dX, oldY = c.m_dY;
  const stage::cScrollAxis oldScroll[2] = {w.m_scroll[0], w.m_scroll[1]};
  c.SetCentre(x, y);
  if (InBlocks(c)) {
    c.m_dX = oldX, c.m_dY = oldY;
    c.UpdateEdges();
    w.m_scroll[0] = oldScroll[0];
    w.m_scroll[1] = oldScroll[1];
    return 0;
  }
  if (c.m_bRiding) c.m_bRiding = 0, c.m_nRideSerial = 0;
  return 0;
}

int RunCodeCommand(cChara& c, data::cFlowCmd& cmd) {
  RunCode(cmd.m_strText, c);
  return 0;
}

}  // namespace m4::behaviour

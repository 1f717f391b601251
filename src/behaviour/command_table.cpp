// The dispatch tables of the 40 character command kinds and the 25 event
// command kinds, and the execution of one command through them.
#include <array>
#include <bitset>
#include <mutex>
#include <string>

#include "core/report_log.h"
#include "behaviour/commands.h"
#include "behaviour/flows.h"
#include "behaviour/handlers.h"
#include "behaviour/shot_cmds.h"

namespace m4::behaviour {

namespace {

void Nothing(stage::cChara&, cRunCmd&) {}

void FlowOp(stage::cChara& c, cRunCmd& rc) { FlowOperation(c, *rc.cmd); }

void Arrange(stage::cChara& c, cRunCmd& rc) {
  if (cFlowInst* inst = c.World().m_pCurrentFlow) {
    cArrange a;
    for (size_t i = 0; i < a.p.size(); ++i) a.p[i] = Param(*rc.cmd, i);
    inst->arranges.push_back(a);
  }
}

// Character types 17-39: the event-like handler on every execution.
template <int Type>
void EventLike(stage::cChara& c, cRunCmd& rc) {
  if (EventHandler h = EventLikeHandler(Type))
    h(c, *rc.cmd);
  else
    NotRunYet(0, Type);
}

constexpr std::array<CmdHandler, kCharaCommandKinds> kCharaTable = {
    Nothing,           // 0 (empty)
    Nothing,           // 1 ウエイト: nothing but its duration
    MoveStraight,      // 2 直線移動
    MovePatrol,        // 3 地上折り返し移動
    MoveCircle,        // 4 円移動
    MoveCharge,        // 5 突撃移動
    MoveHoming,        // 6 誘導移動
    MoveKeepOnScreen,  // 7 画面外回避移動
    StopMoving,        // 8 移動の無効化
    ChangeFacing,      // 9 向き変更
    Jump,              // 10 ジャンプ
    Shoot,             // 11 ショット
    Sword,             // 12 ソード
    SummonBlocks,      // 13 ブロック召喚
    SummonCharas,      // 14 キャラ召喚
    SummonItems,       // 15 アイテム召喚
    FlowOp,            // 16 フローの操作
    EventLike<17>, EventLike<18>, EventLike<19>, EventLike<20>, EventLike<21>, EventLike<22>,
    EventLike<23>, EventLike<24>, EventLike<25>, EventLike<26>, EventLike<27>, EventLike<28>,
    EventLike<29>, EventLike<30>, EventLike<31>, EventLike<32>, EventLike<33>, EventLike<34>,
    EventLike<35>, EventLike<36>, EventLike<37>,
    Arrange,           // 38 アレンジ
    Nothing,           // 39 ループ: unrolled when the flow was installed
};

int EventNothing(stage::cChara&, data::cFlowCmd&) { return 0; }

int EventFlowChange(stage::cChara& c, data::cFlowCmd& cmd) {
  FlowChange(c, cmd, true);
  return 0;
}

// Event "アレンジ": the hero keeps the list for the event commands that follow.
int EventArrange(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cChara* hero = c.World().Hero();
  cArrange a;
  for (size_t i = 0; i < a.p.size(); ++i) a.p[i] = Param(cmd, i);
  Flows(hero ? *hero : c).eventArranges.push_back(a);
  return 0;
}

template <int Type>
int EventAs(stage::cChara& c, data::cFlowCmd& cmd) {
  if (EventHandler h = EventLikeHandler(Type)) return h(c, cmd);
  NotRunYet(1, Type - kEventOffset);
  return 0;
}

constexpr std::array<EventHandler, kEventCommandKinds> kEventTable = {
    EventNothing,     // 0 (empty)
    EventFlowChange,  // 1 フローの変更
    EventAs<17>, EventAs<18>, EventAs<19>, EventAs<20>, EventAs<21>, EventAs<22>, EventAs<23>,
    EventAs<24>, EventAs<25>, EventAs<26>, EventAs<27>, EventAs<28>, EventAs<29>, EventAs<30>,
    EventAs<31>, EventAs<32>, EventAs<33>, EventAs<34>, EventAs<35>, EventAs<36>, EventAs<37>,
    EventArrange,     // 23 アレンジ
    EventNothing,     // 24 ループ: unrolled before the list runs
};

}  // namespace

EventHandler EventLikeHandler(int type) {
  switch (type) {
    case CMD_STAGE_CLEAR: return StageClear;
    case CMD_GAME_WAIT: return GameWait;
    case CMD_MESSAGE: return ShowMessage;
    case CMD_WARP: return Warp;
    case CMD_TARGET: return SetTargetSlot;
    case CMD_STATUS: return ChangeStatus;
    case CMD_STATUS_FLAG: return ChangeStatusFlag;
    case CMD_VANISH: return Vanish;
    case CMD_TAKE_ITEM: return TakeItem;
    case CMD_GRAPHIC: return ChangeGraphic;
    case CMD_ANIME_SET: return ChangeAnimeSet;
    case CMD_ANIME: return PlayAnime;
    case CMD_EFFECT: return StartEffectObject;
    case CMD_CHARA_EFFECT: return StartCharaEffect;
    case CMD_SCREEN_EFFECT: return StartScreenEffect;
    case CMD_PICTURE: return ShowPicture;
    case CMD_SCREEN_TINT: return TintScreen;
    case CMD_BACKGROUND: return ChangeBackground;
    case CMD_SOUND: return PlaySoundEffect;
    case CMD_MUSIC: return PlayMusic;
    case CMD_CODE: return RunCodeCommand;
    default: return nullptr;
  }
}

// Once per kind for the whole run (a process-wide set), so the log is not flooded.
void NotRunYet(int numbering, int type) {
  static std::mutex guard;
  static std::bitset<2 * kCharaCommandKinds> told;
  const size_t bit = static_cast<size_t>(numbering ? kCharaCommandKinds + type : type);
  {
    std::lock_guard lock(guard);
    if (bit >= told.size() || told[bit]) return;
    told[bit] = true;
  }
  core::TraceFormat("%s %d not run yet", numbering ? "event command" : "command", type);
}

int ExecuteCommand(stage::cChara& c, cRunCmd& rc) {
  stage::cStageWorld& w = c.World();
  w.m_pCurrentCmd = &rc;
  data::cFlowCmd& cmd = *rc.cmd;
  if (cmd.m_nNumbering == 0) {
    if (cmd.m_nType < kCharaCommandKinds) kCharaTable[cmd.m_nType](c, rc);
  } else {
    ExecuteEventCommand(c, cmd);
  }
  if (rc.remaining <= 1) {
    rc.remaining = 0;
    return 1;
  }
  --rc.remaining;
  return 0;
}

int ExecuteEventCommand(stage::cChara& c, data::cFlowCmd& cmd) {
  if (cmd.m_nType >= kEventCommandKinds) return 0;
  return kEventTable[cmd.m_nType](c, cmd);
}

int ExecuteEventList(stage::cChara& c, std::vector<data::cFlowCmd>& list) {
  const bool loops = std::any_of(list.begin(), list.end(), [](const data::cFlowCmd& k) {
    return k.m_nNumbering == 1 && k.m_nType == data::kEventLoopType;
  });
  std::vector<data::cFlowCmd> unrolled;
  if (loops) {
    unrolled = list;
    UnrollLoops(unrolled);
  }
  std::vector<data::cFlowCmd>& cmds = loops ? unrolled : list;
  stage::cChara* hero = c.World().Hero();
  cCharaFlows& owner = Flows(hero ? *hero : c);
  // The list's messages count from its first; a list run inside another's
  // command counts its own and hands the outer count back.
  struct cMessageCount {
    int& count;
    int saved;
    ~cMessageCount() { count = saved; }
  } messages{c.World().m_nEventListMessages, c.World().m_nEventListMessages};
  c.World().m_nEventListMessages = 0;
  for (data::cFlowCmd& cmd : cmds) {
    if (!(cmd.m_nNumbering == 1 && cmd.m_nType == kEventArrange)) {
      ApplyArrangements(c, owner.eventArranges, cmd);
      owner.eventArranges.clear();
    }
    const int r = ExecuteEventCommand(c, cmd);
    if (c.m_nHp <= 0) return 2;
    if (r != 0) return r;
  }
  return c.m_nHp <= 0 ? 2 : 0;
}

}  // namespace m4::behaviour

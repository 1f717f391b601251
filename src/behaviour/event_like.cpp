// The event-like commands that act on the stage as a whole: stage clear,
// game wait, vanishing, items, the base animation set, sounds and music.
#include <algorithm>

#include "core/report_log.h"
#include "behaviour/commands.h"
#include "behaviour/handlers.h"
#include "data/database.h"

namespace m4::behaviour {

namespace {
constexpr int kProjectSoundBase = 16;
constexpr int kFramesPerTenth = 6;
}

int StageClear(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  // Where the run goes next (stage number or path, map position, entry) is
  // the run flow's to read from the command; here the stage ends.
  core::TraceFormat("stage clear: mode %d stage %d", Param(cmd, 0), Param(cmd, 1));
  w.m_nStageEndRequest = 1;
  return 1;
}

int GameWait(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  if (w.hooks.gameWait) w.hooks.gameWait(std::max(0, Param(cmd, 0)) * kFramesPerTenth);
  return 0;
}

int Vanish(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  const int what = Param(cmd, 0), id = Param(cmd, 1), all = Param(cmd, 2);
  if (what != 0) {
    NotRunYet(0, CMD_VANISH);  // items are not on the stage yet
    return 0;
  }
  bool others = false;
  auto affect = [&](stage::cChara& t) {
    if (t.m_bVanished || t.m_def.m_nCid != id) return;
    if (!all && !t.m_bOnScreen) return;
    if (t.IsHero())
      t.m_nHp = 0;
    else
      t.m_bRemoveMark = 1;
    if (&t != &c) others = true;
  };
  if (stage::cHero* hero = w.Hero()) affect(*hero);
  for (auto& npc : w.m_charas) affect(*npc);
  if (others || c.m_bRemoveMark) w.m_nPendingStatus = 1;
  return 0;
}

int TakeItem(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  stage::cHero* hero = w.Hero();
  if (!hero) return 0;
  if (!w.hooks.takeItem) {
    NotRunYet(0, CMD_TAKE_ITEM);
    return 0;
  }
  const int r = w.hooks.takeItem(*hero, Param(cmd, 0), Param(cmd, 1));
  if (r != 0) w.m_nStageEndRequest = r;
  return r;
}

int ChangeAnimeSet(stage::cChara& c, data::cFlowCmd& cmd) {
  const int set = Param(cmd, 0);
  const stage::cStageWorld& w = c.World();
  const data::cDatabase& db = w.Db();
  c.m_def.m_nAnimeSet = static_cast<int16_t>(std::clamp(set, -32768, 32767));
  c.m_anim.SetTable(stage::CharaAnimationTable(db, set));
  c.m_anim.Set(c.IsWalker() ? stage::ANIM_STAND : stage::ANIM_FLY, true);
  return 0;
}

int PlaySoundEffect(stage::cChara& c, data::cFlowCmd& cmd) {
  const int s = Param(cmd, 0);
  if (s <= 0) return 0;
  if (cmd.m_nSoundOnScreen && !c.m_bOnScreen) return 0;
  c.World().PlaySound(s + kProjectSoundBase);
  return 0;
}

int PlayMusic(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  if (w.hooks.playMusic)
    w.hooks.playMusic(Param(cmd, 0), Param(cmd, 1));
  else
    NotRunYet(0, CMD_MUSIC);
  return 0;
}

}  // namespace m4::behaviour

// The game scene's HUD: the message command, the pop-up list, the status bar
// and the end condition of the freeze loop.
#include <algorithm>

#include "data/definitions.h"
#include "data/system_data.h"
#include "gfx/surface.h"
#include "stage/chara.h"
#include "stage/game_scene.h"

namespace m4::stage {

namespace {

constexpr int kKeyDelayFrames = 10;
constexpr int kExtraLifeFrames = 30;
// System sounds of the message windows.
constexpr int kSoundMessageOpens = 11;
constexpr int kSoundMessageCloses = 12;
constexpr int kSoundConfirm = 1;

// Pictures of the game's surface table the HUD draws from.
constexpr int kItemMiniSheet = 42;
constexpr int kStatusWindowPicture = 47;
constexpr int kAccessoryPicture = 50;

bool FollowsSelf(int place) { return place >= PLACE_ABOVE_SELF && place <= PLACE_ON_SELF; }
bool FollowsHero(int place) { return place >= PLACE_ABOVE_HERO && place <= PLACE_ON_HERO; }

}  // namespace

void cGameScene::SetMessageState(int kind, bool byKey, int countdown, bool followUp) {
  m_message.kind = kind;
  m_message.closeByKey = byKey ? 1 : 0;
  m_message.countdown = countdown;
  m_message.spare = 0;
  m_message.keyDelay = byKey && kind == FREEZE_MESSAGE && !followUp ? kKeyDelayFrames : 0;
}

bool cGameScene::FrozenFrame(bool bConfirmPressed) {
  if (m_nQuitRequest) return false;
  // The replay-save keys work while the game is held. A frame they take, and
  // the one in which their dialog closes, counts for nothing else: the press
  // that closed the dialog must not close the message as well.
  const bool keysHold = !ReplayPlayback() && m_run.replayKeys && m_run.replayKeys(*this);
  const bool keysTook = keysHold || m_bReplayKeysHeld;
  m_bReplayKeysHeld = keysHold;
  if (keysTook) {
    DrawStage(false, true, false, true);
    if (keysHold && m_run.drawHeld) m_run.drawHeld(*this);
    return true;
  }
  if (m_message.keyDelay > 0) {
    --m_message.keyDelay;
  } else if (m_message.closeByKey) {
    if (bConfirmPressed) {
      m_world.PlaySound(m_message.kind == FREEZE_MESSAGE ? kSoundMessageCloses : kSoundConfirm);
      m_nInputConsumed = 1;  // the press closed the message; the stage does not see it
      return false;
    }
  } else if (--m_message.countdown < 0) {
    return false;
  }
  DrawStage(false, true, false, true);
  return true;
}

cPopupView cGameScene::PopupView() {
  cPopupView v;
  v.world = &m_world;
  v.frameCounter = m_nFrameCounter;
  v.window.font = m_source.font;
  v.window.picture = Surface(gfx::kSurfaceWindow);
  v.back = gfx::DDBackBuffer();
  v.itemSheet = Surface(kItemMiniSheet);
  v.pictures = Pictures();
  v.accessory = Surface(kAccessoryPicture);
  v.reported = &m_hudReported;
  return v;
}

void cGameScene::RunMessageCommand(cChara& c, const cMessageArgs& args, const std::string& text, bool followUp) {
  if (m_nQuitRequest) return;
  const cPopupView view = PopupView();
  // A message with an ID replaces or erases the one shown under that ID.
  cPopupList::iterator at = m_popups.end();
  cPopup* reused = nullptr;
  if (args[MSG_USE_ID]) {
    auto found = std::find_if(m_popups.begin(), m_popups.end(), [&](const std::unique_ptr<cPopup>& p) {
      return p->m_nHasId && p->m_nId == args[MSG_ID];
    });
    if (found != m_popups.end()) {
      if (args[MSG_ERASE]) {
        m_popups.erase(found);
        return;
      }
      cPopup probe;
      probe.m_nExpand = args[MSG_EXPAND];
      int w = 0, h = 0;
      cPopup::BoxSize(probe.ShownFor(text, view), view, w, h);
      if (w == (*found)->m_nWidth && h == (*found)->m_nHeight) {
        reused = found->get();  // same size: same surface, same place in the list
      } else {
        at = m_popups.erase(found);
      }
    } else if (args[MSG_ERASE]) {
      return;
    }
  } else if (args[MSG_ERASE]) {
    return;
  }
  const int place = args[MSG_PLACE];
  cHero* hero = m_world.Hero();
  const int followed = FollowsSelf(place) ? c.m_nSerial : FollowsHero(place) && hero ? hero->m_nSerial : 0;
  cPopup* popup = reused;
  if (!popup) {
    auto made = std::make_unique<cPopup>();
    popup = made.get();
    m_popups.insert(at, std::move(made));
  }
  popup->Init(POPUP_TEXT, text, 0, 0, 0, args, followUp, reused != nullptr, followed, view);
  if (!args[MSG_FREEZE]) return;  // it stays in the list: timed, erased, replaced or until the stage is set up again
  if (args[MSG_CLOSE] == POPUP_CLOSE_BY_KEY) {
    SetMessageState(FREEZE_MESSAGE, true, 0, followUp);
    if (!followUp) m_world.PlaySound(kSoundMessageOpens);
  } else if (args[MSG_CLOSE] == POPUP_CLOSE_COUNTDOWN) {
    SetMessageState(FREEZE_MESSAGE, false, popup->m_nCountdown, followUp);
  }
  // A frozen message that never closes by itself keeps the state the last freeze left.
  RunFreeze();
  m_popups.remove_if([popup](const std::unique_ptr<cPopup>& p) { return p.get() == popup; });
}

void cGameScene::AddItemPopUp(cChara& taker, const data::cItemDef& item) {
  cMessageArgs args{};
  args[MSG_PLACE] = PLACE_ABOVE_HERO;
  args[MSG_FIXED] = 1;
  args[MSG_CLOSE] = POPUP_CLOSE_COUNTDOWN;
  args[MSG_TIME] = kRiseFrames / 6;
  auto p = std::make_unique<cPopup>();
  p->Init(POPUP_ITEM, std::string(), item.m_nPictureKind, item.m_nPicture, item.m_nPictureParam, args, false, false,
          taker.m_nSerial, PopupView());
  m_popups.push_back(std::move(p));
}

void cGameScene::ExtraLife() {
  cHero* hero = m_world.Hero();
  if (!hero || m_nQuitRequest) return;
  cMessageArgs args{};
  args[MSG_PLACE] = PLACE_ABOVE_HERO;
  args[MSG_FIXED] = 1;
  args[MSG_CLOSE] = POPUP_CLOSE_COUNTDOWN;
  args[MSG_TIME] = kRiseFrames / 6;
  args[MSG_FREEZE] = 1;  // it rises while the game is held
  auto p = std::make_unique<cPopup>();
  p->Init(POPUP_EXTRA_LIFE, std::string(), 0, 0, 0, args, false, false, hero->m_nSerial, PopupView());
  m_popups.push_back(std::move(p));
  SetMessageState(FREEZE_EXTRA_LIFE, false, kExtraLifeFrames, false);
  RunFreeze();
}

void cGameScene::DrawPopups(bool bFrozen) {
  const cPopupView view = PopupView();
  for (auto it = m_popups.begin(); it != m_popups.end();) {
    if ((*it)->Draw(view, bFrozen))
      it = m_popups.erase(it);
    else
      ++it;
  }
}

cStatusValues cGameScene::StatusValuesNow() const {
  cStatusValues v;
  v.runScore = m_source.runScore ? *m_source.runScore : 0;
  v.stageScore = m_world.m_nStageScore;
  if (!m_world.m_heroes.empty()) {
    const cHero& hero = *m_world.m_heroes.front();
    v.hp = hero.m_nHp, v.hpMax = hero.m_def.m_nMaxHp;
    v.sp = hero.m_nSp, v.spMax = hero.m_def.m_nMaxSp;
  }
  v.lives = m_world.m_nLives;
  return v;
}

void cGameScene::DrawStatusBar() {
  cStatusPictures pics;
  pics.background = Surface(kStatusWindowPicture);
  pics.accessory = Surface(kAccessoryPicture);
  pics.font = m_source.font;
  pics.smallFont = m_source.smallFont;
  pics.reported = &m_hudReported;
  m_statusBar.Draw(gfx::DDBackBuffer(), m_world.System().m_StatusItems, StatusValuesNow(), pics);
}

}  // namespace m4::stage

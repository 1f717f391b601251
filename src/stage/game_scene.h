#pragma once
// The scene in which a stage is played: its phases, stage set-up, one frame
// of play and the layered drawing of the stage.
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "core/scene.h"
#include "stage/picture_families.h"
#include "stage/popup.h"
#include "stage/replay_deck.h"
#include "stage/stage_effects.h"
#include "stage/status_window.h"
#include "stage/sword_sheets.h"
#include "stage/world.h"

namespace m4::input {
class cInputState;
}

namespace m4::gfx {
struct DDSURFACEDATA;
struct DDSURFACEINFO;
class cFont;
}  // namespace m4::gfx

namespace m4::stage {

enum eGamePhase : int {
  GS_FADE_IN = 0,
  GS_READY = 1,
  GS_PLAY = 2,
  GS_PAUSE = 3,
  GS_STAGE_END = 4,
  GS_RETRY_MENU = 5,
  GS_GAME_OVER = 6,
  GS_FADE_OUT = 7,
};

inline constexpr int kCaptionFrames = 79;
// The hero's light modes (definition field 38).
enum eLightMode : int { LIGHT_NONE = 0, LIGHT_DISC = 1, LIGHT_SOFT_DISC = 2, LIGHT_SQUARE = 3, LIGHT_BAND = 4 };
// The name of a light mode's shape; null for none.
const char* LightShapeLabel(int mode);
// The start captions.
enum eStartCaption : int { CAPTION_STAGE = 0, CAPTION_SECOND = 1, CAPTION_REPLAY = 2 };
inline constexpr int kStageEndFrames = 50;
inline constexpr int kZLayers = 8;
// The stage's removal areas, in their order.
inline constexpr int kItemArea = 2;
inline constexpr int kHeroShotArea = 3;
inline constexpr int kOtherShotArea = 4;

// Where the scene's stage, pictures and run settings come from; filled by the
// player or by a test.
struct cGameSceneSource {
  data::cStage* working = nullptr;   // the working stage
  const data::cStage* pristine = nullptr;
  const data::cCharaDef* startHero = nullptr;  // the hero status saved at the start of the stage
  bool seedFixed = false;  // use `seed` instead of the millisecond timer
  uint32_t seed = 0;
  bool editorTestPlay = false;  // started by the editor, playing the stage directly
  bool directPlay = false;
  bool fromEditor = false;
  // The game's surface table (72 entries) and its descriptions; null: nothing
  // is loaded or drawn.
  std::vector<gfx::DDSURFACEDATA>* surfaces = nullptr;
  std::vector<gfx::DDSURFACEINFO>* infos = nullptr;
  gfx::cFont* font = nullptr;  // time display and caption line, status bar and messages
  gfx::cFont* smallFont = nullptr;  // the numbers over the status bar's HP and SP bars
  // The run's score so far (the status bar's first item); null: 0.
  const int* runScore = nullptr;
  bool projectSwitches = true;  // take the System.dat switches from the project
  // The project's tables and settings, and the run's common variables; null:
  // the world's empty stand-ins.
  const data::cDatabase* database = nullptr;
  const data::cSystemData* system = nullptr;
  const data::cCommonPalette* commonPalette = nullptr;
  std::vector<int32_t>* commonVariables = nullptr;
  int lives = kUnlimitedLives;
  // The run's replays: every attempt is recorded when `recordReplays` is set;
  // with `replayPlayback` the stage plays the deck's playback replay instead of
  // reading the pad. Null: neither.
  cReplayDeck* replays = nullptr;
  bool recordReplays = false;
  bool replayPlayback = false;
};

// Stage fields that the run around the stage reads.
enum eRunStageField : int {
  STG_CARRY_IN = 28,           // carried hero values given back at set-up, death resets applied
  STG_CARRY_OUT = 29,          // the hero's values handed on when the stage is cleared
  STG_AUTO_END = 31,           // the stage end goes on by itself, reading no key
  STG_RESULT_PICTURE = 34,     // the result picture fades in at the stage end
  STG_GAME_OVER_PICTURE = 35,  // the game-over picture is shown
  STG_STAGE_CAPTION = 32,      // the start caption with the part number is shown
  STG_SECOND_CAPTION = 33,     // the second start caption (the stage's name) is shown
};

// The pause menu's entries, in their order.
enum ePauseChoice : int { PAUSE_QUIT = 0, PAUSE_CONTINUE = 1, PAUSE_RETRY = 2, PAUSE_TO_MAP = 3, kPauseEntries = 4 };
// The retry menu's entries.
enum eRetryChoice : int { RETRY_AGAIN = 0, RETRY_TO_MAP = 1 };
inline constexpr int kNoChoice = -1;
// The result picture fades in by this step per frame; the stage end waits for the top.
inline constexpr int kResultStep = 4;
inline constexpr int kResultShown = 200;

class cGameScene;
class cHero;

// The run around the stage: what its turning points do and what the menus show
// and choose. The screens install them when they make the scene; an unset hook
// leaves the stage's own behaviour (a new run takes a life from the source's
// lives, the pause key closes the pause menu, a death retries at once, a clear
// or a game over fades out).
struct cRunHooks {
  std::function<void(cGameScene&)> newRun;                // entered from another scene
  std::function<void(cGameScene&)> stageSetUp;            // SetStage: the working stage is restored
  std::function<void(cGameScene&, cHero&)> heroCreated;   // SetStage: the hero exists
  std::function<void(cGameScene&)> stageReady;            // SetStage is done
  std::function<bool(cGameScene&)> takeLife;              // a death; false: game over
  std::function<void(cGameScene&)> afterDeath;            // a death with a life left
  std::function<bool(cGameScene&)> offerRetryMenu;        // after afterDeath
  std::function<void(cGameScene&)> stageCleared;          // the stage has just ended
  std::function<void(cGameScene&)> pauseOpened;
  std::function<int(cGameScene&)> pauseFrame;             // ePauseChoice or kNoChoice
  std::function<int(cGameScene&)> retryFrame;             // eRetryChoice or kNoChoice
  std::function<int(cGameScene&)> afterClear;             // the scene kind after a clear
  std::function<void(cGameScene&)> drawStageEnd;         // over the stage, every stage-end frame
  // Every stage-end frame once the result is shown (eStageEndHold); the flag:
  // the stage ends by itself.
  std::function<int(cGameScene&, bool)> stageEndFrame;
  std::function<void(cGameScene&)> drawGameOver;
  std::function<void(cGameScene&)> quit;                  // "しゅうりょう" in direct play
  std::function<void(cGameScene&)> fadedOut;              // the scene left towards ReturnKind()
  // The run's status as a replay stores it (taken when an attempt starts),
  // and a played-back replay's status put back at each of its set-ups.
  std::function<void(cGameScene&, data::cPlayStatus&)> runStatus;
  std::function<void(cGameScene&, const data::cPlayStatus&)> restoreRun;
  // The replay-save keys in play, pause, stage end and game over (never in
  // playback): true while the run's save dialog holds the stage, which is then
  // drawn frozen with `drawHeld` over it instead of running its phase.
  std::function<bool(cGameScene&)> replayKeys;
  std::function<void(cGameScene&)> drawHeld;
  std::function<int(cGameScene&)> captionNumber;          // the part number of the stage caption (1 unset)
};

// What the run does with a frame of the stage end (its ranking registration).
enum eStageEndHold : int {
  STAGE_END_GO_ON = 0,  // the stage end reads its keys as usual
  STAGE_END_HOLD = 1,   // the run holds the stage end this frame
  STAGE_END_LEAVE = 2,  // go on as confirmed (the run played its own sounds)
};

// Outcome of one step of the sub-step loop.
enum eLoopResult : int {
  LOOP_GO = 0,
  LOOP_STAGE_END = 1,  // the stage-end routine has to run
  LOOP_HERO_DIES = 2,  // stop the loop: the hero dies
  LOOP_RETURN = 3,     // PlayFrame returns at once
  LOOP_GRACE = 4,      // the rest of the frame's update is skipped; the frame is still drawn
};

class cNpcPass;
struct cBox;

// A picture shown by "ピクチャーの表示".
struct cShownPicture {
  int number = 0, id = 0;
  int place = PICPLACE_SCREEN;  // PICPLACE_SCREEN or PICPLACE_STAGE
  double x = 0, y = 0;          // its centre (its top-left corner with `corner`)
  int scale = 100;
  int framesLeft = 0;  // 0: until replaced or erased
  bool corner = false;
  bool keepInside = false;
  int followed = 0;  // serial of the character it moves with (0 none); x, y are then offsets from its centre
};

// A character effect that outlives its character (a death effect when the
// project does not keep dead characters in the list): the last sprite, at the
// world position it was drawn at, played to its end.
struct cEffectGhost {
  gfx::cCharaEffectRun run;
  gfx::cSpriteDraw sprite;  // screen position left for the draw
  double worldX = 0, worldY = 0;  // the sprite's top-left corner in world dots
};

// Who holds the game still (the message state's kind).
enum eFreezeKind : int {
  FREEZE_WAIT = 0,
  FREEZE_MESSAGE = 1,
  FREEZE_EFFECT = 2,
  FREEZE_PICTURE = 3,
  FREEZE_EXTRA_LIFE = 4,
};

// The end condition of the next freeze.
struct cMessageState {
  int kind = FREEZE_WAIT;
  int keyDelay = 0;    // frames before the confirm button counts
  int closeByKey = 0;  // 1: ends on a press of button 1; 0: on the countdown
  int countdown = 0;   // frames left
  int spare = 0;
};

class cGameScene final : public core::cScene {
 public:
  explicit cGameScene(core::cSceneManager& manager);
  ~cGameScene() override;

  void Frame() override;
  void Begin() override;
  void FadeIn() override;
  void FadeOut() override;

  void SetSource(const cGameSceneSource& source);
  const cGameSceneSource& Source() const { return m_source; }
  void SetStage(bool bLoadStage, bool bFromStart);
  void PlayFrame();
  void DrawStage(bool bPlaying, bool bFrozen, bool bTimeWarning, bool bCaption);

  int Phase() const { return m_nPhase; }
  core::cSceneManager& Manager() { return m_manager; }
  void SetPhase(int phase) { m_nPhase = phase, m_nSubState = 0; }
  cStageWorld& World() { return m_world; }
  uint32_t Seed() const { return m_nSeed; }
  int TimeLeft() const { return m_world.m_nTimeLeft; }
  int NoTimeLimit() const { return m_world.m_nNoTimeLimit; }
  int FrameCounter() const { return m_nFrameCounter; }
  int PlayTime() const { return m_nPlayTime; }
  int Lives() const { return m_world.m_nLives; }
  bool RemoveFlag(int kind) const { return kind >= 0 && kind < 3 && m_abRemove[kind] != 0; }
  int ReturnKind() const { return m_nReturnKind; }
  int HeroDeaths() const { return m_nHeroDeaths; }
  long long Draws() const { return m_nDraws; }  // stage pictures drawn, for tests
  // Bitmap effects, the screen effect and tint, and the character effects' scratch.
  cStageEffects& Effects() { return m_effects; }
  // Effects stand still in every draw (the gallery draws chosen points of their timers).
  bool m_bHoldEffects = false;
  // Draws the stage's background layers over the whole picture (the blink of a screen effect).
  void DrawBackgroundOnly();

  // Removes an ordinary character at once; every pass over the character list
  // that is running skips it from then on.
  void RemoveNpc(cNpc* npc);
  // Removes a dead character; its death effect, when one runs, goes on in the
  // character-effect list.
  void RemoveDead(cNpc* npc);
  const std::list<cEffectGhost>& CharaEffectList() const { return m_charaEffectList; }
  // "ピクチャーの表示" run by `c` with the command's parameters.
  void ShowPicture(cChara& c, const std::vector<int>& params);
  const std::list<cShownPicture>& ShownPictures() const { return m_pictures; }
  // The top-left corner on the screen of a shown picture drawn w x h dots now;
  // false when the character it moves with has gone.
  bool PicturePlace(const cShownPicture& s, int w, int h, int& x, int& y);
  // The character's body box overlaps the screen.
  bool OnScreen(const cChara& c) const;

  // The pressed-keys word of this frame; set by the runner or the input layer.
  uint32_t m_nInputWord = 0;
  // The space bar (pause key) went down this frame.
  bool m_bPauseKey = false;
  // The confirm key went down this frame (game-over caption).
  bool m_bConfirmKey = false;
  // The pad words that went down this frame (menus).
  uint32_t m_nInputNow = 0;
  cRunHooks m_run;
  // Where the stage-end presentation stands (0..kResultShown).
  int ResultCounter() const { return m_nResultCounter; }
  // The menus mark a key press as used, so that play ignores it until released.
  void ConsumeInput() { m_nInputConsumed = 1; }
  // Sets the stage up again for a retry and shows the start caption.
  void Retry();
  // Fades out towards `kind`.
  void LeaveTo(int kind);
  // Called at the start of every Frame() and at its end, after the frame's
  // update and draw (the stage runner's input and trace).
  std::function<void(cGameScene&)> m_beforeFrame;
  std::function<void(cGameScene&)> m_afterFrame;
  // A played-back replay has come to an end (eReplayEnd) and starts again;
  // called before anything of the next round is drawn.
  std::function<void(cGameScene&, int)> m_replayEnded;
  bool ReplayPlayback() const { return m_source.replays && m_source.replayPlayback; }

  // Holds the whole game still inside the command that asks for it: frozen
  // frames are shown until the countdown has run out, then the command goes on.
  void Freeze(int countdown);
  // Sets the end condition of the next freeze; a freeze closed by the confirm
  // button ignores it for its first frames unless it follows another message.
  void SetMessageState(int kind, bool byKey, int countdown, bool followUp);
  // Holds the game still until the message state says the freeze is over.
  void RunFreeze();
  // The scene's part of one frozen frame: the key delay, the confirm button
  // (pressed this frame on the freeze's own copy of the pad) or the countdown,
  // and the stage drawn frozen while it lasts. False: the freeze is over
  // (nothing drawn).
  bool FrozenFrame(bool bConfirmPressed = false);
  bool QuitRequested() const { return m_nQuitRequest != 0; }
  // Runs the frozen frames (the player: on thPause, each paced, with its own
  // input, and presented); each calls FrozenFrame until it returns false.
  // Unset, the frozen frames run one after the other at once, and a freeze
  // that waits for the confirm button sees it pressed once its delay is over.
  std::function<void(cGameScene&)> m_runFreeze;
  const cMessageState& MessageState() const { return m_message; }
  // The pad the replay-save keys read while the game is held: the freeze's own
  // copy (the run's pad is not sampled then). Null outside a freeze.
  input::cInputState* m_pFrozenPad = nullptr;

  // "メッセージ" of a character (the follow-up flag: it directly follows another
  // message of the same flow or event list).
  void RunMessageCommand(cChara& c, const cMessageArgs& args, const std::string& text, bool followUp);
  // The extra-life symbol rising over the hero while the game is held still.
  void ExtraLife();
  cPopupList& Popups() { return m_popups; }
  // The status bar's values now.
  cStatusValues StatusValuesNow() const;

 private:
  friend class cNpcPass;
  using Handler = void (cGameScene::*)();
  void PhaseReady();
  int StartCaptions(std::array<int, 2>& out);
  void DrawStartCaption(int caption);
  void PhasePlay() { PlayFrame(); }
  void PhasePause();
  void PhaseStageEnd();
  void PhaseRetryMenu();
  void PhaseGameOver();
  void EnterPhase(int phase);
  bool LoadPictures();
  void InstallHooks();

  // set-up steps
  void EmptyLists();
  void RestoreWorkingStage();
  void SetUpScrollAxes();
  bool BuildBlockMap();
  void CreateHero();
  void PlaceCharacters();
  void SetSubStepMarks();
  void StageStartTriggers();
  void StartMusic(bool bFromStart);
  void StartReplayAttempt();
  void ReplayRoundOver(int end);

  // play
  eLoopResult SubStep(int u);
  void StageEnd();
  void HeroDeath();
  void SettleHeroDeath();
  bool TakeLife();
  void ActivationPass();
  void Lifetimes();
  eLoopResult HeroSubStep();
  eLoopResult HeroDead(const char* line);
  eLoopResult CharaRoutine(cNpc& npc);
  eLoopResult DeathRoutine(cNpc& npc);
  eLoopResult ResolvePendingStatus();
  eLoopResult CharacterPass(bool blockCharas);
  void RemovalAreas();
  bool OutsideArea(const cChara& c, const data::cStageRect& r) const;
  bool OutsideArea(const cBox& b, bool onScreen, const data::cStageRect& r) const;
  bool OnScreen(const cBox& b) const;
  void ShotPass(int u);
  void PlaceItems(const std::vector<bool>& used);

  // drawing
  void DrawLayers(bool front, bool bFrozen);
  void DrawBlocks(int layer);
  void DrawChara(cChara& c, bool bFrozen);
  void DrawShot(const cShot& s);
  void DrawSword(const cShot& s);
  void DrawItem(const cItem& item);
  void SortForDrawing(bool allLayers);
  void DrawLayerPass(int z, bool allLayers, bool bFrozen);
  void InstallEffectHooks();
  bool FadeStep(bool out);
  // The character's sprite as drawn now (false when it has none).
  bool SpriteOf(cChara& c, int picture, gfx::cSpriteDraw& out) const;
  void DrawMark(const cChara& c, gfx::DDSURFACEDATA* back);
  void DrawCharaEffectList();
  void DrawSpotlight();
  void DrawPictures();
  gfx::DDSURFACEDATA* PictureSheet(int number);
  void ReleasePictureSheets();
  // Where the picture families find their sheets.
  cPictureSources Pictures() const;
  void DrawTime(bool bTimeWarning);
  void DrawCaption();
  void DrawPopups(bool bFrozen);
  void DrawStatusBar();
  cPopupView PopupView();
  void AddItemPopUp(cChara& taker, const data::cItemDef& item);
  gfx::DDSURFACEDATA* Surface(int entry) const;

  int m_nPhase = -1;
  int m_nSubState = 0;
  std::array<Handler, 8> m_aPhase{};
  int m_nSavedPhase = 0, m_nSavedSubState = 0;
  cStageWorld m_world;
  cGameSceneSource m_source;
  cSwordSheets m_swordSheets;
  cExtraSheets m_extraSheets;
  int m_nQuitRequest = 0;
  cMessageState m_message;
  cPopupList m_popups;
  std::vector<std::string> m_hudReported;  // HUD pictures reported missing, one line each
  cStatusBarCache m_statusBar;
  int m_nSecondCounter = 0;
  int m_nFramesPlayed = 0, m_nPlayTime = 0;
  int m_nCaption[2]{};
  uint32_t m_nSeed = 0;
  int m_nInputConsumed = 0;
  int m_abRemove[3]{};
  int m_nFrameCounter = 0;
  std::array<int, 5> m_anRankPos{}, m_anRankValue{};
  int m_nRanked = 0, m_nResultOption = 0;
  int m_nReturnKind = 0;
  int m_nFadeCount = 0;
  int m_nResultCounter = 0;
  long long m_nDraws = 0;
  int m_nHeroDeaths = 0;
  bool m_bDeathSettled = false;
  bool m_bTimeUp = false;      // the hero's death came from the time limit
  bool m_bReplayEnded = false; // this round of the played-back replay has reported its end
  bool m_bSettlePending = false;
  std::array<double, 16> m_adLayerOffset{};  // auto-scroll offsets of the background layers, x/y pairs
  std::vector<cNpcPass*> m_passes;           // passes over the character list now running
  // Lists of finished passes, handed to the next ones so that a frame allocates none.
  std::vector<std::vector<std::pair<int, cNpc*>>> m_passListPool;
  std::array<std::vector<cNpc*>, kZLayers> m_drawLayers;  // this draw's characters by Z layer
  cStageEffects m_effects;
  std::list<cEffectGhost> m_charaEffectList;
  std::list<cShownPicture> m_pictures;
  // The picture table's bitmaps, loaded on first use; a failed one is not tried again.
  struct cPictureSheet {
    gfx::DDSURFACEDATA sd;
    bool tried = false;
  };
  std::vector<cPictureSheet> m_pictureSheets;
  bool m_bReplayKeysHeld = false;  // the replay-save keys held the last frozen frame
  bool m_bEffectsAdvance = true;  // this draw moves the effects' timers on (not in the pause menu)
};

}  // namespace m4::stage

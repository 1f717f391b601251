#pragma once
// The run-time world of one stage: the working stage, its physics, the block
// map, the camera, the hero and the other characters. The game scene owns one;
// tests and the stage runner build one directly. Characters keep a reference
// to the world they live in and look each other up by serial number.
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/crt_random.h"
#include "input/input_state.h"
#include "data/stage.h"
#include "stage/background_layer.h"
#include "stage/block_map.h"
#include "stage/scroll_axis.h"

namespace m4::data {
class cCommonPalette;
class cDatabase;
class cSystemData;
}  // namespace m4::data

namespace m4::behaviour {
struct cFlowInst;
struct cRunCmd;
}  // namespace m4::behaviour

namespace m4::stage {

class cChara;
class cHero;
class cNpc;
class cShot;
class cItem;

inline constexpr int kSystemSwitches = 86;
inline constexpr int kGroups = 8;
inline constexpr int kUnlimitedLives = 999999;
// The most objects the lists hold: a summon or a shot beyond them is refused.
inline constexpr size_t kMaxCharas = 2048;
inline constexpr size_t kMaxShots = 4096;
inline constexpr size_t kMaxItems = 1024;

// Triggers raised by the stage code (labels in the flow editor).
enum eTrigger : int {
  TRG_ALWAYS = 0,
  TRG_BODY_HIT_POWER = 1,
  TRG_DAMAGED = 2,
  TRG_IMPACT = 3,
  TRG_KNOCKED_BACK = 4,
  TRG_DIED = 5,
  TRG_TOUCH_CHARA = 6,
  TRG_TOUCH_BLOCK_CHARA = 7,
  TRG_RIDING = 8,
  TRG_SHOT_HIT = 9,
  TRG_TOUCH_ITEM = 10,
  TRG_TOUCH_BLOCK = 11,
  TRG_TOUCH_BLOCK_SIDE = 12,
  TRG_WALL_LEFT = 13,
  TRG_WALL_RIGHT = 14,
  TRG_TOUCH_BLOCK_VERT = 15,
  TRG_CEILING = 16,
  TRG_LANDED = 17,
  TRG_RIDDEN_BY_HERO = 18,
  TRG_RIDDEN = 19,
  TRG_PARENT_BODY_HIT = 20,
  TRG_PARENT_DAMAGED = 21,
  TRG_PARENT_IMPACT = 22,
  TRG_PARENT_KNOCKED = 23,
  TRG_CHILD_TOUCHED = 24,
  TRG_STAGE_START = 25,
  TRG_COUNT = 27,
};

// Physics of the stage, from its derived fields.
struct cPhysics {
  int subSteps = 1;
  double dSubSteps = 1;
  double frictionDivisor = 1;
  double gravity = 1;
  double maxSpeed = 6;
  int landDelay = 8;
  double constant = 1;  // stage field 21

  static cPhysics From(const data::cStage& stage);
};

// The parameters of a message command ("メッセージ"), in their order.
inline constexpr int kMessageParams = 19;
using cMessageArgs = std::array<int32_t, kMessageParams>;

// What the behaviour engine and the other subsystems plug into the world.
// Every hook may be empty; the stage code then does nothing at that point.
struct cWorldHooks {
  // RaiseTrigger(chara, trigger, other)
  std::function<void(cChara&, int, cChara*)> raiseTrigger;
  // RunFlows(chara, dying): the flows of one sub-step; false when the
  // character died during a flow that is not a death flow.
  std::function<bool(cChara&, bool)> runFlows;
  std::function<void(cChara&)> resetFlowFrame;
  // Appearance conditions of a character (true when they hold).
  std::function<bool(cChara&)> appearance;
  // A block's appearance conditions against the hero.
  std::function<bool(const cBlockCell&)> blockAppearance;
  // A block's item applied to the hero: 0 go on, 1 stage ends, 2 hero died.
  std::function<int(cHero&, const cBlockCell&)> blockItem;
  // A held item handed to the hero when its holder dies: 1 when it ends the stage.
  std::function<int(cHero&, cNpc&)> giveHeldItem;
  // An item of the common (0) or stage (1) palette given to the hero by a
  // command: 0 go on, 1 stage ends, 2 hero died.
  std::function<int(cHero&, int, int)> takeItem;
  // An item's command list run on the hero: 0 go on, 1 stage ends, 2 hero died.
  std::function<int(cHero&, std::vector<data::cFlowCmd>&)> itemCommands;
  // An item's appearance conditions against the hero (true when they hold).
  std::function<bool(cItem&)> itemAppearance;
  // A taken item's picture shown over the hero (the status window's pop-up list).
  std::function<void(cHero&, const data::cItemDef&)> itemPopUp;
  // "ゲームウエイト": the whole game held still for `frames` frames, inside the
  // command; it goes on when this returns.
  std::function<void(int frames)> gameWait;
  // "メッセージ" run by a character: its parameters, its text (CP932), and
  // whether it directly follows another message of the same run (then it opens
  // at full size, without the opening sound and the key delay).
  std::function<void(cChara&, const cMessageArgs&, const std::string&, bool)> message;
  // A music request (the stage's own at set-up, or a command's): BGM number
  // and the option handed to the music player with it.
  std::function<void(int, int)> playMusic;
  // Sound requests (system sound numbers; project sounds are s + 16).
  std::function<void(int)> playSound;
  // Debug-log lines ("Dead 1", "MoveX() ...").
  std::function<void(const std::string&)> debugLog;
  // A character effect started on a character (start effect, or the death
  // animation when `death` is set): effect number, list source, value.
  std::function<void(cChara&, int, int, int, bool)> charaEffect;
  // A bitmap effect shown where a body hit lands (effect number, world x, y).
  std::function<void(int, double, double)> hitEffect;
  // "エフェクトの実行": bitmap effect, world x, y of its centre, scale in
  // percent, and whether the game is held until it has played.
  std::function<void(int, double, double, int, bool)> effectObject;
  // "キャラエフェクトの実行" on a character and "画面エフェクトの実行": table
  // entry, play mode (gfx::ePlayMode), held until the end.
  std::function<void(cChara&, int, int, bool)> charaEffectCommand;
  std::function<void(int, int, bool)> screenEffect;
  // "画面の色を変更": red, green, blue and the strength of the tint in percent.
  std::function<void(int, int, int, int)> screenTint;
  // "ピクチャーの表示": the command's parameters (ePictureParam), run by a character.
  std::function<void(cChara&, const std::vector<int>&)> showPicture;
};

// The parameters of "ピクチャーの表示", by index (chosen here: the command's
// items in their order, then where and how long the picture shows).
enum ePictureParam : int {
  PICP_NUMBER = 0,   // entry of the picture table
  PICP_ID = 1,       // a picture shown with the same ID (above 0) replaces it
  PICP_X = 2,        // dots
  PICP_Y = 3,
  PICP_SHIFT_X = 4,  // dots added to the position
  PICP_SHIFT_Y = 5,
  PICP_SCALE = 6,    // percent; 0 = 100
  PICP_PLACE = 7,    // ePicturePlace
  PICP_TIME = 8,     // tenths of a second; 0 = until replaced or erased
  PICP_ERASE = 9,    // nonzero: the picture of this ID is taken away instead
  PICP_HOLD = 10,    // nonzero: the game is held still while the picture shows; it goes when the hold ends
  PICP_CLOSE_BY_KEY = 11,  // a held picture closes on the confirm button (also when it has no time)
  PICP_UNIT = 12,    // ePictureUnit of X and Y
  PICP_CORNER = 13,  // nonzero: the point is the picture's top-left corner instead of its centre
  PICP_KEEP_INSIDE = 14,  // nonzero: the picture is kept on the screen, below the status bar
  PICP_FOLLOW = 15,  // nonzero, placed on the character: it moves with it and goes with it
  kPictureParams = 16,
};
// Units of a picture's X and Y.
enum ePictureUnit : int { PICUNIT_DOTS = 0, PICUNIT_BLOCKS = 1 };
// Where a picture's position counts from; the picture's centre goes there.
enum ePicturePlace : int {
  PICPLACE_SCREEN = 0,  // (X, Y) on the screen
  PICPLACE_STAGE = 1,   // (X, Y) in the stage, moving with it
  PICPLACE_CHARA = 2,   // the centre of the character that shows it, where it is then
};

// What the last "ステージクリア" asked the run for: how it goes on (0 the next
// stage, 1 the part `number`, 2 the file `path`, 3 the world is cleared), where
// the hero stands on the world map afterwards and where the next stage puts it.
struct cClearRequest {
  bool made = false;
  int kind = 0;
  int number = 0;
  std::string path;
  bool mapMove = false;
  int mapX = 0, mapY = 0;
  bool entryOverride = false;
  int entryX = 0, entryY = 0, entryFacing = 0;  // facing: 0 left, 1 right
};

class cStageWorld {
 public:
  cStageWorld();
  ~cStageWorld();
  cStageWorld(const cStageWorld&) = delete;
  cStageWorld& operator=(const cStageWorld&) = delete;

  // System.dat numeric field n (1-based); nonzero = the project switch is set.
  bool Switch(int n) const { return n >= 1 && n <= kSystemSwitches && m_aSystem[n - 1] != 0; }
  void SetSwitch(int n, int32_t v) {
    if (n >= 1 && n <= kSystemSwitches) m_aSystem[n - 1] = v;
  }
  // Copies the project settings' numeric fields.
  void LoadSwitchesFrom(const data::cSystemData& system);

  // The project's tables and settings; a world built without them (a test of
  // single routines) reads empty ones.
  const data::cDatabase& Db() const;
  const data::cSystemData& System() const;
  const data::cCommonPalette& CommonPalette() const;
  // The run's common variables, kept by the run between stages; a world that was
  // given none keeps its own.
  std::vector<int32_t>& CommonVariables() { return m_pCommonVariables ? *m_pCommonVariables : m_ownCommonVariables; }

  // Characters by serial number (0 = none); null when it is gone.
  cChara* FindChara(int serial);
  // Shots: added to the shot list and their group's list; removed from both.
  cShot* AddShot(std::unique_ptr<cShot> shot);
  void RemoveShot(cShot* shot);
  int NextShotSerial() { return ++m_nShotSerial; }
  // Items on the map (not held), appended to the item list; null when the
  // list is full.
  cItem* AddItem(std::unique_ptr<cItem> item);
  void RemoveItem(cItem* item);
  // One report-log line per kind of bad reference (a definition, sword, palette
  // or item number past its table), naming the stage and the character.
  void ReportBadReference(const char* kind, const cChara& c, int number);
  // Serial numbers start at 1, so that 0 can mean "no character".
  int NextCharaSerial() { return ++m_nCharaSerial; }
  void PlaySound(int n);
  void DebugLog(const std::string& line);
  void RaiseTrigger(cChara& c, int trigger, cChara* other = nullptr) {
    if (hooks.raiseTrigger) hooks.raiseTrigger(c, trigger, other);
  }
  // Takes a character out of its group list and the character list (null-safe
  // for the hero, which is never removed); references to it are cleared first.
  void RemoveChara(cNpc* npc);
  // Builds the group lists from the hero and the character list.
  void RebuildGroups();
  // The block characters of the character list, gathered once per sub-step so
  // that every character's block-character test does not walk the whole list.
  // Without a gathering (tests that drive single routines) the list is walked.
  void GatherBlockCharas();
  void ForgetBlockCharas() {
    m_blockCharas.clear();
    m_bBlockCharasValid = false;
  }
  const std::vector<cChara*>* BlockCharas() const { return m_bBlockCharasValid ? &m_blockCharas : nullptr; }
  // The character's body box overlaps the screen.
  bool OnScreen(const cChara& c) const;
  // The block judged for a character (0 passable, 1 solid, 2 lethal to the hero).
  // Inline for the common blocks without conditions: every edge test judges.
  int Judge(const cBlockCell& cell, int group) const {
    if (cell.Empty()) return 0;
    const data::cBlock& b = cell.block;
    if (!b.m_Conds.empty() && !(b.m_nAppearOnce && cell.appeared)) return JudgeConditional(cell, group);
    return b.m_nPassGroup == group ? 0 : b.m_nSolidity;
  }
  // Judge for a block whose appearance conditions are still to be asked.
  int JudgeConditional(const cBlockCell& cell, int group) const;

  data::cStage* m_pStage = nullptr;  // the working stage
  const data::cDatabase* m_pDatabase = nullptr;
  const data::cSystemData* m_pSystem = nullptr;
  const data::cCommonPalette* m_pCommonPalette = nullptr;
  std::vector<int32_t>* m_pCommonVariables = nullptr;
  // The game's random numbers in the stage, seeded at set-up.
  core::cCrtRandom m_random;
  cPhysics m_phys;
  std::array<int32_t, kSystemSwitches> m_aSystem{};
  cBlockMap m_map;
  cScrollAxis m_scroll[2];
  std::vector<std::unique_ptr<cHero>> m_heroes;  // exactly one
  std::list<std::unique_ptr<cNpc>> m_charas;     // in creation order
  std::array<std::vector<cChara*>, kGroups> m_groups;
  std::list<std::unique_ptr<cShot>> m_shots;  // in launch order
  std::array<std::vector<cShot*>, kGroups> m_shotGroups;
  // Copies of group lists that the hit tests walk while a death's flows may
  // change the lists; kept here so that a frame allocates nothing.
  struct cHitScratch {
    std::vector<cChara*> first, second;  // body hits
    std::vector<cShot*> shots;           // shot hits
    std::vector<cChara*> targets;
  } m_hitScratch;
  std::list<std::unique_ptr<cItem>> m_items;  // placed and summoned items, in creation order
  std::vector<int> m_heroTouching;            // serials of the take-any-time items the hero is touching
  std::array<uint8_t, data::kWakeUpNumbers> m_wakeUp{};
  std::vector<int> m_variables;  // 1000 stage variables

  int m_nCurrentSubStep = 0;  // 1-based within the frame
  int m_nSubStepCounter = 0;
  std::vector<int> m_subStepMarks;
  int m_nCharaSerial = 0;
  int m_nItemSerial = 0;
  int m_nShotSerial = 0;
  cChara* m_pCurrentChara = nullptr;  // the character whose flows run
  behaviour::cFlowInst* m_pCurrentFlow = nullptr;  // its flow instance being stepped
  behaviour::cRunCmd* m_pCurrentCmd = nullptr;     // and the command being executed
  // The first player's pad as the stage sees it: histories and event logs
  // for the key sequences, the direction number for "入力方向".
  input::cPadHistory m_input;
  int m_nPendingStatus = 0;
  // Message commands shown so far by the event command list that runs (every
  // one after the first follows another); -1 outside an event list.
  int m_nEventListMessages = -1;
  int m_nStageEndRequest = 0;
  cClearRequest m_clearRequest;  // emptied at set-up
  int m_nStageScore = 0;
  // The stage timer in seconds; it does not run (and reads 999) without a time limit.
  int m_nTimeLeft = 999;
  int m_nNoTimeLimit = 1;
  // Lives left in the run; the run's progress hands them to the scene, which
  // takes one per death. kUnlimitedLives when the mode has no limit.
  int m_nLives = kUnlimitedLives;
  int m_nBlockItemCooldown = 0;
  // Background layers hidden by "背景の変更"; all shown again at set-up.
  std::array<uint8_t, kBackgroundLayers> m_abLayerHidden{};

  cWorldHooks hooks;
  // Requests of the current frame, for the trace; the scene clears them.
  std::vector<int> m_frameSounds;
  std::vector<std::string> m_frameLog;
  // The common and stage variables as the frame began, kept only while a
  // trace asks which of them the frame changed.
  bool m_bTrackVariables = false;
  std::vector<int32_t> m_frameStartCommon, m_frameStartStage;

  cHero* Hero() { return m_heroes.empty() ? nullptr : m_heroes.front().get(); }

 private:
  std::vector<int32_t> m_ownCommonVariables;
  std::vector<cChara*> m_blockCharas;
  bool m_bBlockCharasValid = false;
  std::vector<std::string> m_reportedKinds;  // bad-reference kinds already reported

 public:
};

}  // namespace m4::stage

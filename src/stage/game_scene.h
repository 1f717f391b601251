#pragma once
// The scene in which a stage is played: its phases, stage set-up, one frame
// of play and the layered drawing of the stage.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/scene.h"
#include "stage/world.h"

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

// Where the scene's stage and input come from; filled by the player or by the
// stage runner.
struct cGameSceneSource {
  data::cStage* working = nullptr;   // the working stage
  const data::cStage* pristine = nullptr;
  const data::cCharaDef* startHero = nullptr;  // the hero status saved at the start of the stage
  bool seedFixed = false;  // use `seed` instead of the millisecond timer
  uint32_t seed = 0;
  bool editorTestPlay = false;  // started by the editor, playing the stage directly
  bool directPlay = false;
};

class cGameScene final : public app::cScene {
 public:
  explicit cGameScene(app::cSceneManager& manager);
  ~cGameScene() override;

  void Frame() override;
  void Begin() override;
  void FadeIn() override;
  void FadeOut() override;

  void SetSource(const cGameSceneSource& source) { m_source = source; }
  void SetStage(bool bLoadStage, bool bFromStart);
  void PlayFrame();
  void DrawStage(bool bPlaying, bool bFrozen, bool bTimeWarning, bool bCaption);

  int Phase() const { return m_nPhase; }
  cStageWorld& World() { return m_world; }
  uint32_t Seed() const { return m_nSeed; }
  int TimeLeft() const { return m_nTimeLeft; }
  int FrameCounter() const { return m_nFrameCounter; }

  // The pressed-keys word of this frame (the input of Part of the behaviour
  // engine reads it later); set by the runner or the input layer.
  uint32_t m_nInputWord = 0;

 private:
  void PhaseReady();
  void PhasePlay() { PlayFrame(); }
  void PhasePause();
  void PhaseStageEnd();
  void PhaseRetryMenu();
  void PhaseGameOver();
  void StageEnd();
  void HeroDeath();
  void SettleHeroDeath();
  void ActivationPass();
  // The character routine; returns false when PlayFrame must return at once.
  bool CharaRoutine(cNpc& npc, bool& stopLoop);
  bool HeroSubStep(bool& stopLoop);
  bool ResolvePendingStatus();
  void RemovalAreas();
  bool OutsideArea(const cChara& c, const data::cStageRect& r) const;

  int m_nPhase = -1;
  int m_nSubState = 0;
  std::array<std::function<void()>, 8> m_aPhase;
  int m_nSavedPhase = 0, m_nSavedSubState = 0;
  cStageWorld m_world;
  cGameSceneSource m_source;
  int m_nQuitRequest = 0;
  int m_nNoTimeLimit = 0, m_nTimeLeft = 999, m_nSecondCounter = 0;
  int m_nFramesPlayed = 0, m_nPlayTime = 0;
  int m_nCaption[2]{};
  uint32_t m_nSeed = 0;
  int m_nInputConsumed = 0;
  int m_abRemove[3]{};
  int m_nFrameCounter = 0;
  std::array<int, 5> m_anRankPos{}, m_anRankValue{};
  int m_nReturnKind = 0;
  std::array<double, 16> m_adLayerOffset{};  // auto-scroll offsets of the background layers, x/y pairs
};

// The game scene the manager runs, or null.
cGameScene* CurrentGameScene();
void SetCurrentGameScene(cGameScene* scene);

}  // namespace m4::stage

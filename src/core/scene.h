#pragma once
// Scenes: one object per screen of the game. Every scene but the stage is run
// as a table of phases whose first entry fades in and whose last fades out.
#include <cstdint>
#include <functional>
#include <vector>

namespace m4::core {

class cSceneManager;

// The colour a scene clears the screen with when its fade-out ends (palette
// entry 0 is the transparent colour, which must never be shown).
inline constexpr std::uint32_t kFadeClearColour = 16;

// The music slot of the stage, whose requests carry a BGM number.
inline constexpr int kStageMusicSlot = 4;

enum eSceneKind : int {
  SCENE_TITLE = 0,
  SCENE_WORLDMAP = 1,
  SCENE_MAPMENU = 2,
  SCENE_CHALLENGE = 3,
  SCENE_GAME = 4,
  SCENE_OPTION = 5,
  SCENE_KINDS = 6,
};

// One frame of a scene fade through the display's palette fade, from or to
// black, over `length` frames (ten frames of ten degrees at the usual length of
// 10); true on its last frame. `count` counts the frames of this fade (0 before
// its first; the caller sets it back to 0 when the fade is over). Without a
// display the fade is only counted.
bool SceneFadeStep(int& count, int length, bool out);

class cScene {
 public:
  explicit cScene(cSceneManager& manager) : m_manager(manager) {}
  virtual ~cScene() = default;
  virtual void Frame() {}
  virtual void Begin() {}
  virtual void FadeIn() {}
  virtual void FadeOut() {}

 protected:
  cSceneManager& m_manager;
};

// The common frame of the menu-like scenes: input, Begin on the first frame, then
// the current phase.
class cPhasedScene : public cScene {
 public:
  cPhasedScene(cSceneManager& manager, int ownKind);
  void Frame() override;
  // Fade phases over the manager's fade length through the display's palette
  // fade. The brightness (0..256) follows the same frames, for scenes that draw
  // it themselves.
  void FadeIn() override;
  void FadeOut() override;

  int Phase() const { return m_nPhase; }
  int Brightness() const { return m_nBrightness; }

 protected:
  // Sets the scene's own phases; the table becomes FadeIn, own..., FadeOut.
  void SetPhases(std::vector<std::function<void()>> ownPhases);
  int LastPhase() const { return static_cast<int>(m_aPhase.size()) - 1; }
  // Draws the scene's picture; called by the fade phases.
  virtual void Draw() {}
  // Starts the fade-out towards `kind`.
  void LeaveTo(int kind);

  int m_nOwnKind;
  int m_nPhase = -1;
  int m_nSubState = 0;
  int m_nFadeCount = 0;
  int m_nBrightness = 0;
  std::vector<std::function<void()>> m_aPhase;
};

}  // namespace m4::core

#pragma once
// The stage run flow: what the game scene's turning points do to the run's
// progress (lives, scores, carried values, the stage-start snapshot), the
// pause and retry menus, the stage-end and game-over pictures, and the scene
// that follows a clear in each mode.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screens/game_progress.h"

namespace m4::data {
class cOption;
class cSystemData;
class cWorldMap;
}  // namespace m4::data
namespace m4::input {
class cInputState;
}
namespace m4::gfx {
class cFont;
struct DDSURFACEDATA;
struct cWindowStyle;
}  // namespace m4::gfx
namespace m4::stage {
class cGameScene;
}

namespace m4::screens {

using gfx::cWindowStyle;

// What the run flow is given by the program around it.
struct cRunContext {
  cGameProgress* progress = nullptr;
  const data::cSystemData* system = nullptr;
  const data::cWorldMap* worldMap = nullptr;  // its start position, where a completed story goes back to
  // Loads a stage file into the stage the scene plays (with `newest`, its
  // newest revision); false after the failure has been shown.
  std::function<bool(const std::string& file, bool newest)> loadStage;
  std::function<void()> closeProgram;  // direct play's "しゅうりょう"
  std::function<void()> saveChallenge;
  gfx::cFont* font = nullptr;
  std::vector<gfx::DDSURFACEDATA>* surfaces = nullptr;
  // The pad (typed names, function keys) and the options (ranking registration
  // mode and name); null: no registration.
  input::cInputState* pad = nullptr;
  data::cOption* option = nullptr;
  // Runs the ranking display's own frames while the stage waits: each frame
  // the loop samples its own copy of the pad and hands `frame` the pad bits
  // that went down; it ends when `frame` returns false (or the program quits).
  // Unset, the display ends on its first frame as if confirmed.
  std::function<void(const std::function<bool(uint32_t pressedNow)>& frame)> runRankingLoop;
  // The player's own texts in English (System.ini "English").
  bool english = false;
  // Puts the mouse pointer on a point of the picture (a dialog's default button).
  std::function<void(int x, int y)> movePointer;
};

// A menu of the stage: entries that may be hidden, a cursor that skips them.
class cStageMenu {
 public:
  void Open(std::vector<std::string> texts, std::vector<bool> shown, int cursor);
  // One frame of input (the pad bits that went down): the entry confirmed,
  // kCancelled, or -1.
  int Step(uint32_t pressedNow, bool cancellable);
  // A window of the shown entries centred on `centreX`, with the box cursor
  // (16 x 16 at (64, 0) of `accessory`) before the chosen one.
  void Draw(const cWindowStyle& style, gfx::DDSURFACEDATA* accessory, int centreX, int top) const;
  int Cursor() const { return m_nCursor; }
  bool Shown(int i) const { return i >= 0 && i < static_cast<int>(m_shown.size()) && m_shown[static_cast<size_t>(i)]; }
  static constexpr int kCancelled = -2;
  // Sounds the last Step asked for (cursor, confirm, cancel), in order.
  std::vector<int> m_sounds;

 private:
  std::vector<std::string> m_texts;
  std::vector<bool> m_shown;
  int m_nCursor = 0;
};

// Whether the pause menu shows entry `choice` (ePauseChoice) in this run.
bool PauseEntryShown(const cGameProgress& p, const data::cSystemData& sys, int choice);

// Installs the run flow's hooks into a new game scene. `ctx` outlives it.
void InstallRunFlow(stage::cGameScene& scene, const cRunContext& ctx);

// Starts a free-play run (or, with `direct`, direct play) of one stage file:
// mode, stage 1 part 1, lives by the free-play settings (unlimited in direct play).
bool StartFreeStage(const cRunContext& ctx, const std::string& path, bool newest, bool direct);

}  // namespace m4::screens

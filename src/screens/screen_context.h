#pragma once
// What the screens around the stage are handed: the project's settings and
// map, the pad, the menu cursors, the pictures and fonts, the run's progress,
// and the services of the program around them (stage
// loading, free play, the clock of saves). Files are found through the
// project's path table (data/project_files.h). Filled by the player or by a test; every pointer
// outlives the scenes, and a null one (or an unset service) leaves its part out.
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/system_data.h"
#include "data/user_data.h"
#include "data/world_map.h"
#include "input/input_state.h"
#include "screens/game_progress.h"
#include "screens/dialog.h"
#include "screens/menu.h"

namespace m4::gfx {
struct DDSURFACEDATA;
struct DDSURFACEINFO;
class cFont;
}  // namespace m4::gfx

namespace m4::screens {

struct cScreenContext {
  const data::cSystemData* system = nullptr;
  const data::cWorldMap* worldMap = nullptr;
  input::cInputState* pad = nullptr;
  cMenuStack* menus = nullptr;
  // The game's surface table (72 entries) and its descriptions.
  std::vector<gfx::DDSURFACEDATA>* surfaces = nullptr;
  std::vector<gfx::DDSURFACEINFO>* infos = nullptr;
  gfx::cFont* font = nullptr;  // the second screen font: boxes, lists, names
  // The run's progress (the story saves and the challenge file hold it).
  cGameProgress* progress = nullptr;

  // Loads a stage for play (a project path, Shift-JIS; with `newest` its newest
  // revision) into the run's working stage; false after the message that says why.
  std::function<bool(const std::string& path, bool newest)> loadStage;
  // Free play of a chosen file (stage or replay): false when nothing could be started.
  // The run's mode, stage, part and lives are set by it.
  std::function<bool(const std::string& path)> startFreeStage;
  // Playback of a chosen replay file (project path): false, after a box that
  // says why, when it cannot be loaded.
  std::function<bool(const std::string& path)> startReplay;
  // The local time a save records.
  std::function<std::tm()> localTime;
  // The player's options, which the option screen edits, and what applies
  // them: the 8-bit screen level and the effect volume at once, the music
  // switch as the screen is left, and the save of Option.dat.
  data::cOption* option = nullptr;
  std::function<void(int level)> applyScreenLevel;
  std::function<void(int level)> setEffectVolume;
  std::function<void(bool on)> switchMusic;
  std::function<bool()> saveOption;
  // The player's own texts in English (System.ini "English").
  bool english = false;
  // Puts the mouse pointer on a point of the picture (a dialog's default button).
  std::function<void(int x, int y)> movePointer;
  // The pointer onto the dialog's default button, when it has one.
  void PointAt(const cDialog& dialog) const;

  // Helpers over the fields above.
  gfx::DDSURFACEDATA* Surface(int entry) const;
  bool LoadSurfaces(const std::vector<int>& entries) const;
  cDialogLook Look() const;
  const std::vector<std::string>& Texts() const;
  int Field(int n) const { return system ? system->Field(n) : 0; }
};

}  // namespace m4::screens

namespace m4::core {
class cSceneManager;
}

namespace m4::screens {

// Music slots of the screens.
enum eMusicScreen : int { MUSIC_TITLE = 0, MUSIC_WORLD_MAP = 1, MUSIC_CHALLENGE = 2, MUSIC_OPTIONS = 3 };
// Each screen starts with the music (and keep flag) that the project gives it.
void RequestScreenMusic(core::cSceneManager& manager, const data::cSystemData* system, int screen);
// Asks the main window to close (a picture a screen needs cannot be loaded).
void RequestClose();

}  // namespace m4::screens

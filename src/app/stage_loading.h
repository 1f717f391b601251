#pragma once
// Loading a stage file for play: the end-marker check, the read on the
// program's loader thread while the calling thread keeps its messages moving,
// the hero check, and the failure messages that name the file.
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "data/stage.h"
#include "platform/thread.h"

namespace m4::app {

struct cStageLoad {
  // What the program around the load provides; an unset hook does nothing.
  // `pump` handles the messages waiting on the calling thread and returns false
  // when it met the quit message; `requestClose` asks the main window to close;
  // `trace` writes a line to the trace log.
  std::function<bool()> pump;
  std::function<void()> requestClose;
  std::function<void(const std::string&)> trace;
  // The loader thread, which the close sequence stops; null: a thread of the load's own.
  platform::cThread* thread = nullptr;

  // The working stage of the run.
  data::cStage working;
  // The settings of the stage as loaded, and the hero's entry as the stage
  // began: both put back into the working stage at every set-up.
  data::cStage pristine;
  data::cCharaDef startHero;
  // The path of the last load, relative to the current folder when it was given absolute.
  std::filesystem::path currentPath;
  // The last load read the whole file.
  std::atomic<bool> loaded{false};
};

// Loads `path` (a project path or a file; with `bFindRevision` its newest
// revision) into the working stage and copies its settings and hero into
// `pPristine` and `pHero` when given. False after the message that says why;
// a damaged file and a stage without a hero also ask the main window to close.
bool LoadStageFile(cStageLoad& load, const std::filesystem::path& path, bool bFindRevision,
                   data::cStage* pPristine, data::cCharaDef* pHero);

}  // namespace m4::app

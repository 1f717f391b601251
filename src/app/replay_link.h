#pragma once
// Replays in the player: the run's recorders and the replay played back, the
// replay that --verify-replay plays once, and the attempt --save-replay keeps.
#include <filesystem>
#include <string>

#include "app/app.h"
#include "stage/game_scene.h"

namespace m4::app {

// Loads a replay file with the stage it holds into the run's stage and the
// deck's playback. False (nothing changed) with the load-failure text in `error`.
bool LoadReplayForPlay(cApp& app, const std::filesystem::path& file, std::string& error);
// Saves one recorded attempt with the stage being played.
bool SaveReplayTake(cApp& app, const stage::cReplayTake& take, const std::filesystem::path& file);

// Start-up step: --verify-replay starts the replay's stage directly, in the
// replay mode (a replay that does not load fails the start).
bool StartReplayVerification(cApp& app);
// A new game scene of a verification: its frames are counted and the first
// end of the replay stops the run.
void LinkReplayVerification(cApp& app, stage::cGameScene& scene);
// After the run: the verification's JSON line on standard output, and the
// attempt of --save-replay written. Returns false (with the reason on standard
// error) when something could not be done.
bool FinishReplayCommands(cApp& app);

}  // namespace m4::app

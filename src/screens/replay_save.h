#pragma once
// Saving replays from the stage: F1 keeps this attempt, F2 the one before,
// through a name dialog over the held stage; a recorder without frames buzzes,
// at most once every 60 frames while the key is held.
#include <filesystem>
#include <string>

#include "data/play_status.h"

namespace m4::stage {
class cGameScene;
}

namespace m4::screens {

struct cRunContext;

inline constexpr int kReplayBuzzFrames = 60;

// Installs the replay-save keys into a new game scene (the run flow calls it).
void InstallReplaySaving(stage::cGameScene& scene, const cRunContext& ctx);

// The default name of a saved replay: the stage file's name, its folder and
// extension left out (the file name adds the date and the map entry).
std::string DefaultReplayName(const std::string& stageFile);
// Where a name typed in the save dialog is written: `defaultPath` when the
// name is the default one, else the name in user_data\rpl4\ with the replay
// extension unless it has one.
std::filesystem::path ReplayPathForName(const std::string& typedCp932, const std::string& defaultName,
                                        const std::filesystem::path& defaultPath);

}  // namespace m4::screens

#pragma once
// The start-up steps that bring up one subsystem each; the order lives in the
// step table of InitGame.
#include "app/app.h"

namespace m4::app {

// Project data.
bool SetDataVersion(cApp& app);
bool PrepareProjectData(cApp& app);
bool MakeProjectFolders(cApp& app);
bool LoadDatabases(cApp& app);
bool LoadSystemData(cApp& app);
bool SetWindowTitle(cApp& app);
bool RestoreWindowPlacement(cApp& app);
// System.ini and the display mode.
bool ReadSettingsFile(cApp& app);
bool ChooseDrawingModeStep(cApp& app);
bool ResolveDisplaySettings(cApp& app);
bool SettleBackEndSettings(cApp& app);
// Input.
bool StartInput(cApp& app);
bool LoadKeyConfiguration(cApp& app);
bool LoadOptions(cApp& app);
bool LoadWorldMap(cApp& app);
bool LoadCommonPaletteStep(cApp& app);
bool SetUpStageLoading(cApp& app);
// Sound.
bool StartMusicPlayer(cApp& app);
// The option screen's music switch: off releases the music player, on brings it up again.
void SwitchMusic(cApp& app, bool on);
bool LoadSoundEffects(cApp& app);
bool SetEffectVolume(cApp& app);
bool StartFreeStage(cApp& app);
// The close sequence's record of the window.
void SaveWindowPlacement(const platform::cWindowPlacement& placement);

}  // namespace m4::app

#pragma once
// The game's table of 72 surface descriptions (its bitmaps and work surfaces)
// and the entry lists its loaders pass to DDLoadSurfaces.
#include <vector>

#include "gfx/surface.h"

namespace m4::gfx {

inline constexpr int kGameSurfaceCount = 72;

// A fresh table; the game scene renames entries 56-63 per stage.
std::vector<DDSURFACEINFO> MakeGameSurfaceInfos();

// Entries each loader loads, in order.
std::vector<int> StartUpSurfaceEntries();
std::vector<int> TitleSurfaceEntries();
std::vector<int> WorldMapSurfaceEntries();
std::vector<int> WorldMenuSurfaceEntries();    // world-map menu
std::vector<int> ListSurfaceEntries();         // challenge list and option screens
std::vector<int> GameSurfaceEntries();         // game scene entered from another scene
std::vector<int> StageBackgroundEntries();     // game scene entered again from itself

}  // namespace m4::gfx

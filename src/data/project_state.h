#pragma once
// The project data the whole player reads, loaded once at start-up: the
// project settings, the world map, and the user's options and key configuration.
#include "data/system_data.h"
#include "data/user_data.h"
#include "data/world_map.h"

namespace m4::data {

cSystemData& SystemData();
cWorldMap& WorldMapData();
cOption& OptionData();
cKeyConfig& KeyConfigData();

}  // namespace m4::data

/*
 * Each accessor returns one function-local instance, built on first call; the key configuration
 * starts from cKeyConfig::Defaults().
 */
#include "data/project_state.h"

namespace m4::data {

cSystemData& SystemData() {
  static cSystemData data;
  return data;
}

cWorldMap& WorldMapData() {
  static cWorldMap map;
  return map;
}

cOption& OptionData() {
  static cOption option;
  return option;
}

cKeyConfig& KeyConfigData() {
  static cKeyConfig config = cKeyConfig::Defaults();
  return config;
}

}  // namespace m4::data

#pragma once
// A game scene on an in-memory stage, without a display: the working, the
// pristine stage and the saved hero entry are the fixture's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "behaviour/engine_install.h"
#include "core/scene_manager.h"
#include "data/database.h"
#include "stage/chara.h"
#include "stage/game_scene.h"
#include "support/minimal_project.h"

namespace m4::test {

// The minimal stage made playable: collision and hit boxes (walkers 24 x 30 on
// the cell's bottom, flyers 24 x 24) and a hero with HP.
inline data::cStage PlayableStage() {
  data::cStage s = MakeMinimalStage();
  SetStandardBoxes(s);
  s.m_PlacedCharas.front().m_nMaxHp = 10;
  s.RecomputeDerived();
  return s;
}

class GameSceneTest : public ::testing::Test {
 protected:
  GameSceneTest() : stage(PlayableStage()) {}

  // Builds the scene on `stage` as it stands; switches go in after the
  // project's have been skipped.
  stage::cGameScene& Scene() {
    stage.RecomputeDerived();
    pristine.CopySettingsFrom(stage);
    if (stage.FindHero() >= 0) startHero = stage.m_PlacedCharas[static_cast<size_t>(stage.FindHero())];
    scene = std::make_unique<stage::cGameScene>(manager);
    behaviour::InstallEngine(scene->World());
    stage::cGameSceneSource src;
    src.working = &stage;
    src.pristine = &pristine;
    src.startHero = &startHero;
    src.seedFixed = true;
    src.seed = 7;
    src.projectSwitches = false;
    src.directPlay = true;
    src.editorTestPlay = true;
    src.database = &database;
    scene->SetSource(src);
    for (auto [n, v] : switches) scene->World().SetSwitch(n, v);
    return *scene;
  }

  // A placed ordinary character at block (x, y), copy of palette entry 1.
  data::cCharaDef& Place(int16_t x, int16_t y) {
    data::cCharaDef c = stage.m_PlacedCharas.front();
    c.m_nKind = 1;
    c.m_nPicture = 2;
    c.m_nMaxHp = 1;
    c.m_nX = x;
    c.m_nY = y;
    stage.m_PlacedCharas.push_back(c);
    return stage.m_PlacedCharas.back();
  }

  // Speed level n gives n sub-steps a frame.
  void SubSteps(int n) { stage.Field(22) = n; }

  std::vector<double> NpcX() {
    std::vector<double> xs;
    for (auto& c : scene->World().m_charas) xs.push_back(c->m_dX);
    return xs;
  }

  int Count(const std::vector<int>& v, int n) { return static_cast<int>(std::count(v.begin(), v.end(), n)); }

  core::cSceneManager manager;
  data::cStage stage;
  data::cStage pristine;
  data::cCharaDef startHero;
  data::cDatabase database;
  std::vector<std::pair<int, int>> switches;
  std::unique_ptr<stage::cGameScene> scene;
};

}  // namespace m4::test

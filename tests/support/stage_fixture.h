#pragma once
// Test stages built in memory: a small playable stage (a hero standing on a
// floor of blocks) and a rich one that fills every list and holds every
// command kind. Saved into a temporary folder under the editor's file names.
#include <filesystem>
#include <string>

#include "data/stage.h"
#include "support/data_test_util.h"
#include "support/minimal_project.h"

namespace m4::test {

// A 30 x 20 stage: palette block 1 (solid, picture 1), character 1 (the
// hero), item 1; the hero placed at block (2, 10) on a floor at row 15.
inline data::cStage MakeStage() {
  data::cStage s = MakeMinimalStage();
  s.m_strName = Sj("テスト");
  s.m_Ranking = {1, 2, 3, 0, 0};
  s.m_Items.resize(2);
  s.m_Items[1].m_nPicture = 3;
  return s;
}

// A command of every kind, with a movement, a shot and a condition list.
inline data::cFlowCmd MakeCommand(uint8_t numbering, uint8_t type) {
  data::cFlowCmd c;
  c.m_nNumbering = numbering;
  c.m_nType = type;
  c.m_nTime = static_cast<int16_t>(type % 4);
  c.m_strText = "cmd" + std::to_string(type);
  const int n = data::CommandParamCount(numbering, type);
  for (int i = 0; i < n; ++i) c.m_Params.push_back(i + 1);
  if ((numbering == 0 && type == data::kLoopType) || (numbering == 1 && type == data::kEventLoopType))
    c.m_Params = {2, 1};
  if (type % 3 == 0) c.m_Move.emplace().m_nSpeed = static_cast<int16_t>(20 + type);
  if (type % 3 == 1) c.m_Shot.emplace().m_nCount = static_cast<uint8_t>(type);
  if (type % 5 == 0) {
    auto& cl = c.m_Cond.emplace();
    cl.m_nUse = 1;
    cl.m_Conds.resize(1);
    cl.m_Conds[0].m_nKind = 1;
  }
  return c;
}

inline data::cFlow MakeFlow(uint8_t trigger) {
  data::cFlow f;
  f.m_nTrigger = trigger;
  f.m_strName = "flow";
  f.m_Conds.resize(2);
  f.m_Conds[1].m_nKind = 4;
  f.m_Keys.resize(1);
  f.m_Keys[0].m_Keys.assign(data::kKeyStepKeys, 1);
  return f;
}

// MakeStage plus every list non-empty and every command kind present.
inline data::cStage MakeRichStage() {
  data::cStage s = MakeStage();
  s.m_Rects[2].m_aSwitch[1] = 1;
  s.m_Rects[2].m_aMargin[1] = 3;
  s.m_Layers.resize(2);
  s.m_Layers[1].m_strFile = "bmp\\back.bmp";
  s.m_Layers[1].m_dAutoSpeedX = 0.5;
  s.m_Names.resize(3);
  s.m_Names[2].m_strName = "name";
  s.m_Blocks[1].m_Conds.resize(1);
  data::cFlow flow = MakeFlow(0);
  for (uint8_t t = 0; t < 40; ++t) flow.m_Cmds.push_back(MakeCommand(0, t));
  // "フローの変更" carries flows of its own.
  data::cFlowCmd change = MakeCommand(1, 1);
  change.m_Flows.push_back(MakeFlow(26));
  change.m_Flows[0].m_Cmds.push_back(MakeCommand(0, 1));
  s.m_Charas[1].m_Flows.push_back(flow);
  s.m_PlacedCharas[0].m_Flows.push_back(flow);
  for (uint8_t t = 0; t < 25; ++t) s.m_Items[1].m_Cmds.push_back(t == 1 ? change : MakeCommand(1, t));
  s.m_Items[1].m_Conds.resize(1);
  data::cItemDef item = s.m_Items[1];
  item.m_nX = 5;
  item.m_nY = 14;
  s.m_PlacedItems.push_back(item);
  s.m_PlacedCharas[0].m_nHeldItem = 0;
  return s;
}

// Saves the stage as `name` (e.g. "c01-1.stg4_000") in `dir`.
inline std::filesystem::path SaveStage(const cTempDir& dir, const std::string& name, data::cStage stage,
                                       int32_t version = data::DATA_VERSION) {
  dir.Write(name, SaveImage(stage, version));
  return dir / name;
}

}  // namespace m4::test

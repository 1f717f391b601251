// What the player draws after "背景の変更" and "グラフィックの変更", seen in the
// frame hashes of the stage runner: the stage looks as if it had been made
// that way.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "behaviour/commands.h"
#include "data/json.h"
#include "stage/game_scene_fixture.h"
#include "support/game_bitmaps.h"
#include "support/minimal_project.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace m4::test {
namespace {

constexpr int kFrames = 40;

data::cFlowCmd Command(int type, int time, std::vector<int32_t> params) {
  data::cFlowCmd c;
  c.m_nType = static_cast<uint8_t>(type);
  c.m_nTime = static_cast<int16_t>(time);
  params.resize(static_cast<size_t>(data::CommandParamCount(0, type)), 0);
  c.m_Params = std::move(params);
  return c;
}

// The frame hashes of a headless run of `stage`.
std::vector<std::string> FrameHashes(data::cStage stage) {
  cTempDir dir;
  MakeMinimalProject(dir.path());
  EXPECT_TRUE(WriteGameBitmaps(dir.path()));
  std::filesystem::create_directories(dir / "data/stg4");
  EXPECT_TRUE(stage.SaveToFile(dir / "data/stg4/Stage.stg4_000"));
  const cProcessResult r =
      RunProcess({PlayerBinary(), "--headless", "--test-play", "data/stg4/Stage.stg4_000", "--frames",
                  std::to_string(kFrames), "--seed", "1", "--trace-out", (dir / "t.jsonl").string(), dir.path().string()},
                 60000);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> hashes;
  std::istringstream in(ReadFile(dir / "t.jsonl"));
  for (std::string line; std::getline(in, line);) {
    data::cJson j;
    std::string error;
    if (!data::cJson::Parse(line, j, error) || !j.Get("hash")) break;
    hashes.push_back(j.Get("hash")->Str());
  }
  EXPECT_EQ(hashes.size(), static_cast<size_t>(kFrames));
  return hashes;
}

TEST(DrawnCommands, HiddenLayerAndChangedGraphicLookAsIfTheStageWereMadeThatWay) {
  // A solid back layer of colour 40 over the cleared screen; the hero on
  // sheet 1 from its first cell; stage palette character 2 on sheet 2 from cell 5.
  data::cStage base = PlayableStage();
  data::cBackLayer solid;
  solid.m_n1 = 1;
  solid.m_a2[0] = 40;
  base.m_Layers = {solid};
  base.m_Charas.resize(3);
  base.m_Charas[2] = base.m_Charas[1];
  base.m_Charas[2].m_nKind = 1;
  base.m_Charas[2].m_nPicture = 2;
  base.m_Charas[2].m_nPictureOffset = 5;

  // After 0.1 s the hero hides layer 1 and takes palette character 2's graphic.
  data::cStage changed = base;
  data::cFlow flow;
  flow.m_Cmds = {Command(behaviour::CMD_WAIT, 1, {}), Command(behaviour::CMD_BACKGROUND, 0, {1, 1}),
                 Command(behaviour::CMD_GRAPHIC, 0, {1, 2, 0}), Command(behaviour::CMD_WAIT, 1000, {})};
  changed.m_PlacedCharas.front().m_Flows = {flow};

  // Made that way: no layer, the hero drawn as palette character 2.
  data::cStage made = base;
  made.m_Layers.clear();
  made.m_PlacedCharas.front().m_nPicture = 2;
  made.m_PlacedCharas.front().m_nPictureOffset = 5;

  const std::vector<std::string> a = FrameHashes(changed), b = FrameHashes(made);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_NE(a[2], b[2]);        // before the commands
  EXPECT_EQ(a.back(), b.back());  // after them
}

}  // namespace
}  // namespace m4::test

/*
 * Builds the smallest player project on disk and the stage that goes with it. MakeMinimalProject
 * writes default project data plus a System.ini. MakeMinimalStage fills a cStage in memory with a
 * floor of blocks and a placed hero, and WriteMinimalStage saves that stage to a path.
 * SetStandardBoxes separately sets box-size fields on any stage.
 */
#include "support/minimal_project.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "data/new_project.h"

namespace m4::test {

void MakeMinimalProject(const std::filesystem::path& dir) {
  std::string error;
  // A failure becomes an exception carrying the writer's error text, so a test stops during setup.
  if (!data::WriteNewProject(dir, "Minimal", error)) throw std::runtime_error("cannot write " + error);
  // A Direct3D window, so that runs neither ask for the drawing mode nor go full screen.
  std::ofstream ini(dir / "System.ini", std::ios::binary);
  // Binary mode keeps the CRLF line ends exactly as written.
  ini << "Direct3D=1\r\nWindowMode=1\r\nExit\r\n";
  // The stream is checked after the write, so both a failed open and a failed write throw.
  if (!ini) throw std::runtime_error("cannot write System.ini");
}

void SetStandardBoxes(data::cStage& s) {
  // width field, height field, bottom-alignment field, width, height, aligned
  const int boxes[][6] = {{36, 37, 48, 24, 30, 1}, {38, 39, 49, 24, 24, 0}, {60, 61, 70, 24, 30, 1},
                          {62, 63, 71, 24, 24, 0}, {40, 41, 50, 20, 26, 1}, {42, 43, 51, 20, 20, 0},
                          {64, 65, 72, 20, 26, 1}, {66, 67, 73, 20, 20, 0}, {44, 45, 0, 16, 16, 0},
                          {68, 69, 0, 16, 16, 0},  {46, 47, 0, 24, 30, 0}};
  for (const auto& b : boxes) {
    s.Field(b[0]) = b[3];
    s.Field(b[1]) = b[4];
    // Field 0 is never written, because a zero third column means the row has no alignment field.
    if (b[2]) s.Field(b[2]) = b[5];
  }
}

data::cStage MakeMinimalStage() {
  data::cStage s;
  s.Field(1) = 30;  // width in blocks
  s.Field(4) = 20;  // height in blocks
  s.Field(13) = 60;
  s.Real(21) = 1.0;
  s.Field(22) = 1;
  // Index 0 of each palette is left as a default entry, and the stage uses entry 1.
  s.m_Blocks.resize(2);
  s.m_Blocks[1].m_nPicture = 1;
  s.m_Blocks[1].m_nSolidity = 1;
  s.m_Charas.resize(2);
  s.m_Charas[1].m_nKind = 0;  // the hero
  s.m_Charas[1].m_nPicture = 1;
  for (int16_t x = 0; x < 30; ++x) {
    // Each placed block is a copy of palette block 1 given its own cell, one per column across row
    // 15.
    data::cBlock b = s.m_Blocks[1];
    b.m_nX = x;
    b.m_nY = 15;
    s.m_PlacedBlocks.push_back(b);
  }
  // The hero is placed as a copy of palette character 1, at cell (2, 10).
  data::cCharaDef hero = s.m_Charas[1];
  hero.m_nX = 2;
  hero.m_nY = 10;
  s.m_PlacedCharas.push_back(hero);
  return s;
}

void WriteMinimalStage(const std::filesystem::path& path) {
  data::cStage s = MakeMinimalStage();
  // Parent folders are made first, and a failed save throws with the path in the message.
  std::filesystem::create_directories(path.parent_path());
  if (!s.SaveToFile(path)) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace m4::test

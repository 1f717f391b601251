#pragma once
// The pictures of the project's sword types: four sheets per type, loaded with
// the game scene and released with it.
#include <vector>

#include "gfx/surface.h"

namespace m4::data {
class cSwordType;
}

namespace m4::stage {

// How a sword frame's picture is found, chosen here because the data leaves it
// open: file 1 holds the swings in front and behind, file 2 those above and
// below; both are drawn facing right and mirrored cell by cell (cells of the
// type's first frame size) for a sword facing left. Frame picture n is cell n of
// a grid of frame-sized cells, row by row.
enum eSwordSheet : int {
  SWORD_SHEET_SIDE = 0,
  SWORD_SHEET_UPRIGHT = 1,
  SWORD_SHEET_SIDE_MIRRORED = 2,
  SWORD_SHEET_UPRIGHT_MIRRORED = 3,
  SWORD_SHEETS = 4,
};

class cSwordSheets {
 public:
  cSwordSheets() = default;
  cSwordSheets(const cSwordSheets&) = delete;
  cSwordSheets& operator=(const cSwordSheets&) = delete;
  ~cSwordSheets() { Release(); }

  // Loads every type from entry 1 on; a file that does not load writes
  // "ソード <file> 読み込み失敗！" to the report log and that sheet stays empty.
  void Load(const std::vector<data::cSwordType>& types, int bpp);
  void Release();
  // The sheet of a type, or null when the type has none (or is out of range).
  gfx::DDSURFACEDATA* Sheet(int type, int sheet);

 private:
  std::vector<gfx::DDSURFACEDATA> m_surfaces;  // SWORD_SHEETS per type, type 0 included (never loaded)
};

}  // namespace m4::stage

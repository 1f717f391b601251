/*
 * Builds the game's surface table as a vector whose index is the entry number, so the order of the
 * pushes fixes the numbering. File describes a bitmap by name, colour key, memory choices,
 * mirroring, whether it is optional and its cell width. Blank describes a surface made at a given
 * size. The entry-list functions pick these numbers per scene, e.g. 1, 51, 45 at start-up are
 * Debug.bmp, Symbol.bmp and Loading.bmp.
 */
#include "gfx/game_surfaces.h"

#include <string>

namespace m4::gfx {
namespace {

// Only these seven fields are set here; the size is set only by Blank.
DDSURFACEINFO File(const std::string& name, int key, int ddMem, int d3dMem, int mirror, int optional, int cell) {
  DDSURFACEINFO i;
  i.szFile = name;
  i.bColorKey = key;
  i.nDDMemory = ddMem;
  i.nD3DMemory = d3dMem;
  i.bMirrorX = mirror;
  i.bOptional = optional;
  i.nCellW = cell;
  return i;
}

DDSURFACEINFO Blank(int w, int h, int key, int ddMem, int d3dMem, int mirror) {
  // Blank entries are never optional and have no cell width.
  DDSURFACEINFO i = File("E", key, ddMem, d3dMem, mirror, 0, 0);
  i.nWidth = w;
  i.nHeight = h;
  return i;
}

// Both ends are inclusive: Range(56, 63) gives eight entries, and first > last gives an empty
// list.
std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

}  // namespace

std::vector<DDSURFACEINFO> MakeGameSurfaceInfos() {
  std::vector<DDSURFACEINFO> t;
  t.reserve(kGameSurfaceCount);
  t.push_back(File("bmp\\plt\\Palette.bmp", 0, 1, 0, 0, 0, 0));
  t.push_back(File("bmp\\Debug.bmp", 1, 0, 0, 0, 0, 0));
  t.push_back(File("bmp\\Block.bmp", 1, 0, 0, 0, 0, 0));
  t.push_back(File("bmp\\Block.bmp", 1, 1, 0, 1, 0, 0));
  // Character sheets and shots in pairs, plain then mirrored by cells: first in
  // video memory (4-21), then again in system memory (22-39).
  for (int ddMem = 0; ddMem <= 1; ++ddMem) {
    for (int c = 1; c <= 8; ++c) {
      const std::string name = "bmp\\Character" + std::to_string(c) + ".bmp";
      // Only Character1 is required; sheets 2 to 8 are optional.
      const int optional = c > 1;
      // The plain copy sets bMirrorX only in the system-memory pass. The second copy always sets
      // it, with 32-pixel cells for characters and 16 for shots.
      t.push_back(File(name, 1, ddMem, 0, ddMem, optional, 0));
      t.push_back(File(name, 1, ddMem, 0, 1, optional, 32));
    }
    t.push_back(File("bmp\\Shot.bmp", 1, ddMem, 0, ddMem, 0, 0));
    t.push_back(File("bmp\\Shot.bmp", 1, ddMem, 0, 1, 0, 16));
  }
  t.push_back(File("bmp\\Item.bmp", 1, 0, 0, 0, 0, 0));
  t.push_back(File("bmp\\Item.bmp", 1, 1, 0, 1, 0, 0));
  t.push_back(File("bmp\\Item_Mini.bmp", 1, 0, 0, 0, 0, 0));
  t.push_back(File("bmp\\Mark.bmp", 1, 0, 0, 0, 0, 0));
  t.push_back(File("bmp\\Mark.bmp", 1, 1, 0, 1, 0, 0));
  t.push_back(File("bmp\\Loading.bmp", 1, 0, 0, 0, 1, 0));
  t.push_back(File("bmp\\Window.bmp", 1, 0, 0, 0, 0, 0));
  t.push_back(File("bmp\\StatusWindow.bmp", 1, 0, 0, 0, 0, 0));
  t.push_back(File("bmp\\Title.bmp", 0, 0, 0, 0, 0, 0));
  t.push_back(File("bmp\\GameMode.bmp", 1, 0, 0, 0, 1, 0));
  t.push_back(File("bmp\\Accessory.bmp", 1, 0, 0, 0, 0, 0));
  t.push_back(File("bmp\\Symbol.bmp", 1, 0, 0, 0, 0, 0));
  t.push_back(File("bmp\\Word.bmp", 1, 0, 0, 0, 0, 0));
  t.push_back(File("bmp\\WorldMapChip.bmp", 1, 0, 0, 0, 0, 0));
  t.push_back(File("bmp\\WorldEvent.bmp", 1, 1, 0, 0, 0, 0));
  t.push_back(File("bmp\\WorldBack.bmp", 0, 1, 0, 0, 1, 0));
  // The eight stage backgrounds land at entries 56-63.
  for (int n = 1; n <= 8; ++n) t.push_back(File("背景その" + std::to_string(n) + ".bmp", 1, 0, 0, 0, 1, 0));
  // Entries 64-71 are blank surfaces of fixed sizes.
  t.push_back(Blank(256, 960, 1, 1, 0, 0));
  t.push_back(Blank(256, 960, 1, 1, 0, 0));
  t.push_back(Blank(640, 480, 1, 1, 0, 0));
  t.push_back(Blank(640, 480, 0, 1, 0, 0));
  t.push_back(Blank(640, 480, 1, 0, 0, 0));
  t.push_back(Blank(640, 480, 1, 1, 0, 1));
  t.push_back(Blank(1024, 1024, 1, 0, 2, 0));
  t.push_back(Blank(1024, 1024, 1, 1, 1, 0));
  return t;
}

std::vector<int> StartUpSurfaceEntries() { return {1, 51, 45}; }
std::vector<int> TitleSurfaceEntries() { return {48, 49, 50, 46}; }
std::vector<int> WorldMapSurfaceEntries() { return {55, 53, 54, 50, 46, 68}; }
std::vector<int> WorldMenuSurfaceEntries() { return {46, 50}; }
std::vector<int> ListSurfaceEntries() { return {50, 46}; }
std::vector<int> GameSurfaceEntries() {
  // The game scene takes 2-44, five single entries and 56-71: 43 + 5 + 16 = 64 entries.
  std::vector<int> v = Range(2, 44);
  for (int i : {46, 47, 48, 50, 52}) v.push_back(i);
  for (int i : Range(56, 71)) v.push_back(i);
  return v;
}
std::vector<int> StageBackgroundEntries() { return Range(56, 63); }

}  // namespace m4::gfx

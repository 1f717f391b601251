#pragma once
// Picture families: where a (picture kind, page, number) of a block, a
// character, an item or a mark finds its sheet and its cell. One table for
// every user, so that a block drawn from a character sheet and a character
// drawn from the item sheet agree on what a number means.
#include <string>
#include <vector>

#include "gfx/surface.h"

namespace m4::data {
class cBmpCharaExc;
}

namespace m4::stage {

// Picture kinds, as blocks (field 7), characters (field 15) and items (field 9) number them.
enum ePictureKind : int {
  PIC_BLOCK = 0,  // "bmp\Block.bmp"
  PIC_CHARA = 1,  // "bmp\Character1.bmp" ... "bmp\Character8.bmp", the page naming the sheet
  PIC_ITEM = 2,   // "bmp\Item.bmp"
  PIC_MARK = 3,   // "bmp\Mark.bmp", 120 cells
  PIC_EXTRA = 4,  // the project's extra character bitmaps, the page naming the entry
  kPictureKinds = 5,
};

// How a number walks the cells of a sheet.
enum eCellOrder : int {
  CELLS_BY_ROW = 0,     // left to right, then down (as many columns as the sheet holds)
  CELLS_BY_COLUMN = 1,  // top to bottom in columns of 15 cells (blocks and their overlays)
};

inline constexpr int kCellsPerColumn = 15;

// One family: its first entry in the game's surface table (the plain sheet,
// its mirrored copy next), the entries one page further on, how many pages
// it has and its cell size. The extra bitmaps have their own surfaces.
struct cPictureFamily {
  int kind;
  const char* label;
  int firstEntry;  // -1: the extra bitmaps
  int pageStride;
  int pages;
  int cell;
  eCellOrder order;
  bool paged;  // a character's picture number names the page; otherwise it is a cell
};

inline constexpr cPictureFamily kPictureFamilies[kPictureKinds] = {
    {PIC_BLOCK, "ブロック", 2, 0, 1, 32, CELLS_BY_COLUMN, false},
    {PIC_CHARA, "キャラ", 4, 2, 8, 32, CELLS_BY_ROW, true},
    {PIC_ITEM, "アイテム", 40, 0, 1, 32, CELLS_BY_ROW, false},
    {PIC_MARK, "マーク", 43, 0, 1, 32, CELLS_BY_ROW, false},
    {PIC_EXTRA, "専用bmp", -1, 0, 0, 32, CELLS_BY_ROW, true},
};

// The project's extra character bitmaps: four surfaces per entry from entry 1
// (plain and mirrored by the entry's unit, twice, as the character sheets
// have them), loaded with the game scene and released with it.
class cExtraSheets {
 public:
  enum : int { kPlain = 0, kMirrored = 1, kSurfaces = 4 };
  cExtraSheets() = default;
  cExtraSheets(const cExtraSheets&) = delete;
  cExtraSheets& operator=(const cExtraSheets&) = delete;
  ~cExtraSheets() { Release(); }

  // A file that does not load writes "専用bmp <file> 読み込み失敗！" to the
  // report log and that entry draws nothing.
  void Load(const std::vector<data::cBmpCharaExc>& entries, int bpp);
  void Release();
  bool Loaded() const { return !m_surfaces.empty(); }
  gfx::DDSURFACEDATA* Sheet(int entry, bool mirrored);
  // The entry's cell size in dots: 32, or 32 x its unit when it sets one.
  int Unit(int entry) const;

 private:
  std::vector<gfx::DDSURFACEDATA> m_surfaces;  // kSurfaces per entry, entry 0 included (never loaded)
  std::vector<int> m_units;
};

// The cell unit of an extra-bitmap entry (fields 4 and 5).
int ExtraUnit(const data::cBmpCharaExc& entry);

// A resolved picture: the sheet (the mirrored copy when asked for) and the cell.
struct cPictureCell {
  gfx::DDSURFACEDATA* sheet = nullptr;
  gfx::DDSURFACEDATA* other = nullptr;  // the sheet of the other facing
  int sx = 0, sy = 0, size = 32;
};

// Where the families' sheets are: the game's surface table and the extra bitmaps.
struct cPictureSources {
  std::vector<gfx::DDSURFACEDATA>* surfaces = nullptr;
  cExtraSheets* extra = nullptr;
};

// The sheet of (kind, page) and cell `cell` of it in `order` (CELLS_BY_ROW
// takes the family's own order). False when the kind, the page or the cell is
// outside what is loaded.
bool ResolvePicture(const cPictureSources& src, int kind, int page, int cell, bool mirrored, cPictureCell& out,
                    bool forceColumns = false);

}  // namespace m4::stage

/*
 * Finds, for a picture kind, page and number, the sheet surface and the source rectangle to draw,
 * and owns the project's extra character bitmaps. cExtraSheets::Load builds four surfaces per
 * entry, and Sheet and Unit read them back; ResolvePicture takes either those or the game's
 * surface table through kPictureFamilies, then turns the number into a cell by row or by column
 * order.
 */
#include "stage/picture_families.h"

#include <algorithm>

#include "core/report_log.h"
#include "data/database.h"
#include "platform/text_encoding.h"

namespace m4::stage {

namespace {

constexpr int kUnitDots = 32;
// Units are clamped to 1 through 16, giving cells of 32 to 512 dots.
constexpr int kMaxUnit = 16;  // a unit beyond 512 dots from a damaged file is cut there

// A mirrored copy with no pixels of its own counts as usable when the plain sheet it draws from
// has pixels.
bool Usable(const gfx::DDSURFACEDATA* sd) {
  return sd && (sd->lpPixels || (sd->lpMirrorSrc && sd->lpMirrorSrc->lpPixels));
}

gfx::DDSURFACEDATA* TableEntry(std::vector<gfx::DDSURFACEDATA>* table, int entry) {
  if (!table || entry < 0 || entry >= static_cast<int>(table->size())) return nullptr;
  gfx::DDSURFACEDATA* sd = &(*table)[static_cast<size_t>(entry)];
  return Usable(sd) ? sd : nullptr;
}

}  // namespace

// Custom unit off gives 32 dots; unit 3 gives 96, 0 or less gives 32 and 40 gives 512.
int ExtraUnit(const data::cBmpCharaExc& entry) {
  if (entry.m_nCustomUnit == 0) return kUnitDots;
  return std::clamp(entry.m_nUnit, 1, kMaxUnit) * kUnitDots;
}

void cExtraSheets::Load(const std::vector<data::cBmpCharaExc>& entries, int bpp) {
  Release();
  // Entry 0 gets its surfaces but the loop starts at 1, so they stay empty; Sheet refuses entries
  // below 1.
  m_surfaces.resize(entries.size() * kSurfaces);
  m_units.assign(entries.size(), kUnitDots);
  for (size_t e = 1; e < entries.size(); ++e) {
    const data::cBmpCharaExc& entry = entries[e];
    m_units[e] = ExtraUnit(entry);
    bool failed = entry.m_strFile.empty();
    for (int s = 0; s < kSurfaces && !failed; ++s) {
      const bool mirrored = (s % 2) == kMirrored;
      const int ddMemory = s / 2;  // the second pair lives in system memory, as the character sheets' does
      gfx::DDSURFACEDATA* sd = &m_surfaces[e * kSurfaces + static_cast<size_t>(s)];
      // Under Direct3D a mirrored copy has no texture of its own: it draws from
      // the plain one before it with each unit flipped.
      gfx::DDSURFACEDATA* plain = mirrored ? sd - 1 : nullptr;
      // A mirrored surface is given the entry's unit so that it is flipped cell by cell instead of
      // as a whole.
      if (gfx::DDCreateSurfaceFromFile(sd, entry.m_strFile, true, bpp, ddMemory, 0, mirrored, true,
                                       mirrored ? m_units[e] : 0, 0, plain) != gfx::DDCSFF_OK) {
        failed = true;
      }
    }
    // One failing surface releases all four, so the whole entry reads as unloaded and Sheet
    // returns null for it.
    if (failed) {
      for (int s = 0; s < kSurfaces; ++s) gfx::DDReleaseSurface(&m_surfaces[e * kSurfaces + static_cast<size_t>(s)]);
      core::Report("専用bmp %s 読み込み失敗！", platform::Cp932ToUtf8(entry.m_strFile).c_str());
    }
  }
}

void cExtraSheets::Release() {
  for (gfx::DDSURFACEDATA& sd : m_surfaces) gfx::DDReleaseSurface(&sd);
  m_surfaces.clear();
  m_units.clear();
}

gfx::DDSURFACEDATA* cExtraSheets::Sheet(int entry, bool mirrored) {
  if (entry < 1) return nullptr;
  // Entry 3 mirrored is surface 3 × 4 + 1 = 13, from the first pair of that entry.
  const size_t i = static_cast<size_t>(entry) * kSurfaces + (mirrored ? kMirrored : kPlain);
  if (i >= m_surfaces.size()) return nullptr;
  return Usable(&m_surfaces[i]) ? &m_surfaces[i] : nullptr;
}

int cExtraSheets::Unit(int entry) const {
  if (entry < 0 || static_cast<size_t>(entry) >= m_units.size()) return kUnitDots;
  return m_units[static_cast<size_t>(entry)];
}

bool ResolvePicture(const cPictureSources& src, int kind, int page, int cell, bool mirrored, cPictureCell& out,
                    bool forceColumns) {
  // Multi-page families count pages from 1: character page 3 gives p = 2, entry 4 + 2 × 2 = 8, and
  // 9 when mirrored. Only the asked-for sheet must exist; the other facing may be null.
  if (kind < 0 || kind >= kPictureKinds || cell < 0) return false;
  const cPictureFamily& f = kPictureFamilies[kind];
  int size = f.cell;
  if (f.firstEntry < 0) {
    if (!src.extra) return false;
    out.sheet = src.extra->Sheet(page, mirrored);
    out.other = src.extra->Sheet(page, !mirrored);
    size = src.extra->Unit(page);
  } else {
    // A family of one sheet takes any page as its only one.
    const int p = f.pages > 1 ? page - 1 : 0;
    if (p < 0 || p >= f.pages) return false;
    const int entry = f.firstEntry + p * f.pageStride;
    out.sheet = TableEntry(src.surfaces, entry + (mirrored ? 1 : 0));
    out.other = TableEntry(src.surfaces, entry + (mirrored ? 0 : 1));
  }
  if (!out.sheet) return false;
  // A sheet smaller than one cell in either direction has no cells at all.
  const int columns = out.sheet->nWidth / size, rows = out.sheet->nHeight / size;
  if (columns < 1 || rows < 1) return false;
  int cx = 0, cy = 0;
  if (forceColumns || f.order == CELLS_BY_COLUMN) {
    // In column order cell 17 is column 1, row 2; in row order on a sheet 10 cells wide it is
    // column 7, row 1.
    cx = cell / kCellsPerColumn;
    cy = cell % kCellsPerColumn;
  } else {
    cx = cell % columns;
    cy = cell / columns;
  }
  // Column order always gives a row below 15, but a short sheet may have fewer rows, and a cell
  // past the last column is rejected too.
  if (cx >= columns || cy >= rows) return false;
  out.sx = cx * size;
  out.sy = cy * size;
  out.size = size;
  return true;
}

}  // namespace m4::stage

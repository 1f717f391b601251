#pragma once
// The stage's terrain: (H + 20) rows of a power-of-two number of cells, the
// stage framed by a 10-cell empty border.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/definitions.h"
#include "stage/scroll_axis.h"

namespace m4::stage {

struct cBlockCell {
  data::cBlock block;     // picture 0 = no block
  mutable uint8_t appeared = 0;  // appear-once: the conditions have held once (judging remembers it)
  bool Empty() const { return block.m_nPicture == 0; }
};

class cBlockMap {
 public:
  // Resets every cell. False when the memory could not be had.
  bool Resize(int widthBlocks, int heightBlocks);
  int Stride() const { return m_nStride; }
  int StrideShift() const { return m_nShift; }
  int Rows() const { return m_nRows; }
  int FieldWidth() const { return m_nFieldW; }   // dots, stage + 640
  int FieldHeight() const { return m_nFieldH; }  // dots, stage + 640
  // Stage block (bx, by), 0-based, or null outside the stage.
  cBlockCell* StageCell(int bx, int by);
  // The cell under a world point; coordinates are clamped into the field first.
  // The const forms are inline: every block test of every move samples cells.
  cBlockCell& CellAt(double x, double y);
  const cBlockCell& CellAt(double x, double y) const {
    // Clamp in doubles first: a NaN or huge coordinate must not reach an int cast.
    if (!(x >= 0)) x = 0;
    if (!(y >= 0)) y = 0;
    x = std::min(x, m_dMaxX);
    y = std::min(y, m_dMaxY);
    return Cell(static_cast<int>(x) / kBlockDots, static_cast<int>(y) / kBlockDots);
  }
  cBlockCell& Cell(int column, int row);  // clamped into the map
  const cBlockCell& Cell(int column, int row) const {
    if (m_cells.empty()) return NoCell();
    column = std::clamp(column, 0, m_nMaxColumn);
    row = std::clamp(row, 0, m_nRows - 1);
    return m_cells[static_cast<size_t>(row) * m_nStride + column];
  }
  // Index of a cell of this map (for remembering which block was under a character).
  long long IndexOf(const cBlockCell* cell) const;
  size_t size() const { return m_cells.size(); }

 private:
  static const cBlockCell& NoCell();  // what an empty map's cells read as
  std::vector<cBlockCell> m_cells;
  int m_nStride = 0, m_nShift = 0, m_nRows = 0, m_nW = 0, m_nH = 0, m_nFieldW = 0, m_nFieldH = 0;
  // Clamp limits of the look-ups, kept with the sizes. The row stride may be
  // wider than the padded width: columns beyond it are empty cells of the map,
  // never read as the next row.
  int m_nMaxColumn = 0;
  double m_dMaxX = 0, m_dMaxY = 0;  // the field's last dot
  void SetLimits();
};

}  // namespace m4::stage

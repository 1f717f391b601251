/*
 * Keeps the terrain cells row by row, each row padded to a power-of-two stride and the stage
 * framed by the border. Resize allocates and records the sizes, then SetLimits derives the clamp
 * limits that every look-up relies on, so it must follow any size change. An empty map reads as
 * one shared empty cell, while its mutable look-ups hand out a thread-local cell reset at each
 * call.
 */
#include "stage/block_map.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "stage/scroll_axis.h"

namespace m4::stage {

bool cBlockMap::Resize(int widthBlocks, int heightBlocks) {
  // A stage of no (or negative) size still gets its border.
  const int w = std::max(widthBlocks, 0), h = std::max(heightBlocks, 0);
  // The cap at 30 keeps 1 << shift within an int stride.
  const int shift = std::min(StrideShiftFor(w), 30);
  const long long stride = 1LL << shift;
  const long long rows = static_cast<long long>(h) + 2 * kBorderBlocks;
  m_cells.clear();
  try {
    m_cells.assign(static_cast<size_t>(stride * rows), cBlockCell{});
  } catch (const std::bad_alloc&) {
    m_cells.clear();
    // After a failed allocation all sizes are zero, so look-ups take the empty-map path instead of
    // using the old sizes.
    m_nStride = m_nShift = m_nRows = m_nW = m_nH = m_nFieldW = m_nFieldH = 0;
    SetLimits();
    return false;
  } catch (const std::length_error&) {
    m_cells.clear();
    m_nStride = m_nShift = m_nRows = m_nW = m_nH = m_nFieldW = m_nFieldH = 0;
    SetLimits();
    return false;
  }
  m_nStride = static_cast<int>(stride);
  m_nShift = shift;
  m_nRows = static_cast<int>(rows);
  m_nW = w;
  m_nH = h;
  m_nFieldW = w * kBlockDots + 2 * kBorderDots;
  m_nFieldH = h * kBlockDots + 2 * kBorderDots;
  SetLimits();
  return true;
}

void cBlockMap::SetLimits() {
  // The last column is the border's right edge, e.g. 24 for a 5-block stage with a 10-cell border,
  // but never past the stride.
  m_nMaxColumn = std::min(std::max(m_nW + 2 * kBorderBlocks - 1, 0), std::max(m_nStride - 1, 0));
  m_dMaxX = std::max(m_nFieldW - 1, 0);
  m_dMaxY = std::max(m_nFieldH - 1, 0);
}

cBlockCell* cBlockMap::StageCell(int bx, int by) {
  if (bx < 0 || by < 0 || bx >= m_nW || by >= m_nH) return nullptr;
  // Stage coordinates are shifted past the border.
  return &m_cells[static_cast<size_t>(by + kBorderBlocks) * m_nStride + (bx + kBorderBlocks)];
}

const cBlockCell& cBlockMap::NoCell() {
  static const cBlockCell none{};  // immutable: every empty map shares it
  return none;
}

namespace {
// What an empty map hands out: a fresh empty cell each time.
cBlockCell& Placeholder() {
  thread_local cBlockCell cell;
  // Reset each time so a write through an earlier call is not read back.
  cell = cBlockCell{};
  return cell;
}
}  // namespace

cBlockCell& cBlockMap::Cell(int column, int row) {
  if (m_cells.empty()) return Placeholder();
  return const_cast<cBlockCell&>(static_cast<const cBlockMap&>(*this).Cell(column, row));
}

cBlockCell& cBlockMap::CellAt(double x, double y) {
  if (m_cells.empty()) return Placeholder();
  return const_cast<cBlockCell&>(static_cast<const cBlockMap&>(*this).CellAt(x, y));
}

long long cBlockMap::IndexOf(const cBlockCell* cell) const {
  // A cell outside this vector, such as the placeholder, gives -1.
  if (!cell || m_cells.empty() || cell < m_cells.data() || cell >= m_cells.data() + m_cells.size()) return -1;
  return cell - m_cells.data();
}

}  // namespace m4::stage

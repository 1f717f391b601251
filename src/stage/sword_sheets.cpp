/*
 * Loads and hands out the sword types' pictures. One flat vector holds SWORD_SHEETS surfaces per
 * type, indexed type * 4 + sheet. Load releases everything before refilling, Sheet returns null
 * for anything not loaded, and the destructor runs Release.
 */
#include "stage/sword_sheets.h"

#include "core/report_log.h"
#include "data/database.h"
#include "platform/text_encoding.h"
#include "stage/shot.h"

namespace m4::stage {

void cSwordSheets::Load(const std::vector<data::cSwordType>& types, int bpp) {
  Release();
  m_surfaces.resize(types.size() * SWORD_SHEETS);
  // Type 0 keeps its four empty slots, so the index stays type * 4 + sheet.
  for (size_t t = 1; t < types.size(); ++t) {
    const data::cSwordType& type = types[t];
    const cSwordFrameView first = type.m_Frames.empty() ? cSwordFrameView{} : SwordFrame(type.m_Frames.front());
    // The loading order alternates between the two files: side, upright, then their mirrored copies.
    for (int s = 0; s < SWORD_SHEETS; ++s) {
      const bool upright = s == SWORD_SHEET_UPRIGHT || s == SWORD_SHEET_UPRIGHT_MIRRORED;
      const bool mirrored = s >= SWORD_SHEET_SIDE_MIRRORED;
      const std::string& file = upright ? type.m_strFile2 : type.m_strFile1;
      if (file.empty()) continue;
      // A mirrored copy flips each cell in place; without a frame size the whole sheet is one cell.
      const int cellW = first.width > 0 ? first.width : 0;
      gfx::DDSURFACEDATA* sd = &m_surfaces[t * SWORD_SHEETS + static_cast<size_t>(s)];
      const int rc = gfx::DDCreateSurfaceFromFile(sd, file, true, bpp, 0, 0, mirrored, true, cellW, 0);
      // A failed load leaves the slot released, which Sheet then treats as missing. Only the
      // unmirrored load reports, so a bad file gives one report line rather than two.
      if (rc != gfx::DDCSFF_OK) {
        gfx::DDReleaseSurface(sd);
        if (!mirrored) core::Report("ソード %s 読み込み失敗！", platform::Cp932ToUtf8(file).c_str());
      }
    }
  }
}

void cSwordSheets::Release() {
  for (gfx::DDSURFACEDATA& sd : m_surfaces) gfx::DDReleaseSurface(&sd);
  m_surfaces.clear();
}

gfx::DDSURFACEDATA* cSwordSheets::Sheet(int type, int sheet) {
  if (type < 1 || sheet < 0 || sheet >= SWORD_SHEETS) return nullptr;
  const size_t i = static_cast<size_t>(type) * SWORD_SHEETS + static_cast<size_t>(sheet);
  // A slot without pixels (empty file name or failed load) counts as missing.
  if (i >= m_surfaces.size() || !m_surfaces[i].lpPixels) return nullptr;
  return &m_surfaces[i];
}

}  // namespace m4::stage

/*
 * Loads, checks and saves the common palette, and keeps one process-wide instance whose lists
 * stage loads are pointed at. During loading and checking, a definition context points at the
 * palette's own lists with no stage, so its definitions resolve against the palette itself.
 */
#include "data/common_palette.h"

#include <algorithm>

#include "data/diagnostics.h"

namespace m4::data {

namespace {

template <class T>
void Clean(std::vector<T>& list) {
  // Entry 0 of each list becomes the none entry; an empty list is left empty here and padded later
  // by Validate.
  if (!list.empty()) MakeNoneEntry(list[0]);
  // A definition of the common palette inherits nothing.
  for (T& d : list) std::fill(d.m_Inherit.begin(), d.m_Inherit.end(), uint8_t{0});
}

void LoadedPalette(cDataRecord& r, cDataFile&) {
  auto& p = static_cast<cCommonPalette&>(r);
  Clean(p.m_Blocks);
  Clean(p.m_Charas);
  Clean(p.m_Items);
  // Validate pads and checks the lists after they have been cleaned.
  p.Validate();
}

cDefinitionContext OwnContext(const cPaletteLists& lists) {
  cDefinitionContext ctx = DefinitionContext();
  ctx.common = &lists;
  ctx.stage = nullptr;
  ctx.commonPalette = true;
  return ctx;
}

}  // namespace

const cRecordType& cCommonPalette::StaticType() {
  static const cRecordType t = MakeType<cCommonPalette>("CommonPalette",
      {Section("blocks", M4_AT(cCommonPalette, m_Blocks), 0, eResize::Refill),
       Section("charas", M4_AT(cCommonPalette, m_Charas), 0, eResize::Refill),
       Section("items", M4_AT(cCommonPalette, m_Items), 0, eResize::Refill)},
      nullptr, &LoadedPalette);
  return t;
}

void cCommonPalette::Load(cDataFile& file) {
  cPaletteLists mine = Lists();
  // The scope holds this context only while the fields load. `mine` must outlive it, and it does,
  // since both end with this call.
  cScopedDefinitionContext scope(OwnContext(mine));
  cDataRecord::Load(file);
}

void cCommonPalette::Save(cDataFile& file) {
  // With m_bCheckOnSave off, the lists are saved unpadded and unchecked.
  if (m_bCheckOnSave) Validate();
  cDataRecord::Save(file);
}

void cCommonPalette::Validate() {
  // An empty list gets two default entries; longer lists are never shortened.
  if (m_Blocks.size() < 2) m_Blocks.resize(2);
  if (m_Charas.size() < 2) m_Charas.resize(2);
  if (m_Items.size() < 2) m_Items.resize(2);
  cPaletteLists mine = Lists();
  const cDefinitionContext ctx = OwnContext(mine);
  for (cBlock& b : m_Blocks) CheckDefinition(b, ctx);
  for (cCharaDef& c : m_Charas) CheckDefinition(c, ctx);
  for (cItemDef& i : m_Items) CheckDefinition(i, ctx);
}

// Process-wide: the project's common palette, loaded once at start-up; every
// definition loaded later inherits through it.
cCommonPalette& CommonPalette() {
  static cCommonPalette palette;
  return palette;
}

bool LoadCommonPalette(const std::filesystem::path& path) {
  cCommonPalette& p = CommonPalette();
  if (!p.LoadFromFile(path)) {
    std::string text = PathForMessage(path) + " のロードに失敗！";
    Diagnostics().Report(text);
    Diagnostics().ErrorBox(text);
    return false;
  }
  // Static so that the pointer given to SetCommonPaletteLists stays valid after return; the lists
  // hold pointers into the palette's own vectors.
  static cPaletteLists lists;
  lists = p.Lists();
  SetCommonPaletteLists(&lists);
  return true;
}

}  // namespace m4::data

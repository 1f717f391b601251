#pragma once
// data\CommonPalette.cplt4: the block, character and item definitions that
// every stage may use besides its own palette.
#include <filesystem>
#include <vector>

#include "data/definitions.h"
#include "data/record.h"

namespace m4::data {

class cCommonPalette : public tRecord<cCommonPalette> {
 public:
  cCommonPalette() { InitRecord(); }
  static const cRecordType& StaticType();
  void Load(cDataFile& file) override;
  void Save(cDataFile& file) override;

  // Padding to two entries per list, then every definition's own check.
  void Validate();
  cPaletteLists Lists() { return {&m_Blocks, &m_Charas, &m_Items}; }

  std::vector<cBlock> m_Blocks;
  std::vector<cCharaDef> m_Charas;
  std::vector<cItemDef> m_Items;
  bool m_bCheckOnSave = true;  // the data tool writes files exactly as described
};

// The project's common palette.
cCommonPalette& CommonPalette();
// Loads it and makes it the palette that stage loads refer to; on failure
// shows "%s のロードに失敗！" and returns false.
bool LoadCommonPalette(const std::filesystem::path& path);

}  // namespace m4::data

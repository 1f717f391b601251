#pragma once
// Block, character and item definitions: the entries of the stage palette,
// of the common palette and of every placed object of a stage. Each image is
// its record image, the map position (int16 x, int16 y, in blocks), then the
// type's sections. A definition may inherit groups of fields from another
// definition of the common or the stage palette.
#include <cstdint>
#include <string>
#include <vector>

#include "data/behaviour_records.h"
#include "data/record.h"

namespace m4::data {

class cDatabase;

inline constexpr int kBlockGroups = 11;
inline constexpr int kCharaGroups = 37;
inline constexpr int kItemGroups = 13;
inline constexpr int kCharaGroupCount = 8;  // character groups 0..7
inline constexpr int kWakeUpNumbers = 60;

// The inheritance switches of a definition, one per group, held in place.
using cBlockSwitches = tSmallNumbers<uint8_t, 16>;
using cItemSwitches = tSmallNumbers<uint8_t, 16>;
using cCharaSwitches = tSmallNumbers<uint8_t, 40>;
static_assert(kBlockGroups <= 16 && kItemGroups <= 16 && kCharaGroups <= 40);

// Palette reference sources.
enum ePaletteSource : uint8_t { PAL_NONE = 0, PAL_COMMON = 1, PAL_STAGE = 2 };

class cBlock : public tRecord<cBlock> {
 public:
  cBlock() { InitRecord(); }
  static const cRecordType& StaticType();
  uint8_t m_nInheritFrom = 0;
  int16_t m_nInheritIndex = 0;
  std::string m_strName;
  uint8_t m_nAppearMode = 0;
  uint8_t m_nAppearOnce = 0;
  int16_t m_nPicture = 0;
  uint8_t m_nPictureKind = 0;
  int16_t m_nPicturePage = 0;
  uint8_t m_nLayer = 0;
  uint8_t m_nHidden = 0;
  uint8_t m_nOverlay = 0;
  int16_t m_nOverlayIndex = 0;
  uint8_t m_nSolidity = 0;
  uint8_t m_nPassGroup = 0;
  uint8_t m_nEffect = 0;
  int32_t m_nEffectValue = 0;
  uint8_t m_nItemSource = 0;
  int16_t m_nItemNumber = 0;
  uint8_t m_n19 = 0;
  int16_t m_nX = 0, m_nY = 0;
  cBlockSwitches m_Inherit;
  std::vector<cCond> m_Conds;
};

class cItemDef : public tRecord<cItemDef> {
 public:
  cItemDef() { InitRecord(); }
  static const cRecordType& StaticType();
  uint8_t m_nInheritFrom = 0;
  int16_t m_nInheritIndex = 0;
  std::string m_strName;
  uint8_t m_nAppearMode = 0;
  uint8_t m_nAppearOnce = 0;
  int16_t m_n6 = 0;
  int16_t m_n7 = 0;
  int16_t m_nPicture = 0;
  uint8_t m_nPictureKind = 0;
  int16_t m_nPictureParam = 0;
  uint8_t m_nZ = 0;
  uint8_t m_n12 = 0;
  uint8_t m_n13 = 0;
  int16_t m_n14 = 0;
  uint8_t m_nPopUp = 0;
  uint8_t m_nTakeMode = 0;
  uint8_t m_nGiant = 0;
  int16_t m_nSound = 0;
  int16_t m_nX = 0, m_nY = 0;
  cItemSwitches m_Inherit;
  std::vector<cCond> m_Conds;
  std::vector<cFlowCmd> m_Cmds;
};

class cCharaDef : public tRecord<cCharaDef> {
 public:
  cCharaDef() { InitRecord(); }
  static const cRecordType& StaticType();
  uint8_t m_nInheritFrom = 0;
  int16_t m_nInheritIndex = 0;
  std::string m_strName;
  uint8_t m_nAppearMode = 0;
  uint8_t m_nAppearOnce = 0;
  uint8_t m_nDirection = 0;
  uint8_t m_nCopies = 0;
  int16_t m_nOffsetX = 0;
  int16_t m_nSpacingX = 0;
  int16_t m_nOffsetY = 0;
  int16_t m_nSpacingY = 0;
  uint8_t m_nMirrorX = 0;
  uint8_t m_nMirrorY = 0;
  int16_t m_nPicture = 0;
  uint8_t m_nPictureKind = 0;
  int16_t m_nPictureOffset = 0;
  int16_t m_nAnimeSet = 0;
  uint8_t m_nZ = 0;
  uint8_t m_nTransparent = 0;
  int16_t m_nStartEffect = 0;
  uint8_t m_nStartEffectSource = 0;
  uint8_t m_nStartEffectValue = 0;
  int16_t m_nDeathEffect = 0;
  uint8_t m_nDeathEffectSource = 0;
  uint8_t m_nShowMark = 0;
  int16_t m_nMark = 0;
  uint8_t m_nKind = 0;  // 0 hero, 1 ordinary character
  uint8_t m_nController = 0;
  uint8_t m_nGroup = 0;
  uint8_t m_nCid = 0;
  uint8_t m_nMoveType = 0;
  uint8_t m_nFacingFixed = 0;
  uint8_t m_nInvincible = 0;
  uint8_t m_nInvincibleLook = 0;
  uint8_t m_nBlockChara = 0;
  uint8_t m_nGiant = 0;
  uint8_t m_nAutoScrollSync = 0;
  uint8_t m_nLight = 0;
  uint8_t m_nSight = 0;
  int32_t m_nMaxHp = 0;
  int32_t m_nMaxSp = 0;
  int16_t m_nStop = 0;
  uint8_t m_nHitRange = 0;
  int32_t m_nPower = 0;
  int8_t m_nImp = 0;
  int16_t m_nHitEffect = 0;
  int32_t m_nDef = 0;
  uint8_t m_nImpd = 0;
  int32_t m_nScore = 0;
  uint8_t m_n50 = 0;
  uint8_t m_nWakeLink = 0;
  int16_t m_nWakeNumber = 0;
  uint8_t m_nActivation = 0;
  uint8_t m_nStayAwake = 0;
  int16_t m_nX = 0, m_nY = 0;
  int32_t m_nHeldItem = -1;  // index into the stage's placed items, -1 none
  cCharaSwitches m_Inherit;
  std::vector<cCond> m_Conds;
  std::vector<cFlow> m_Flows;

  // The hero test: kind 0 with a picture.
  bool IsHero() const { return m_nKind == 0 && m_nPicture != 0; }
};

// The three definition lists of a palette.
struct cPaletteLists {
  std::vector<cBlock>* blocks = nullptr;
  std::vector<cCharaDef>* charas = nullptr;
  std::vector<cItemDef>* items = nullptr;
};

// What definition loads and checks resolve references against. Palettes
// left null are not known (the data tool reading a file alone): references
// into them are kept as stored; so are numbers into an unloaded database.
struct cDefinitionContext {
  const cPaletteLists* common = nullptr;
  const cPaletteLists* stage = nullptr;
  const cDatabase* database = nullptr;
  bool commonPalette = false;  // loading the common palette: nothing is inherited
};

// The context of definition loads on the calling thread (each thread has
// its own: the stage loader thread sets it while it reads the stage).
const cDefinitionContext& DefinitionContext();
class cScopedDefinitionContext {
 public:
  explicit cScopedDefinitionContext(const cDefinitionContext& ctx);
  ~cScopedDefinitionContext();
  cScopedDefinitionContext(const cScopedDefinitionContext&) = delete;
  cScopedDefinitionContext& operator=(const cScopedDefinitionContext&) = delete;

 private:
  cDefinitionContext m_ctx;
  const cDefinitionContext* m_pSaved;
};

// The project's common palette lists as the player loaded them, used by
// every later stage load (null: none loaded).
void SetCommonPaletteLists(const cPaletteLists* lists);
const cPaletteLists* CommonPaletteLists();

// The none entry of a palette list: defaults whatever the file held.
void MakeNoneEntry(cBlock& b);
void MakeNoneEntry(cCharaDef& c);
void MakeNoneEntry(cItemDef& i);

// The type's own checks (run after load and before save). References are
// repaired against the context's palettes and database.
// `itemReference`: also the block's item reference, which a whole palette
// checks once its item list is loaded.
void CheckDefinition(cBlock& b, const cDefinitionContext& ctx, bool itemReference = true);
void CheckDefinition(cCharaDef& c, const cDefinitionContext& ctx);
void CheckDefinition(cItemDef& i, const cDefinitionContext& ctx);
// A palette reference (source 1 or 2, index) that does not name an entry of
// a list of `commonCount` / `stageCount` entries becomes (0, 0). An unknown
// count (-1) keeps it.
template <class S, class I>
void RepairReference(S& source, I& index, long commonCount, long stageCount) {
  const long count = source == PAL_COMMON ? commonCount : source == PAL_STAGE ? stageCount : -1;
  if ((source == PAL_COMMON || source == PAL_STAGE) && count >= 0 && (index < 0 || index >= count)) {
    source = 0;
    index = 0;
  }
}

}  // namespace m4::data

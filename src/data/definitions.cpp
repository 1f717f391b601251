/*
 * Brings block, item and character definitions into their loaded form: version upgrades first,
 * then inheritance from a definition in the common or stage palette, then checks that clamp or
 * clear values pointing outside their tables. Each StaticType lists its fields and passes a hook
 * that receives the record with its file. That hook takes the palettes and the database from
 * DefinitionContext. A loader sets the context for its own thread with cScopedDefinitionContext.
 * Without one, the thread falls back to the common palette registered through
 * SetCommonPaletteLists, plus the database once LoadDatabase has succeeded.
 */
#include "data/definitions.h"

#include <algorithm>
#include <atomic>

#include "data/database.h"

namespace m4::data {

namespace {

// Per thread, so a context set by one thread is never seen by another; null means
// DefinitionContext builds the fallback.
thread_local const cDefinitionContext* t_pContext = nullptr;
// Atomic so that one thread can store the pointer while another reads it.
std::atomic<const cPaletteLists*> g_pCommon{nullptr};

template <class T>
long CountOf(const std::vector<T>* list) {
  // -1 stands for a palette that has no such list, which keeps it apart from an empty list's 0.
  return list ? static_cast<long>(list->size()) : -1;
}

// Files before 219 numbered the pictures of sheet kind 3 from 0.
template <class T>
void ShiftKind3Picture(T& d, int32_t version, uint8_t kind) {
  // The result is capped at 119: 5 becomes 6, while 119 stays 119 instead of becoming 120. Later
  // versions and other sheet kinds are left untouched.
  if (version < 219 && kind == 3) d.m_nPicture = static_cast<int16_t>(std::min(d.m_nPicture + 1, 119));
}

// The inherited definition named by fields 1 and 2, or null. An index past
// the palette's current length drops the inheritance.
template <class T>
const T* InheritSource(T& d, std::vector<T>* cPaletteLists::*member, const cDefinitionContext& ctx) {
  // While the common palette itself is being loaded nothing is inherited, whatever the fields say.
  if (ctx.commonPalette) return nullptr;
  // Only the two palette sources are followed, and index 0 means no inheritance even when the
  // source is valid.
  if ((d.m_nInheritFrom != PAL_COMMON && d.m_nInheritFrom != PAL_STAGE) || d.m_nInheritIndex == 0) return nullptr;
  const cPaletteLists* lists = d.m_nInheritFrom == PAL_COMMON ? ctx.common : ctx.stage;
  const std::vector<T>* list = lists ? lists->*member : nullptr;
  // A missing palette or list returns null but keeps both fields, unlike the out-of-range case
  // below, which clears the source.
  if (!list) return nullptr;
  // Negative and too-large indices are both dropped: with 5 entries, index 5 sets m_nInheritFrom
  // to 0, while index 4 is used.
  if (d.m_nInheritIndex < 0 || static_cast<size_t>(d.m_nInheritIndex) >= list->size()) {
    d.m_nInheritFrom = 0;
    return nullptr;
  }
  // The pointer refers into the palette's own vector, so fields are copied straight from the
  // palette's entry.
  return &(*list)[static_cast<size_t>(d.m_nInheritIndex)];
}

template <class S>
bool Switch(const S& sw, int i) { return static_cast<size_t>(i) < sw.size() && sw[static_cast<size_t>(i)]; }

template <class T>
void CheckInheritReference(T& d, std::vector<T>* cPaletteLists::*member, const cDefinitionContext& ctx) {
  // An absent palette and an absent list both pass -1 as their count.
  RepairReference(d.m_nInheritFrom, d.m_nInheritIndex, ctx.common ? CountOf(ctx.common->*member) : -1,
                  ctx.stage ? CountOf(ctx.stage->*member) : -1);
}

// The same repair for an item reference held as a separate source and index pair, such as a
// block's item.
void CheckItemReference(uint8_t& source, int16_t& index, const cDefinitionContext& ctx) {
  RepairReference(source, index, ctx.common ? CountOf(ctx.common->items) : -1,
                  ctx.stage ? CountOf(ctx.stage->items) : -1);
}

// A database number that does not name an entry of a list of `count` becomes `none`.
template <class I>
void CheckNumber(I& value, size_t count, const cDatabase* db, I none = 0) {
  // Without a database nothing is checked, so values pass through unchanged. With 3 entries, 3 and
  // -1 become `none`, while 0 to 2 stay.
  if (db && (value < 0 || static_cast<size_t>(value) >= count)) value = none;
}

// ---- blocks ----

void InheritBlock(cBlock& b, const cBlock& s) {
  // Each switch copies one group of fields from the source; the switch vector itself is never
  // copied, so the definition keeps its own choices.
  const auto& sw = b.m_Inherit;
  if (Switch(sw, 0)) b.m_strName = s.m_strName;
  if (Switch(sw, 1)) b.m_Conds = s.m_Conds, b.m_nAppearMode = s.m_nAppearMode, b.m_nAppearOnce = s.m_nAppearOnce;
  if (Switch(sw, 2)) b.m_nPicture = s.m_nPicture, b.m_nPictureKind = s.m_nPictureKind, b.m_nPicturePage = s.m_nPicturePage;
  if (Switch(sw, 3)) b.m_nLayer = s.m_nLayer;
  if (Switch(sw, 4)) b.m_nHidden = s.m_nHidden;
  if (Switch(sw, 5)) b.m_nOverlay = s.m_nOverlay, b.m_nOverlayIndex = s.m_nOverlayIndex;
  if (Switch(sw, 6)) b.m_nSolidity = s.m_nSolidity;
  if (Switch(sw, 7)) b.m_nPassGroup = s.m_nPassGroup;
  if (Switch(sw, 8)) b.m_nEffect = s.m_nEffect, b.m_nEffectValue = s.m_nEffectValue;
  if (Switch(sw, 9)) b.m_nItemSource = s.m_nItemSource, b.m_nItemNumber = s.m_nItemNumber;
  if (Switch(sw, 10)) b.m_n19 = s.m_n19;
}

// ---- items ----

void InheritItem(cItemDef& d, const cItemDef& s) {
  // Same scheme as InheritBlock; the switch index picks the group, and m_Cmds goes as a whole list
  // under switch 12.
  const auto& sw = d.m_Inherit;
  if (Switch(sw, 0)) d.m_strName = s.m_strName;
  if (Switch(sw, 1)) d.m_Conds = s.m_Conds, d.m_nAppearMode = s.m_nAppearMode, d.m_nAppearOnce = s.m_nAppearOnce;
  if (Switch(sw, 2)) d.m_n6 = s.m_n6;
  if (Switch(sw, 3)) d.m_n7 = s.m_n7;
  if (Switch(sw, 4)) d.m_nPicture = s.m_nPicture, d.m_nPictureKind = s.m_nPictureKind, d.m_nPictureParam = s.m_nPictureParam;
  if (Switch(sw, 5)) d.m_nZ = s.m_nZ;
  if (Switch(sw, 6)) d.m_n12 = s.m_n12;
  if (Switch(sw, 7)) d.m_n13 = s.m_n13, d.m_n14 = s.m_n14;
  if (Switch(sw, 8)) d.m_nGiant = s.m_nGiant;
  if (Switch(sw, 9)) d.m_nTakeMode = s.m_nTakeMode;
  if (Switch(sw, 10)) d.m_nPopUp = s.m_nPopUp;
  if (Switch(sw, 11)) d.m_nSound = s.m_nSound;
  if (Switch(sw, 12)) d.m_Cmds = s.m_Cmds;
}

// Blocks and items: the picture upgrade, inheritance, then their checks (a
// block's item reference waits for the whole palette).
template <class T, std::vector<T>* cPaletteLists::*kList, void (*kInherit)(T&, const T&)>
void LoadedDefinition(cDataRecord& r, cDataFile& file) {
  auto& d = static_cast<T&>(r);
  const cDefinitionContext& ctx = DefinitionContext();
  // The upgrade comes first, so a picture that a switch later takes from the source replaces the
  // shifted value instead of being shifted.
  ShiftKind3Picture(d, file.Version(), d.m_nPictureKind);
  // Inheritance runs before the checks, so inherited values are checked in the same way as the
  // definition's own.
  if (const T* s = InheritSource(d, kList, ctx)) kInherit(d, *s);
  // For a block, false leaves the item source and number unchecked at this point.
  if constexpr (std::is_same_v<T, cBlock>) CheckDefinition(d, ctx, false);
  else CheckDefinition(d, ctx);
}

// ---- characters ----

void InheritChara(cCharaDef& d, const cCharaDef& s) {
  // Thirty-seven groups, 0 to 36; a switch vector shorter than that leaves the missing groups
  // uninherited.
  const auto& sw = d.m_Inherit;
  if (Switch(sw, 0)) d.m_strName = s.m_strName;
  if (Switch(sw, 1)) d.m_nKind = s.m_nKind, d.m_nController = s.m_nController;
  if (Switch(sw, 2)) d.m_nGroup = s.m_nGroup;
  if (Switch(sw, 3)) d.m_nCid = s.m_nCid;
  if (Switch(sw, 4)) d.m_Conds = s.m_Conds, d.m_nAppearMode = s.m_nAppearMode, d.m_nAppearOnce = s.m_nAppearOnce;
  if (Switch(sw, 5)) d.m_nDirection = s.m_nDirection;
  if (Switch(sw, 6)) d.m_nCopies = s.m_nCopies;
  if (Switch(sw, 7)) d.m_nOffsetX = s.m_nOffsetX, d.m_nSpacingX = s.m_nSpacingX, d.m_nMirrorX = s.m_nMirrorX;
  if (Switch(sw, 8)) d.m_nOffsetY = s.m_nOffsetY, d.m_nSpacingY = s.m_nSpacingY, d.m_nMirrorY = s.m_nMirrorY;
  if (Switch(sw, 9))
    d.m_nPicture = s.m_nPicture, d.m_nPictureKind = s.m_nPictureKind, d.m_nPictureOffset = s.m_nPictureOffset;
  if (Switch(sw, 10)) d.m_nAnimeSet = s.m_nAnimeSet;
  if (Switch(sw, 11)) d.m_nZ = s.m_nZ;
  if (Switch(sw, 12)) d.m_nTransparent = s.m_nTransparent;
  if (Switch(sw, 13))
    d.m_nStartEffect = s.m_nStartEffect, d.m_nStartEffectSource = s.m_nStartEffectSource,
    d.m_nStartEffectValue = s.m_nStartEffectValue;
  if (Switch(sw, 14)) d.m_nDeathEffect = s.m_nDeathEffect, d.m_nDeathEffectSource = s.m_nDeathEffectSource;
  if (Switch(sw, 15)) d.m_nShowMark = s.m_nShowMark, d.m_nMark = s.m_nMark;
  if (Switch(sw, 16)) d.m_nFacingFixed = s.m_nFacingFixed;
  if (Switch(sw, 17)) d.m_nMoveType = s.m_nMoveType;
  if (Switch(sw, 18)) d.m_nInvincible = s.m_nInvincible, d.m_nInvincibleLook = s.m_nInvincibleLook;
  if (Switch(sw, 19)) d.m_nBlockChara = s.m_nBlockChara;
  if (Switch(sw, 20)) d.m_nGiant = s.m_nGiant;
  if (Switch(sw, 21)) d.m_nAutoScrollSync = s.m_nAutoScrollSync;
  if (Switch(sw, 22)) d.m_nLight = s.m_nLight, d.m_nSight = s.m_nSight;
  if (Switch(sw, 23)) d.m_nMaxHp = s.m_nMaxHp;
  if (Switch(sw, 24)) d.m_nMaxSp = s.m_nMaxSp;
  if (Switch(sw, 25)) d.m_nHitRange = s.m_nHitRange;
  if (Switch(sw, 26)) d.m_nPower = s.m_nPower;
  if (Switch(sw, 27)) d.m_nImp = s.m_nImp;
  if (Switch(sw, 28)) d.m_nHitEffect = s.m_nHitEffect;
  if (Switch(sw, 29)) d.m_nDef = s.m_nDef;
  if (Switch(sw, 30)) d.m_nImpd = s.m_nImpd;
  if (Switch(sw, 31)) d.m_nStop = s.m_nStop;
  if (Switch(sw, 32)) d.m_nActivation = s.m_nActivation, d.m_nStayAwake = s.m_nStayAwake;
  if (Switch(sw, 33)) d.m_nWakeLink = s.m_nWakeLink, d.m_nWakeNumber = s.m_nWakeNumber;
  if (Switch(sw, 34)) d.m_nScore = s.m_nScore;
  if (Switch(sw, 35)) d.m_n50 = s.m_n50;
  if (Switch(sw, 36)) d.m_Flows = s.m_Flows;
}

// A switch inserted by a version: the later ones move up, the last falls off.
void InsertSwitch(cCharaSwitches& sw, size_t at) {
  // Resizing to kCharaGroups first gives the vector its full length (a short one gains zeros), and
  // the switch inserted at `at` is set to 1.
  sw.resize(kCharaGroups, 0);
  InsertShifting(sw, at, uint8_t{1});
}

void LoadedChara(cDataRecord& r, cDataFile& file) {
  auto& d = static_cast<cCharaDef&>(r);
  const int32_t v = file.Version();
  // The version steps run in ascending order, and each insertion lands in the layout the earlier
  // steps produced: a file before 168 gets a switch inserted at 27, then at 24, then at 21.
  if (v < 168) d.m_nDef = 0, InsertSwitch(d.m_Inherit, 27);
  if (v < 196) d.m_nStartEffectSource = 0, d.m_nDeathEffectSource = 0;
  if (v < 201) d.m_nHitRange = 0, InsertSwitch(d.m_Inherit, 24);
  // A file before 201 has just had its hit range set to 0 and skips this step; files from 201 to
  // 205 move every range of 2 or more up by one, so 2 becomes 3, while 0 and 1 stay.
  if (v < 206 && d.m_nHitRange >= 2) ++d.m_nHitRange;
  if (v < 210) d.m_nAutoScrollSync = 0, InsertSwitch(d.m_Inherit, 21);
  ShiftKind3Picture(d, v, d.m_nPictureKind);
  // Files before 285 get look 1 instead of the value read.
  if (v < 285) d.m_nInvincibleLook = 1;
  // Unless KeepTestPlayFlows allows them, test-play-only flows are removed before inheritance and
  // checks; if switch 36 is on, the list is then replaced by the source's list in any case.
  if (!KeepTestPlayFlows()) std::erase_if(d.m_Flows, [](const cFlow& f) { return f.m_nTestPlayOnly != 0; });
  const cDefinitionContext& ctx = DefinitionContext();
  if (const cCharaDef* s = InheritSource(d, &cPaletteLists::charas, ctx)) InheritChara(d, *s);
  CheckDefinition(d, ctx);
}

}  // namespace

const cDefinitionContext& DefinitionContext() {
  // A scoped context on this thread takes precedence over the fallback.
  if (t_pContext) return *t_pContext;
  // The fallback is refilled on every call, so it reflects the current common palette and
  // database; the returned reference is overwritten by the next call on the same thread.
  thread_local cDefinitionContext fallback;
  fallback.common = CommonPaletteLists();
  fallback.stage = nullptr;
  // The database is offered only once LoadDatabase has succeeded, so the database checks are
  // skipped before that.
  fallback.database = Database().m_bLoaded ? &Database() : nullptr;
  fallback.commonPalette = false;
  return fallback;
}

// The context is copied into the object, so the caller's struct may go away; the previous pointer
// is saved so that scopes nest and unwind in reverse order.
cScopedDefinitionContext::cScopedDefinitionContext(const cDefinitionContext& ctx) : m_ctx(ctx), m_pSaved(t_pContext) {
  t_pContext = &m_ctx;
}
// Restores the outer scope's context, or null when there is none.
cScopedDefinitionContext::~cScopedDefinitionContext() { t_pContext = m_pSaved; }

// Only the pointer is stored, so the lists have to outlive every read through CommonPaletteLists.
void SetCommonPaletteLists(const cPaletteLists* lists) { g_pCommon = lists; }
const cPaletteLists* CommonPaletteLists() { return g_pCommon; }

const cRecordType& cBlock::StaticType() {
  // The third argument gives each new block kBlockGroups zero switches, and the fourth runs
  // LoadedDefinition with the palette's block list and InheritBlock.
  static const cRecordType t = MakeType<cBlock>("Block", {
      Num("inheritFrom", M4_AT(cBlock, m_nInheritFrom)), Num("inheritIndex", M4_AT(cBlock, m_nInheritIndex)),
      Str("name", M4_AT(cBlock, m_strName)), Num("appearMode", M4_AT(cBlock, m_nAppearMode)),
      Num("appearOnce", M4_AT(cBlock, m_nAppearOnce)), Num("picture", M4_AT(cBlock, m_nPicture)),
      Num("pictureKind", M4_AT(cBlock, m_nPictureKind)), Num("picturePage", M4_AT(cBlock, m_nPicturePage)),
      Num("layer", M4_AT(cBlock, m_nLayer)), Num("hidden", M4_AT(cBlock, m_nHidden)),
      Num("overlay", M4_AT(cBlock, m_nOverlay)), Num("overlayIndex", M4_AT(cBlock, m_nOverlayIndex)),
      Num("solidity", M4_AT(cBlock, m_nSolidity), 1), Num("passGroup", M4_AT(cBlock, m_nPassGroup), 255),
      Num("effect", M4_AT(cBlock, m_nEffect)), Num("effectValue", M4_AT(cBlock, m_nEffectValue)),
      Num("itemSource", M4_AT(cBlock, m_nItemSource)), Num("itemNumber", M4_AT(cBlock, m_nItemNumber)),
      Num("f19", M4_AT(cBlock, m_n19)), After("x", M4_AT(cBlock, m_nX)), After("y", M4_AT(cBlock, m_nY)),
      Section("inherit", M4_AT(cBlock, m_Inherit), 0, eResize::Refill),
      Section("conds", M4_AT(cBlock, m_Conds), 0, eResize::Refill)},
      [](cDataRecord& r) { static_cast<cBlock&>(r).m_Inherit.assign(kBlockGroups, 0); }, &LoadedDefinition<cBlock, &cPaletteLists::blocks, &InheritBlock>);
  return t;
}

const cRecordType& cItemDef::StaticType() {
  // The third argument gives each new item kItemGroups zero switches, and the fourth runs
  // LoadedDefinition with the palette's item list and InheritItem.
  static const cRecordType t = MakeType<cItemDef>("ItemDef", {
      Num("inheritFrom", M4_AT(cItemDef, m_nInheritFrom)), Num("inheritIndex", M4_AT(cItemDef, m_nInheritIndex)),
      Str("name", M4_AT(cItemDef, m_strName)), Num("appearMode", M4_AT(cItemDef, m_nAppearMode)),
      Num("appearOnce", M4_AT(cItemDef, m_nAppearOnce)), Num("f6", M4_AT(cItemDef, m_n6)),
      Num("f7", M4_AT(cItemDef, m_n7)), Num("picture", M4_AT(cItemDef, m_nPicture)),
      Num("pictureKind", M4_AT(cItemDef, m_nPictureKind), 2), Num("pictureParam", M4_AT(cItemDef, m_nPictureParam)),
      Num("z", M4_AT(cItemDef, m_nZ), 6), Num("f12", M4_AT(cItemDef, m_n12)), Num("f13", M4_AT(cItemDef, m_n13)),
      Num("f14", M4_AT(cItemDef, m_n14)), Num("popUp", M4_AT(cItemDef, m_nPopUp), 1),
      Num("takeMode", M4_AT(cItemDef, m_nTakeMode)), Num("giant", M4_AT(cItemDef, m_nGiant), 1),
      Num("sound", M4_AT(cItemDef, m_nSound)), After("x", M4_AT(cItemDef, m_nX)), After("y", M4_AT(cItemDef, m_nY)),
      Section("inherit", M4_AT(cItemDef, m_Inherit), 0, eResize::Refill),
      Section("conds", M4_AT(cItemDef, m_Conds), 0, eResize::Refill),
      Section("cmds", M4_AT(cItemDef, m_Cmds), 0, eResize::Refill)},
      [](cDataRecord& r) { static_cast<cItemDef&>(r).m_Inherit.assign(kItemGroups, 0); }, &LoadedDefinition<cItemDef, &cPaletteLists::items, &InheritItem>);
  return t;
}

const cRecordType& cCharaDef::StaticType() {
  using C = cCharaDef;
  // The default hook gives every switch 0 and sets the held item to -1; LoadedChara receives each
  // character that was read, together with its file.
  static const cRecordType t = MakeType<C>("CharaDef", {
      Num("inheritFrom", M4_AT(C, m_nInheritFrom)), Num("inheritIndex", M4_AT(C, m_nInheritIndex)),
      Str("name", M4_AT(C, m_strName)), Num("appearMode", M4_AT(C, m_nAppearMode)),
      Num("appearOnce", M4_AT(C, m_nAppearOnce)), Num("direction", M4_AT(C, m_nDirection)),
      Num("copies", M4_AT(C, m_nCopies)), Num("offsetX", M4_AT(C, m_nOffsetX)), Num("spacingX", M4_AT(C, m_nSpacingX)),
      Num("offsetY", M4_AT(C, m_nOffsetY)), Num("spacingY", M4_AT(C, m_nSpacingY)),
      Num("mirrorX", M4_AT(C, m_nMirrorX)), Num("mirrorY", M4_AT(C, m_nMirrorY)), Num("picture", M4_AT(C, m_nPicture)),
      Num("pictureKind", M4_AT(C, m_nPictureKind), 1), Num("pictureOffset", M4_AT(C, m_nPictureOffset)),
      Num("animeSet", M4_AT(C, m_nAnimeSet)), Num("z", M4_AT(C, m_nZ), 3), Num("transparent", M4_AT(C, m_nTransparent)),
      Num("startEffect", M4_AT(C, m_nStartEffect)), Num("startEffectSource", M4_AT(C, m_nStartEffectSource), 0, 196),
      Num("startEffectValue", M4_AT(C, m_nStartEffectValue), 1), Num("deathEffect", M4_AT(C, m_nDeathEffect)),
      Num("deathEffectSource", M4_AT(C, m_nDeathEffectSource), 0, 196), Num("showMark", M4_AT(C, m_nShowMark)),
      Num("mark", M4_AT(C, m_nMark)), Num("kind", M4_AT(C, m_nKind), 1), Num("controller", M4_AT(C, m_nController)),
      Num("group", M4_AT(C, m_nGroup), 1), Num("cid", M4_AT(C, m_nCid)), Num("moveType", M4_AT(C, m_nMoveType)),
      Num("facingFixed", M4_AT(C, m_nFacingFixed), 1), Num("invincible", M4_AT(C, m_nInvincible)),
      Num("invincibleLook", M4_AT(C, m_nInvincibleLook), 0, 285), Num("blockChara", M4_AT(C, m_nBlockChara)),
      Num("giant", M4_AT(C, m_nGiant), 1), Num("autoScrollSync", M4_AT(C, m_nAutoScrollSync), 0, 210),
      Num("light", M4_AT(C, m_nLight)), Num("sight", M4_AT(C, m_nSight)), Num("maxHp", M4_AT(C, m_nMaxHp), 10),
      Num("maxSp", M4_AT(C, m_nMaxSp)), Num("stop", M4_AT(C, m_nStop), 10),
      Num("hitRange", M4_AT(C, m_nHitRange), 0, 201), Num("power", M4_AT(C, m_nPower)), Num("imp", M4_AT(C, m_nImp)),
      Num("hitEffect", M4_AT(C, m_nHitEffect)), Num("def", M4_AT(C, m_nDef), 0, 168), Num("impd", M4_AT(C, m_nImpd)),
      Num("score", M4_AT(C, m_nScore)), Num("f50", M4_AT(C, m_n50), 1), Num("wakeLink", M4_AT(C, m_nWakeLink)),
      Num("wakeNumber", M4_AT(C, m_nWakeNumber)), Num("activation", M4_AT(C, m_nActivation)),
      Num("stayAwake", M4_AT(C, m_nStayAwake)), After("x", M4_AT(C, m_nX)), After("y", M4_AT(C, m_nY)),
      After("heldItem", M4_AT(C, m_nHeldItem)), Section("inherit", M4_AT(C, m_Inherit), 0, eResize::Refill),
      Section("conds", M4_AT(C, m_Conds), 0, eResize::Refill), Section("flows", M4_AT(C, m_Flows), 0, eResize::Refill)},
      [](cDataRecord& r) {
        auto& c = static_cast<cCharaDef&>(r);
        c.m_Inherit.assign(kCharaGroups, 0);
        c.m_nHeldItem = -1;
      },
      &LoadedChara);
  return t;
}

// Each overload replaces the entry with a freshly constructed definition of its type.
void MakeNoneEntry(cBlock& b) { b = cBlock(); }
void MakeNoneEntry(cCharaDef& c) { c = cCharaDef(); }
void MakeNoneEntry(cItemDef& i) { i = cItemDef(); }

void CheckDefinition(cBlock& b, const cDefinitionContext& ctx, bool itemReference) {
  CheckInheritReference(b, &cPaletteLists::blocks, ctx);
  // A block whose picture is 0 loses its solidity and its f19 value.
  if (b.m_nPicture == 0) b.m_nSolidity = 0, b.m_n19 = 0;
  // When this is false, the block's item source and number are left as read.
  if (itemReference) CheckItemReference(b.m_nItemSource, b.m_nItemNumber, ctx);
}

void CheckDefinition(cItemDef& d, const cDefinitionContext& ctx) {
  CheckInheritReference(d, &cPaletteLists::items, ctx);
  // A giant value of 0 is turned into 1.
  if (d.m_nGiant == 0) d.m_nGiant = 1;
  // The sound number is checked only against a loaded database, and a number out of range becomes
  // 0.
  if (ctx.database) CheckNumber(d.m_nSound, ctx.database->m_Sounds.size(), ctx.database);
  CheckCommands(d.m_Cmds);
}

void CheckDefinition(cCharaDef& d, const cDefinitionContext& ctx) {
  CheckInheritReference(d, &cPaletteLists::charas, ctx);
  if (const cDatabase* db = ctx.database) {
    // Pictures of kind 4 index the extra sheets; an index outside that table falls back to 1
    // instead of 0.
    if (d.m_nPictureKind == 4 && (d.m_nPicture < 0 || static_cast<size_t>(d.m_nPicture) >= db->m_BmpCharaExcs.size()))
      d.m_nPicture = 1;
    CheckNumber(d.m_nAnimeSet, db->m_AnimeSets.size(), db);
    CheckNumber(d.m_nStartEffect, db->m_CharaEffects.size(), db);
    CheckNumber(d.m_nDeathEffect, db->m_CharaEffects.size(), db);
    CheckNumber(d.m_nHitEffect, db->m_Effects.size(), db);
  }
  if (d.m_nGiant == 0) d.m_nGiant = 1;
  // Kind 0 clears both the block-character value and the copy count.
  if (d.m_nKind == 0) d.m_nBlockChara = 0, d.m_nCopies = 0;
  // The group and the wake-up number index the scene's tables.
  if (d.m_nGroup >= kCharaGroupCount) d.m_nGroup = kCharaGroupCount - 1;
  // Clamped on both sides, so -3 becomes 0 and kWakeUpNumbers becomes kWakeUpNumbers - 1; the
  // group above has only an upper limit.
  d.m_nWakeNumber = static_cast<int16_t>(std::clamp<int>(d.m_nWakeNumber, 0, kWakeUpNumbers - 1));
  // Flows are checked last, after inheritance may have replaced the whole list.
  CheckFlows(d.m_Flows);
}

}  // namespace m4::data

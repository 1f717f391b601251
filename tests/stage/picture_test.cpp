// The stage's picture: golden frames of the picture families, transparency,
// marks, block overlays and the spotlight; the start captions' frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../gfx/gfx_fixture.h"
#include "behaviour/engine_install.h"
#include "core/scene_manager.h"
#include "data/database.h"
#include "game_scene_fixture.h"
#include "gfx/game_surfaces.h"
#include "gfx/png_writer.h"
#include "stage/chara.h"
#include "stage/game_scene.h"
#include "stage/picture_families.h"
#include "stage/popup.h"
#include "stage/replay_deck.h"
#include "stage/stage_runner.h"
#include "support/game_bitmaps.h"

namespace m4::test {
namespace {

// A stage drawn with the game's pictures: the patterned pictures every stage
// loads, and an extra bitmap of two 64-dot cells (unit 2).
class StagePicture : public gfx::test::GfxFixture {
 protected:
  void SetUp() override {
    GfxFixture::SetUp();
    ASSERT_TRUE(WriteGameBitmaps(m_dir));
    gfx::test::cBmpLayout extra;
    extra.w = 128, extra.h = 64, extra.bpp = 8;
    for (int i = 0; i < 256; ++i) extra.palette.push_back(gfx::test::TestPaletteColour(i));
    extra.px = [](int x, int y) -> std::uint32_t {
      const int cx = x % 64;
      if (cx < 8 || cx >= 56 || y < 4) return 0;  // transparent round the figure
      return static_cast<std::uint32_t>(x < 64 ? 60 + y / 8 : 150 + cx / 8);
    };
    WriteBitmap("bmp\\Extra.bmp", extra);
    infos = gfx::MakeGameSurfaceInfos();
    table.resize(infos.size());
    InitMode(gfx::test::kDD8, table.data(), infos.data(), static_cast<int>(infos.size()));
    data::cBmpCharaExc none, big;
    big.m_strFile = "bmp\\Extra.bmp";
    big.m_nCustomUnit = 1;
    big.m_nUnit = 2;
    database.m_BmpCharaExcs = {none, big};
  }
  void TearDown() override {
    scene.reset();
    GfxFixture::TearDown();
  }

  // The playable stage with a character two blocks right of the hero, changed
  // by `adjust`, drawn in its fifth frame of play.
  std::uint64_t Draw(const std::function<void(data::cStage&)>& adjust) {
    stage = PlayableStage();
    data::cCharaDef npc = stage.m_PlacedCharas.front();
    npc.m_nKind = 1;
    npc.m_nMaxHp = 1;
    npc.m_nX = static_cast<int16_t>(npc.m_nX + 2);
    stage.m_PlacedCharas.push_back(npc);
    if (adjust) adjust(stage);
    stage.RecomputeDerived();
    pristine.CopySettingsFrom(stage);
    startHero = stage.m_PlacedCharas.front();
    scene = std::make_unique<stage::cGameScene>(manager);
    behaviour::InstallEngine(scene->World());
    stage::cGameSceneSource src;
    src.working = &stage;
    src.pristine = &pristine;
    src.startHero = &startHero;
    src.seedFixed = true;
    src.projectSwitches = false;
    src.directPlay = src.editorTestPlay = true;
    src.database = &database;
    src.surfaces = &table;
    src.infos = &infos;
    scene->SetSource(src);
    scene->Frame();
    while (scene->Phase() != stage::GS_PLAY) scene->Frame();
    for (int i = 0; i < 5; ++i) scene->Frame();
    return stage::HashFrameView(gfx::DDGetFrameView());
  }
  // With M4_PICTURE_PNG set, the frame is kept there as NAME.png for a look.
  static void Keep(const std::string& name) {
    const char* dir = std::getenv("M4_PICTURE_PNG");
    if (!dir) return;
    const auto px = gfx::test::FramePixels();
    gfx::SavePng(std::filesystem::path(dir) / (name + ".png"), px.data(), 640, 480);
  }
  data::cCharaDef& Npc(data::cStage& s) { return s.m_PlacedCharas.back(); }

  std::vector<gfx::DDSURFACEINFO> infos;
  std::vector<gfx::DDSURFACEDATA> table;
  core::cSceneManager manager;
  data::cStage stage, pristine;
  data::cCharaDef startHero;
  data::cDatabase database;
  std::unique_ptr<stage::cGameScene> scene;
};

struct cPictureCase {
  const char* name;
  std::function<void(data::cStage&)> adjust;
  std::uint64_t hash;  // 8-bit DirectDraw
};

// Made from frames looked at (M4_PICTURE_PNG); a change here is a change of the picture.
TEST_F(StagePicture, FramesMatchTheirGoldenHashes) {
  // A light of 9 hbl (144 dots) reaching the floor; the character six blocks from the hero
  // stands in the band but outside the other shapes.
  auto light = [this](int mode) {
    return [this, mode](data::cStage& s) {
      s.m_PlacedCharas.front().m_nLight = static_cast<uint8_t>(mode);
      s.m_PlacedCharas.front().m_nSight = 9;
      Npc(s).m_nX = static_cast<int16_t>(Npc(s).m_nX + 4);
    };
  };
  const cPictureCase cases[] = {
      {"plain", nullptr, 0xec8ca6edad809985ull},
      {"transparent", [this](data::cStage& s) { Npc(s).m_nTransparent = 1; }, 0xfbe98db0be5897efull},
      {"extra bitmap at unit 2",
       [this](data::cStage& s) {
         Npc(s).m_nPictureKind = stage::PIC_EXTRA;
         Npc(s).m_nPicture = 1;
         Npc(s).m_nPictureOffset = 1;
       },
       0xa3174d46ac4a719full},
      {"mark",
       [this](data::cStage& s) {
         Npc(s).m_nShowMark = 1;
         Npc(s).m_nMark = 7;
       },
       0xdba428d2b2ce97a8ull},
      {"block overlay",
       [](data::cStage& s) {
         for (auto& b : s.m_PlacedBlocks) {
           b.m_nOverlay = 1;
           b.m_nOverlayIndex = 20;
         }
       },
       0xda6ab44ebb57399dull},
      {"light: disc", light(stage::LIGHT_DISC), 0x3c98ae8771171a18ull},
      {"light: soft disc", light(stage::LIGHT_SOFT_DISC), 0x5fe5f2b0b6c87178ull},
      {"light: square", light(stage::LIGHT_SQUARE), 0x5c50e11af4df4472ull},
      {"light: band", light(stage::LIGHT_BAND), 0x50beb0e0c6de513dull},
  };
  std::uint64_t plain = 0;
  for (const cPictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t got = Draw(c.adjust);
    Keep(c.name);
    if (std::getenv("M4_PICTURE_GOLDEN")) std::printf("    {\"%s\", 0x%016llxull},\n", c.name, static_cast<unsigned long long>(got));
    if (c.adjust) EXPECT_NE(got, plain) << "the case changes nothing in the picture";
    else plain = got;
    EXPECT_EQ(got, c.hash);
  }
}


// An extra bitmap's mirrored copy shows every unit of the plain sheet flipped
// in its place; under Direct3D it draws from the plain sheet's texture rather
// than a texture of its own. A file that does not load draws nothing.
TEST_F(StagePicture, ExtraBitmapsMirrorByTheirUnit) {
  data::cBmpCharaExc missing;
  missing.m_strFile = "bmp\\Nowhere.bmp";
  database.m_BmpCharaExcs.push_back(missing);
  for (const gfx::test::cMode& m : {gfx::test::kDD8, gfx::test::kD3D32}) {
    SCOPED_TRACE(m.name);
    gfx::DDRelease();
    InitMode(m);
    stage::cExtraSheets sheets;
    sheets.Load(database.m_BmpCharaExcs, m.bpp);
    gfx::DDSURFACEDATA* plain = sheets.Sheet(1, false);
    gfx::DDSURFACEDATA* mirrored = sheets.Sheet(1, true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(mirrored, nullptr);
    EXPECT_EQ(mirrored->lpMirrorSrc, m.d3d ? plain : nullptr);
    EXPECT_EQ(sheets.Sheet(2, false), nullptr);
    // The second unit, plain at the left and mirrored at the right.
    gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
    gfx::DDFillRect(back, 0, 0, 640, 480, 16);
    gfx::DDBlt(back, 0, 0, 64, 64, plain, 64, 0, gfx::DDBLT_KEYSRC);
    gfx::DDBlt(back, 100, 0, 64, 64, mirrored, 64, 0, gfx::DDBLT_KEYSRC);
    const std::vector<std::uint32_t> px = gfx::test::FramePixels();
    int differing = 0, drawn = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const std::uint32_t a = px[static_cast<size_t>(y) * 640 + x];
        drawn += a != px[static_cast<size_t>(479) * 640 + 639];
        differing += a != px[static_cast<size_t>(y) * 640 + 100 + 63 - x];
      }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(differing, 0);
  }
}

// A taken item's rising picture comes from the family its picture kind names:
// the item sheet's small copy, or another family's cell shrunk to 16 x 16.
TEST_F(StagePicture, ItemPopUpsTakeTheirPictureFromTheItemsFamily) {
  const int entries[] = {4, 5, 42, 43, 44};
  ASSERT_TRUE(gfx::DDLoadSurfaces(table.data(), entries, 5));
  stage::cPopupView view;
  view.itemSheet = &table[42];
  view.pictures.surfaces = &table;
  struct cCase {
    const char* name;
    int kind, number, frame;
    int entry, sx, sy, size;  // entry -1: nothing drawn
  };
  const cCase cases[] = {
      {"item: the small copy, number and frame", stage::PIC_ITEM, 3, 1, 42, 64, 0, 16},
      {"item: the next row of 32 small cells", stage::PIC_ITEM, 40, 0, 42, 128, 16, 16},
      {"character: the number is the sheet, the frame the cell", stage::PIC_CHARA, 1, 17, 4, 32, 32, 32},
      {"mark", stage::PIC_MARK, 2, 0, 43, 64, 0, 32},
      {"no picture", stage::PIC_ITEM, 0, 0, -1, 0, 0, 0},
      {"a character sheet the project lacks", stage::PIC_CHARA, 2, 0, -1, 0, 0, 0},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    stage::cPopup p;
    p.m_nKind = stage::POPUP_ITEM;
    p.m_nPicSource = c.kind, p.m_nPicNumber = c.number, p.m_nPicFrame = c.frame;
    stage::cPictureCell pc;
    const bool found = p.ItemPicture(view, pc);
    ASSERT_EQ(found, c.entry >= 0);
    if (!found) continue;
    EXPECT_EQ(pc.sheet, &table[static_cast<size_t>(c.entry)]);
    EXPECT_EQ(pc.sx, c.sx);
    EXPECT_EQ(pc.sy, c.sy);
    EXPECT_EQ(pc.size, c.size);
  }
}
}  // namespace
}  // namespace m4::test

namespace m4::test {
namespace {

// Frames of the start captions: 79 for each caption the stage asks for (none
// in the editor's test play), and the replay caption alone in replay playback.
TEST_F(GameSceneTest, StartCaptionsTakeTheirFramesAsTheStageAsks) {
  struct cCase {
    const char* name;
    int stageCaption, secondCaption;
    bool testPlay, replay;
    int frames;
  };
  const cCase cases[] = {
      {"no caption asked for", 0, 0, false, false, 0},
      {"stage caption", 1, 0, false, false, 79},
      {"second caption", 0, 1, false, false, 79},
      {"both", 1, 1, false, false, 158},
      {"the editor's test play", 1, 1, true, false, 0},
      {"replay", 1, 1, false, true, 79},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    stage.Field(stage::STG_STAGE_CAPTION) = c.stageCaption;
    stage.Field(stage::STG_SECOND_CAPTION) = c.secondCaption;
    stage::cGameScene& s = Scene();
    stage::cGameSceneSource src = s.Source();
    src.editorTestPlay = c.testPlay;
    stage::cReplayDeck deck;
    if (c.replay) src.replays = &deck, src.replayPlayback = true;
    s.SetSource(src);
    // Caption frames: frames of the phase that do not yet start play.
    int captions = 0;
    for (int i = 0; i < 300 && s.Phase() != stage::GS_PLAY; ++i) {
      const bool ready = s.Phase() == stage::GS_READY;
      s.Frame();
      if (ready && s.Phase() == stage::GS_READY) ++captions;
    }
    ASSERT_EQ(s.Phase(), stage::GS_PLAY);
    EXPECT_EQ(captions, c.frames);
  }
}

// Shown pictures ("ピクチャーの表示") in a stage in play, with `pictures` entries
// in the picture table.
class ShownPictureTest : public GameSceneTest {
 protected:
  stage::cGameScene& Playing(int pictures) {
    database.m_Pictures.resize(static_cast<size_t>(pictures));
    stage::cGameScene& s = Scene();
    while (s.Phase() != stage::GS_PLAY) s.Frame();
    return s;
  }
  // The command's parameters, all 0 but the picture number.
  static std::vector<int> Params(int number) {
    std::vector<int> p(stage::kPictureParams, 0);
    p[stage::PICP_NUMBER] = number;
    return p;
  }
};

// Pictures of "ピクチャーの表示": one per ID, taken away by an erase, and gone
// when their time has run out.
TEST_F(ShownPictureTest, ShownPicturesReplaceByIdAndRunOutOfTime) {
  stage::cGameScene& s = Playing(3);
  stage::cChara& hero = *s.World().Hero();
  auto show = [&](int number, int id, int tenths, int erase) {
    std::vector<int> p = Params(number);
    p[stage::PICP_ID] = id, p[stage::PICP_TIME] = tenths, p[stage::PICP_ERASE] = erase;
    s.ShowPicture(hero, p);
  };
  show(1, 3, 0, 0);
  show(2, 3, 0, 0);
  show(1, 0, 1, 0);
  ASSERT_EQ(s.ShownPictures().size(), 2u);
  EXPECT_EQ(s.ShownPictures().front().number, 2);  // the second of ID 3 replaced the first
  show(0, 3, 0, 1);
  ASSERT_EQ(s.ShownPictures().size(), 1u);  // ID 3 erased
  for (int i = 0; i < 5; ++i) s.Frame();
  EXPECT_EQ(s.ShownPictures().size(), 1u);
  s.Frame();
  EXPECT_TRUE(s.ShownPictures().empty()) << "a tenth of a second lasts six frames";
  show(7, 0, 0, 0);  // past the table
  EXPECT_TRUE(s.ShownPictures().empty());
}

// A picture that holds the game: it shows through the frozen frames and goes
// when they end, by its time or by the confirm button (which needs no delay).
TEST_F(ShownPictureTest, AHeldPictureShowsUntilItsTimeOrTheConfirmButton) {
  stage::cGameScene& s = Playing(2);
  stage::cChara& hero = *s.World().Hero();
  struct cCase {
    const char* name;
    int tenths, byKey;
    int pressAt;        // frozen pass that presses the confirm button (-1 never)
    int framesShown;    // frozen frames drawn
    std::vector<int> sounds;
  };
  const cCase cases[] = {
      {"two tenths", 2, 0, 0, 12, {}},  // the button does nothing to a timed hold
      {"by key", 2, 1, 4, 4, {1}},
      {"no time closes by key", 0, 0, 7, 7, {1}},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    int pass = 0;
    std::vector<size_t> shown;
    s.m_runFreeze = [&](stage::cGameScene& scene) {
      EXPECT_EQ(scene.MessageState().kind, stage::FREEZE_PICTURE);
      for (pass = 0; scene.FrozenFrame(pass == c.pressAt); ++pass) shown.push_back(scene.ShownPictures().size());
    };
    s.World().m_frameSounds.clear();
    std::vector<int> p = Params(1);
    p[stage::PICP_TIME] = c.tenths, p[stage::PICP_HOLD] = 1;
    p[stage::PICP_CLOSE_BY_KEY] = c.byKey;
    s.ShowPicture(hero, p);
    EXPECT_EQ(pass, c.framesShown);
    EXPECT_EQ(shown, std::vector<size_t>(static_cast<size_t>(c.framesShown), 1u));
    EXPECT_TRUE(s.ShownPictures().empty());
    EXPECT_EQ(s.World().m_frameSounds, c.sounds);
  }
}

// Where a 40 x 30 picture lands: blocks or dots, centre or corner, kept on the
// screen, or moving with its character.
TEST_F(ShownPictureTest, PicturesArePlacedByUnitCornerKeepInsideAndFollow) {
  stage::cGameScene& s = Playing(2);
  stage::cChara& hero = *s.World().Hero();
  struct cCase {
    const char* name;
    std::vector<std::pair<int, int>> params;
    int x, y;
  };
  const cCase cases[] = {
      {"dots, centred", {{stage::PICP_X, 100}, {stage::PICP_Y, 60}}, 80, 45},
      {"blocks", {{stage::PICP_X, 3}, {stage::PICP_Y, 2}, {stage::PICP_UNIT, stage::PICUNIT_BLOCKS}}, 76, 49},
      {"corner", {{stage::PICP_X, 100}, {stage::PICP_Y, 60}, {stage::PICP_CORNER, 1}}, 100, 60},
      {"kept inside", {{stage::PICP_X, 630}, {stage::PICP_Y, 5}, {stage::PICP_CORNER, 1}, {stage::PICP_KEEP_INSIDE, 1}},
       600, 20},
      {"corner shifted", {{stage::PICP_X, 10}, {stage::PICP_SHIFT_X, -4}, {stage::PICP_SHIFT_Y, 7}, {stage::PICP_CORNER, 1}},
       6, 7},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> p = Params(1);
    for (auto [i, v] : c.params) p[static_cast<size_t>(i)] = v;
    s.ShowPicture(hero, p);
    int x = 0, y = 0;
    ASSERT_TRUE(s.PicturePlace(s.ShownPictures().back(), 40, 30, x, y));
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  // Following: the picture moves with the hero, where it stood when shown does not count.
  std::vector<int> p = Params(1);
  p[stage::PICP_PLACE] = stage::PICPLACE_CHARA, p[stage::PICP_FOLLOW] = 1;
  p[stage::PICP_CORNER] = 1, p[stage::PICP_SHIFT_Y] = -20;
  s.ShowPicture(hero, p);
  const stage::cShownPicture& followed = s.ShownPictures().back();
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_TRUE(s.PicturePlace(followed, 40, 30, x0, y0));
  hero.m_dX += 64;
  ASSERT_TRUE(s.PicturePlace(followed, 40, 30, x1, y1));
  EXPECT_EQ(x1 - x0, 64);
  EXPECT_EQ(y1, y0);
  EXPECT_EQ(y0, static_cast<int>(std::floor(hero.CentreY() - s.World().m_scroll[1].m_dPos)) - 20);
  // A picture that follows a character that has gone is taken away.
  stage::cShownPicture gone = followed;
  gone.followed = 9999;
  EXPECT_FALSE(s.PicturePlace(gone, 40, 30, x0, y0));
}

}  // namespace
}  // namespace m4::test

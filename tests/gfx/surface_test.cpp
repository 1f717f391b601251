#include <gtest/gtest.h>

#include "gfx/bmp_reader.h"
#include "gfx/gfx_state.h"
#include "gfx/restore.h"
#include "gfx_fixture.h"

namespace m4::gfx::test {
namespace {

using SurfaceTest = GfxFixture;

TEST_F(SurfaceTest, InitPersonalities) {
  struct cCase {
    bool d3d;
    int bpp;
    bool windowed;
    bool ok;
    ePixFmt screen;
  };
  const cCase cases[] = {
      {true, 24, true, false, {}},   // Direct3D knows 16 and 32 bits only
      {true, 16, true, true, ePixFmt::kArgb1555},
      {true, 16, false, true, ePixFmt::kRgb565},
      {true, 32, false, true, ePixFmt::kXrgb8888},
      {false, 8, false, true, ePixFmt::kIndex8},
      {false, 16, true, true, ePixFmt::kRgb565},
      {false, 12, false, false, {}},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d3d << " " << c.bpp << " " << c.windowed);
    EXPECT_EQ(DDInit(c.d3d, nullptr, 640, 480, c.bpp, false, c.windowed, 1, 60, true, nullptr, nullptr, 0), c.ok);
    EXPECT_EQ(DDIsInitialised(), c.ok);
    if (c.ok) {
      EXPECT_EQ(DDScreenFormat(), c.screen);
      EXPECT_EQ(DDIsD3D(), c.d3d);
      EXPECT_EQ(DDBackBuffer()->szName, "BackBuffer");
      EXPECT_EQ(DDVirBackBuffer() != nullptr, c.d3d);
      EXPECT_EQ(DDWorkSurface()->szName, c.d3d ? "WorkSD" : "OffScreen");
    }
    DDRelease();
  }
  EXPECT_TRUE(m_sink.Traced("VSync : 0"));
  EXPECT_TRUE(m_sink.Traced("SETDISPLAYMODE_ERR"));

  cDeviceCaps old;
  old.nDriverDirectXLevel = 8;
  DDSetDeviceCaps(old);
  EXPECT_FALSE(DDInit(true, nullptr, 640, 480, 32, false, 1, 1, 60, true, nullptr, nullptr, 0));
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  EXPECT_EQ(m_sink.boxes[0], "ビデオカードのドライバがDirectX9をサポートしていません！ 8");
}

// A device that wants power-of-two square textures makes 100 x 50 into 128 x 128;
// the requested size stays and limits blits.
TEST_F(SurfaceTest, TextureSizeRulesKeepTheRequestedSize) {
  cDeviceCaps caps;
  caps.bPow2 = caps.bSquare = true;
  caps.nMaxTextureWidth = caps.nMaxTextureHeight = 64;
  DDSetDeviceCaps(caps);
  InitMode(kD3D32);
  DDSURFACEDATA sd;
  ASSERT_TRUE(DDCreateSurface(&sd, 100, 50, false, DTMEMORYTYPE_VIDEO_RT, DTMEMORYTYPE_VIDEO_RT));
  EXPECT_EQ(sd.nWidth, 100);
  EXPECT_EQ(sd.nHeight, 50);
  EXPECT_EQ(sd.nRealWidth, 128);
  EXPECT_EQ(sd.nRealHeight, 128);
  EXPECT_EQ(sd.szName, "OffScreen");
  EXPECT_TRUE(m_sink.Traced("このビデオカードでは横幅64を超える画像はサポートされていません！"));
  EXPECT_TRUE(m_sink.Traced("上記の理由でテクスチャの描画が失敗する可能性があります。(空)"));
  DDFillRect(&sd, 0, 0, 200, 200, 9);
  DDFillRect(DDBackBuffer(), 0, 0, 640, 480, 1);
  DDBlt(DDBackBuffer(), 0, 0, 200, 200, &sd, 0, 0, 0);
  const auto f = FramePixels();
  EXPECT_EQ(f[49 * 640 + 99], TestPaletteColour(9));
  EXPECT_EQ(f[49 * 640 + 100], TestPaletteColour(1));
  EXPECT_EQ(f[50 * 640 + 99], TestPaletteColour(1));
  DDReleaseSurface(&sd);
}

// Under DirectDraw a video-memory surface that does not fit goes to system
// memory silently; Direct3D says so in the trace.
TEST_F(SurfaceTest, VideoMemoryFallsBackToSystemMemory) {
  cDeviceCaps caps;
  caps.nVideoMemoryBytes = 640 * 480 * 4;
  for (const cMode& m : {kDD32, kD3D32}) {
    SCOPED_TRACE(m.name);
    DDSetDeviceCaps(caps);
    InitMode(m);
    DDSURFACEDATA a, b;
    ASSERT_TRUE(DDCreateSurface(&a, 640, 480, true, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&b, 16, 16, true, 0, 0));
    if (m.d3d) {
      EXPECT_EQ(a.lpDT->nMemType, DTMEMORYTYPE_VIDEO_RT);
      EXPECT_EQ(b.lpDT->nMemType, DTMEMORYTYPE_SYSTEM);
      EXPECT_TRUE(m_sink.Traced("VRAM不足のためシステムメモリにテクスチャを作成します。(空)"));
    } else {
      EXPECT_EQ(a.nMemType, 0);
      EXPECT_EQ(b.nMemType, 1);
    }
    DDReleaseSurface(&b);
    DDReleaseSurface(&a);
    ASSERT_TRUE(DDCreateSurface(&a, 16, 16, true, 0, 0));
    EXPECT_EQ(m.d3d ? a.lpDT->nMemType : a.nMemType, 0) << "released memory is free again";
    DDReleaseSurface(&a);
    DDRelease();
  }
}

TEST_F(SurfaceTest, LockIsDirectDrawOnly) {
  InitMode(kD3D32);
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_TRUE(DDLock(DDBackBuffer(), nullptr, &bits, 32));
  EXPECT_EQ(bits, nullptr);
  EXPECT_TRUE(m_sink.Traced("D3DではDDLockは未対応"));
  DDRelease();
  InitMode(kDD8);
  EXPECT_TRUE(DDLock(DDBackBuffer(), nullptr, &bits, 8));
  EXPECT_NE(bits, nullptr);
}

// The surface loader: blank entries, optional files skipped, a missing file
// named in the error box; re-initialising DirectDraw brings loaded entries back.
TEST_F(SurfaceTest, LoadSurfacesFromTheTable) {
  DDSURFACEINFO infos[4];
  infos[0].szFile = "bmp\\Title.bmp";
  infos[1].szFile = "bmp\\Missing.bmp";
  infos[2].szFile = "bmp\\Optional.bmp";
  infos[2].bOptional = 1;
  infos[3].szFile = "E";
  infos[3].nWidth = 256;
  infos[3].nHeight = 960;
  infos[3].bColorKey = 1;
  DDSURFACEDATA table[4];
  InitMode(kDD32, table, infos, 4);
  cBmpLayout s;
  s.w = 3;
  s.h = 2;
  s.px = [](int x, int) { return 0x102030u * (x + 1); };
  WriteBitmap("bmp\\Title.bmp", s);
  const int ok[] = {0, 2, 3};
  ASSERT_TRUE(DDLoadSurfaces(table, ok, 3));
  EXPECT_EQ(table[0].szName, "OffScreen");
  EXPECT_EQ(table[0].nWidth, 3);
  EXPECT_EQ(table[0].szFile, "bmp\\Title.bmp");
  EXPECT_EQ(table[2].lpPixels, nullptr);
  EXPECT_EQ(table[3].nWidth, 256);
  EXPECT_EQ(table[3].nHeight, 960);
  EXPECT_TRUE(m_sink.boxes.empty());
  const int bad[] = {1};
  EXPECT_FALSE(DDLoadSurfaces(table, bad, 1));
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  EXPECT_EQ(m_sink.boxes[0], "bmp\\Missing.bmp の読み込みに失敗！");

  // Full screen again: the loaded entries come back with their pictures.
  ASSERT_TRUE(DDInit(false, nullptr, 640, 480, 32, false, 0, 1, 60, true, table, infos, 4));
  ASSERT_NE(table[0].lpPixels, nullptr);
  EXPECT_EQ(table[0].lpPixels->argb[2] & 0xFFFFFF, 0x306090u);
  EXPECT_NE(table[3].lpPixels, nullptr);
  DDRelease();  // the table goes with this scope
}

// Direct3D recovery: pictures from files come back, blank render targets come
// back cleared and flagged, system-memory textures keep their contents.
TEST_F(SurfaceTest, Direct3DDeviceRestore) {
  InitMode(kD3D32);
  cBmpLayout s;
  s.w = 2;
  s.h = 2;
  s.px = [](int x, int y) { return 0x405060u + x + y; };
  WriteBitmap("bmp\\Pic.bmp", s);
  DDSURFACEDATA file, rt, sys;
  ASSERT_EQ(DDCreateSurfaceFromFile(&file, "bmp\\Pic.bmp", true, 32, 0, 0, false, false, 0, 0), 0);
  ASSERT_TRUE(DDCreateSurface(&rt, 4, 4, true, 0, DTMEMORYTYPE_VIDEO_RT));
  ASSERT_TRUE(DDCreateSurface(&sys, 4, 4, true, 0, DTMEMORYTYPE_SYSTEM));
  DDFillRect(&rt, 0, 0, 4, 4, 9);
  DDFillRect(&sys, 0, 0, 4, 4, 9);
  int lost = 0, restored = 0;
  const int hook = DDAddRestoreHook([&] { ++lost; }, [&] { ++restored; });
  DDForceDeviceLoss(false);
  EXPECT_FALSE(DDPresent());
  EXPECT_FALSE(DDRestoreSurface());
  EXPECT_TRUE(m_sink.Traced("復旧失敗…リセット可能な状態ではありません…"));
  DDSetDeviceResettable(true);
  ASSERT_TRUE(DDRestoreSurface());
  EXPECT_TRUE(m_sink.Traced("Restore Out"));
  EXPECT_EQ(lost, 2);
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(file.lpPixels->argb[3] & 0xFFFFFF, 0x405062u);
  EXPECT_EQ(file.bContentsLost, 0);
  EXPECT_EQ(rt.bContentsLost, 1);
  EXPECT_EQ(rt.lpPixels->argb[0] >> 24, 0u) << "cleared to the transparent clear value";
  EXPECT_EQ(sys.bContentsLost, 0);
  EXPECT_EQ(sys.lpPixels->argb[0] & 0xFFFFFF, TestPaletteColour(9));
  EXPECT_TRUE(DDPresent());
  EXPECT_TRUE(DDRestore());
  EXPECT_TRUE(m_sink.Traced("D3DではDDRestoreは未対応"));
  DDRemoveRestoreHook(hook);
  for (DDSURFACEDATA* p : {&file, &rt, &sys}) DDReleaseSurface(p);
}

// A picture in a larger texture: its own pixels as read, the margin the
// transparent clear value, whichever texture size rule applies.
TEST_F(SurfaceTest, PictureInALargerTextureHasAClearMargin) {
  cBmpLayout s;
  s.w = 3;
  s.h = 2;
  s.px = [](int x, int y) { return 0x102030u + static_cast<std::uint32_t>(x * 16 + y); };
  struct cCase {
    bool pow2, square;
    int realW, realH;
  };
  for (const cCase& c : {cCase{true, false, 4, 2}, cCase{false, true, 3, 3}, cCase{true, true, 4, 4}}) {
    SCOPED_TRACE(testing::Message() << "pow2 " << c.pow2 << " square " << c.square);
    cDeviceCaps caps;
    caps.bPow2 = c.pow2;
    caps.bSquare = c.square;
    DDSetDeviceCaps(caps);
    InitMode(kD3D32);
    WriteBitmap("bmp\\Pic.bmp", s);
    DDSURFACEDATA sd;
    // A blank texture first, so that the picture's storage is not fresh memory.
    ASSERT_TRUE(DDCreateSurface(&sd, 3, 2, true, 0, DTMEMORYTYPE_VIDEO_RT));
    DDFillRect(&sd, 0, 0, 3, 2, 9);
    DDReleaseSurface(&sd);
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\Pic.bmp", false, 32, 0, 0, false, false, 0, 0), DDCSFF_OK);
    ASSERT_EQ(sd.nRealWidth, c.realW);
    ASSERT_EQ(sd.nRealHeight, c.realH);
    const std::uint32_t clear = detail::ClearValue(&sd);
    for (int y = 0; y < c.realH; ++y)
      for (int x = 0; x < c.realW; ++x) {
        const std::uint32_t got = sd.lpPixels->argb[static_cast<size_t>(y) * c.realW + x];
        if (x < 3 && y < 2)
          EXPECT_EQ(got, 0xFF000000u | s.px(x, y)) << x << "," << y;
        else
          EXPECT_EQ(got, clear) << x << "," << y;
      }
    DDReleaseSurface(&sd);
    DDRelease();
  }
}

// A paletted file is stored from its colour table without a 32-bit copy; the
// surface must hold what storing the full decode gives, in every personality:
// a short table, an index past it (black), the key colour, 4 and 8 bits.
TEST_F(SurfaceTest, PalettedPictureMatchesItsFullDecode) {
  for (int bpp : {4, 8}) {
    cBmpLayout s;
    s.w = 7;
    s.h = 3;
    s.bpp = bpp;
    s.palette = {0xFF00FF, 0x123456, 0xFEDCBA};
    s.px = [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 4 == 3 ? 9 : (x + y) % 3); };
    for (const cMode& m : {kDD8, kDD16, kDD32, kD3D16, kD3D32}) {
      SCOPED_TRACE(testing::Message() << m.name << ", " << bpp << " bits");
      InitMode(m);
      WriteBitmap("bmp\\Pic.bmp", s);
      DDSURFACEDATA sd;
      ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\Pic.bmp", true, m.bpp, 1, DTMEMORYTYPE_SYSTEM, false, false, 0, 0),
                DDCSFF_OK);
      cBitmap full;
      ASSERT_TRUE(ReadBmpFile(m_dir / "bmp" / "Pic.bmp", full));
      ASSERT_FALSE(full.pixels.empty());
      DDSURFACEDATA expected;
      detail::AllocPixels(&expected, sd.nRealWidth, sd.nRealHeight, sd.lpPixels->format);
      detail::StoreBitmap(*expected.lpPixels, full, m.d3d);
      if (sd.lpPixels->Indexed())
        EXPECT_EQ(sd.lpPixels->index, expected.lpPixels->index);
      else
        EXPECT_EQ(sd.lpPixels->argb, expected.lpPixels->argb);
      detail::FreePixels(&expected);
      DDReleaseSurface(&sd);
      DDRelease();
    }
  }
}

// A file that the table names twice with the same settings (the character
// sheets' system-memory copies) is read once in a load; the second surface still
// holds exactly what a load of its own gives, mirrored cells and keying included,
// and a changed setting is loaded on its own.
TEST_F(SurfaceTest, RepeatedFileInOneLoadMatchesItsOwnLoad) {
  for (const cMode& m : {kDD32, kD3D32}) {
    SCOPED_TRACE(m.name);
    DDSURFACEINFO infos[5];
    for (int i = 0; i < 5; ++i) {
      infos[i].szFile = "bmp\\Sheet.bmp";
      infos[i].bColorKey = 1;
    }
    infos[1].bMirrorX = infos[3].bMirrorX = 1;
    infos[1].nCellW = infos[3].nCellW = 2;
    infos[2].nDDMemory = infos[2].nD3DMemory = 1;
    infos[3].nDDMemory = infos[3].nD3DMemory = 1;
    infos[4].bColorKey = 0;
    DDSURFACEDATA table[5];
    InitMode(m, table, infos, 5);
    cBmpLayout s;
    s.w = 4;
    s.h = 2;
    s.px = [](int x, int y) { return x == 1 ? 0u : 0x102030u * (x + 1) + static_cast<std::uint32_t>(y); };
    WriteBitmap("bmp\\Sheet.bmp", s);
    const int all[] = {0, 1, 2, 3, 4};
    ASSERT_TRUE(DDLoadSurfaces(table, all, 5));
    for (int i : {2, 3, 4}) {
      DDSURFACEDATA own;
      const bool mirror = infos[i].bMirrorX != 0;
      ASSERT_EQ(DDCreateSurfaceFromFile(&own, infos[i].szFile, infos[i].bColorKey, m.bpp, infos[i].nDDMemory,
                                        infos[i].nD3DMemory, mirror, mirror, infos[i].nCellW, 0),
                DDCSFF_OK);
      // Under Direct3D a mirrored entry shares the texture before it instead.
      if (!table[i].lpMirrorSrc) {
        EXPECT_EQ(table[i].lpPixels->argb, own.lpPixels->argb) << "entry " << i;
      }
      DDReleaseSurface(&own);
    }
    DDRelease();
  }
}

// DirectDraw recovery reloads lost video-memory pictures and puts the kept
// palette back; with nothing lost it changes nothing.
TEST_F(SurfaceTest, DirectDrawRestore) {
  DDSURFACEINFO infos[2];
  infos[0].szFile = "bmp\\Pic.bmp";
  infos[1].szFile = "E";
  infos[1].nWidth = infos[1].nHeight = 4;
  DDSURFACEDATA table[2];
  InitMode(kDD8, table, infos, 2);
  cBmpLayout s = PaletteBitmap();
  WriteBitmap("bmp\\Pic.bmp", s);
  const int idx[] = {0, 1};
  ASSERT_TRUE(DDLoadSurfaces(table, idx, 2));
  const auto picture = table[0].lpPixels->index;
  DDPalette()[3].r = 99;  // a fade in progress
  DDSetHardwareEntries(3, 1);
  EXPECT_TRUE(DDRestore());
  EXPECT_EQ(DDHardwarePalette()[3] >> 16, 99u) << "nothing lost, nothing changed";
  DDForceDeviceLoss();
  EXPECT_TRUE(DDRestore());
  EXPECT_EQ(table[0].lpPixels->index, picture);
  EXPECT_EQ(table[0].bContentsLost, 0);
  EXPECT_EQ(table[1].bContentsLost, 1);
  EXPECT_EQ(DDHardwarePalette()[3], TestPaletteColour(3));
  EXPECT_TRUE(DDRestoreSurface());
  EXPECT_TRUE(m_sink.Traced("DDではDDRestoreSurfaceは未対応"));

  // A bitmap that changed size since it was loaded cannot fill its surface.
  cBmpLayout small;
  small.w = small.h = 8;
  small.px = [](int, int) { return 0u; };
  WriteBitmap("bmp\\Pic.bmp", small);
  DDForceDeviceLoss();
  EXPECT_TRUE(DDRestore());
  EXPECT_EQ(table[0].bContentsLost, 1);
  EXPECT_TRUE(m_sink.Traced("CopyBitmap Err bmp\\Pic.bmp Surface(16,24) Bmp(8,8)"));
  DDRelease();  // the table goes with this scope
}

}  // namespace
}  // namespace m4::gfx::test

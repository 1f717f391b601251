#include "app/display.h"

#include "core/report_log.h"
#include "data/project_files.h"
#include "app/app.h"
#include "app/screenshots.h"
#include "gfx/blit.h"
#include "gfx/frame_view.h"
#include "gfx/game_surfaces.h"
#include "gfx/restore.h"
#include "platform/text_encoding.h"

namespace m4::app {

namespace {
constexpr int kLoadingEntry = 45;
constexpr const char* kPaletteFile = "bmp\\plt\\Palette.bmp";
}  // namespace

bool StartDisplay(cApp& app) {
  cDisplay& d = app.display;
  const data::cSystemData& sys = app.system;
  gfx::DDSetPathResolver([](const std::string& name) { return data::ProjectFile(name); });
  d.infos = gfx::MakeGameSurfaceInfos();
  d.surfaces.assign(d.infos.size(), gfx::DDSURFACEDATA{});
  gfx::cGfxSettings& s = d.settings;
  s.bD3D = app.ini.IsDirect3D();
  s.nWindowMode = app.ini.nWindowMode;
  s.nBpp = app.ini.nBpp > 0 ? app.ini.nBpp : 32;
  s.bVSync = app.ini.nVSync == 1;
  s.bPaletteImages = sys.Field(data::SYS_FULL_COLOUR) == 0;
  s.cbTransRed = sys.m_aTransColour[0];
  s.cbTransGreen = sys.m_aTransColour[1];
  s.cbTransBlue = sys.m_aTransColour[2];
  s.szFontFace = data::FaceName(sys.Field(data::SYS_FONT_FACE));
  s.bPaletteAnimation = sys.Field(data::SYS_PALETTE_ANIM) != 0;
  if (!gfx::GfxStart(s, d.surfaces.data(), d.infos.data(), static_cast<int>(d.infos.size()))) {
    app.startFailure = "the display could not be started";
    return false;
  }
  d.up = true;
  app.platform->Backend().SetVSync(s.bVSync);
  // A failed Direct3D start falls back to DirectDraw; the rest of the run follows it.
  app.ini.nDirect3D = s.bD3D ? 1 : 0;
  app.scenes.m_bDirect3D = s.bD3D;
  app.scenes.Hooks().presentFrame = [a = &app] {
    // A reset asked for by the window goes through the device's loss: its
    // textures come back blank, and their owners draw them again (fonts,
    // message windows). A failed reset is tried again after the next frame.
    if (a->deviceResetWanted.exchange(false) && a->scenes.m_bDirect3D) gfx::DDForceDeviceLoss();
    if (!gfx::DDPresent()) {
      if (gfx::DDIsDeviceLost()) gfx::DDRestoreSurface();
      return;
    }
    if (FrameWanted(*a, a->framesRun.load() + 1)) a->platform->Frames().Submit(gfx::DDGetFrameView());
  };
  // Lost surfaces come back before a frame draws (DirectDraw); Direct3D
  // resets on the frame thread after a present (above).
  app.scenes.Hooks().restoreSurfaces = [] { return gfx::DDRestore(); };
  app.hooks.restore = [a = &app](const Message&) -> std::intptr_t {
    a->deviceResetWanted = true;
    return 1;
  };
  app.scenes.Hooks().animatePalette = [a = &app] {
    a->display.paletteAnimator.Frame(a->system.Field(data::SYS_PALETTE_ANIM) != 0);
  };
  app.scenes.Hooks().drawFpsText = [a = &app](int fps, int average) {
    DrawFrameRate(a->display, a->ini.nShowFps, fps, average);
  };
  return true;
}

bool SetTextureFailureMessage(cApp& app) {
  if (app.ini.IsDirect3D())
    gfx::DDSetTextureFailureMessage(
        "テクスチャの作成に失敗しました！\nビデオカードの性能が十分ではないかもしれません。\nSystem.iniファイルで「"
        "Direct3D=0」に変更してDirect3Dを無効にすれば改善される可能性があります。");
  return true;
}

bool ShowLoadingScreen(cApp& app) {
  cDisplay& d = app.display;
  const int entry = kLoadingEntry;
  if (!gfx::DDLoadSurfaces(d.surfaces.data(), &entry, 1)) return false;
  gfx::DDSURFACEDATA& loading = d.surfaces[kLoadingEntry];
  gfx::DDBlt(gfx::DDBackBuffer(), 0, 0, 640, 480, &loading, 0, 0, 0);
  app.scenes.Present();
  return true;
}

// An 8-bit screen takes the colour rows and blend table of the player's screen
// level; the other displays ignore the level.
bool ApplyScreenLevel(cApp& app) {
  if (gfx::DDScreenFormat() != gfx::ePixFmt::kIndex8 || gfx::DDIsD3D()) return true;
  if (gfx::DDApplyScreenLevel(app.option.m_nScreenLevel, kPaletteFile)) return true;
  app.startFailure = "the colour conversion table of screen level " + std::to_string(app.option.m_nScreenLevel) +
                     " could not be loaded";
  return false;
}

bool LoadFirstBitmaps(cApp& app) {
  cDisplay& d = app.display;
  // The loading picture is up already (the step before shows it): not read again.
  std::vector<int> entries;
  for (int entry : gfx::StartUpSurfaceEntries()) {
    const gfx::DDSURFACEDATA& sd = d.surfaces[static_cast<size_t>(entry)];
    if (!(sd.lpPixels && !sd.bContentsLost && sd.szFile == d.infos[static_cast<size_t>(entry)].szFile)) entries.push_back(entry);
  }
  if (gfx::DDLoadSurfaces(d.surfaces.data(), entries.data(), static_cast<int>(entries.size()))) return true;
  app.startFailure = "the start-up bitmaps could not be loaded";
  return false;
}

// The screen fonts take the project's face, and the second one the project's
// special-character and glyph-placement switches; a font that cannot be made
// leaves its text undrawn, which start-up accepts.
bool CreateFonts(cApp& app) {
  cDisplay& d = app.display;
  const data::cSystemData& sys = app.system;
  const std::string face = d.settings.szFontFace;
  const bool cache = app.ini.IsDirect3D() ? app.ini.nD3DFontCache != 0 : app.ini.nDDFontCache != 0;
  gfx::cFontSettings second;
  second.bSpecialChars = sys.Field(data::SYS_FONT2_PICTURES) != 0;
  second.bPlainPlacement = sys.Field(data::SYS_FONT2_PLACEMENT) != 0;
  d.fonts[0].Create(face, 5, 10, 0, 0, kScreenTextColour, false);
  d.fonts[1].Create(face, kFont16GlyphWidth, kFont16GlyphHeight, kFont16Cell, kFont16Cell, kScreenTextColour, cache, {},
                   second);
  d.fonts[2].Create(face, kFont16GlyphWidth, kFont16GlyphHeight, 0, 0, kScreenTextColour, false);
  return true;
}

void StopDisplay(cDisplay& d) {
  if (!d.up) return;
  gfx::ReportFonts(d.fonts[0], d.fonts[1]);
  for (gfx::cFont& f : d.fonts) f.Release();
  gfx::DDReleaseSurfaces(d.surfaces.data(), static_cast<int>(d.surfaces.size()));
  gfx::DDRelease();
  d.up = false;
}

void DrawFrameRate(cDisplay& d, int nShowFps, int fps, int average) {
  if (!d.up) return;
  std::string text = core::Format("FPS%2d(%2d)", fps, average);
  if (nShowFps == 2)
    d.fonts[0].Draw(gfx::DDBackBuffer(), 549, 469, text);
  else
    d.fonts[1].Draw(gfx::DDBackBuffer(), 495, 463, text);
}

}  // namespace m4::app

/*
 * Runs a modal dialog on a display of its own, outside the game loop. RunStartDialog starts a
 * cDialogDisplay that loads only the window and accessory pictures and hands the dialog factory
 * the look built from them. It then loops: pump the window's messages, sample the pad, clear the
 * back buffer, let the dialog run a frame, and present the picture. The loop ends when the dialog
 * chooses or cancels, the window is closed, or a headless input script ends. AskInGame builds a
 * yes/no question on this loop and uses the platform's message box instead when headless or when
 * nothing can be drawn.
 */
#include "app/start_dialogs.h"

#include <memory>
#include <vector>

#include "app/app.h"
#include "app/window_proc.h"
#include "core/custom_messages.h"
#include "core/report_log.h"
#include "data/project_files.h"
#include "gfx/blit.h"
#include "gfx/frame_view.h"
#include "gfx/game_surfaces.h"
#include "input/input_frame.h"
#include "platform/clock.h"
#include "platform/text_encoding.h"

namespace m4::app {

namespace {

// About 60 frames a second: the loop sleeps this long after each presented frame.
constexpr int kDialogFrameMs = 16;
constexpr std::uint32_t kBlankColour = 16;  // the colour a screen is cleared with between scenes
// Only these two surfaces are loaded; the game's other surfaces stay empty.
constexpr int kDialogSurfaces[] = {gfx::kSurfaceWindow, screens::kSurfaceAccessory};

struct cDialogDisplay {
  cDisplay d;
  bool Start(cApp& app) {
    const data::cSystemData& sys = app.system;
    // Picture files are looked up through the project's files.
    gfx::DDSetPathResolver([](const std::string& name) { return data::ProjectFile(name); });
    d.infos = gfx::MakeGameSurfaceInfos();
    d.surfaces.assign(d.infos.size(), gfx::DDSURFACEDATA{});
    gfx::cGfxSettings& s = d.settings;
    s.bD3D = true;
    s.nWindowMode = app.ini.IsWindowed() ? 1 : 0;
    s.nBpp = 32;
    // A full-colour field of zero means palette images.
    s.bPaletteImages = sys.Field(data::SYS_FULL_COLOUR) == 0;
    s.cbTransRed = sys.m_aTransColour[0];
    s.cbTransGreen = sys.m_aTransColour[1];
    s.cbTransBlue = sys.m_aTransColour[2];
    s.szFontFace = data::FaceName(sys.Field(data::SYS_FONT_FACE));
    // On failure `up` stays false.
    if (!gfx::GfxStart(s, d.surfaces.data(), d.infos.data(), static_cast<int>(d.infos.size()))) return false;
    d.up = true;
    for (int entry : kDialogSurfaces) gfx::DDLoadSurfaces(d.surfaces.data(), &entry, 1);
    d.fonts[1].Create(s.szFontFace, kFont16GlyphWidth, kFont16GlyphHeight, kFont16Cell, kFont16Cell, kScreenTextColour,
                      false);
    return true;
  }
  screens::cDialogLook Look() {
    screens::cDialogLook look;
    gfx::DDSURFACEDATA* window = &d.surfaces[gfx::kSurfaceWindow];
    gfx::DDSURFACEDATA* accessory = &d.surfaces[screens::kSurfaceAccessory];
    // A picture that did not load is passed as null, so the dialog draws without it.
    look.window.picture = window->lpPixels ? window : nullptr;
    look.window.font = &d.fonts[1];
    look.accessory = accessory->lpPixels ? accessory : nullptr;
    return look;
  }
  // The display is stopped whenever the holder leaves scope, on every return of RunStartDialog.
  ~cDialogDisplay() { StopDisplay(d); }
};

// The window's messages while a question is open: a close request (or Esc)
// closes it, activation and the scale keys work as in the game, the rest
// (the dialog's own sounds among them) has nobody to serve it yet.
bool PumpDialogMessages(cApp& app) {
  platform::cMessageQueue& queue = app.platform->MainQueue();
  app.platform->Backend().PumpEvents(queue);
  Message msg;
  bool close = false;
  while (queue.Peek(msg)) {
    // Every waiting message is drained, even after a close has been seen.
    if (msg.id == WM_CLOSE || msg.id == WM_QUIT || msg.id == core::WM_M4_CLOSE_NOW) close = true;
    if (msg.id == WM_KEYDOWN && msg.wParam == VK_ESCAPE) close = true;
    // Only activation and system commands go to the window procedure.
    if (msg.id == WM_ACTIVATEAPP || msg.id == WM_SYSCOMMAND) WindowProc(app, msg);
  }
  return !close;
}

// A yes/no box under a text window: the question's caption and text above it.
class cQuestionBox final : public screens::cDialog {
 public:
  cQuestionBox(const screens::cDialogLook& look, std::string caption, std::string text)
      : cDialog(look), m_caption(std::move(caption)), m_text(std::move(text)),
        m_choice(look, {platform::Utf8ToCp932("はい"), platform::Utf8ToCp932("いいえ")}, kCentre, kChoiceY, 0) {}
  bool Yes() const { return m_choice.Choice() == 0; }

 protected:
  screens::eDialogResult Update(const input::cInputState& pad) override {
    const screens::eDialogResult r = m_choice.Frame(pad, nullptr);
    // A cancel is turned back into "still open", so the box closes only on a choice.
    return r == screens::DLG_CANCELLED ? screens::DLG_OPEN : r;  // it asks for an answer
  }
  void Draw(gfx::DDSURFACEDATA* surface) override {
    // The caption and the text share one window, a blank line between them, centred across at y
    // 120.
    screens::DrawTextWindow(m_look.window, surface, screens::kCentred, kTextY, 0, 0, m_caption + "\n\n" + m_text, 0);
    m_choice.Paint(surface);
  }

 private:
  static constexpr int kCentre = 320, kTextY = 120, kChoiceY = 280;
  std::string m_caption, m_text;
  screens::cChoiceBox m_choice;
};

}  // namespace

eStartDialogEnd RunStartDialog(cApp& app, const std::function<screens::cDialog*(const screens::cDialogLook&)>& make) {
  platform::cBackend& backend = app.platform->Backend();
  const bool headless = backend.IsHeadless();
  cDialogDisplay display;
  // If the display cannot start, the function returns before the window is shown.
  if (!display.Start(app)) return eStartDialogEnd::kUndrawable;
  if (!headless) {
    // Fullscreen unless the ini asks for a window.
    if (!app.ini.IsWindowed()) backend.SetFullscreen(true);
    backend.Show(platform::ShowCommand::Normal);
  }
  // The dialog is not owned here; the caller keeps it alive, as AskInGame does through its
  // unique_ptr.
  screens::cDialog* dialog = make(display.Look());
  input::cInputState pad;
  pad.SetRepeat(input::kRepeatDelay, input::kRepeatInterval);
  std::vector<std::uint32_t> frame;
  // The pointer goes onto the default button once the first picture is up
  // (before that the window has no picture to find the button in).
  bool pointerPlaced = false;
  auto placePointer = [&] {
    int x = 0, y = 0;
    if (!pointerPlaced && dialog->PointerHome(x, y)) backend.MovePointer(x, y);
    pointerPlaced = true;
  };
  for (;;) {
    if (!PumpDialogMessages(app)) return eStartDialogEnd::kClosed;
    // Headless, nobody can answer once the input script has run out.
    if (headless && backend.InputScriptEnded()) return eStartDialogEnd::kUnattended;
    input::SampleInput(pad, backend, app.keyConfig);
    input::MenuInput(pad);
    gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
    // The whole 640x480 back buffer is cleared each frame before the dialog draws.
    gfx::DDFillRect(back, 0, 0, 640, 480, kBlankColour);
    const screens::eDialogResult r = dialog->Frame(pad, back);
    if (r == screens::DLG_CHOSEN) return eStartDialogEnd::kChosen;
    if (r == screens::DLG_CANCELLED) return eStartDialogEnd::kCancelled;
    // A headless run neither presents nor sleeps, so the loop runs as fast as the scripted input
    // goes.
    if (headless) {
      placePointer();
      continue;
    }
    int w = 0, h = 0;
    // If TakeNewest gives no frame, nothing is presented on this pass.
    app.platform->Frames().Submit(gfx::DDGetFrameView());
    if (app.platform->Frames().TakeNewest(frame, w, h))
      backend.PresentFrame(frame.data(), w, h, platform::cPresentPlacement{});
    // The pointer moves once only, after the first presented frame.
    placePointer();
    platform::SleepReal(kDialogFrameMs);
  }
}

bool AskInGame(cApp& app, const std::string& utf8Text, const std::string& utf8Caption) {
  auto box = [&] {
    return core::ShowMessage(utf8Text, utf8Caption, platform::MsgBoxButtons::YesNo) == platform::IDYES;
  };
  // Headless, the platform's message box answers.
  if (app.platform->Backend().IsHeadless()) return box();
  std::unique_ptr<cQuestionBox> question;
  const eStartDialogEnd end = RunStartDialog(app, [&](const screens::cDialogLook& look) {
    question = std::make_unique<cQuestionBox>(look, platform::Utf8ToCp932(utf8Caption),
                                              platform::Utf8ToCp932(utf8Text));
    return question.get();
  });
  switch (end) {
    case eStartDialogEnd::kChosen: {
      const bool yes = question->Yes();
      // Only an answer that was chosen is logged.
      core::Report("Question [%s] %s -> %s", utf8Caption.c_str(), utf8Text.c_str(), yes ? "yes" : "no");
      return yes;
    }
    // When no dialog can be drawn, the platform box asks instead; a close, a cancel or an
    // unattended end counts as no.
    case eStartDialogEnd::kUndrawable: return box();
    default: return false;
  }
}

}  // namespace m4::app

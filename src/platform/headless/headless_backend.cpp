/*
 * A back-end with no window or display, for unattended runs. Window calls only record placement,
 * title and flags, presenting does nothing, and message boxes get fixed answers. Input comes from
 * an optional cInputScript, one script frame per ReadInput call, guarded by a mutex because more
 * than one thread may read it. Creating the window arms a one-time WM_ACTIVATEAPP that the next
 * PumpEvents posts.
 */
#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless/input_script.h"

namespace m4::platform {
namespace {

// No window and no device. It is always the active application, so frames run
// from the start, and its boxes are answered from the policy of the command line.
class cHeadlessBackend final : public cBackend {
 public:
  cHeadlessBackend(AnswerPolicy policy, std::optional<cInputScript> script)
      : m_policy(policy), m_script(std::move(script)) {}

  const char* Name() const override { return "headless"; }
  bool IsHeadless() const override { return true; }

  bool CreateMainWindow(int clientWidth, int clientHeight, std::string&) override {
    // The window is placed at 100,100 with the requested client size, which GetClientSize later
    // reports.
    m_placement = {100, 100, clientWidth, clientHeight, false};
    m_hasWindow = true;
    // Arms the activation message that the next PumpEvents posts.
    m_announceActive = true;
    return true;
  }
  void DestroyMainWindow() override { m_hasWindow = false; }
  bool HasWindow() const override { return m_hasWindow; }
  void SetTitle(const std::string& title) override { m_title = title; }
  void Show(ShowCommand command) override { m_placement.maximized = command == ShowCommand::Maximized; }
  void CenterOnDesktop() override {}
  bool GetPlacement(cWindowPlacement& out) const override {
    out = m_placement;
    return m_hasWindow;
  }
  void SetPlacement(const cWindowPlacement& placement) override { m_placement = placement; }
  bool IsMinimized() const override { return false; }

  void PumpEvents(cMessageQueue& mainQueue) override {
    if (m_announceActive) {
      // Cleared first, so the activation is posted once per window created.
      m_announceActive = false;
      mainQueue.Post(WM_ACTIVATEAPP, 1);
    }
  }
  // Caps every wait at 1 ms, so the caller's loop keeps turning without real events.
  void WaitForEvents(int timeoutMs) override { SleepReal(std::min(timeoutMs, 1)); }

  int MessageBox(const std::string&, const std::string&, MsgBoxButtons buttons, MsgBoxIcon) override {
    // A box with only OK can only be acknowledged; any other box is answered yes or no by the
    // policy.
    if (buttons == MsgBoxButtons::Ok) return IDOK;
    return m_policy == AnswerPolicy::Yes ? IDYES : IDNO;
  }

  void GetClientSize(int& width, int& height) const override {
    width = m_placement.clientWidth;
    height = m_placement.clientHeight;
  }
  void GetWorkArea(int& right, int& bottom) const override {
    // A fixed work area, since there is no desktop to ask.
    right = 1920;
    bottom = 1080;
  }
  bool IsFullscreen() const override { return m_fullscreen; }
  void SetFullscreen(bool on) override { m_fullscreen = on; }
  void SetVSync(bool) override {}
  void SetResizable(bool on) override { m_resizable = on; }
  void SetPointerHeld(bool) override {}
  // No pointer: scripted clicks say where they land.
  void MovePointer(int, int) override {}
  // No desktop: the depth of the frames this back-end is handed.
  int DesktopBpp() const override { return 32; }
  // There is no display to describe, so callers get false.
  bool GetDisplayInfo(cDisplayInfo&) const override { return false; }
  void PresentFrame(const std::uint32_t*, int, int, const cPresentPlacement&) override {}

  bool InputScriptEnded() const override {
    std::lock_guard<std::mutex> lock(m_scriptMutex);
    // False when no script was given.
    return m_script && m_script->Ended();
  }

  void ReadInput(cInputSnapshot& out) override {
    // Reset first, so without a script every frame reads as no input.
    out = cInputSnapshot{};
    if (!m_script) return;
    // The game thread and a sub-loop thread take turns at frames.
    std::lock_guard<std::mutex> lock(m_scriptMutex);
    // Each call advances the script by exactly one frame.
    out.scripted = true;
    cScriptFrame frame = m_script->NextFrame();
    out.scriptWord = frame.word;
    out.typed = std::move(frame.text);
    // A click frame moves the mouse to the scripted dot and reports one click; otherwise the mouse
    // fields keep their reset values.
    if (frame.clickX >= 0) {
      out.mouseX = frame.clickX;
      out.mouseY = frame.clickY;
      out.mouseClicks = 1;
    }
  }

 private:
  AnswerPolicy m_policy;
  std::optional<cInputScript> m_script;
  mutable std::mutex m_scriptMutex;
  cWindowPlacement m_placement;
  std::string m_title;
  bool m_hasWindow = false;
  bool m_announceActive = false;
  bool m_fullscreen = false;
  bool m_resizable = false;
};

}  // namespace

std::unique_ptr<cBackend> MakeHeadlessBackend(AnswerPolicy policy) {
  return std::make_unique<cHeadlessBackend>(policy, std::nullopt);
}

std::unique_ptr<cBackend> MakeHeadlessBackend(AnswerPolicy policy, cInputScript script) {
  return std::make_unique<cHeadlessBackend>(policy, std::move(script));
}

}  // namespace m4::platform

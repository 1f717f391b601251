/*
 * Implements the desktop back-end on SDL2: one window with a renderer, input through cSdlInput,
 * and SDL events turned into main-window messages. PumpEvents drains SDL's event queue, giving
 * window clicks, then cSdlInput, then the window and key handlers a turn at each event, and calls
 * Capture on the input object once the queue is empty. PresentFrame streams the finished XRGB
 * frame into a texture sized to it, tells the input object where the picture sits, and draws it
 * either stretched directly or through a whole-multiple prescale target. The destructor drops the
 * input before the window, then quits the subsystems MakeSdlBackend initialised.
 */
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/clock.h"
#include "platform/sdl/sdl_input.h"

namespace m4::platform {
namespace {


class cSdlBackend final : public cBackend {
 public:
  cSdlBackend() : m_input(std::make_unique<cSdlInput>()) {}
  ~cSdlBackend() override {
    m_input.reset();
    DestroyMainWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  const char* Name() const override { return "sdl"; }
  bool IsHeadless() const override { return false; }

  bool CreateMainWindow(int clientWidth, int clientHeight, std::string& error) override {
    // Created hidden, so nothing appears on screen until Show.
    m_window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth, clientHeight,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_window) {
      error = SDL_GetError();
      return false;
    }
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    // Falls back to the software renderer; if that fails too, m_renderer stays null, the window
    // still counts as created, and the drawing calls return early.
    if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    m_width = clientWidth;
    m_height = clientHeight;
    return true;
  }

  void DestroyMainWindow() override {
    // Textures, then renderer, then window, the reverse of creation; the pointers are reset so a
    // second call, as from the destructor, does nothing.
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_prescaled) SDL_DestroyTexture(m_prescaled);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    m_texture = nullptr;
    m_prescaled = nullptr;
    m_renderer = nullptr;
    m_window = nullptr;
  }

  bool HasWindow() const override { return m_window != nullptr; }

  void SetTitle(const std::string& title) override {
    if (m_window) SDL_SetWindowTitle(m_window, title.c_str());
  }

  void Show(ShowCommand command) override {
    if (!m_window) return;
    switch (command) {
      case ShowCommand::Normal: SDL_ShowWindow(m_window); break;
      case ShowCommand::Maximized: SDL_ShowWindow(m_window); SDL_MaximizeWindow(m_window); break;
      case ShowCommand::Minimized: SDL_MinimizeWindow(m_window); break;
      case ShowCommand::Hidden: SDL_HideWindow(m_window); break;
    }
  }

  void CenterOnDesktop() override {
    if (m_window) SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }

  bool GetPlacement(cWindowPlacement& out) const override {
    if (!m_window) return false;
    SDL_GetWindowPosition(m_window, &out.left, &out.top);
    SDL_GetWindowSize(m_window, &out.clientWidth, &out.clientHeight);
    out.maximized = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED) != 0;
    return true;
  }

  void SetPlacement(const cWindowPlacement& p) override {
    if (!m_window) return;
    SDL_SetWindowPosition(m_window, p.left, p.top);
    // Sizes are clamped to at least 1, so a zero or negative stored placement still yields a
    // window.
    SDL_SetWindowSize(m_window, std::max(p.clientWidth, 1), std::max(p.clientHeight, 1));
    if (p.maximized) SDL_MaximizeWindow(m_window);
  }

  bool IsMinimized() const override {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
  }

  void PumpEvents(cMessageQueue& q) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      // A click taken as a window click, or any event cSdlInput claims, skips the message switch
      // below.
      if (e.type == SDL_MOUSEBUTTONDOWN && OnWindowClick(e.button, q)) continue;
      if (m_input->HandleEvent(e)) continue;
      switch (e.type) {
        case SDL_QUIT: q.Post(WM_CLOSE); break;
        case SDL_WINDOWEVENT: OnWindowEvent(e.window, q); break;
        // The renderer lost its targets or its device: the game's textures are reset too.
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: q.Post(WM_GAME_RESTORE); break;
        case SDL_KEYDOWN: OnKeyDown(e.key, q); break;
        default: break;
      }
    }
    // Called once per pump, after every pending event was offered to cSdlInput.
    m_input->Capture();
  }

  void ReadInput(cInputSnapshot& out) override { m_input->Read(out); }

  // With a null event this only waits for one to arrive and leaves it queued for PumpEvents.
  void WaitForEvents(int timeoutMs) override { SDL_WaitEventTimeout(nullptr, timeoutMs); }

  int MessageBox(const std::string& text, const std::string& caption, MsgBoxButtons buttons,
                 MsgBoxIcon icon) override {
    SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                IDOK, "OK"};
    SDL_MessageBoxButtonData yesNo[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
    };
    Uint32 flags = icon == MsgBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                   : icon == MsgBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                 : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = m_window;
    data.title = caption.c_str();
    data.message = text.c_str();
    // Ok shows the single button; any other choice shows the Yes/No pair.
    data.numbuttons = buttons == MsgBoxButtons::Ok ? 1 : 2;
    data.buttons = buttons == MsgBoxButtons::Ok ? &ok : yesNo;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
    if (pressed < 0) return buttons == MsgBoxButtons::Ok ? IDOK : IDNO;  // closed without a choice
    // pressed is the buttonid of the chosen entry: IDOK, IDYES or IDNO.
    return pressed;
  }

  void GetClientSize(int& width, int& height) const override {
    width = m_width;
    height = m_height;
    // The renderer's output size in pixels replaces the stored size when there is a renderer; with
    // high-DPI allowed it can exceed the size asked for at creation.
    if (m_renderer) SDL_GetRendererOutputSize(m_renderer, &width, &height);
  }

  void GetWorkArea(int& right, int& bottom) const override {
    SDL_Rect r{0, 0, 1920, 1080};
    int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    // A failed display lookup (-1) falls back to display 0.
    SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &r);
    right = r.x + r.w;
    // right and bottom are x + w and y + h, e.g. a 1920x1040 area at the origin gives 1920 and
    // 1040.
    bottom = r.y + r.h;
  }

  bool IsFullscreen() const override {
    // SDL_WINDOW_FULLSCREEN is part of the desktop-fullscreen flag, so this is true in the mode
    // SetFullscreen sets.
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
  }

  void SetFullscreen(bool on) override {
    // Desktop fullscreen covers the screen at the desktop's current mode rather than switching the
    // display mode.
    if (m_window) SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }

  void SetVSync(bool on) override {
    if (m_renderer) SDL_RenderSetVSync(m_renderer, on ? 1 : 0);
  }

  // Only stored here; OnWindowClick reads it to decide whether left clicks go to the window.
  void SetPointerHeld(bool on) override { m_pointerHeld = on; }

  void SetResizable(bool on) override {
    if (m_window) SDL_SetWindowResizable(m_window, on ? SDL_TRUE : SDL_FALSE);
  }

  int DesktopBpp() const override {
    SDL_DisplayMode mode{};
    const int display = m_window ? std::max(0, SDL_GetWindowDisplayIndex(m_window)) : 0;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return 32;
    const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    // SDL counts RGB888, four bytes a pixel, as 24 bits; that is reported as 32.
    return bits == 24 ? 32 : bits;
  }

  bool GetDisplayInfo(cDisplayInfo& out) const override {
    const char* driver = SDL_GetCurrentVideoDriver();
    out.driver = driver ? driver : "";
    const int display = m_window ? std::max(0, SDL_GetWindowDisplayIndex(m_window)) : 0;
    SDL_DisplayMode mode{};
    // On failure out.driver is already set but sizes and modes are left untouched.
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return false;
    out.width = mode.w;
    out.height = mode.h;
    out.refreshHz = mode.refresh_rate;
    out.bpp = DesktopBpp();
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode m{};
      if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
      // Each mode is written as width x height @ refresh, e.g. 1920x1080@60, appended to whatever
      // out.modes already holds.
      out.modes.push_back(std::to_string(m.w) + "x" + std::to_string(m.h) + "@" + std::to_string(m.refresh_rate));
    }
    SDL_RendererInfo info{};
    if (m_renderer && SDL_GetRendererInfo(m_renderer, &info) == 0 && info.name) out.renderer = info.name;
    return true;
  }

  void PresentFrame(const std::uint32_t* xrgb, int width, int height, const cPresentPlacement& place) override {
    if (!m_renderer) return;
    // Recreated when missing or when the frame size changes; a failed creation leaves it null and
    // is retried on the next frame.
    if (!m_texture || width != m_texWidth || height != m_texHeight) {
      if (m_texture) SDL_DestroyTexture(m_texture);
      m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
      m_texWidth = width;
      m_texHeight = height;
      if (!m_texture) return;
    }
    // The pitch is width * 4: source rows are packed 32-bit pixels with no padding.
    SDL_UpdateTexture(m_texture, nullptr, xrgb, width * 4);
    SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_Rect dst{place.x, place.y, place.width, place.height};
    // The input side is given the picture's place on screen and its size in dots on every frame.
    m_input->SetPicture(place.x, place.y, place.width, place.height, width, height);
    SDL_Texture* source = m_texture;
    // The base texture is always nearest-sampled, so the prescale copy enlarges by whole dots.
    SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeNearest);
    // E.g. a 320x240 frame with prescale 3 is copied into a 960x720 target; if that target cannot
    // be made the plain texture is stretched instead.
    if (place.smooth && place.prescale > 1 && Prescaled(width * place.prescale, height * place.prescale)) {
      // Sharp bilinear: whole-multiple nearest enlargement, then a filtered stretch of the rest.
      SDL_SetRenderTarget(m_renderer, m_prescaled);
      SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
      SDL_SetRenderTarget(m_renderer, nullptr);
      source = m_prescaled;
    }
    SDL_SetTextureScaleMode(source, place.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderCopy(m_renderer, source, nullptr, &dst);
    SDL_RenderPresent(m_renderer);
  }

 private:
  // Right clicks open the window's menu; left clicks choose in it while it is open.
  bool OnWindowClick(const SDL_MouseButtonEvent& b, cMessageQueue& q) {
    const bool right = b.button == SDL_BUTTON_RIGHT;
    // Only right clicks, and left clicks while the pointer is held, are taken; any other button
    // returns false and goes on to cSdlInput.
    if (!right && !(m_pointerHeld && b.button == SDL_BUTTON_LEFT)) return false;
    int gx = -1, gy = -1;
    m_input->ToGameDots(b.x, b.y, gx, gy);
    // E.g. dots (10, 20) pack to 0x0014000A; -1 packs as 0xFFFF, which DotsX reads back as -1.
    q.Post(right ? WM_CONTEXTMENU : WM_LBUTTONDOWN, 0, PackDots(gx, gy));
    return true;
  }

  void OnWindowEvent(const SDL_WindowEvent& w, cMessageQueue& q) {
    switch (w.event) {
      case SDL_WINDOWEVENT_CLOSE: q.Post(WM_CLOSE); break;
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      // Shown, focused and restored all report activation with wParam 1; losing focus or
      // minimising report 0.
      case SDL_WINDOWEVENT_RESTORED: q.Post(WM_ACTIVATEAPP, 1); break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
      case SDL_WINDOWEVENT_MINIMIZED: q.Post(WM_ACTIVATEAPP, 0); break;
      default: break;
    }
  }

  bool Prescaled(int w, int h) {
    // The prescale target is reused while its size holds and rebuilt only when the size changes.
    if (m_prescaled && m_preWidth == w && m_preHeight == h) return true;
    if (m_prescaled) SDL_DestroyTexture(m_prescaled);
    m_prescaled = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
    m_preWidth = w;
    m_preHeight = h;
    return m_prescaled != nullptr;
  }

  void OnKeyDown(const SDL_KeyboardEvent& k, cMessageQueue& q) {
    // Auto-repeat is ignored, so a held key posts a single message.
    if (k.repeat) return;
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
    if (alt && (k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER)) {
      q.Post(WM_SYSCOMMAND, kSysToggleFullscreen);
    } else if (alt && k.keysym.sym >= SDLK_1 && k.keysym.sym <= SDLK_5) {
      // Alt+1 to Alt+5 become system commands 1 to 5, e.g. Alt+3 posts wParam 3.
      q.Post(WM_SYSCOMMAND, static_cast<std::uintptr_t>(k.keysym.sym - SDLK_1 + 1));
    } else if (k.keysym.sym == SDLK_ESCAPE) {
      // Escape and F12 are posted whatever the modifiers; every other key posts nothing here.
      q.Post(WM_KEYDOWN, VK_ESCAPE);
    } else if (k.keysym.sym == SDLK_F12) {
      q.Post(WM_KEYDOWN, VK_F12);
    }
  }

  std::unique_ptr<cSdlInput> m_input;
  SDL_Window* m_window = nullptr;
  SDL_Texture* m_prescaled = nullptr;
  int m_preWidth = 0, m_preHeight = 0;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  int m_width = 0, m_height = 0, m_texWidth = 0, m_texHeight = 0;
  bool m_pointerHeld = false;
};

}  // namespace

std::unique_ptr<cBackend> MakeSdlBackend(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  return std::make_unique<cSdlBackend>();
}

}  // namespace m4::platform

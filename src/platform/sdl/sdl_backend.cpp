#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>

#include "platform/clock.h"

namespace m4::platform {
namespace {

constexpr std::uintptr_t kVkEscape = 0x1B;

class cSdlBackend final : public cBackend {
 public:
  ~cSdlBackend() override {
    DestroyMainWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  const char* Name() const override { return "sdl"; }
  bool IsHeadless() const override { return false; }

  bool CreateMainWindow(int clientWidth, int clientHeight, std::string& error) override {
    m_window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth, clientHeight,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_window) {
      error = SDL_GetError();
      return false;
    }
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
    if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (m_renderer) {
      SDL_RenderSetLogicalSize(m_renderer, clientWidth, clientHeight);
      SDL_RenderSetIntegerScale(m_renderer, SDL_TRUE);
    }
    m_width = clientWidth;
    m_height = clientHeight;
    return true;
  }

  void DestroyMainWindow() override {
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    m_texture = nullptr;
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
    SDL_SetWindowSize(m_window, std::max(p.clientWidth, 1), std::max(p.clientHeight, 1));
    if (p.maximized) SDL_MaximizeWindow(m_window);
  }

  bool IsMinimized() const override {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
  }

  void PumpEvents(cMessageQueue& q) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: q.Post(WM_CLOSE); break;
        case SDL_WINDOWEVENT: OnWindowEvent(e.window, q); break;
        case SDL_KEYDOWN:
          if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) q.Post(WM_KEYDOWN, kVkEscape);
          break;
        default: break;
      }
    }
  }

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
    data.numbuttons = buttons == MsgBoxButtons::Ok ? 1 : 2;
    data.buttons = buttons == MsgBoxButtons::Ok ? &ok : yesNo;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
    if (pressed < 0) return buttons == MsgBoxButtons::Ok ? IDOK : IDNO;  // closed without a choice
    return pressed;
  }

  void PresentFrame(const std::uint32_t* xrgb, int width, int height) override {
    if (!m_renderer) return;
    if (!m_texture || width != m_texWidth || height != m_texHeight) {
      if (m_texture) SDL_DestroyTexture(m_texture);
      m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
      m_texWidth = width;
      m_texHeight = height;
      if (!m_texture) return;
    }
    SDL_UpdateTexture(m_texture, nullptr, xrgb, width * 4);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
  }

 private:
  void OnWindowEvent(const SDL_WindowEvent& w, cMessageQueue& q) {
    switch (w.event) {
      case SDL_WINDOWEVENT_CLOSE: q.Post(WM_CLOSE); break;
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      case SDL_WINDOWEVENT_RESTORED: q.Post(WM_ACTIVATEAPP, 1); break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
      case SDL_WINDOWEVENT_MINIMIZED: q.Post(WM_ACTIVATEAPP, 0); break;
      default: break;
    }
  }

  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  int m_width = 0, m_height = 0, m_texWidth = 0, m_texHeight = 0;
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

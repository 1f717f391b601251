#pragma once
// Message numbers of the main window and the worker threads. They keep the
// numbers of the original window messages so that data and logs stay comparable.
#include <cstdint>

namespace m4 {

using MsgId = std::uint32_t;

inline constexpr MsgId WM_DESTROY = 0x0002;
inline constexpr MsgId WM_CLOSE = 0x0010;
inline constexpr MsgId WM_QUIT = 0x0012;
inline constexpr MsgId WM_ACTIVATEAPP = 0x001C;
inline constexpr MsgId WM_CONTEXTMENU = 0x007B;  // lParam: PackDots of the click
inline constexpr MsgId WM_KEYDOWN = 0x0100;
inline constexpr MsgId WM_SYSCOMMAND = 0x0112;
inline constexpr MsgId WM_LBUTTONDOWN = 0x0201;  // lParam: PackDots of the click (while the window holds the pointer)
inline constexpr MsgId WM_USER = 0x0400;
inline constexpr MsgId WM_APP = 0x8000;

inline constexpr MsgId WM_GAME_NAMEENTRY = WM_USER + 1;   // 1025
inline constexpr MsgId WM_GAME_OPENSTAGE = WM_USER + 2;   // 1026
inline constexpr MsgId WM_GAME_OPENREPLAY = WM_USER + 3;  // 1027
inline constexpr MsgId WM_GAME_SAVEREPLAY = WM_USER + 4;  // 1028
inline constexpr MsgId WM_GAME_PLAYSE = WM_USER + 5;      // 1029
inline constexpr MsgId WM_GAME_BGM = WM_USER + 6;         // 1030
inline constexpr MsgId WM_GAME_RESTORE = WM_USER + 100;   // 1124

// Virtual key numbers the main window reacts to.
inline constexpr std::uintptr_t VK_RETURN = 0x0D;
inline constexpr std::uintptr_t VK_ESCAPE = 0x1B;
inline constexpr std::uintptr_t VK_F12 = 0x7B;

// A point of the game screen (dots; -1 off the picture) in one message word.
constexpr std::intptr_t PackDots(int x, int y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16 | (static_cast<std::uint32_t>(x) & 0xFFFFu));
}
constexpr int DotsX(std::intptr_t packed) { return static_cast<std::int16_t>(packed & 0xFFFF); }
constexpr int DotsY(std::intptr_t packed) { return static_cast<std::int16_t>((packed >> 16) & 0xFFFF); }

struct Message {
  MsgId id = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
};

}  // namespace m4

#pragma once
// System.ini: the hand-edited device settings beside the project. Its keys and
// their defaults come from the project settings' key table, entry i filling
// settings slot i; the file is read byte by byte with the reader's own rules
// (see ParseSystemIni). Also the display-mode rules that turn the settings and
// the project's colour options into what the display starts with, and the
// drawing-mode choice remembered in user_data\Boot.dat.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ini_settings.h"
#include "data/system_data.h"
#include "data/user_data.h"

namespace m4::app {

// The settings slots, in key-table order.
enum eIniSlot : int {
  INI_DIRECT3D = 0,
  INI_WINDOW_MODE,
  INI_BPP,
  INI_VSYNC,
  INI_D3D_FONT_CACHE,
  INI_DD_FONT_CACHE,
  INI_DD_VIDEO_STRETCH,
  INI_SHOW_FPS,
  INI_FREE_STAGE,
  INI_ENGLISH,
  INI_MIDI,
  INI_SLOTS
};

inline constexpr const char* kSystemIniName = "System.ini";
inline constexpr const char* kSystemIniFailed = "System.ini の読み込みに失敗しました！";
inline constexpr const char* kSystemIniFailedEnglish = "Could not read System.ini!";
// The reader stops, successfully, after this many lines.
inline constexpr int kSystemIniMaxLines = 10000;
// Key and value buffers; longer keys and values keep their first bytes.
inline constexpr std::size_t kSystemIniBuffer = 2048;
// A settings file is a few hundred bytes; beyond this the rest is not read
// (a file that has not ended by then counts as unterminated).
inline constexpr std::size_t kSystemIniMaxBytes = 16u << 20;
// FreeStage takes values longer than 1 and shorter than this many bytes.
inline constexpr std::size_t kFreeStageLimit = 260;

// Every default of the key table into the settings (slots without an entry
// keep the defaults of a new project).
void ResetSystemIni(cIniSettings& ini, const std::vector<data::cIniKey>& keys);
// Parses a file's bytes; false when it ends without its terminator ("Exit" and
// a line feed, a NUL byte, or the line limit).
bool ParseSystemIni(cIniSettings& ini, const std::vector<data::cIniKey>& keys, std::string_view bytes);
// The file at `path`; false when it cannot be opened or is unterminated.
bool ReadSystemIni(cIniSettings& ini, const std::vector<data::cIniKey>& keys, const std::filesystem::path& path);

// --- display mode ---

struct cDisplayInputs {
  int nDirect3D = 1;
  int nWindowMode = 1;
  int nBpp = 0;
  int nVSync = 2;
  bool bPaletteImages = true;  // project: palette images (else full colour)
  int nDDDepthChoice = 0;      // project: DirectDraw full-screen depth, 0 = 32, 1 = 16, 2 = 8
  int nD3DDepthChoice = 0;     // project: Direct3D full-screen depth, 0 = 32, 1 = 16
  int nDesktopBpp = 32;        // the window system's depth (24-bit colour counts as 32)
  // Old systems synchronised full-screen DirectDraw by default; this one does not.
  bool bLegacyVSync = false;
  bool bEnglish = false;  // the error texts in English
};

struct cDisplayMode {
  bool bOk = false;
  bool bWindowed = false;
  int nBpp = 0;
  int nVSync = 0;
  bool bResizable = false;  // a Direct3D window of WindowMode 2
  std::string strError;     // the box text when refused
};

inline constexpr const char* kDisplayModeWindowError =
    "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！";
inline constexpr const char* kDisplayModeError = "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！";
inline constexpr const char* kDisplayModeWindowErrorEnglish =
    "Invalid screen mode!\nIn window mode, match the System.ini settings to the screen's colour setting!";
inline constexpr const char* kDisplayModeErrorEnglish = "Invalid screen mode!\nPlease review System.ini and the screen settings!";

cDisplayMode ResolveDisplayMode(const cDisplayInputs& in);

// --- drawing-mode choice ---

// Back-end values of Boot.dat and of the dialog's two radio buttons.
inline constexpr int kBootDirectDraw = 0;
inline constexpr int kBootDirect3D = 1;

// The dialog: gets the record's values to start from, writes the user's back
// to it; false when the user chose not to start the game.
using tDrawingModeAsk = std::function<bool(data::cBootChoice& choice)>;

// Loads Boot.dat (a missing or damaged file leaves its defaults), asks unless
// its don't-ask flag is set, saves the answer, and sets `nDirect3D` from the
// chosen back-end. False when the user aborted.
bool ChooseDrawingMode(cIniSettings& ini, const std::filesystem::path& bootFile, const tDrawingModeAsk& ask);

}  // namespace m4::app

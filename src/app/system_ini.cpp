/*
 * Reads System.ini into cIniSettings. ResetSystemIni first fills every slot from the key table's
 * defaults, or from the new-project table past the table's end. ReadSystemIni then loads the file
 * in blocks and hands the bytes to ParseSystemIni, which splits key=value pairs and routes each
 * through ApplyKey and SetSlot to the slot whose table entry has that key name. ResolveDisplayMode
 * separately turns settings and project colour options into a display mode or a refusal text.
 * ChooseDrawingMode sets nDirect3D from the Boot.dat record, asking first unless the record
 * suppresses the dialog.
 */
#include "app/system_ini.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/project_paths.h"

namespace m4::app {

namespace {

// The defaults of a new project, for key tables shorter than the settings.
struct cSlotDefault {
  int value;
  const char* text;
};
constexpr cSlotDefault kNewProjectDefaults[INI_SLOTS] = {
    {2, ""}, {0, ""}, {0, ""}, {2, ""}, {0, ""}, {1, ""}, {0, ""}, {1, ""}, {0, ""}, {0, ""}, {1, ""},
};

// INI_FREE_STAGE and any number outside the slots get nullptr, so callers deal with the string
// slot before dereferencing, as ResetSystemIni and SetSlot do.
int* IntSlot(cIniSettings& ini, int slot) {
  switch (slot) {
    case INI_DIRECT3D: return &ini.nDirect3D;
    case INI_WINDOW_MODE: return &ini.nWindowMode;
    case INI_BPP: return &ini.nBpp;
    case INI_VSYNC: return &ini.nVSync;
    case INI_D3D_FONT_CACHE: return &ini.nD3DFontCache;
    case INI_DD_FONT_CACHE: return &ini.nDDFontCache;
    case INI_DD_VIDEO_STRETCH: return &ini.nDDVideoStretch;
    case INI_SHOW_FPS: return &ini.nShowFps;
    case INI_ENGLISH: return &ini.nEnglish;
    case INI_MIDI: return &ini.nMidiDirectMusic;
    default: return nullptr;  // the string slot
  }
}

// C atoi: leading blanks, a sign, digits; anything unreadable is 0. Values
// beyond int saturate instead of wrapping.
int Atoi(const std::string& value) {
  errno = 0;
  // strtol reads as far as it can, so "12abc" gives 12 and "abc" gives 0.
  const long v = std::strtol(value.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

void SetSlot(cIniSettings& ini, int slot, const std::string& value) {
  if (slot == INI_FREE_STAGE) {
    // A value of 0 or 1 bytes, one of kFreeStageLimit bytes or more, or a path SplitProjectPath
    // rejects leaves the earlier stage unchanged.
    if (value.size() <= 1 || value.size() >= kFreeStageLimit) return;
    // Like every data path, the stage must lie inside the project folder.
    std::vector<std::string> parts;
    if (!platform::SplitProjectPath(value, parts)) return;
    ini.strFreeStage = value;
    return;
  }
  if (slot == INI_MIDI) ini.strMidi = value;
  if (int* field = IntSlot(ini, slot)) *field = Atoi(value);
}

void ApplyKey(cIniSettings& ini, const std::vector<data::cIniKey>& keys, const std::string& key,
              const std::string& value) {
  // Only the first INI_SLOTS entries name slots. The first entry whose name equals the key exactly
  // (case included) wins, and an unknown key changes nothing.
  const std::size_t n = std::min<std::size_t>(keys.size(), INI_SLOTS);
  for (std::size_t i = 0; i < n; ++i) {
    if (keys[i].m_strName != key) continue;
    SetSlot(ini, static_cast<int>(i), value);
    return;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool EndsValue(char c) { return c == ' ' || c == '\t' || c == '/' || c == '\n' || c == '\0'; }

}  // namespace

void ResetSystemIni(cIniSettings& ini, const std::vector<data::cIniKey>& keys) {
  ini = cIniSettings{};
  for (int slot = 0; slot < INI_SLOTS; ++slot) {
    const bool has = static_cast<std::size_t>(slot) < keys.size();
    // Entry i of the key table supplies slot i; with a three-entry table, slots 3 to 10 come from
    // kNewProjectDefaults.
    const int value = has ? keys[static_cast<std::size_t>(slot)].m_nIntDefault : kNewProjectDefaults[slot].value;
    const std::string text = has ? keys[static_cast<std::size_t>(slot)].m_strDefault : kNewProjectDefaults[slot].text;
    if (slot == INI_FREE_STAGE) {
      ini.strFreeStage = text;
    } else {
      *IntSlot(ini, slot) = value;
    }
  }
}

bool ParseSystemIni(cIniSettings& ini, const std::vector<data::cIniKey>& keys, std::string_view bytes) {
  bytes = bytes.substr(0, std::min(bytes.size(), kSystemIniMaxBytes));
  std::size_t pos = 0;
  int lines = 0;
  std::string key, value;
  key.reserve(kSystemIniBuffer);
  value.reserve(kSystemIniBuffer);
  for (;;) {
    // Key: up to "=", blanks dropped; a line feed ends a line without a value.
    key.clear();
    for (;;) {
      // Running out of bytes while reading a key is the only way to return false: the file lacked
      // its terminator.
      if (pos >= bytes.size()) return false;
      const char c = bytes[pos++];
      if (IsBlank(c)) continue;
      if (c == '\0') return true;
      if (c == '\n') {
        // Exit ends the file only as a whole key at its line feed; "Exit=1" is an ordinary key.
        if (key == "Exit") return true;
        if (++lines >= kSystemIniMaxLines) return true;
        key.clear();
        continue;
      }
      if (c == '=') break;
      if (key.size() < kSystemIniBuffer) key.push_back(c);
    }
    // Value: up to its terminator, which is consumed; a carriage return stays.
    value.clear();
    char end = '\0';
    bool ended = false;
    while (pos < bytes.size()) {
      const char c = bytes[pos++];
      // Blanks end a value rather than being skipped: in "BPP = 16" the space after = ends the
      // value empty, so BPP becomes 0, and "16" is then read as a key that matches nothing.
      if (EndsValue(c)) {
        end = c;
        ended = true;
        break;
      }
      if (value.size() < kSystemIniBuffer) value.push_back(c);
    }
    ApplyKey(ini, keys, key, value);
    // The rest of the line after a value is read as a key that matches nothing.
    if (ended && end == '\n' && ++lines >= kSystemIniMaxLines) return true;
  }
}

bool ReadSystemIni(cIniSettings& ini, const std::vector<data::cIniKey>& keys, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // In blocks, up to the limit: a settings file is small, a damaged one may not be.
  constexpr std::size_t kBlock = 64u << 10;
  std::string bytes;
  while (in && bytes.size() < kSystemIniMaxBytes) {
    const std::size_t had = bytes.size();
    bytes.resize(had + std::min(kBlock, kSystemIniMaxBytes - had));
    in.read(bytes.data() + had, static_cast<std::streamsize>(bytes.size() - had));
    bytes.resize(had + static_cast<std::size_t>(in.gcount()));
  }
  return ParseSystemIni(ini, keys, bytes);
}

// --- display mode ---

namespace {

constexpr int kDDDepth32 = 0, kDDDepth16 = 1, kDDDepth8 = 2;
constexpr int kD3DDepth16 = 1;
constexpr int kVSyncOff = 0, kVSyncOn = 1, kVSyncAuto = 2;
constexpr int kResizableWindow = 2;

int FullScreenDepth(const cDisplayInputs& in, bool d3d) {
  if (d3d) return in.nD3DDepthChoice == kD3DDepth16 ? 16 : 32;
  switch (in.nDDDepthChoice) {
    case kDDDepth32: return 32;
    case kDDDepth16: return 16;
    case kDDDepth8: return in.bPaletteImages ? 8 : 32;
    default: return 32;
  }
}

}  // namespace

// Direct3D takes WindowMode as given and turns vsync Auto into On. A DirectDraw window always runs
// with vsync off. A DirectDraw full screen turns Auto into On only under bLegacyVSync.
cDisplayMode ResolveDisplayMode(const cDisplayInputs& in) {
  cDisplayMode out;
  const bool d3d = in.nDirect3D == 1;
  out.nVSync = in.nVSync;
  if (d3d) {
    out.bWindowed = in.nWindowMode != 0;
    if (out.nVSync >= kVSyncAuto) out.nVSync = kVSyncOn;
  } else if (in.nWindowMode != 0) {
    out.bWindowed = true;
    out.nVSync = kVSyncOff;
  } else {
    out.bWindowed = false;
    if (out.nVSync >= kVSyncAuto) out.nVSync = in.bLegacyVSync ? kVSyncOn : kVSyncOff;
  }

  // A nonzero Bpp setting wins; otherwise a window takes the desktop depth and a full screen the
  // project's choice. Example: DirectDraw full screen, depth choice 2 and a full-colour project
  // give 32.
  if (in.nBpp != 0)
    out.nBpp = in.nBpp;
  else
    out.nBpp = out.bWindowed ? in.nDesktopBpp : FullScreenDepth(in, d3d);

  const int b = out.nBpp;
  // Only 16 and 32 pass, plus 8 for a DirectDraw full screen with palette images, and a window
  // must also match the desktop. A 16-bit window on a 32-bit desktop fails and gets the
  // window-specific text.
  bool valid = b == 16 || b == 32 || (!d3d && in.bPaletteImages && b == 8 && !out.bWindowed);
  if (out.bWindowed && b != in.nDesktopBpp) valid = false;
  if (!valid) {
    const bool windowDepth = out.bWindowed && (b == 16 || b == 32) && b != in.nDesktopBpp;
    if (in.bEnglish)
      out.strError = windowDepth ? kDisplayModeWindowErrorEnglish : kDisplayModeErrorEnglish;
    else
      out.strError = windowDepth ? kDisplayModeWindowError : kDisplayModeError;
    return out;
  }
  out.bOk = true;
  out.bResizable = d3d && out.bWindowed && in.nWindowMode == kResizableWindow;
  return out;
}

// --- drawing-mode choice ---

bool ChooseDrawingMode(cIniSettings& ini, const std::filesystem::path& bootFile, const tDrawingModeAsk& ask) {
  data::cBootChoice boot;
  if (!boot.LoadFromFile(bootFile)) boot = data::cBootChoice{};
  if (boot.m_nSuppressDialog == 0) {
    // An empty ask, or a refusal, aborts the start without saving Boot.dat.
    if (!ask || !ask(boot)) return false;
    std::error_code ec;
    std::filesystem::create_directories(bootFile.parent_path(), ec);
    boot.SaveToFile(bootFile);
  }
  ini.nDirect3D = boot.m_nBackEnd == kBootDirect3D ? 1 : 0;
  return true;
}

}  // namespace m4::app

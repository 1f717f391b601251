/*
 * Builds the report log's machine lines. SystemReportLines and DisplayReportLines only format
 * values already gathered. The Write functions gather those values from the platform back-end, the
 * display settings and the audio system, and pass each line to core::ReportLine.
 * WriteDisplayReport and WriteSoundReport return true whatever they find, so as start-up steps
 * they never stop the start.
 */
#include "app/system_report.h"

#include "app/app.h"
#include "audio/audio_system.h"
#include "core/report_log.h"
#include "platform/fonts/font_face.h"

namespace m4::app {

namespace {

constexpr double kMB = 1048576.0;
// The screens' 16-dot font: 16 high, 8 wide per byte, Shift-JIS text.
constexpr int kReportFontHeight = 16;
constexpr int kReportFontWidth = 8;
constexpr unsigned kShiftJisCharset = 128;
// The face the system's Japanese text is asked for; the font finder says which file serves it.
constexpr const char* kSystemFace = "ＭＳ ゴシック";

double MB(std::uint64_t bytes) { return static_cast<double>(bytes) / kMB; }

// Empty values print as the given placeholder, so every line keeps its label even when the system
// reports nothing.
std::string Or(const std::string& value, const char* unknown) { return value.empty() ? unknown : value; }

}  // namespace

std::vector<std::string> SystemReportLines(const platform::cSystemInfo& info, const platform::cDisplayInfo* display,
                                           const cReportFont& font) {
  std::vector<std::string> out;
  out.push_back(core::Format("OS : %s %s %s", Or(info.distribution, "(unknown distribution)").c_str(),
                             Or(info.kernel, "(unknown kernel)").c_str(), info.machine.c_str()));
  out.push_back(core::Format("CPU : %s %s %d", Or(info.cpuModel, "(unknown)").c_str(),
                             Or(info.cpuVendor, "(unknown)").c_str(), info.cpuMHz));
  out.push_back(core::Format("CPU Count : %d", info.cpuCount));
  out.push_back(core::Format("Mem Total : %.3fMB", MB(info.memTotal)));
  out.push_back(core::Format("Mem Free : %3.fMB", MB(info.memFree)));
  out.push_back(core::Format("Vir Total : %.3fMB", MB(info.virTotal)));
  out.push_back(core::Format("Vir Free : %3.fMB", MB(info.virFree)));
  out.push_back(core::Format("HD Free : %3.fMB", MB(info.diskFree)));
  // A null display, which WriteSystemReport passes when the back-end has none, gives one headless
  // line in place of the three display lines.
  if (display) {
    out.push_back(core::Format("Display : (%d,%d)", display->width, display->height));
    out.push_back("Video Driver : " + Or(display->driver, "(unknown)"));
    std::string modes;
    // Modes are joined with single spaces; an empty list prints (none).
    for (const std::string& m : display->modes) modes += (modes.empty() ? "" : " ") + m;
    out.push_back("Display Modes : " + Or(modes, "(none)"));
  } else {
    out.push_back("Display : none (headless)");
  }
  out.push_back(core::Format("System Font : %s (%d,%d) %u", Or(font.file, "(no font installed)").c_str(),
                             font.height, font.width, font.charset));
  return out;
}

std::vector<std::string> DisplayReportLines(const cDisplayReport& r) {
  std::vector<std::string> out;
  out.push_back(r.windowed ? "Mode : Window" : "Mode : Fullscreen");
  out.push_back(core::Format("Bpp : %d", r.bpp));
  out.push_back(core::Format("RR : %u", static_cast<unsigned>(r.refreshHz)));
  out.push_back("Renderer : " + Or(r.renderer, "none (headless)"));
  out.push_back(std::string("Back-end : ") + (r.direct3d ? "Direct3D" : "DirectDraw"));
  return out;
}

void WriteSystemReport(cApp& app) {
  const platform::cSystemInfo info = platform::GatherSystemInfo(app.folders.root);
  platform::cDisplayInfo display;
  const bool hasDisplay = app.platform->Backend().GetDisplayInfo(display);
  // The font file is whatever the finder returns for kSystemFace; an empty path prints (no font
  // installed).
  cReportFont font{platform::FindFontFile(kSystemFace).string(), kReportFontHeight, kReportFontWidth, kShiftJisCharset};
  for (const std::string& line : SystemReportLines(info, hasDisplay ? &display : nullptr, font))
    core::ReportLine(line);
}

bool WriteDisplayReport(cApp& app) {
  platform::cDisplayInfo display;
  const bool hasDisplay = app.platform->Backend().GetDisplayInfo(display);
  cDisplayReport r;
  // Window or full screen is taken from the settings, not asked of the back-end.
  r.windowed = app.ini.IsWindowed();
  r.bpp = app.display.settings.nBpp;
  // Without display info the refresh rate reports 0.
  r.refreshHz = hasDisplay ? display.refreshHz : 0;
  r.renderer = display.renderer;
  r.direct3d = app.display.settings.bD3D;
  for (const std::string& line : DisplayReportLines(r)) core::ReportLine(line);
  core::Trace("DDInit成功");
  return true;
}

bool WriteSoundReport(cApp& app) {
  // A missing audio system and one without a device both log "Audio : none", with the recorded
  // device error in brackets when there is one.
  if (!app.audio || !app.audio->HasDevice())
    core::ReportLine("Audio : none" + (app.audioDeviceError.empty() ? std::string() : " (" + app.audioDeviceError + ")"));
  else
    core::ReportLine("Audio : " + app.audio->DeviceDescription());
  return true;
}

}  // namespace m4::app

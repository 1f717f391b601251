#pragma once
// The machine in the report log, so that a user's problem report says what the
// player ran on: right after the version line the system, processor, memory,
// disk and display; once the display is up its mode, renderer and back-end;
// once sound is up its device.
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/system_info.h"

namespace m4::app {

struct cApp;

// The font the player's own 16-dot text falls back to, as the report names it.
struct cReportFont {
  std::string file;
  int height = 0, width = 0;
  unsigned charset = 0;
};

std::vector<std::string> SystemReportLines(const platform::cSystemInfo& info, const platform::cDisplayInfo* display,
                                           const cReportFont& font);

struct cDisplayReport {
  bool windowed = true;
  int bpp = 0;
  int refreshHz = 0;
  std::string renderer;
  bool direct3d = true;
};
std::vector<std::string> DisplayReportLines(const cDisplayReport& report);

// The entry point's part, after the version line.
void WriteSystemReport(cApp& app);
// Start-up steps: after the display back-end, after the sound device.
bool WriteDisplayReport(cApp& app);
bool WriteSoundReport(cApp& app);

}  // namespace m4::app

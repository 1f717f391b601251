#pragma once
// Where the graphics code sends what it has to say: report-log lines, trace-log
// lines, error boxes and close requests. The player wires these to its logs and
// main window; the default writes to standard error.
#include <string>

namespace m4::gfx {

class cGfxSink {
 public:
  virtual ~cGfxSink() = default;
  // One line for the report log (UTF-8).
  virtual void Report(const std::string& utf8Line);
  // One line for the trace log (UTF-8); the player keeps it off by default.
  virtual void Trace(const std::string& utf8Line);
  // An error box with a caption (UTF-8).
  virtual void ErrorBox(const std::string& utf8Text, const std::string& utf8Caption);
  // A close request to the main window (a fatal failure after start-up).
  virtual void RequestClose();
};

cGfxSink& GfxSink();
// Installs the sink (null restores the default). The caller keeps it alive.
void SetGfxSink(cGfxSink* sink);

// printf-style helpers over the current sink.
void GfxTrace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void GfxReport(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void GfxErrorBox(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace m4::gfx

/*
 * Connects the data and graphics libraries to the player's reporting: each library gets a route
 * object that forwards its lines, message boxes and close request to core logging, core message
 * boxes and the main window. Install points both libraries at the routes, and Remove sets both
 * back to null.
 */
#include "app/diagnostic_sinks.h"

#include "core/report_log.h"
#include "data/diagnostics.h"
#include "gfx/gfx_sink.h"
#include "platform/platform.h"

namespace m4::app {

namespace {

class cDataRoute final : public data::cDiagnostics {
 public:
  void Report(const std::string& line) override { core::ReportLine(line); }
  void ErrorBox(const std::string& text) override { core::ErrorBox(text); }
  // Only an IDYES answer counts as yes; any other result of the box reads as no.
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    return core::ShowMessage(text, caption, platform::MsgBoxButtons::YesNo) == platform::IDYES;
  }
};

class cGfxRoute final : public gfx::cGfxSink {
 public:
  void Report(const std::string& line) override { core::ReportLine(line); }
  void Trace(const std::string& line) override { core::Trace(line.c_str()); }
  void ErrorBox(const std::string& text, const std::string& caption) override {
    core::ShowMessage(text, caption, platform::MsgBoxButtons::Ok);
  }
  // Posts WM_CLOSE to the main window so the close runs there, on the main thread's message
  // handling.
  void RequestClose() override { platform::PostToMain(WM_CLOSE); }
};

// Process-wide: the routes live as long as the program they report for.
cDataRoute g_dataRoute;
cGfxRoute g_gfxRoute;

}  // namespace

void InstallDiagnosticSinks() {
  data::SetDiagnostics(&g_dataRoute);
  gfx::SetGfxSink(&g_gfxRoute);
}

void RemoveDiagnosticSinks() {
  data::SetDiagnostics(nullptr);
  gfx::SetGfxSink(nullptr);
}

}  // namespace m4::app

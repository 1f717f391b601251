/*
 * Routes data-library messages to a default sink that writes each report, error box and question
 * to standard error and answers every question No. Diagnostics() returns the sink set by
 * SetDiagnostics, or this default while none is set.
 */
#include "data/diagnostics.h"

#include <atomic>
#include <cstdio>

namespace m4::data {

namespace {
// Process-wide: where the file formats report, set once by the program.
cDiagnostics g_default;
std::atomic<cDiagnostics*> g_sink{nullptr};
}  // namespace

void cDiagnostics::Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }
void cDiagnostics::ErrorBox(const std::string& text) { std::fprintf(stderr, "エラー: %s\n", text.c_str()); }
bool cDiagnostics::AskYesNo(const std::string& text, const std::string& caption) {
  std::fprintf(stderr, "%s: %s -> No\n", caption.c_str(), text.c_str());
  return false;
}

cDiagnostics& Diagnostics() {
  cDiagnostics* s = g_sink.load();
  return s ? *s : g_default;
}

void SetDiagnostics(cDiagnostics* sink) { g_sink.store(sink); }

}  // namespace m4::data

/*
 * Writes the report and trace logs and raises message boxes, all through process-wide state. Each
 * log write opens the file, appends one line and closes it under one mutex, so lines from
 * different threads never interleave. The printf-style entry points format through FormatV, then
 * route the text to ReportLine, Trace, ErrorBox or a close request. Boxes asked for off the main
 * thread go to the main queue and are waited for.
 */
#include "core/report_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>

#include "core/custom_messages.h"
#include "platform/platform.h"

namespace m4::core {

namespace {
// Process-wide: one report log and one trace log per run, written from every thread.
std::mutex g_logMutex;
std::filesystem::path g_reportPath;
std::filesystem::path g_tracePath;
bool g_traceEnabled = false;
// False until the first trace write after TraceSetup; that write truncates the file and later ones
// append.
bool g_traceOpened = false;
std::mutex g_boxObserverMutex;
BoxObserver g_boxObserver;

// The file is opened and closed for every line, so each line is flushed at once. An empty path,
// meaning the log was never opened, makes this a no-op that returns false.
bool AppendLine(const std::filesystem::path& path, const std::string& text, bool truncate) {
  if (path.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), truncate ? "w" : "a");
  if (!f) return false;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fputc('\n', f);
  std::fclose(f);
  return true;
}

// The main thread is the owner of the platform's main queue; with no platform, no thread counts as
// main.
bool IsMainThread() {
  platform::cPlatform* p = platform::Current();
  return p && p->MainQueue().IsOwner();
}
}  // namespace

// The length is measured on a copy of the argument list, because vsnprintf consumes it. The text
// is then formatted into a string of exactly that size, and the +1 lets the terminator land in the
// string's own null slot. A format error or empty text gives an empty string.
std::string FormatV(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  std::vsnprintf(out.data(), out.size() + 1, format, args);
  return out;
}

// The formatted text of a printf-style function's own arguments.
#define M4_FORMAT_ARGS(text, format)  \
  va_list args_;                       \
  va_start(args_, format);             \
  std::string text = FormatV(format, args_); \
  va_end(args_)

std::string Format(const char* format, ...) {
  M4_FORMAT_ARGS(s, format);
  return s;
}

// Only a file that could be created becomes the report path; on failure the previous path stays
// and later lines still go there.
bool ReportOpen(const std::filesystem::path& path) {
  std::lock_guard lock(g_logMutex);
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fclose(f);
  g_reportPath = path;
  return true;
}

const std::filesystem::path& ReportPath() { return g_reportPath; }

bool ReportLine(const std::string& line) {
  std::lock_guard lock(g_logMutex);
  return AppendLine(g_reportPath, line, false);
}

bool Report(const char* format, ...) {
  M4_FORMAT_ARGS(s, format);
  return ReportLine(s);
}

// Clearing g_traceOpened makes the next Trace truncate the new file.
void TraceSetup(const std::filesystem::path& path, bool enabled) {
  std::lock_guard lock(g_logMutex);
  g_tracePath = path;
  g_traceEnabled = enabled;
  g_traceOpened = false;
}

bool TraceEnabled() {
  std::lock_guard lock(g_logMutex);
  return g_traceEnabled;
}

// The mutex is held across the check and the write, so the first-write truncation happens only
// once even when several threads trace.
void Trace(const char* text) {
  std::lock_guard lock(g_logMutex);
  if (!g_traceEnabled) return;
  AppendLine(g_tracePath, text, !g_traceOpened);
  g_traceOpened = true;
}

// Checking first skips the formatting work when tracing is off.
void TraceFormat(const char* format, ...) {
  if (!TraceEnabled()) return;
  M4_FORMAT_ARGS(s, format);
  Trace(s.c_str());
}

void TraceAndClose(const char* format, ...) {
  M4_FORMAT_ARGS(s, format);
  Trace(s.c_str());
  platform::PostToMain(WM_CLOSE);
}

void ReportAndTrace(const char* format, ...) {
  M4_FORMAT_ARGS(s, format);
  ReportLine(s);
  Trace(s.c_str());
}

void ReportTraceAndBox(const char* format, ...) {
  M4_FORMAT_ARGS(s, format);
  ReportLine(s);
  Trace(s.c_str());
  ErrorBox(s);
}

// With no platform, the box is printed to stderr, and the answer is OK for an OK box and No
// otherwise. Yes/No boxes get a question icon and the rest an error icon. In a headless backend,
// each answer is also logged on one line with newlines turned to spaces, as "MessageBox [cap] a b
// -> No".
int ShowMessageHere(const std::string& text, const std::string& caption, platform::MsgBoxButtons buttons) {
  platform::cPlatform* p = platform::Current();
  if (!p) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return buttons == platform::MsgBoxButtons::Ok ? platform::IDOK : platform::IDNO;
  }
  platform::MsgBoxIcon icon =
      buttons == platform::MsgBoxButtons::YesNo ? platform::MsgBoxIcon::Question : platform::MsgBoxIcon::Error;
  int answer = p->Backend().MessageBox(text, caption, buttons, icon);
  if (p->Backend().IsHeadless()) {
    const char* said = answer == platform::IDYES ? "Yes" : answer == platform::IDNO ? "No" : "OK";
    std::string oneLine = text;
    for (char& c : oneLine)
      if (c == '\n') c = ' ';
    ReportLine("MessageBox [" + caption + "] " + oneLine + " -> " + said);
  }
  return answer;
}

void SetBoxObserver(BoxObserver observer) {
  std::lock_guard lock(g_boxObserverMutex);
  g_boxObserver = std::move(observer);
}

// The observer runs on the asking thread before the box is sent. It runs under its own mutex, not
// the log mutex, so it can write logs.
int ShowMessage(const std::string& text, const std::string& caption, platform::MsgBoxButtons buttons) {
  platform::cPlatform* p = platform::Current();
  // Frames run on the game thread: the main thread's own boxes (the shell's)
  // belong to no frame.
  if (!IsMainThread()) {
    std::lock_guard lock(g_boxObserverMutex);
    if (g_boxObserver) g_boxObserver(caption, text);
  }
  if (!p || IsMainThread()) return ShowMessageHere(text, caption, buttons);
  cMessageBoxRequest request{text, caption, buttons};
  // The caller waits for the main thread to handle the box, so the request on this stack outlives
  // its use; the handler's result is the pressed button.
  return static_cast<int>(p->MainQueue().Send(WM_M4_MESSAGEBOX, 0, reinterpret_cast<std::intptr_t>(&request)));
}

void ErrorBox(const std::string& text) { ShowMessage(text, "エラー", platform::MsgBoxButtons::Ok); }

void ErrorBoxFormat(const char* format, ...) {
  M4_FORMAT_ARGS(s, format);
  ErrorBox(s);
}

// Shown only while tracing is on.
void DebugErrorBox(const char* format, ...) {
  if (!TraceEnabled()) return;
  M4_FORMAT_ARGS(s, format);
  ErrorBox(s);
}

void OutOfMemory() {
  ErrorBox("メモリが不足しています！");
  platform::PostToMain(WM_CLOSE);
}

}  // namespace m4::core

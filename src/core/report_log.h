#pragma once
// The report log (every run), the trace log (off unless asked for) and the
// message boxes through which the player reports failures. Logs are UTF-8 text;
// callers convert the game's CP932 texts before they reach these functions.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/backend.h"

#define M4_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

namespace m4::core {

// Creates or truncates the report log; false when it cannot be created.
bool ReportOpen(const std::filesystem::path& path);
const std::filesystem::path& ReportPath();
// Appends one line. False when the file cannot be opened (nothing else happens).
bool Report(const char* format, ...) M4_PRINTF(1, 2);
bool ReportLine(const std::string& line);
void ReportAndTrace(const char* format, ...) M4_PRINTF(1, 2);
void ReportTraceAndBox(const char* format, ...) M4_PRINTF(1, 2);

// The trace log: the first write truncates it, later ones append.
void TraceSetup(const std::filesystem::path& path, bool enabled);
bool TraceEnabled();
void Trace(const char* text);
void TraceFormat(const char* format, ...) M4_PRINTF(1, 2);
// Trace, then ask the main window to close (a text thrown inside a frame).
void TraceAndClose(const char* format, ...) M4_PRINTF(1, 2);

// A message box. From a worker thread the box is shown by the main thread, which
// the caller waits for. Headless runs answer from their policy and write each box
// to the report log. Returns IDOK, IDYES, IDNO, or 0 when no box could be shown.
int ShowMessage(const std::string& text, const std::string& caption, platform::MsgBoxButtons buttons);
void ErrorBox(const std::string& text);
void ErrorBoxFormat(const char* format, ...) M4_PRINTF(1, 2);
void DebugErrorBox(const char* format, ...) M4_PRINTF(1, 2);
// "メモリが不足しています！", then a close request to the main window.
void OutOfMemory();

// Sees every message box asked for off the main thread (caption and text,
// UTF-8), on the asking thread, before it shows; an empty function stops it. The stage trace
// uses it to write the boxes of a frame into that frame's log.
using BoxObserver = std::function<void(const std::string& caption, const std::string& text)>;
void SetBoxObserver(BoxObserver observer);

// Shows a box on the calling (main) thread; used by the main window's handler.
int ShowMessageHere(const std::string& text, const std::string& caption, platform::MsgBoxButtons buttons);

// printf into a std::string without a fixed-size buffer.
std::string Format(const char* format, ...) M4_PRINTF(1, 2);
std::string FormatV(const char* format, va_list args);

}  // namespace m4::core

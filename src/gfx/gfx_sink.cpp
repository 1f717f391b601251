/*
 * Prints each message of the default sink to standard error under a tag. A process-wide pointer
 * picks the sink, and the printf-style helpers format into it. SetGfxSink swaps the pointer and
 * falls back to the built-in default when given null.
 */
#include "gfx/gfx_sink.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace m4::gfx {

void cGfxSink::Report(const std::string& utf8Line) { std::fprintf(stderr, "[report] %s\n", utf8Line.c_str()); }
void cGfxSink::Trace(const std::string& utf8Line) { std::fprintf(stderr, "[trace] %s\n", utf8Line.c_str()); }
void cGfxSink::ErrorBox(const std::string& utf8Text, const std::string& utf8Caption) {
  std::fprintf(stderr, "[%s] %s\n", utf8Caption.c_str(), utf8Text.c_str());
}
void cGfxSink::RequestClose() { std::fprintf(stderr, "[close request]\n"); }

namespace {
// Process-wide: where the one display device reports its failures.
cGfxSink g_defaultSink;
cGfxSink* g_sink = &g_defaultSink;

// The length is measured with a copy of the list, because a vsnprintf call uses up its list. The
// text is then formatted into a buffer one byte longer for the terminator. A format error or empty
// result gives an empty string.
std::string VFormat(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), fmt, args);
  return std::string(buf.data(), static_cast<size_t>(n));
}
}  // namespace

cGfxSink& GfxSink() { return *g_sink; }
void SetGfxSink(cGfxSink* sink) { g_sink = sink ? sink : &g_defaultSink; }

void GfxTrace(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = VFormat(fmt, args);
  va_end(args);
  g_sink->Trace(s);
}
void GfxReport(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = VFormat(fmt, args);
  va_end(args);
  g_sink->Report(s);
}
void GfxErrorBox(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = VFormat(fmt, args);
  va_end(args);
  g_sink->ErrorBox(s, "エラー");
}

}  // namespace m4::gfx

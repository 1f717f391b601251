/*
 * Logs a container guard hit to the trace and report logs, then posts a close request to the main
 * window.
 */
#include "core/checked.h"

#include "core/report_log.h"
#include "platform/platform.h"

namespace m4::core {

void ReportGuardHit(const char* format, long long index, long long size, long long elementSize) {
  std::string line = Format(format, index, size, elementSize);
  Trace(line.c_str());
  ReportLine(line);
  platform::PostToMain(WM_CLOSE);
}

}  // namespace m4::core

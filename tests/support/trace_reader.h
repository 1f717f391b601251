#pragma once
// Reads the stage runner's trace (one JSON object per frame) back into values
// the end-to-end tests can check.
#include <cstdint>
#include <string>
#include <vector>

namespace m4::test {

struct cTraceBody {
  double x = 0, y = 0;
  int64_t dir = 0, hp = 0, vanished = 0;
};

struct cTraceFrame {
  cTraceBody hero;
  std::vector<cTraceBody> chars;
  std::string log;  // the frame's debug lines, each ended by a line feed
};

// Stops at the first line that does not read as a frame.
std::vector<cTraceFrame> ReadTrace(const std::string& text);

}  // namespace m4::test

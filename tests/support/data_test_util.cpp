/*
 * Renders byte strings as space-separated lowercase hex pairs and turns UTF-8 text into CP932
 * bytes.
 */
#include "support/data_test_util.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/text_encoding.h"

namespace m4::test {

std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out.push_back(' ');
    // High nibble first, then low: the bytes 0x4a and 0x0f give "4a 0f".
    out.push_back(d[c >> 4]);
    out.push_back(d[c & 15]);
  }
  return out;
}

std::string Sj(const char* utf8) { return platform::Utf8ToCp932(utf8); }

}  // namespace m4::test

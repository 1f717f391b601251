/*
 * Gives tests a scratch folder made by mkdtemp under the system temp path, which is deleted with
 * everything in it on destruction. Write and Read move exact bytes to and from paths relative to
 * that folder. Hex shows bytes as readable text for comparisons, and Sj turns UTF-8 literals into
 * the CP932 bytes that the data files store.
 */
#include "data_test_util.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/text_encoding.h"

namespace m4::test {

cTempDir::cTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "m4data-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  m_path = made ? made : tmpl;
}

cTempDir::~cTempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing if removal fails.
  std::filesystem::remove_all(m_path, ec);
}

void cTempDir::Write(const std::string& rel, const std::string& bytes) const {
  std::filesystem::path p = m_path / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string cTempDir::Read(const std::string& rel) const {
  std::ifstream in(m_path / rel, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out.push_back(' ');
    // High nibble first, so the byte 0xab becomes "ab", and bytes are joined by single spaces.
    out.push_back(d[c >> 4]);
    out.push_back(d[c & 15]);
  }
  return out;
}

std::string Sj(const char* utf8) { return platform::Utf8ToCp932(utf8); }

}  // namespace m4::test

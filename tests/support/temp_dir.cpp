/*
 * Creates a uniquely named folder with mkdtemp, writes and reads files relative to it, and removes
 * the whole tree on destruction.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace m4::test {

cTempDir::cTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "m4test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  // If mkdtemp fails, the path keeps the literal XXXXXX template, which was not created.
  m_path = made ? made : tmpl;
}

cTempDir::~cTempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing in the destructor.
  std::filesystem::remove_all(m_path, ec);
}

void cTempDir::Write(const std::string& rel, const std::string& bytes) const {
  std::filesystem::path p = m_path / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// A missing file reads as an empty string.
std::string cTempDir::Read(const std::string& rel) const {
  std::ifstream in(m_path / rel, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace m4::test

#include "support/minimal_project.h"

namespace m4::test {

void MakeMinimalProject(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "data");
}

}  // namespace m4::test

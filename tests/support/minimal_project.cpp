#include "support/minimal_project.h"

#include <stdexcept>
#include <string>

#include "data/new_project.h"

namespace m4::test {

void MakeMinimalProject(const std::filesystem::path& dir) {
  std::string error;
  if (!data::WriteNewProject(dir, "Minimal", error)) throw std::runtime_error("cannot write " + error);
}

}  // namespace m4::test

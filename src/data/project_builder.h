#pragma once
// Builds a project folder from its readable source: every `NAME.json` under the
// source folder becomes the data file NAME at the same place in the output
// (packed from its text form), every other file is copied as it is, and `data/`
// is copied to `default/` as the factory copy.
#include <filesystem>
#include <string>

namespace m4::data {

// False with the offending file and the reason in `error`: a text form that does
// not pack, a packed file whose text form differs from its source, a stage with
// no hero placed, or a file that cannot be read or written.
bool BuildProject(const std::filesystem::path& source, const std::filesystem::path& out, std::string& error);

}  // namespace m4::data

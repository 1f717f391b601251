#pragma once
// Stage-runner traces read back as JSON objects, one per frame, for the
// end-to-end tests of a project.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/json.h"

namespace m4::test {

// Plays STAGE of a copy of `project` headless from seed 1 for `frames` frames,
// with the input script `input` (none when empty), and returns the trace's
// lines; a line that does not parse fails the test and ends the list.
std::vector<data::cJson> PlayStageTrace(const std::filesystem::path& project, const std::string& stage, int frames,
                                        const std::string& input);

// A field of a trace object; a missing or mistyped field fails the test and gives 0.
int64_t JsonInt(const data::cJson& j, const char* key);
double JsonNum(const data::cJson& j, const char* key);

}  // namespace m4::test

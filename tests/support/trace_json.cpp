/*
 * Runs the player headless on a copy of a project to record a per-frame trace file. Each trace
 * line is then parsed into a cJson, and a bad run or a bad line is reported as a gtest failure.
 * JsonInt and JsonNum read single fields from those objects.
 */
#include "support/trace_json.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/process.h"
#include "support/temp_dir.h"

namespace m4::test {

std::vector<data::cJson> PlayStageTrace(const std::filesystem::path& project, const std::string& stage, int frames,
                                        const std::string& input) {
  cTempDir dir;
  // Playing a copy keeps the files the run writes out of the source project.
  std::filesystem::copy(project, dir.path(), std::filesystem::copy_options::recursive);
  // The fixed seed makes repeated runs of the same stage and input give the same trace.
  std::vector<std::string> args = {PlayerBinary(), "--headless", "--test-play", stage, "--frames", std::to_string(frames),
                                   "--seed", "1", "--trace-out", (dir / "t.jsonl").string()};
  if (!input.empty()) {
    dir.Write("input.txt", input);
    args.insert(args.end(), {"--input", (dir / "input.txt").string()});
  }
  // The project folder is passed last, after all options.
  args.push_back(dir.path().string());
  const cProcessResult r = RunProcess(args, 60000);
  // A non-zero exit records a failure that includes stderr, but whatever trace was written is
  // still read.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<data::cJson> lines;
  std::istringstream in(ReadFile(dir / "t.jsonl"));
  for (std::string line; std::getline(in, line);) {
    data::cJson j;
    std::string error;
    if (!data::cJson::Parse(line, j, error)) {
      ADD_FAILURE() << error << ": " << line;
      break;
    }
    lines.push_back(std::move(j));
  }
  // A wrong frame count is also a non-fatal failure, and the lines that were read are returned
  // either way.
  EXPECT_EQ(lines.size(), static_cast<size_t>(frames));
  return lines;
}

int64_t JsonInt(const data::cJson& j, const char* key) {
  int64_t v = 0;
  const data::cJson* f = j.Get(key);
  // The streamed key names the field in the failure message.
  EXPECT_TRUE(f && f->GetInt(v)) << key;
  return v;
}

double JsonNum(const data::cJson& j, const char* key) {
  double v = 0;
  const data::cJson* f = j.Get(key);
  EXPECT_TRUE(f && f->GetReal(v)) << key;
  return v;
}

}  // namespace m4::test

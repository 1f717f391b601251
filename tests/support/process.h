#pragma once
// Runs the player binary as a child process for end-to-end tests.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace m4::test {

// How long a test waits for a player process: one that starts, answers and stops,
// and one that plays stages.
inline constexpr int kQuickRunMs = 20000;
inline constexpr int kStageRunMs = 60000;

struct cProcessResult {
  int exitCode = -1;      // -1 when killed for running past the time limit
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Runs `args` (args[0] is the program) with a time limit; extra file
// descriptors listed in `keepFds` stay open in the child.
cProcessResult RunProcess(const std::vector<std::string>& args, int timeoutMs, const std::vector<int>& keepFds = {});

// A child left running in the background; killed on destruction if still alive.
class cChild {
 public:
  explicit cChild(const std::vector<std::string>& args);
  ~cChild();
  pid_t Pid() const { return m_pid; }
  bool Running();
  // Waits up to `timeoutMs`; the exit code, or -1 if it is still running.
  int Wait(int timeoutMs);

 private:
  pid_t m_pid = -1;
  int m_status = 0;
  bool m_reaped = false;
};

std::string PlayerBinary();
std::string ReadFile(const std::filesystem::path& path);


}  // namespace m4::test

/*
 * Spawns programs through fork and execv in two ways. RunProcess makes a one-shot run whose stdout
 * and stderr are read through pipes under a time limit. cChild makes a background child that is
 * polled for exit and killed with SIGKILL on destruction. Decode turns wait statuses into
 * shell-style exit codes for both.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace m4::test {

namespace {
pid_t Spawn(const std::vector<std::string>& args, int outFd, int errFd, const std::vector<int>& keepFds) {
  pid_t pid = fork();
  // The parent gets the child's pid, or -1 if fork failed; everything after this runs only in the
  // child.
  if (pid != 0) return pid;
  int devnull = open("/dev/null", O_RDWR);
  dup2(devnull, 0);
  dup2(outFd >= 0 ? outFd : devnull, 1);
  dup2(errFd >= 0 ? errFd : devnull, 2);
  // Descriptors 3 to 1023 that are not listed in keepFds are closed. The child then inherits only
  // its three standard streams and the kept descriptors.
  for (int fd = 3; fd < 1024; ++fd) {
    bool keep = false;
    for (int k : keepFds) keep = keep || k == fd;
    if (!keep) close(fd);
  }
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  // This is reached only when execv fails, and the parent decodes it as exit code 127.
  _exit(127);
}

int Decode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A death by signal maps to 128 plus the signal number, so SIGKILL (9) gives 137.
  return 128 + WTERMSIG(status);
}
}  // namespace

std::string PlayerBinary() { return M4_PLAYER_BINARY; }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

cProcessResult RunProcess(const std::vector<std::string>& args, int timeoutMs, const std::vector<int>& keepFds) {
  int outPipe[2], errPipe[2];
  // If a pipe cannot be made, the default result is returned: exit code -1, not timed out.
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
  pid_t pid = Spawn(args, outPipe[1], errPipe[1], keepFds);
  // The parent closes its write ends, so a read returns 0 once every holder of those ends has
  // closed them.
  close(outPipe[1]);
  close(errPipe[1]);
  cProcessResult r;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) {
      r.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    // A poll timeout or error loops back to recheck the deadline.
    if (poll(fds, 2, left) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      // End of file or a read error retires that pipe, and the loop ends when both pipes are
      // retired.
      if (n <= 0) {
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A timed-out run reports -1, even though the child was reaped after SIGKILL.
  r.exitCode = r.timedOut ? -1 : Decode(status);
  return r;
}

cChild::cChild(const std::vector<std::string>& args) { m_pid = Spawn(args, -1, -1, {}); }

cChild::~cChild() {
  if (!m_reaped && m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &m_status, 0);
  }
}

// Wait(0) checks once without blocking.
bool cChild::Running() { return Wait(0) == -1; }

int cChild::Wait(int timeoutMs) {
  if (m_reaped) return Decode(m_status);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Polls with WNOHANG every 5 ms. Once the child is reaped, its status is kept, so later calls
    // and the destructor do not wait again.
    if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
      m_reaped = true;
      return Decode(m_status);
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace m4::test

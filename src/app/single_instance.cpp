/*
 * Holds a whole-file fcntl write lock through an open descriptor. The lock lasts while the
 * descriptor stays open and ends with Release or destruction. TryAcquire opens the file, creating
 * it if needed, and tries the lock once. After a HeldByOther result that descriptor stays open, so
 * Holder and EndHolder can use it.
 */
#include "app/single_instance.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"

namespace m4::app {

cInstanceLock::~cInstanceLock() { Release(); }

bool cInstanceLock::Lock() {
  // A zero start and length lock the whole file, including any part past its current end.
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  // F_SETLK does not wait: it fails at once and sets errno.
  if (fcntl(m_fd, F_SETLK, &fl) == 0) {
    m_held = true;
    return true;
  }
  return false;
}

cInstanceLock::Result cInstanceLock::TryAcquire(const std::filesystem::path& lockFile, std::string& error) {
  Release();
  m_fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (m_fd < 0) {
    error = "cannot open '" + lockFile.string() + "': " + std::strerror(errno);
    return Result::Failed;
  }
  if (Lock()) return Result::Acquired;
  // A lock held by another process shows as EACCES or EAGAIN, depending on the system.
  if (errno == EACCES || errno == EAGAIN) return Result::HeldByOther;
  error = "cannot lock '" + lockFile.string() + "': " + std::strerror(errno);
  return Result::Failed;
}

pid_t cInstanceLock::Holder() const {
  if (m_fd < 0) return 0;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  // F_GETLK describes a conflicting lock, and F_UNLCK means there is none now.
  if (fcntl(m_fd, F_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return 0;
  return fl.l_pid;
}

bool cInstanceLock::EndHolder(int waitMs, bool& acquired) {
  acquired = false;
  pid_t holder = Holder();
  // No holder can be named, so the lock may have just come free, and one attempt is made.
  if (holder <= 0) {
    acquired = Lock();
    return true;
  }
  if (kill(holder, SIGTERM) != 0) return false;
  // Polls every 10 ms, so a waitMs of 100 makes 11 attempts; true with `acquired` false means the
  // wait ran out.
  for (int waited = 0; waited <= waitMs; waited += 10) {
    if (Lock()) {
      acquired = true;
      return true;
    }
    platform::SleepReal(10);
  }
  return true;
}

void cInstanceLock::Release() {
  if (m_fd >= 0) close(m_fd);  // closing drops the fcntl lock
  m_fd = -1;
  m_held = false;
}

}  // namespace m4::app

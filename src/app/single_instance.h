#pragma once
// One running player per project folder, held by an fcntl lock on a file in the
// project's writable folder. A second start may ask the holder (the process the
// lock names, never one found by name) to end, and waits for it.
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace m4::app {

class cInstanceLock {
 public:
  cInstanceLock() = default;
  ~cInstanceLock();
  cInstanceLock(const cInstanceLock&) = delete;
  cInstanceLock& operator=(const cInstanceLock&) = delete;

  enum class Result { Acquired, HeldByOther, Failed };
  Result TryAcquire(const std::filesystem::path& lockFile, std::string& error);
  // The process holding the lock, or 0 when none can be named.
  pid_t Holder() const;
  // Sends the holder a termination request and waits up to `waitMs` for the lock
  // to come free, taking it when it does. False when the holder could not be
  // signalled (the caller shows its failure box).
  bool EndHolder(int waitMs, bool& acquired);
  void Release();
  bool Held() const { return m_held; }

 private:
  bool Lock();
  int m_fd = -1;
  bool m_held = false;
};

inline constexpr const char* kInstanceLockName = ".morvane4.lock";

}  // namespace m4::app

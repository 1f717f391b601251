/*
 * Saves files through a temporary file created next to the target with mkstemp. Bytes are buffered
 * in memory and flushed every 64 KiB; Commit then syncs the file and renames it over the target.
 * The first failed write sets m_bFailed, after which Write refuses and Commit fails and unlinks
 * the temporary file. Open must come before Write and Commit, and Abort, which Open and the
 * destructor also run, drops an unfinished temporary file.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace m4::platform {

namespace {
constexpr size_t kFlushAt = 64 * 1024;
}

bool cAtomicFile::Open(const std::filesystem::path& target) {
  Abort();
  m_target = target;
  // mkstemp replaces the six X characters in place, so m_temp holds the real name afterwards;
  // rename later stays within the target's folder.
  m_temp = target.native() + ".tmpXXXXXX";
  m_fd = mkstemp(m_temp.data());
  m_bFailed = m_fd < 0;
  if (m_fd < 0) return false;
  // Keep the mode of the file being replaced; new files get the usual 0644.
  struct stat st;
  mode_t mode = (stat(target.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644;
  fchmod(m_fd, mode);
  m_buffer.clear();
  return true;
}

bool cAtomicFile::Flush() {
  size_t done = 0;
  while (done < m_buffer.size() && !m_bFailed) {
    ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
    // An interrupted write is retried; any other zero or negative result marks the file failed,
    // and the buffer is dropped either way.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) m_bFailed = true;
    else done += static_cast<size_t>(n);
  }
  m_buffer.clear();
  return !m_bFailed;
}

bool cAtomicFile::Write(const void* data, size_t size) {
  if (m_fd < 0 || m_bFailed) return false;
  m_buffer.append(static_cast<const char*>(data), size);
  if (m_buffer.size() >= kFlushAt) return Flush();
  return true;
}

bool cAtomicFile::Commit() {
  if (m_fd < 0) return false;
  bool ok = Flush() && ::fsync(m_fd) == 0;
  // The descriptor is closed even after a failed flush or fsync, and a close error also fails the
  // commit.
  ok = (::close(m_fd) == 0) && ok;
  m_fd = -1;
  if (ok) ok = std::rename(m_temp.c_str(), m_target.c_str()) == 0;
  if (!ok) ::unlink(m_temp.c_str());
  m_temp.clear();
  return ok;
}

void cAtomicFile::Abort() {
  if (m_fd < 0) return;
  ::close(m_fd);
  ::unlink(m_temp.c_str());
  m_fd = -1;
  m_temp.clear();
  m_buffer.clear();
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  cAtomicFile f;
  return f.Open(target) && f.Write(bytes.data(), bytes.size()) && f.Commit();
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // One spare byte lets the final zero-length read end the loop without growing.
  out.resize(static_cast<size_t>(st.st_size) + 1);
  size_t done = 0;
  bool ok = true;
  for (;;) {
    if (done == out.size()) out.resize(out.size() + 4096);  // the file may have grown
    ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) { ok = false; break; }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  // This trims the string to the bytes actually read; after a read error, out keeps what was read
  // so far while the function returns false.
  out.resize(done);
  return ok;
}

}  // namespace m4::platform

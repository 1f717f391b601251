#pragma once
// Saving never leaves a half-written file: the bytes go to a temporary file in
// the target's folder, every write is checked, and only a complete file is
// renamed over the target. A failed save leaves the old file as it was.
#include <filesystem>
#include <string>
#include <string_view>

namespace m4::platform {

class cAtomicFile {
 public:
  cAtomicFile() = default;
  ~cAtomicFile() { Abort(); }
  cAtomicFile(const cAtomicFile&) = delete;
  cAtomicFile& operator=(const cAtomicFile&) = delete;

  // Creates the temporary file; false when the folder does not take it.
  bool Open(const std::filesystem::path& target);
  // Appends bytes; a failure is remembered and makes Commit fail.
  bool Write(const void* data, size_t size);
  // Flushes, syncs and renames over the target. False leaves the target untouched.
  bool Commit();
  // Drops the temporary file.
  void Abort();
  bool IsOpen() const { return m_fd >= 0; }

 private:
  bool Flush();

  int m_fd = -1;
  bool m_bFailed = false;
  std::filesystem::path m_target;
  std::string m_temp;
  std::string m_buffer;
};

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);
// Reads a whole regular file; false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace m4::platform

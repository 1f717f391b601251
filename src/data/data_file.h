#pragma once
// Framing of every data file: an int32 writer version, then the top-level
// image. A file being read is held in memory and every read is bounds-checked,
// so a damaged or hostile file can only fail, never read past its end or make
// the loader allocate more than its own size justifies.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"

namespace m4::data {

inline constexpr int32_t DATA_VERSION = 904;

// Process-wide read state of the last OpenDataFileForRead. A file that was
// read sets both (g_bNewerFile to 1 only when it was refused as newer); a file
// that cannot be read leaves both as they were. Reading is one file at a time
// (the stage loader thread reads while the main thread reads nothing).
extern int32_t g_nFileVersion;
extern int32_t g_bNewerFile;
// CR-stripping switch: on for the player, whose loads drop every CR byte from
// string fields. The data tool turns it off to show files exactly as stored.
extern bool g_bStripCR;

// The longest string a file may carry: the editor copies strings through a
// 5,120-byte buffer, so a longer one is refused rather than written.
inline constexpr size_t kMaxSavedString = 5119;

class cDataFile {
 public:
  // ---- reading ----
  int32_t Version() const { return m_nVersion; }
  // False once anything went wrong; later reads then do nothing.
  bool Ok() const { return !m_bFailed; }
  const std::string& Problem() const { return m_problem; }
  void Fail(std::string_view why);
  size_t Remaining() const { return m_data.size() - m_pos; }
  bool AtEnd() const { return m_pos == m_data.size(); }

  bool Read(void* dst, size_t size) {
    if (m_bFailed || size > Remaining()) return ReadFailed();
    if (size) std::memcpy(dst, m_data.data() + m_pos, size);
    m_pos += size;
    return true;
  }
  bool ReadI32(int32_t& value) { return Read(&value, sizeof value); }
  // The next `size` bytes in place (valid while the file is open), or null
  // when they are not all there (the file then fails).
  const char* Take(size_t size) {
    if (m_bFailed || size > Remaining()) return ReadFailed(), nullptr;
    const char* p = m_data.data() + m_pos;
    m_pos += size;
    return p;
  }
  // The next `size` bytes without reading them, or null when they are not all
  // there (the file does not fail).
  const char* Peek(size_t size) const { return m_bFailed || size > Remaining() ? nullptr : m_data.data() + m_pos; }
  void Skip(size_t size) { m_pos += size; }  // after a Peek of at least `size`
  // Reads an element count. A positive count is refused when the bytes left
  // cannot hold that many elements of at least `minBytesEach` bytes.
  bool ReadCount(int32_t& count, size_t minBytesEach) { return ReadI32(count) && CheckCount(count, minBytesEach); }
  // The check of ReadCount on a count already read.
  bool CheckCount(int32_t count, size_t minBytesEach) {
    if (count > 0 && static_cast<uint64_t>(count) * minBytesEach > Remaining()) return CountTooLarge(count);
    return true;
  }
  // A string image: int32 length + 1, then the bytes and a NUL. The value is
  // the bytes up to the first NUL; CR bytes go when stripping is on.
  bool ReadString(std::string& value, bool stripCR) {
    // The empty string, the most frequent value, without the general path.
    int32_t len;
    if (!m_bFailed && Remaining() >= sizeof len) {
      std::memcpy(&len, m_data.data() + m_pos, sizeof len);
      if (len == 1) {
        m_pos += sizeof len;
        value.clear();
        return true;
      }
    }
    return ReadStringImage(value, stripCR);
  }

  // Load behaviour for this file: upgrades and fix-ups after reading (off
  // when the tool dumps a file as stored) and CR stripping of string fields.
  bool Upgrades() const { return m_bUpgrades; }
  bool StripCR() const { return m_bStripCR; }

  // ---- writing ----
  void Write(const void* src, size_t size);
  void WriteI32(int32_t value);
  // Writes the bytes up to the first NUL; refuses (fails the file) past
  // kMaxSavedString bytes.
  void WriteString(std::string_view value);
  // The bytes written so far (memory writers; file writers before closing).
  const std::string& Bytes() const { return m_out; }

  const std::string& Name() const { return m_name; }

 private:
  friend std::unique_ptr<cDataFile> OpenDataBytesForRead(std::string, std::string, bool);
  friend std::unique_ptr<cDataFile> OpenDataFileForWrite(const std::filesystem::path&);
  friend std::unique_ptr<cDataFile> OpenDataBytesForWrite(int32_t);
  friend bool CloseDataFile(std::unique_ptr<cDataFile>&);

  bool ReadFailed();
  bool CountTooLarge(int32_t count);
  bool ReadStringImage(std::string& value, bool stripCR);

  std::string m_name;
  std::string m_data;
  size_t m_pos = 0;
  int32_t m_nVersion = DATA_VERSION;
  bool m_bFailed = false;
  bool m_bUpgrades = true;
  bool m_bStripCR = true;
  std::string m_problem;
  std::string m_out;
  std::unique_ptr<platform::cAtomicFile> m_pTarget;
};

// Opens a data file for reading: checks the version header, sets
// g_nFileVersion and g_bNewerFile. Null when the file cannot be read (globals
// untouched), is shorter than its header, or is newer than DATA_VERSION
// (compared unsigned, so a negative version counts as newer).
std::unique_ptr<cDataFile> OpenDataFileForRead(const std::filesystem::path& path);
// The same over bytes already in memory. `asStored` turns off upgrades and CR
// stripping (the data tool's view of a file).
std::unique_ptr<cDataFile> OpenDataBytesForRead(std::string bytes, std::string name, bool asStored = false);
std::unique_ptr<cDataFile> OpenDataFileForRead(const std::filesystem::path& path, bool asStored);

// Opens a data file for writing at DATA_VERSION: the bytes go to a temporary
// file that CloseDataFile renames over the target. Null when it cannot be created.
std::unique_ptr<cDataFile> OpenDataFileForWrite(const std::filesystem::path& path);
// A writer into memory, at any version (tests, the tool's pack of old files).
std::unique_ptr<cDataFile> OpenDataBytesForWrite(int32_t version = DATA_VERSION);

// Closes the file. For a file writer: commits it when every write succeeded,
// otherwise leaves the old file untouched. Returns false when anything failed.
bool CloseDataFile(std::unique_ptr<cDataFile>& file);

// Reports a failed load of `path` to the report log and an error box, with
// the newer-version wording when the last open refused a newer file.
void ReportLoadFailure(const std::filesystem::path& path);
// The same text, for callers that show it themselves.
std::string LoadFailureText(const std::filesystem::path& path);

// Display form of a path for messages (UTF-8, whatever the bytes on disk).
std::string PathForMessage(const std::filesystem::path& path);

}  // namespace m4::data

/*
 * Reads and writes the versioned little-endian data files: a 4-byte version, then fields read from
 * an in-memory copy or appended to an output buffer. Opening a file for reading records its
 * version in g_nFileVersion and refuses files newer than DATA_VERSION, setting g_bNewerFile so
 * that LoadFailureText can explain the failure. Output stays in memory until CloseDataFile, which
 * commits it to an atomic file only if no failure was recorded. Each file keeps its first problem
 * together with its byte position.
 */
#include "data/data_file.h"

#include <bit>
#include <cstring>

#include "data/diagnostics.h"
#include "platform/text_encoding.h"

namespace m4::data {

static_assert(std::endian::native == std::endian::little, "data files are little-endian");

int32_t g_nFileVersion = DATA_VERSION;
int32_t g_bNewerFile = 0;
bool g_bStripCR = true;

void cDataFile::Fail(std::string_view why) {
  // Only the first failure is kept, so later errors that follow from it do not hide the cause.
  if (m_bFailed) return;
  m_bFailed = true;
  m_problem = std::string(why) + " at byte " + std::to_string(m_pos);
}

bool cDataFile::ReadFailed() {
  Fail("file ends early");
  return false;
}

bool cDataFile::CountTooLarge(int32_t count) {
  Fail("count " + std::to_string(count) + " larger than the file can hold");
  return false;
}

bool cDataFile::ReadStringImage(std::string& value, bool stripCR) {
  int32_t len;
  if (!ReadI32(len)) return false;
  // The stored length counts a terminating NUL: 1 is an empty string with no bytes after it, and 0
  // or less is invalid.
  if (len < 1) {
    Fail("string length " + std::to_string(len) + " below 1");
    return false;
  }
  if (len == 1) {
    value.clear();
    return true;
  }
  if (static_cast<size_t>(len) > Remaining()) {
    Fail("string runs past the end of the file");
    return false;
  }
  const char* p = m_data.data() + m_pos;
  const void* nul = std::memchr(p, 0, static_cast<size_t>(len));
  // Text stops at the first NUL, yet the position moves past all len bytes. For example, len 4
  // holding 'a', CR, 'b', NUL gives n = 3 and, with stripping, "ab".
  size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : static_cast<size_t>(len);
  m_pos += static_cast<size_t>(len);
  if (stripCR && std::memchr(p, '\r', n)) {
    value.clear();
    for (size_t i = 0; i < n; ++i)
      if (p[i] != '\r') value.push_back(p[i]);
  } else {
    value.assign(p, n);
  }
  return true;
}

void cDataFile::Write(const void* src, size_t size) { m_out.append(static_cast<const char*>(src), size); }

void cDataFile::WriteI32(int32_t value) { Write(&value, sizeof value); }

void cDataFile::WriteString(std::string_view value) {
  // Text after an embedded NUL is dropped, as reading would stop there anyway. An empty string is
  // written as length 1 alone, the form ReadStringImage takes as empty.
  value = value.substr(0, value.find('\0'));
  if (value.size() > kMaxSavedString) {
    Fail("string of " + std::to_string(value.size()) + " bytes is too long to save");
    return;
  }
  WriteI32(static_cast<int32_t>(value.size() + 1));
  if (value.empty()) return;
  Write(value.data(), value.size());
  m_out.push_back('\0');
}

std::unique_ptr<cDataFile> OpenDataBytesForRead(std::string bytes, std::string name, bool asStored) {
  // Cleared first, so any failure other than a newer version leaves the newer-file note off.
  g_bNewerFile = 0;
  if (bytes.size() < 4) return nullptr;
  int32_t version;
  std::memcpy(&version, bytes.data(), 4);
  g_nFileVersion = version;
  // The unsigned comparison makes a negative version count as newer: -1 reads as 0xFFFFFFFF.
  if (static_cast<uint32_t>(version) > static_cast<uint32_t>(DATA_VERSION)) {
    g_bNewerFile = 1;
    return nullptr;
  }
  auto f = std::unique_ptr<cDataFile>(new cDataFile);
  f->m_name = std::move(name);
  f->m_data = std::move(bytes);
  f->m_pos = 4;
  f->m_nVersion = version;
  // Reading as stored turns off both version upgrades and CR stripping.
  f->m_bUpgrades = !asStored;
  f->m_bStripCR = !asStored && g_bStripCR;
  return f;
}

std::unique_ptr<cDataFile> OpenDataFileForRead(const std::filesystem::path& path, bool asStored) {
  std::filesystem::path p = path.empty() ? std::filesystem::path("err") : path;
  std::string bytes;
  // A file that cannot be read says nothing about versions: both globals stay.
  if (!platform::ReadWholeFile(p, bytes)) return nullptr;
  return OpenDataBytesForRead(std::move(bytes), PathForMessage(p), asStored);
}

std::unique_ptr<cDataFile> OpenDataFileForRead(const std::filesystem::path& path) {
  return OpenDataFileForRead(path, false);
}

std::unique_ptr<cDataFile> OpenDataFileForWrite(const std::filesystem::path& path) {
  auto target = std::make_unique<platform::cAtomicFile>();
  if (!target->Open(path)) return nullptr;
  auto f = std::unique_ptr<cDataFile>(new cDataFile);
  f->m_name = PathForMessage(path);
  f->m_pTarget = std::move(target);
  // Every file written this way carries the current version, whatever version it was read as.
  f->WriteI32(DATA_VERSION);
  return f;
}

std::unique_ptr<cDataFile> OpenDataBytesForWrite(int32_t version) {
  auto f = std::unique_ptr<cDataFile>(new cDataFile);
  f->m_nVersion = version;
  f->WriteI32(version);
  return f;
}

bool CloseDataFile(std::unique_ptr<cDataFile>& file) {
  if (!file) return false;
  bool ok = file->Ok();
  if (file->m_pTarget) {
    // A failed file calls Abort instead of writing. A file opened for bytes has no target, so only
    // its Ok() state is returned.
    if (ok) ok = file->m_pTarget->Write(file->m_out.data(), file->m_out.size()) && file->m_pTarget->Commit();
    else file->m_pTarget->Abort();
  }
  file.reset();
  return ok;
}

std::string PathForMessage(const std::filesystem::path& path) {
  const std::string& s = path.native();
  // Names that are not valid UTF-8 are taken as CP932 and converted for messages.
  return platform::IsValidUtf8(s) ? s : platform::Cp932ToUtf8(s);
}

std::string LoadFailureText(const std::filesystem::path& path) {
  std::string text = PathForMessage(path) + " の読み込みに失敗しました！";
  if (g_bNewerFile) text += "\n実行ファイル(.exe)より上位のバージョンのファイルは使用できません。";
  return text;
}

void ReportLoadFailure(const std::filesystem::path& path) {
  std::string text = LoadFailureText(path);
  Diagnostics().Report(text);
  Diagnostics().ErrorBox(text);
}

}  // namespace m4::data

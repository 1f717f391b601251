#pragma once
// Fixture helpers of the data tests: a byte writer for hand-built files, a
// diagnostics sink that records what the user would see, and temporary folders.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "data/diagnostics.h"
#include "support/temp_dir.h"

namespace m4::test {

class cBytes {
 public:
  cBytes& I32(int32_t v) { return Raw(&v, 4); }
  cBytes& I16(int16_t v) { return Raw(&v, 2); }
  cBytes& U8(uint8_t v) { return Raw(&v, 1); }
  cBytes& F64(double v) { return Raw(&v, 8); }
  // A string image: length + 1, bytes, NUL (just the int32 1 when empty).
  cBytes& Str(const std::string& s) {
    I32(static_cast<int32_t>(s.size() + 1));
    if (!s.empty()) {
      m_s += s;
      m_s.push_back('\0');
    }
    return *this;
  }
  cBytes& Raw(const void* p, size_t n) {
    m_s.append(static_cast<const char*>(p), n);
    return *this;
  }
  cBytes& Append(const std::string& s) {
    m_s += s;
    return *this;
  }
  const std::string& str() const { return m_s; }
  operator const std::string&() const { return m_s; }

 private:
  std::string m_s;
};

class cCapture : public data::cDiagnostics {
 public:
  cCapture() { data::SetDiagnostics(this); }
  ~cCapture() override { data::SetDiagnostics(nullptr); }
  void Report(const std::string& line) override { reports.push_back(line); }
  void ErrorBox(const std::string& text) override { boxes.push_back(text); }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    questions.push_back(caption + "|" + text);
    return answer;
  }
  std::vector<std::string> reports, boxes, questions;
  bool answer = false;
};


std::string Hex(const std::string& bytes);

// Loads a record from a whole file image (header included); false when the
// open is refused or the load fails.
template <class R>
bool LoadImage(R& record, const std::string& file) {
  auto f = data::OpenDataBytesForRead(file, "test");
  if (!f) return false;
  record.Load(*f);
  return f->Ok();
}
// The whole file image of a record written at `version`.
template <class R>
std::string SaveImage(R& record, int32_t version = data::DATA_VERSION) {
  auto f = data::OpenDataBytesForWrite(version);
  record.Save(*f);
  return f->Ok() ? f->Bytes() : std::string("<failed>");
}
// UTF-8 literal to CP932 bytes.
std::string Sj(const char* utf8);

}  // namespace m4::test

#include "platform/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace m4::platform {

namespace {

// One converter per direction and thread: iconv_t keeps shift state and is not
// safe to share, and opening one per call costs more than most conversions.
class cConverter {
 public:
  cConverter(const char* to, const char* from)
      : m_cd(iconv_open(to, from)), m_bUtf8Source(std::string_view(from) == "UTF-8") {}
  ~cConverter() {
    if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
  }
  cConverter(const cConverter&) = delete;
  cConverter& operator=(const cConverter&) = delete;

  // Converts `in`; on an invalid or unconvertible sequence either fails
  // (replacement empty) or writes `replacement` and skips one input byte.
  bool Run(std::string_view in, std::string& out, std::string_view replacement) {
    out.clear();
    if (m_cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[1024];
    while (srcLeft > 0) {
      char* dst = buf;
      size_t dstLeft = sizeof buf;
      size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf, dst);
      if (r != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a lead byte cut off at the end).
      if (replacement.empty()) return false;
      out.append(replacement);
      // Skip the whole offending character: one byte, plus UTF-8 continuation bytes.
      do {
        ++src;
        --srcLeft;
      } while (m_bUtf8Source && srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80);
      iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, dst);
    return true;
  }

 private:
  iconv_t m_cd;
  bool m_bUtf8Source;
};

cConverter& ToUtf8() {
  thread_local cConverter c("UTF-8", "CP932");
  return c;
}
cConverter& ToCp932() {
  thread_local cConverter c("CP932", "UTF-8");
  return c;
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

bool Cp932ToUtf8(std::string_view in, std::string& out) {
  if (IsAscii(in)) {
    out.assign(in);
    return true;
  }
  return ToUtf8().Run(in, out, {});
}

bool Utf8ToCp932(std::string_view in, std::string& out) {
  if (IsAscii(in)) {
    out.assign(in);
    return true;
  }
  return ToCp932().Run(in, out, {});
}

std::string Cp932ToUtf8(std::string_view in) {
  std::string out;
  if (IsAscii(in)) return std::string(in);
  ToUtf8().Run(in, out, "\xEF\xBF\xBD");
  return out;
}

std::string Utf8ToCp932(std::string_view in) {
  std::string out;
  if (IsAscii(in)) return std::string(in);
  ToCp932().Run(in, out, "?");
  return out;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
    else return false;
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace m4::platform

/*
 * Holds a JSON value as a type tag plus one payload: m_str for strings and number literals,
 * m_bool, m_items for arrays, or m_members for objects, filled through the static makers and
 * Push/Set. Dump renders a value through Write with a fixed layout. Parse runs cParser, a
 * recursive-descent reader that walks a string_view with one byte offset and builds values with
 * the same makers. Numbers keep their literal text from either side, and GetInt/GetReal convert
 * only when asked, so a value that is read and written again keeps its digits.
 */
#include "data/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace m4::data {

// Shared by the string and number makers and by MakeArray/MakeObject, which pass empty text.
cJson cJson::Make(eType type, std::string text) {
  cJson j;
  j.m_type = type;
  j.m_str = std::move(text);
  return j;
}

cJson cJson::Int(int64_t v) { return Make(eType::Number, std::to_string(v)); }

// %.17g prints enough significant digits for the text to read back as the same double; for
// example, 0.1 prints as 0.10000000000000001.
cJson cJson::Real(double v) {
  cJson j;
  char buf[40];
  if (std::isfinite(v)) {
    std::snprintf(buf, sizeof buf, "%.17g", v);
    j.m_type = eType::Number;
    // Keep a marker of a double so that 2.0 does not read back as an integer field's 2.
    if (!std::strpbrk(buf, ".eE")) std::strcat(buf, ".0");
  } else {
    // NaN and the infinities have no JSON number form, so the raw 64 bits go into a string of 0x
    // plus 16 hex digits, 18 characters in all, which is the exact shape GetReal looks for.
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    std::snprintf(buf, sizeof buf, "0x%016llx", static_cast<unsigned long long>(bits));
    j.m_type = eType::String;
  }
  j.m_str = buf;
  return j;
}

cJson cJson::Text(std::string utf8) { return Make(eType::String, std::move(utf8)); }

cJson cJson::Bool(bool v) {
  cJson j;
  j.m_type = eType::Bool;
  j.m_bool = v;
  return j;
}

cJson cJson::NumberLiteral(std::string literal) { return Make(eType::Number, std::move(literal)); }

cJson cJson::MakeArray() { return Make(eType::Array, {}); }

cJson cJson::MakeObject() { return Make(eType::Object, {}); }

bool cJson::GetInt(int64_t& v) const {
  if (m_type != eType::Number) return false;
  // The whole literal must parse as an int64, so 2.0 stops at the dot and 1e3 stops at the e, and
  // both fail; a literal past the int64 range fails with an out-of-range error.
  auto r = std::from_chars(m_str.data(), m_str.data() + m_str.size(), v);
  return r.ec == std::errc() && r.ptr == m_str.data() + m_str.size();
}

bool cJson::GetReal(double& v) const {
  // Only a String of exactly 18 characters that starts with 0x counts as a bit pattern; any other
  // string falls through and gives false.
  if (m_type == eType::String && m_str.size() == 18 && m_str.compare(0, 2, "0x") == 0) {
    uint64_t bits;
    auto r = std::from_chars(m_str.data() + 2, m_str.data() + m_str.size(), bits, 16);
    if (r.ec != std::errc() || r.ptr != m_str.data() + m_str.size()) return false;
    std::memcpy(&v, &bits, 8);
    return true;
  }
  if (m_type != eType::Number) return false;
  char* end = nullptr;
  // Integer literals read as well, so 2 gives 2.0; any text that strtod leaves unconsumed makes
  // the call fail.
  v = std::strtod(m_str.c_str(), &end);
  return end == m_str.c_str() + m_str.size();
}

const cJson* cJson::Get(std::string_view key) const {
  // Linear scan in insertion order; when keys repeat, the first one wins.
  for (const auto& [k, v] : m_members)
    if (k == key) return &v;
  return nullptr;
}

cJson& cJson::Push(cJson v) {
  // The returned reference holds only until the next Push, since the vector may reallocate.
  m_items.push_back(std::move(v));
  return m_items.back();
}

cJson& cJson::Set(std::string key, cJson v) {
  // Appends without looking for an existing key, so a repeated Set keeps both members and Get
  // still finds the first.
  m_members.emplace_back(std::move(key), std::move(v));
  return m_members.back().second;
}

namespace {

void WriteString(std::string& out, const std::string& s) {
  out.push_back('"');
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

bool IsScalar(const cJson& j) { return !j.IsArray() && !j.IsObject(); }

}  // namespace

// indent is the column of the closing bracket, and pad, two columns more, is the column of the
// children. An array of scalars only stays on one line, like [1, 2, 3]; an object, or an array
// that holds any container, puts each entry on its own line.
void cJson::Write(std::string& out, int indent) const {
  const std::string pad(static_cast<size_t>(indent + 2), ' ');
  switch (m_type) {
    case eType::Null: out += "null"; break;
    case eType::Bool: out += m_bool ? "true" : "false"; break;
    case eType::Number: out += m_str; break;
    case eType::String: WriteString(out, m_str); break;
    case eType::Array: {
      bool flat = true;
      for (const cJson& i : m_items) flat = flat && IsScalar(i);
      out.push_back('[');
      for (size_t i = 0; i < m_items.size(); ++i) {
        if (i) out.push_back(',');
        if (flat) {
          if (i) out.push_back(' ');
        } else {
          out += "\n" + pad;
        }
        m_items[i].Write(out, indent + 2);
      }
      if (!flat && !m_items.empty()) out += "\n" + std::string(static_cast<size_t>(indent), ' ');
      out.push_back(']');
      break;
    }
    case eType::Object: {
      out.push_back('{');
      for (size_t i = 0; i < m_members.size(); ++i) {
        out += i ? ",\n" : "\n";
        out += pad;
        WriteString(out, m_members[i].first);
        out += ": ";
        m_members[i].second.Write(out, indent + 2);
      }
      // Empty containers close on the same line, giving [] and {}.
      if (!m_members.empty()) out += "\n" + std::string(static_cast<size_t>(indent), ' ');
      out.push_back('}');
      break;
    }
  }
}

std::string cJson::Dump() const {
  std::string out;
  Write(out, 0);
  out.push_back('\n');
  return out;
}

namespace {

class cParser {
 public:
  explicit cParser(std::string_view t) : m_t(t) {}

  // Trailing whitespace is allowed, but any other byte after the first value fails; on failure the
  // error names m_pos, where reading stopped.
  bool Document(cJson& out, std::string& error) {
    bool ok = Value(out, 0) && (Skip(), m_pos == m_t.size());
    if (!ok) error = "JSON error at byte " + std::to_string(m_pos);
    return ok;
  }

 private:
  void Skip() {
    while (m_pos < m_t.size() && (m_t[m_pos] == ' ' || m_t[m_pos] == '\n' || m_t[m_pos] == '\r' || m_t[m_pos] == '\t'))
      ++m_pos;
  }
  bool Eat(char c) {
    Skip();
    if (m_pos < m_t.size() && m_t[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }
  // Matches at the current byte without skipping whitespace; substr clamps at the end, so a short
  // tail simply fails to match.
  bool Word(std::string_view w) {
    if (m_t.substr(m_pos, w.size()) != w) return false;
    m_pos += w.size();
    return true;
  }

  // Encodes one code point as 1 to 4 UTF-8 bytes; for example, U+00E9 gives 0xC3 0xA9.
  static void PutUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
      s.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  bool Hex4(uint32_t& v) {
    if (m_pos + 4 > m_t.size()) return false;
    auto r = std::from_chars(m_t.data() + m_pos, m_t.data() + m_pos + 4, v, 16);
    if (r.ec != std::errc() || r.ptr != m_t.data() + m_pos + 4) return false;
    m_pos += 4;
    return true;
  }

  bool String(std::string& s) {
    if (!Eat('"')) return false;
    s.clear();
    while (m_pos < m_t.size()) {
      unsigned char c = static_cast<unsigned char>(m_t[m_pos++]);
      if (c == '"') return true;
      // Raw control bytes must be escaped in JSON, so one here fails the string.
      if (c < 0x20) return false;
      if (c != '\\') {
        s.push_back(static_cast<char>(c));
        continue;
      }
      if (m_pos >= m_t.size()) return false;
      char e = m_t[m_pos++];
      switch (e) {
        case '"': s.push_back('"'); break;
        case '\\': s.push_back('\\'); break;
        case '/': s.push_back('/'); break;
        case 'b': s.push_back('\b'); break;
        case 'f': s.push_back('\f'); break;
        case 'n': s.push_back('\n'); break;
        case 'r': s.push_back('\r'); break;
        case 't': s.push_back('\t'); break;
        case 'u': {
          uint32_t cp;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00) {
            uint32_t lo;
            if (!Word("\\u") || !Hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
          }
          PutUtf8(s, cp);
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  // Accepts an optional minus, digits, an optional fraction and an optional signed exponent, each
  // part needing at least one digit, and keeps the matched text verbatim, so 1.50 stays 1.50.
  bool Number(cJson& out) {
    size_t start = m_pos;
    if (m_pos < m_t.size() && m_t[m_pos] == '-') ++m_pos;
    auto digits = [&] {
      size_t s = m_pos;
      while (m_pos < m_t.size() && m_t[m_pos] >= '0' && m_t[m_pos] <= '9') ++m_pos;
      return m_pos > s;
    };
    if (!digits()) return false;
    if (m_pos < m_t.size() && m_t[m_pos] == '.') {
      ++m_pos;
      if (!digits()) return false;
    }
    if (m_pos < m_t.size() && (m_t[m_pos] == 'e' || m_t[m_pos] == 'E')) {
      ++m_pos;
      if (m_pos < m_t.size() && (m_t[m_pos] == '+' || m_t[m_pos] == '-')) ++m_pos;
      if (!digits()) return false;
    }
    out = cJson::NumberLiteral(std::string(m_t.substr(start, m_pos - start)));
    return true;
  }

  bool Value(cJson& out, int depth) {
    // Nesting deeper than 64 arrays or objects fails, which bounds the recursion on deeply nested
    // input.
    if (depth > 64) return false;
    Skip();
    if (m_pos >= m_t.size()) return false;
    char c = m_t[m_pos];
    if (c == '{') {
      ++m_pos;
      out = cJson::MakeObject();
      if (Eat('}')) return true;
      do {
        std::string key;
        Skip();
        if (!String(key) || !Eat(':')) return false;
        cJson v;
        if (!Value(v, depth + 1)) return false;
        out.Set(std::move(key), std::move(v));
      } while (Eat(','));
      return Eat('}');
    }
    if (c == '[') {
      ++m_pos;
      out = cJson::MakeArray();
      if (Eat(']')) return true;
      do {
        cJson v;
        if (!Value(v, depth + 1)) return false;
        out.Push(std::move(v));
      } while (Eat(','));
      return Eat(']');
    }
    if (c == '"') {
      std::string s;
      if (!String(s)) return false;
      out = cJson::Text(std::move(s));
      return true;
    }
    if (Word("true")) return out = cJson::Bool(true), true;
    if (Word("false")) return out = cJson::Bool(false), true;
    if (Word("null")) return out = cJson(), true;
    // Anything that is not an object, array, string or literal word is tried as a number, so stray
    // bytes fail here.
    return Number(out);
  }

  std::string_view m_t;
  size_t m_pos = 0;
};

}  // namespace

bool cJson::Parse(std::string_view text, cJson& out, std::string& error) {
  return cParser(text).Document(out, error);
}

}  // namespace m4::data

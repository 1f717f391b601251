#pragma once
// A small JSON value with a strict parser and a stable writer, for the text
// form of data files. Numbers keep their literal text, so integers of any
// width survive a round trip exactly.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace m4::data {

class cJson {
 public:
  enum class eType : uint8_t { Null, Bool, Number, String, Array, Object };

  cJson() = default;
  static cJson Int(int64_t v);
  static cJson Real(double v);  // non-finite values are written as their bit pattern in a string
  static cJson Text(std::string utf8);
  static cJson Bool(bool v);
  // A number from its literal text; the caller has checked the syntax.
  static cJson NumberLiteral(std::string literal);
  static cJson MakeArray();
  static cJson MakeObject();

  eType Type() const { return m_type; }
  bool IsNumber() const { return m_type == eType::Number; }
  bool IsString() const { return m_type == eType::String; }
  bool IsArray() const { return m_type == eType::Array; }
  bool IsObject() const { return m_type == eType::Object; }

  // Integer value; false when not an integer number.
  bool GetInt(int64_t& v) const;
  // Double value of a number, or of a bit-pattern string written by Real.
  bool GetReal(double& v) const;
  const std::string& Str() const { return m_str; }
  const std::vector<cJson>& Items() const { return m_items; }
  const std::vector<std::pair<std::string, cJson>>& Members() const { return m_members; }
  const cJson* Get(std::string_view key) const;

  cJson& Push(cJson v);
  cJson& Set(std::string key, cJson v);

  std::string Dump() const;
  // Strict RFC 8259 parse of a whole document; the error names the byte offset.
  static bool Parse(std::string_view text, cJson& out, std::string& error);

 private:
  static cJson Make(eType type, std::string text);
  void Write(std::string& out, int indent) const;

  eType m_type = eType::Null;
  bool m_bool = false;
  std::string m_str;  // string value, or the literal of a number
  std::vector<cJson> m_items;
  std::vector<std::pair<std::string, cJson>> m_members;
};

}  // namespace m4::data

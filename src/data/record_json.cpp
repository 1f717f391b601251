/*
 * Converts records to and from the data tool's JSON text form by walking each record type's field
 * table, so any type with a table gets a text form without code of its own. RecordToJson emits
 * every field and section that the given version has, numbers as JSON numbers, strings through
 * StringToJson, and nested records by recursion at the same version. RecordFromJson walks the JSON
 * members instead, so only the named fields change and the rest keep their values, while a named
 * section is rebuilt whole. A nested failure is prefixed at each level, giving messages such as
 * "Outer.items: [2] Inner.hp: bad number".
 */
#include "data/record_json.h"

#include <charconv>
#include <limits>

#include "platform/text_encoding.h"

namespace m4::data {

// Two lowercase digits per byte, high nibble first: the byte 0xA5 becomes "a5".
std::string ToHex(std::string_view bytes) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(d[c >> 4]);
    out.push_back(d[c & 15]);
  }
  return out;
}

// An odd length fails at once; each pair must be consumed exactly by from_chars. On failure
// `bytes` holds the pairs decoded before the bad one.
bool FromHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2) return false;
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned v;
    auto r = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
    if (r.ec != std::errc() || r.ptr != hex.data() + i + 2) return false;
    bytes.push_back(static_cast<char>(v));
  }
  return true;
}

// Plain text is used only when CP932 to UTF-8 and back gives the same bytes; otherwise the object
// {"cp932": hex} keeps the exact stored bytes, so a file written back from JSON matches.
cJson StringToJson(const std::string& cp932) {
  std::string utf8, back;
  if (platform::Cp932ToUtf8(cp932, utf8) && platform::Utf8ToCp932(utf8, back) && back == cp932)
    return cJson::Text(utf8);
  cJson j = cJson::MakeObject();
  j.Set("cp932", cJson::Text(ToHex(cp932)));
  return j;
}

// Accepts text (converted to CP932) or an object whose only member is a "cp932" hex string; any
// other shape fails.
bool StringFromJson(const cJson& json, std::string& cp932) {
  if (json.IsString()) return platform::Utf8ToCp932(json.Str(), cp932);
  const cJson* hex = json.IsObject() ? json.Get("cp932") : nullptr;
  return hex && hex->IsString() && json.Members().size() == 1 && FromHex(hex->Str(), cp932);
}

namespace {

cJson NumberToJson(const void* p, const cFieldDesc& f, int i) {
  if (f.kind == eFieldKind::Real) return cJson::Real(GetReal(p, i));
  return cJson::Int(GetInt(p, f, i));
}

bool NumberFromJson(void* p, const cFieldDesc& f, int i, const cJson& j) {
  if (f.kind == eFieldKind::Real) {
    double v;
    if (!j.GetReal(v)) return false;
    SetReal(p, v, i);
    return true;
  }
  int64_t v;
  if (!j.GetInt(v)) return false;
  // The accepted range follows the field's width and sign. For example, width 2 signed gives bits
  // 16, lo -32768 and hi 32767; width 4 unsigned gives hi 4294967295, which still fits in int64
  // because widths are at most 4.
  const int bits = f.width * 8;
  const int64_t lo = f.isSigned ? -(int64_t{1} << (bits - 1)) : 0;
  const int64_t hi = f.isSigned ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
  if (v < lo || v > hi) return false;
  SetInt(p, f, v, i);
  return true;
}

}  // namespace

cJson RecordToJson(const cDataRecord& r, int32_t version) {
  cJson out = cJson::MakeObject();
  for (const cFieldDesc& f : r.Type().fields) {
    if (!f.InVersion(version)) continue;
    const void* p = r.At(f);
    switch (f.kind) {
      case eFieldKind::Int:
      case eFieldKind::Real:
        if (f.count == 1) {
          out.Set(f.name, NumberToJson(p, f, 0));
        } else {
          cJson a = cJson::MakeArray();
          for (int i = 0; i < f.count; ++i) a.Push(NumberToJson(p, f, i));
          out.Set(f.name, std::move(a));
        }
        break;
      case eFieldKind::String:
        out.Set(f.name, StringToJson(*static_cast<const std::string*>(p)));
        break;
      // The ops accessors take non-const pointers, so the const_casts in this function serve reads
      // only.
      case eFieldKind::List: {
        cJson a = cJson::MakeArray();
        size_t n = f.list->size(p);
        for (size_t i = 0; i < n; ++i) a.Push(RecordToJson(f.list->at(const_cast<void*>(p), i), version));
        out.Set(f.name, std::move(a));
        break;
      }
      case eFieldKind::Numbers: {
        cJson a = cJson::MakeArray();
        size_t n = f.numbers->size(p);
        const void* data = f.numbers->data(const_cast<void*>(p));
        for (size_t i = 0; i < n; ++i) a.Push(NumberToJson(data, f, static_cast<int>(i)));
        out.Set(f.name, std::move(a));
        break;
      }
      case eFieldKind::Strings: {
        cJson a = cJson::MakeArray();
        for (const std::string& s : *static_cast<const std::vector<std::string>*>(p)) a.Push(StringToJson(s));
        out.Set(f.name, std::move(a));
        break;
      }
      case eFieldKind::Embedded: {
        cJson a = cJson::MakeArray();
        for (int i = 0; i < f.count; ++i)
          a.Push(RecordToJson(f.embed->at(const_cast<void*>(p), static_cast<size_t>(i)), version));
        out.Set(f.name, std::move(a));
        break;
      }
      case eFieldKind::Optional:
        // An empty optional is written as JSON null, which RecordFromJson reads back as a reset.
        out.Set(f.name, f.embed->has(p) ? RecordToJson(f.embed->at(const_cast<void*>(p), 0), version) : cJson());
        break;
    }
  }
  return out;
}

bool RecordFromJson(cDataRecord& r, const cJson& json, int32_t version, std::string& error) {
  const std::string type = r.Type().name;
  if (!json.IsObject()) {
    error = type + ": expected an object";
    return false;
  }
  // Fields that the JSON object omits are left untouched, so a partial object edits only what it
  // names.
  for (const auto& member : json.Members()) {
    const std::string& name = member.first;
    const cJson& value = member.second;
    const cFieldDesc* f = r.Type().Find(name);
    auto fail = [&](const std::string& why) {
      error = type + "." + name + ": " + why;
      return false;
    };
    if (!f) return fail("no such field");
    if (!f->InVersion(version)) return fail("not in version " + std::to_string(version));
    void* p = r.At(*f);
    switch (f->kind) {
      case eFieldKind::Int:
      case eFieldKind::Real:
        if (f->count == 1) {
          if (!NumberFromJson(p, *f, 0, value)) return fail("bad number");
        } else {
          if (!value.IsArray() || value.Items().size() != static_cast<size_t>(f->count))
            return fail("expected " + std::to_string(f->count) + " numbers");
          for (int i = 0; i < f->count; ++i)
            if (!NumberFromJson(p, *f, i, value.Items()[static_cast<size_t>(i)])) return fail("bad number");
        }
        break;
      case eFieldKind::String:
        if (!StringFromJson(value, *static_cast<std::string*>(p))) return fail("bad string");
        break;
      case eFieldKind::List: {
        if (!value.IsArray()) return fail("expected an array");
        // Emptying the list first makes each element a fresh default copy, so fields that a JSON
        // element omits take their defaults instead of the old element's values.
        f->list->resize(p, 0);
        f->list->resize(p, value.Items().size());
        for (size_t i = 0; i < value.Items().size(); ++i) {
          std::string inner;
          if (!RecordFromJson(f->list->at(p, i), value.Items()[i], version, inner))
            return fail("[" + std::to_string(i) + "] " + inner);
        }
        break;
      }
      case eFieldKind::Numbers: {
        if (!value.IsArray()) return fail("expected an array");
        // Existing values survive the resize, but every kept index is overwritten below.
        f->numbers->resize(p, value.Items().size());
        void* data = f->numbers->data(p);
        for (size_t i = 0; i < value.Items().size(); ++i)
          if (!NumberFromJson(data, *f, static_cast<int>(i), value.Items()[i])) return fail("bad number");
        break;
      }
      case eFieldKind::Strings: {
        if (!value.IsArray()) return fail("expected an array");
        auto& v = *static_cast<std::vector<std::string>*>(p);
        v.resize(value.Items().size());
        for (size_t i = 0; i < v.size(); ++i)
          if (!StringFromJson(value.Items()[i], v[i])) return fail("bad string");
        break;
      }
      case eFieldKind::Embedded: {
        // The member is a fixed array, so the JSON must give exactly `count` records; each is
        // filled in place, keeping fields it omits.
        if (!value.IsArray() || value.Items().size() != static_cast<size_t>(f->count))
          return fail("expected " + std::to_string(f->count) + " records");
        for (size_t i = 0; i < value.Items().size(); ++i) {
          std::string inner;
          if (!RecordFromJson(f->embed->at(p, i), value.Items()[i], version, inner))
            return fail("[" + std::to_string(i) + "] " + inner);
        }
        break;
      }
      case eFieldKind::Optional: {
        // JSON null clears the optional; any other value is read as the record.
        if (value.Type() == cJson::eType::Null) {
          f->embed->reset(p);
          break;
        }
        // emplace constructs a new default even when a record is present, so fields the JSON omits
        // fall back to defaults.
        f->embed->emplace(p);
        std::string inner;
        if (!RecordFromJson(f->embed->at(p, 0), value, version, inner)) return fail(inner);
        break;
      }
    }
  }
  return true;
}

}  // namespace m4::data

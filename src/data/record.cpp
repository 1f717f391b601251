#include "data/record.h"

#include <algorithm>
#include <cstring>

#include "platform/text_encoding.h"

namespace m4::data {

const cFieldDesc* cRecordType::Find(std::string_view n) const {
  for (const cFieldDesc& f : fields)
    if (n == f.name) return &f;
  return nullptr;
}

void cRecordType::Index() {
  numeric.clear();
  strings.clear();
  sections.clear();
  currentRuns.clear();
  currentStringOffsets.clear();
  currentSections.clear();
  currentSteps.clear();
  currentNumeric = currentStrings = 0;
  currentNumericBytes = 0;
  for (const cFieldDesc& f : fields) {
    const bool current = f.InVersion(DATA_VERSION);
    if (f.IsSection()) {
      sections.push_back(&f);
      if (!current) continue;
      currentSections.push_back(&f);
      const auto offset = static_cast<uint32_t>(f.offset), bytes = static_cast<uint32_t>(f.Bytes());
      if (f.kind <= eFieldKind::Real && !currentSteps.empty() && currentSteps.back().bytes &&
          currentSteps.back().offset + currentSteps.back().bytes == offset)
        currentSteps.back().bytes += bytes;
      else
        currentSteps.push_back({&f, offset, f.kind <= eFieldKind::Real ? bytes : 0u});
    } else if (f.kind == eFieldKind::String) {
      strings.push_back(&f);
      currentStrings += current;
      if (current) currentStringOffsets.push_back(f.offset);
    } else {
      numeric.push_back(&f);
      if (!current) continue;
      ++currentNumeric;
      currentNumericBytes += f.Bytes();
      if (!currentRuns.empty() && currentRuns.back().offset + currentRuns.back().bytes == f.offset)
        currentRuns.back().bytes += static_cast<uint32_t>(f.Bytes());
      else
        currentRuns.push_back({static_cast<uint32_t>(f.offset), static_cast<uint32_t>(f.Bytes())});
    }
  }
  currentMinImage = MinImageBytes(DATA_VERSION);
  currentFlat = currentStrings == 0 && currentSections.empty();
}

size_t cRecordType::MinImageBytes(int32_t version) const {
  size_t n = 0;
  for (const cFieldDesc* f : sections) {
    if (!f->InVersion(version)) continue;
    if (f->afterImage) n += f->Bytes();
    else if (f->kind != eFieldKind::Embedded) n += 4;
  }
  return n;
}

const cRecordType* cDataRecord::EmptyType() {
  static const cRecordType t = [] {
    cRecordType e;
    e.name = "Empty";
    return e;
  }();
  return &t;
}

void cDataRecord::RegisterFields(int32_t version) { Use(*EmptyType(), version); }

namespace {
bool IsNumber(const cFieldDesc& f) { return f.kind == eFieldKind::Int || f.kind == eFieldKind::Real; }
}  // namespace

int64_t GetInt(const void* p, const cFieldDesc& f, int i) {
  const char* c = static_cast<const char*>(p) + static_cast<size_t>(i) * f.width;
  switch (f.width) {
    case 1: return f.isSigned ? int64_t{*reinterpret_cast<const int8_t*>(c)} : int64_t{*reinterpret_cast<const uint8_t*>(c)};
    case 2: {
      int16_t v;
      std::memcpy(&v, c, 2);
      return f.isSigned ? int64_t{v} : int64_t{static_cast<uint16_t>(v)};
    }
    default: {
      int32_t v;
      std::memcpy(&v, c, 4);
      return f.isSigned ? int64_t{v} : int64_t{static_cast<uint32_t>(v)};
    }
  }
}

void SetInt(void* p, const cFieldDesc& f, int64_t value, int i) {
  char* c = static_cast<char*>(p) + static_cast<size_t>(i) * f.width;
  // Two's-complement truncation to the field's width, as the file holds it.
  uint32_t v = static_cast<uint32_t>(static_cast<uint64_t>(value));
  std::memcpy(c, &v, f.width);
}

double GetReal(const void* p, int i) {
  double v;
  std::memcpy(&v, static_cast<const char*>(p) + static_cast<size_t>(i) * 8, 8);
  return v;
}

void SetReal(void* p, double value, int i) { std::memcpy(static_cast<char*>(p) + static_cast<size_t>(i) * 8, &value, 8); }

cFieldDesc Str(const char* name, cMemberAt<std::string> at, const char* utf8Default, int32_t from) {
  cFieldDesc d;
  d.name = name;
  d.kind = eFieldKind::String;
  d.offset = at.offset;
  d.from = from;
  d.defStr = platform::Utf8ToCp932(utf8Default);
  return d;
}

const char* NumberedFieldName(int n) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (int i = 0; i < 256; ++i) v.push_back("f" + std::to_string(i));
    return v;
  }();
  return n >= 1 && n < 256 ? names[static_cast<size_t>(n)].c_str() : "";
}

void cDataRecord::ResetToDefaults() {
  RegisterFields(DATA_VERSION);
  for (const cFieldDesc& f : Type().fields) {
    if (f.kind == eFieldKind::String) static_cast<std::string*>(At(f))->clear();
    else if (IsNumber(f)) std::memset(At(f), 0, f.Bytes());
  }
}

void cDataRecord::ApplyDefaults() {
  for (const cFieldDesc& f : Type().fields) {
    if (f.kind == eFieldKind::String) {
      *static_cast<std::string*>(At(f)) = f.defStr;
    } else if (f.def != 0 && IsNumber(f)) {
      for (int i = 0; i < f.count; ++i) {
        if (f.kind == eFieldKind::Real) SetReal(At(f), f.def, i);
        else SetInt(At(f), f, static_cast<int64_t>(f.def), i);
      }
    }
  }
  if (Type().defaults) Type().defaults(*this);
}

void cDataRecord::InitRecord() {
  ResetToDefaults();
  ApplyDefaults();
}

void cDataRecord::CopyFrom(const cDataRecord& other) {
  RegisterFields(DATA_VERSION);
  if (&Type() != &other.Type()) return;
  for (const cFieldDesc& f : Type().fields) {
    if (f.kind == eFieldKind::String) *static_cast<std::string*>(At(f)) = *static_cast<const std::string*>(other.At(f));
    else if (!f.IsSection()) std::memcpy(At(f), other.At(f), f.Bytes());
  }
}

std::vector<DATAFIELD> cDataRecord::NumericFields() {
  std::vector<DATAFIELD> out;
  for (const cFieldDesc& f : Type().fields)
    if (!f.IsSection() && f.kind != eFieldKind::String && f.InVersion(m_nVersion))
      out.push_back({At(f), f.count, static_cast<int8_t>(f.width)});
  return out;
}

std::vector<STRFIELD> cDataRecord::StringFields() {
  std::vector<STRFIELD> out;
  for (const cFieldDesc& f : Type().fields)
    if (f.kind == eFieldKind::String && f.InVersion(m_nVersion)) out.push_back({static_cast<std::string*>(At(f))});
  return out;
}

namespace {

// Smallest image of one list element: its two counts (plus the tag of tagged lists).
size_t MinElementBytes(eResize resize) { return resize == eResize::RefillTagged ? 12 : 8; }

// List counts are checked against the least image of their element type, so
// a file cannot make the loader build far more records than it holds.
size_t MinImageBytes(const cRecordType& type, int32_t version) {
  return version == DATA_VERSION ? type.currentMinImage : type.MinImageBytes(version);
}

// Copies a short run of bytes without a call: two overlapping moves of the
// widest size that fits (runs are a few bytes; longer ones go to memcpy).
inline void CopyRun(char* dst, const char* src, size_t n) {
  auto two = [&]<class W>(W) {
    W a, b;
    std::memcpy(&a, src, sizeof(W));
    std::memcpy(&b, src + n - sizeof(W), sizeof(W));
    std::memcpy(dst, &a, sizeof(W));
    std::memcpy(dst + n - sizeof(W), &b, sizeof(W));
  };
  if (n > 16) std::memcpy(dst, src, n);
  else if (n >= 8) two(uint64_t{});
  else if (n >= 4) two(uint32_t{});
  else if (n >= 2) two(uint16_t{});
  else if (n == 1) *dst = *src;
}

bool LoadCurrentImage(cDataFile& file, cDataRecord& rec, const cRecordType& t);

// Bytes of a current image's counts and numbers.
inline size_t CurrentHeadBytes(const cRecordType& t) { return 4 + t.currentNumericBytes + 4; }

// A record whose type is known: a type without a Load of its own is read by
// its plan when the image has the current shape, without a virtual call.
inline void LoadElement(cDataFile& file, cDataRecord& r, const cRecordType& type, bool ownLoad) {
  if (ownLoad) r.Load(file);
  else if (file.Version() != DATA_VERSION || !LoadCurrentImage(file, r, type)) r.cDataRecord::Load(file);
}

void LoadSection(cDataFile& file, cDataRecord& rec, const cFieldDesc& f) {
  void* p = rec.At(f);
  switch (f.kind) {
    case eFieldKind::List:
      LoadRecordList(file, p, *f.list, f.resize);
      break;
    case eFieldKind::Numbers: {
      int32_t n = 0;
      if (!file.ReadCount(n, f.width) || n <= 0) return;
      f.numbers->resize(p, static_cast<size_t>(n));
      file.Read(f.numbers->data(p), static_cast<size_t>(n) * f.width);
      break;
    }
    case eFieldKind::Strings: {
      int32_t n = 0;
      if (!file.ReadCount(n, 4) || n <= 0) return;
      auto& v = *static_cast<std::vector<std::string>*>(p);
      v.resize(static_cast<size_t>(n));
      for (std::string& s : v)
        if (!file.ReadString(s, false)) return;
      break;
    }
    case eFieldKind::Embedded:
      for (int32_t i = 0; i < f.count && file.Ok(); ++i)
        LoadElement(file, f.embed->at(p, static_cast<size_t>(i)), f.embed->type(), f.embed->ownLoad);
      break;
    case eFieldKind::Optional: {
      int32_t present = 0;
      if (!file.ReadI32(present)) return;
      if (present != 1) {
        f.embed->reset(p);
        return;
      }
      f.embed->emplace(p);
      LoadElement(file, f.embed->at(p, 0), f.embed->type(), f.embed->ownLoad);
      break;
    }
    default:
      if (f.afterImage) file.Read(p, f.Bytes());
      break;
  }
}

// An image of the current shape starts with its count of numbers, the numbers
// and its count of strings. Its numbers, when the image `skip` bytes on
// declares exactly the current fields; null (nothing read) otherwise.
const char* CurrentNumbers(cDataFile& file, const cRecordType& t, size_t skip) {
  const char* p = file.Peek(skip + CurrentHeadBytes(t));
  if (!p) return nullptr;
  int32_t numbers, strings;
  std::memcpy(&numbers, p + skip, 4);
  std::memcpy(&strings, p + skip + 4 + t.currentNumericBytes, 4);
  if (numbers != t.currentNumeric || strings != t.currentStrings) return nullptr;
  return p + skip + 4;
}

void CopyNumbers(cDataRecord& rec, const char* p, const cRecordType& t) {
  char* const self = reinterpret_cast<char*>(&rec);
  for (const cRecordType::cRun& run : t.currentRuns) {
    CopyRun(self + run.offset, p, run.bytes);
    p += run.bytes;
  }
}

// The image at DATA_VERSION by the type's plan: one bounds check and copy for
// the numbers, then the strings and the section steps. False, with nothing
// read, when the image does not declare exactly the current fields (the
// general path then reads it).
bool LoadCurrentImage(cDataFile& file, cDataRecord& rec, const cRecordType& t) {
  const char* p = CurrentNumbers(file, t, 0);
  if (!p) return false;
  CopyNumbers(rec, p, t);
  file.Skip(CurrentHeadBytes(t));
  char* const self = reinterpret_cast<char*>(&rec);
  const bool stripCR = file.StripCR();
  for (size_t offset : t.currentStringOffsets)
    if (!file.ReadString(*reinterpret_cast<std::string*>(self + offset), stripCR)) return true;
  for (const cRecordType::cStep& step : t.currentSteps) {
    if (!file.Ok()) return true;
    if (step.bytes) file.Read(self + step.offset, step.bytes);
    else LoadSection(file, rec, *step.field);
  }
  if (file.Ok() && file.Upgrades() && t.upgrade) t.upgrade(rec, file);
  return true;
}

void SaveSection(cDataFile& file, const cDataRecord& rec, const cFieldDesc& f) {
  const void* p = rec.At(f);
  switch (f.kind) {
    case eFieldKind::List:
      SaveRecordList(file, p, *f.list, f.resize);
      break;
    case eFieldKind::Numbers: {
      size_t n = f.numbers->size(p);
      file.WriteI32(static_cast<int32_t>(n));
      file.Write(f.numbers->data(const_cast<void*>(p)), n * f.width);
      break;
    }
    case eFieldKind::Strings: {
      const auto& v = *static_cast<const std::vector<std::string>*>(p);
      file.WriteI32(static_cast<int32_t>(v.size()));
      for (const std::string& s : v) file.WriteString(s);
      break;
    }
    case eFieldKind::Embedded:
      for (int32_t i = 0; i < f.count; ++i) f.embed->at(const_cast<void*>(p), static_cast<size_t>(i)).Save(file);
      break;
    case eFieldKind::Optional: {
      const bool present = f.embed->has(p);
      file.WriteI32(present ? 1 : 0);
      if (present) f.embed->at(const_cast<void*>(p), 0).Save(file);
      break;
    }
    default:
      if (f.afterImage) file.Write(p, f.Bytes());
      break;
  }
}

}  // namespace

void LoadRecordList(cDataFile& file, void* vec, const cListOps& ops, eResize resize) {
  int32_t n = 0;
  if (!file.ReadI32(n)) return;
  // Most lists of a stage are empty: they need neither the element type nor a count check.
  if (n <= 0) {
    if (resize != eResize::Keep) ops.resize(vec, 0);
    return;
  }
  const cRecordType& type = ops.type();
  if (!file.CheckCount(n, MinElementBytes(resize) + MinImageBytes(type, file.Version()))) return;
  const auto count = static_cast<size_t>(n);
  // Elements the list keeps are read in place; the others are appended one
  // by one, each just before it is read. A list cut short by a failed read
  // is brought to its count with default elements, as if it had been resized first.
  size_t kept = 0;
  if (resize == eResize::Keep) {
    kept = std::min(ops.size(vec), count);
    ops.resize(vec, kept);
  } else {
    ops.resize(vec, 0);
  }
  ops.reserve(vec, count);
  auto element = [&](size_t i) -> cDataRecord& { return i < kept ? ops.at(vec, i) : ops.append(vec); };
  const bool current = file.Version() == DATA_VERSION;
  size_t i = 0;
  if (current && type.currentFlat && !ops.ownLoad) {
    // Elements that are numbers only (frames, conditions): each image that
    // declares exactly the current fields is copied here, without the calls
    // of a record load; any other image takes the general path below.
    const size_t tag = resize == eResize::RefillTagged ? 4 : 0;
    const bool upgrade = file.Upgrades() && type.upgrade;
    for (; i < count; ++i) {
      const char* p = CurrentNumbers(file, type, tag);
      if (!p) break;
      cDataRecord& r = element(i);
      CopyNumbers(r, p, type);
      file.Skip(tag + CurrentHeadBytes(type));
      if (upgrade) type.upgrade(r, file);
    }
  }
  for (; i < count && file.Ok(); ++i) {
    if (resize == eResize::RefillTagged) {
      int32_t tag;
      file.ReadI32(tag);
    }
    LoadElement(file, element(i), type, ops.ownLoad);
  }
  if (ops.size(vec) < count) ops.resize(vec, count);
}

void SaveRecordList(cDataFile& file, const void* vec, const cListOps& ops, eResize resize) {
  size_t n = ops.size(vec);
  file.WriteI32(static_cast<int32_t>(n));
  for (size_t i = 0; i < n; ++i) {
    if (resize == eResize::RefillTagged) file.WriteI32(0);
    ops.at(const_cast<void*>(vec), i).Save(file);
  }
}

void cDataRecord::Load(cDataFile& file) {
  const int32_t version = file.Version();
  RegisterFields(version);
  const cRecordType& t = Type();
  const bool current = version == DATA_VERSION;
  if (current && LoadCurrentImage(file, *this, t)) return;
  // Each table's count, checked against what the version registered, then
  // its first `count` registered entries. A count above the registered one is
  // read with the arrays that allow it counted one entry per element.
  auto loadTable = [&](const std::vector<const cFieldDesc*>& list, const char* what, auto&& readAll, auto&& readOne) {
    int32_t count = 0;
    if (!file.ReadI32(count)) return;
    int32_t registered = &list == &t.numeric ? t.currentNumeric : t.currentStrings;
    if (!current) {
      registered = 0;
      for (const cFieldDesc* f : list) registered += f->InVersion(version);
    }
    int32_t perElement = registered;
    if (count > registered)
      for (const cFieldDesc* f : list)
        if (f->anyEntryCount && f->InVersion(version)) perElement += f->count - 1;
    if (count > perElement) {
      file.Fail(std::string(t.name) + " declares " + std::to_string(count) + " " + what + ", version " +
                std::to_string(version) + " has " + std::to_string(registered));
      return;
    }
    if (current && count == registered && readAll()) return;
    const bool split = count > registered;
    int32_t i = 0;
    for (const cFieldDesc* f : list) {
      if (i >= count) break;
      if (!f->InVersion(version)) continue;
      if (split && f->anyEntryCount) {
        const int32_t n = std::min(f->count, count - i);
        file.Read(At(*f), static_cast<size_t>(n) * f->width);
        i += n;
        continue;
      }
      readOne(*f);
      ++i;
    }
  };
  char* const self = reinterpret_cast<char*>(this);
  loadTable(
      t.numeric, "numeric fields",
      [&] {
        if (file.Remaining() < t.currentNumericBytes) {
          // Cut short: the runs that are there, as the field-wise path reads them.
          for (const cRecordType::cRun& run : t.currentRuns) file.Read(self + run.offset, run.bytes);
          return true;
        }
        const char* p = file.Take(t.currentNumericBytes);
        if (p)
          for (const cRecordType::cRun& run : t.currentRuns) {
            CopyRun(self + run.offset, p, run.bytes);
            p += run.bytes;
          }
        return true;
      },
      [&](const cFieldDesc& f) { file.Read(At(f), f.Bytes()); });
  const bool stripCR = file.StripCR();
  loadTable(
      t.strings, "strings",
      [&] {
        for (size_t offset : t.currentStringOffsets)
          if (!file.ReadString(*reinterpret_cast<std::string*>(self + offset), stripCR)) break;
        return true;
      },
      [&](const cFieldDesc& f) { file.ReadString(*static_cast<std::string*>(At(f)), stripCR); });
  for (const cFieldDesc* f : current ? t.currentSections : t.sections) {
    if (!file.Ok()) break;
    if (current || f->InVersion(version)) LoadSection(file, *this, *f);
  }
  if (!current) RegisterFields(DATA_VERSION);
  if (file.Ok() && file.Upgrades() && t.upgrade) t.upgrade(*this, file);
}

void cDataRecord::Save(cDataFile& file) {
  const int32_t version = file.Version();
  RegisterFields(version);
  const cRecordType& t = Type();
  int32_t n = 0, s = 0;
  for (const cFieldDesc& f : t.fields) {
    if (!f.InVersion(version)) continue;
    if (f.kind == eFieldKind::String) ++s;
    else if (!f.IsSection()) ++n;
  }
  file.WriteI32(n);
  for (const cFieldDesc& f : t.fields)
    if (!f.IsSection() && f.kind != eFieldKind::String && f.InVersion(version)) file.Write(At(f), f.Bytes());
  file.WriteI32(s);
  for (const cFieldDesc& f : t.fields) {
    if (f.kind != eFieldKind::String || !f.InVersion(version)) continue;
    std::string& str = *static_cast<std::string*>(At(f));
    // The value ends at its first NUL, as the file cannot hold more.
    size_t nul = str.find('\0');
    if (nul != std::string::npos) str.resize(nul);
    file.WriteString(str);
  }
  for (const cFieldDesc& f : t.fields)
    if (f.IsSection() && f.InVersion(version)) SaveSection(file, *this, f);
  if (version != DATA_VERSION) RegisterFields(DATA_VERSION);
}

bool cDataRecord::LoadFromFile(const std::filesystem::path& path) {
  auto file = OpenDataFileForRead(path);
  if (!file) return false;
  std::unique_ptr<cDataRecord> before = Type().clone ? Type().clone(*this) : nullptr;
  Load(*file);
  bool ok = file->Ok();
  CloseDataFile(file);
  if (!ok && before) Type().assign(*this, *before);
  return ok;
}

bool cDataRecord::SaveToFile(const std::filesystem::path& path) {
  auto file = OpenDataFileForWrite(path);
  if (!file) return false;
  Save(*file);
  return CloseDataFile(file);
}

}  // namespace m4::data

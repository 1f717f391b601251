#pragma once
// The record base of every persisted data structure. A record type is described
// once, by a table of its fields in file order: name, place in the record, width,
// first version and default. Load, Save, defaults, copying and the data tool's
// text form are all driven by that table, so adding a record type means writing
// its table and nothing else.
//
// A record image is its numeric fields in table order, then its strings, then its
// sections (lists of records, number arrays, string lists); a field that a version
// did not have yet is simply absent from that version's image.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <climits>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "data/data_file.h"
#include "data/small_numbers.h"

// The tables locate members by offsetof. Records have a virtual table, which
// makes offsetof "conditionally supported"; GCC and Clang support it for any
// class without virtual bases, which records never have. The warning is
// silenced for these uses only.
#define M4_OFFSETOF(Cls, member)                                                             \
  ([]() constexpr {                                                                          \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") \
    return offsetof(Cls, member);                                                            \
    _Pragma("GCC diagnostic pop")                                                            \
  }())

namespace m4::data {

class cDataRecord;
struct cRecordType;

enum class eFieldKind : uint8_t {
  Int,      // signed or unsigned integer of 1, 2 or 4 bytes (or an array of them)
  Real,     // IEEE-754 double (or an array of them)
  String,   // string field
  List,     // section: int32 count, then record images
  Numbers,  // section: int32 count, then that many numbers
  Strings,  // section: int32 count, then that many string images
  Embedded, // section: `count` record images, no count in front
  Optional, // section: int32 flag, then the record image when the flag is 1
};

// How a record list is brought to the count read from the file.
enum class eResize : uint8_t {
  Refill,        // emptied, then refilled with `count` default elements
  Keep,          // a count of zero or less leaves it as it was; else resized
  RefillTagged,  // as Refill, each element preceded by an int32 that is always 0
};

// Type-erased access to a std::vector of records.
struct cListOps {
  size_t (*size)(const void* vec);
  void (*resize)(void* vec, size_t n);
  cDataRecord& (*at)(void* vec, size_t i);
  const cRecordType& (*type)();
  // The element type has a Load of its own (then every element goes through it).
  bool ownLoad = false;
  void (*reserve)(void* vec, size_t n) = nullptr;
  // Appends a default element (within the reserved capacity) and returns it,
  // so that each element is built just before it is read, while it is in cache.
  cDataRecord& (*append)(void* vec) = nullptr;
};

// Type-erased access to records held in place: a fixed array of records, or
// a std::optional record (`count` is 1; `has`/`emplace`/`reset` apply).
struct cEmbedOps {
  cDataRecord& (*at)(void* member, size_t i);
  bool (*has)(const void* member);
  void (*emplace)(void* member);
  void (*reset)(void* member);
  const cRecordType& (*type)();
  bool ownLoad = false;  // as cListOps::ownLoad
};

// Type-erased access to a std::vector of numbers.
struct cNumbersOps {
  size_t (*size)(const void* vec);
  void (*resize)(void* vec, size_t n);
  void* (*data)(void* vec);
};

struct cFieldDesc {
  const char* name = "";
  eFieldKind kind = eFieldKind::Int;
  uint8_t width = 4;  // bytes of one number
  bool isSigned = true;
  int32_t count = 1;  // numbers in a fixed array member
  size_t offset = 0;
  int32_t from = 0;  // first version that has the field
  int32_t until = INT32_MAX;  // first version that no longer has it
  // A number or array written after the strings, in section order, without
  // a count (positions and raw blocks that follow a record image).
  bool afterImage = false;
  // A fixed array that a writer may register as one entry or as one entry per
  // element: a file may declare either count (the bytes are the same).
  bool anyEntryCount = false;
  double def = 0;    // default of every element of a numeric field
  std::string defStr;  // default of a string field (CP932)
  eResize resize = eResize::Refill;
  const cListOps* list = nullptr;
  const cNumbersOps* numbers = nullptr;
  const cEmbedOps* embed = nullptr;

  bool InVersion(int32_t version) const { return version >= from && version < until; }
  bool IsSection() const { return kind >= eFieldKind::List || afterImage; }
  size_t Bytes() const { return static_cast<size_t>(count) * width; }
};

struct cRecordType {
  const char* name = "";
  std::vector<cFieldDesc> fields;
  // Defaults beyond one value per field (list contents, per-element values).
  void (*defaults)(cDataRecord&) = nullptr;
  // Version upgrades, fix-ups and validation after a Load of a file that asks
  // for them (the data tool reads files as stored, without them).
  void (*upgrade)(cDataRecord&, cDataFile&) = nullptr;
  // A copy of a record of this type, to restore it when a load fails.
  std::unique_ptr<cDataRecord> (*clone)(const cDataRecord&) = nullptr;
  void (*assign)(cDataRecord&, const cDataRecord&) = nullptr;

  const cFieldDesc* Find(std::string_view name) const;

  // Derived from `fields` by MakeType: the numeric fields, strings and
  // sections in file order, and the plan of an image at DATA_VERSION (the
  // version of nearly every file read): its numeric fields merged into runs
  // that are contiguous in memory (read with one copy each, after one bounds
  // check of their total), its string members and sections, and the least
  // bytes it takes beyond its two counts.
  struct cRun {
    uint32_t offset, bytes;
  };
  std::vector<const cFieldDesc*> numeric, strings, sections;
  std::vector<cRun> currentRuns;
  int32_t currentNumeric = 0, currentStrings = 0;
  size_t currentNumericBytes = 0;
  std::vector<size_t> currentStringOffsets;
  std::vector<const cFieldDesc*> currentSections;
  // The sections at DATA_VERSION as load steps: numbers written after the
  // image that lie next to each other in memory are one step.
  struct cStep {
    const cFieldDesc* field;
    uint32_t offset, bytes;  // of an after-image run
  };
  std::vector<cStep> currentSteps;
  size_t currentMinImage = 0;
  // Numbers only at DATA_VERSION: no strings, no sections.
  bool currentFlat = false;
  void Index();
  // What an image takes at the least in a file of `version` beyond its two
  // counts: the numbers after the image and four bytes for each other section.
  size_t MinImageBytes(int32_t version) const;
};

// One entry of the numeric field table as registered for a version.
struct DATAFIELD {
  void* pointer;
  int32_t count;
  int8_t size;
};
struct STRFIELD {
  std::string* pointer;
};

class cDataRecord {
 public:
  virtual ~cDataRecord() = default;
  virtual void Reserved() {}
  // Registers the fields that `version` had. The base registers nothing.
  virtual void RegisterFields(int32_t version);
  virtual void Load(cDataFile& file);
  // Writes the image at the writer's version (DATA_VERSION for every file the
  // player writes; the tool also writes files back at their own version).
  virtual void Save(cDataFile& file);

  // Every numeric field to zero bytes and every string field empty.
  void ResetToDefaults();
  // Copies the fields (not the sections) of a record of the same type.
  void CopyFrom(const cDataRecord& other);
  // Loads the whole file. On failure the record is left as it was before and
  // the caller reports (ReportLoadFailure).
  bool LoadFromFile(const std::filesystem::path& path);
  // Saves atomically: false leaves the old file intact.
  bool SaveToFile(const std::filesystem::path& path);

  // The field tables as registered now (always DATA_VERSION between calls).
  std::vector<DATAFIELD> NumericFields();
  std::vector<STRFIELD> StringFields();
  int32_t RegisteredVersion() const { return m_nVersion; }
  const cRecordType& Type() const { return *m_pType; }

  // Member access through a table entry.
  void* At(const cFieldDesc& f) { return reinterpret_cast<char*>(this) + f.offset; }
  const void* At(const cFieldDesc& f) const { return reinterpret_cast<const char*>(this) + f.offset; }

 protected:
  cDataRecord() = default;
  cDataRecord(const cDataRecord&) = default;
  cDataRecord& operator=(const cDataRecord&) = default;

  // RegisterFields of a derived type: use its table at `version`.
  void Use(const cRecordType& type, int32_t version) {
    m_pType = &type;
    m_nVersion = version;
  }
  // Constructor set-up: reset, then the defaults of the table.
  void InitRecord();
  void ApplyDefaults();

 private:
  const cRecordType* m_pType = EmptyType();
  int32_t m_nVersion = DATA_VERSION;
  static const cRecordType* EmptyType();
};

// Base of concrete record types: registers T's table.
template <class T>
class tRecord : public cDataRecord {
 public:
  void RegisterFields(int32_t version) override { Use(T::StaticType(), version); }
};

// ---- numbers in memory ----
int64_t GetInt(const void* p, const cFieldDesc& f, int index = 0);
void SetInt(void* p, const cFieldDesc& f, int64_t value, int index = 0);
double GetReal(const void* p, int index = 0);
void SetReal(void* p, double value, int index = 0);

// ---- building tables ----
template <class M>
struct cMemberAt {
  size_t offset;
};
#define M4_AT(Cls, member) \
  ::m4::data::cMemberAt<std::remove_cvref_t<decltype(std::declval<Cls&>().member)>> { M4_OFFSETOF(Cls, member) }

namespace detail {
template <class T>
struct tArrayOf {
  using type = T;
  static constexpr int32_t n = 1;
};
template <class T, size_t N>
struct tArrayOf<T[N]> {
  using type = T;
  static constexpr int32_t n = static_cast<int32_t>(N);
};
template <class T>
struct tVector : std::false_type {};
template <class T>
struct tVector<std::vector<T>> : std::true_type {
  using type = T;
};
template <class T, size_t N>
struct tVector<tSmallNumbers<T, N>> : std::true_type {
  using type = T;
};

// A new element is a copy of one default-constructed element: the same
// record as constructing it, without walking its table for every element.
template <class T>
const T& Prototype() {
  static const T prototype;
  return prototype;
}

template <class T>
inline constexpr bool tOwnLoad = !std::is_same_v<decltype(&T::Load), void (cDataRecord::*)(cDataFile&)>;

template <class T>
const cListOps kListOps = {
    [](const void* v) { return static_cast<const std::vector<T>*>(v)->size(); },
    [](void* v, size_t n) { static_cast<std::vector<T>*>(v)->resize(n, Prototype<T>()); },
    [](void* v, size_t i) -> cDataRecord& { return (*static_cast<std::vector<T>*>(v))[i]; },
    &T::StaticType,
    tOwnLoad<T>,
    [](void* v, size_t n) { static_cast<std::vector<T>*>(v)->reserve(n); },
    [](void* v) -> cDataRecord& { return static_cast<std::vector<T>*>(v)->emplace_back(Prototype<T>()); },
};
template <class T>
const cEmbedOps kArrayEmbedOps = {
    [](void* m, size_t i) -> cDataRecord& { return static_cast<T*>(m)[i]; },
    [](const void*) { return true; },
    [](void*) {},
    [](void*) {},
    &T::StaticType,
    tOwnLoad<T>,
};
template <class T>
const cEmbedOps kOptionalEmbedOps = {
    [](void* m, size_t) -> cDataRecord& { return **static_cast<std::optional<T>*>(m); },
    [](const void* m) { return static_cast<const std::optional<T>*>(m)->has_value(); },
    [](void* m) { static_cast<std::optional<T>*>(m)->emplace(Prototype<T>()); },
    [](void* m) { static_cast<std::optional<T>*>(m)->reset(); },
    &T::StaticType,
    tOwnLoad<T>,
};
template <class T>
struct tOptional : std::false_type {};
template <class T>
struct tOptional<std::optional<T>> : std::true_type {
  using type = T;
};
template <class V>
const cNumbersOps kNumbersOps = {
    [](const void* v) { return static_cast<const V*>(v)->size(); },
    [](void* v, size_t n) { static_cast<V*>(v)->resize(n); },
    [](void* v) -> void* { return static_cast<V*>(v)->data(); },
};
}  // namespace detail

// A numeric field: a number or fixed array of int8/uint8/int16/uint16/int32/uint32/double.
template <class M>
cFieldDesc Num(const char* name, cMemberAt<M> at, double def = 0, int32_t from = 0) {
  using E = typename detail::tArrayOf<M>::type;
  static_assert((std::is_integral_v<E> && sizeof(E) <= 4) || std::is_same_v<E, double>,
                "numeric fields are 1, 2 or 4-byte integers or doubles");
  cFieldDesc d;
  d.name = name;
  d.kind = std::is_floating_point_v<E> ? eFieldKind::Real : eFieldKind::Int;
  d.width = sizeof(E);
  d.isSigned = std::is_signed_v<E>;
  d.count = detail::tArrayOf<M>::n;
  d.offset = at.offset;
  d.def = def;
  d.from = from;
  return d;
}

// A string field; the default is given in UTF-8 and kept in CP932.
cFieldDesc Str(const char* name, cMemberAt<std::string> at, const char* utf8Default = "", int32_t from = 0);

// A section after the fields: a record list, a number array or a string list.
template <class V>
cFieldDesc Section(const char* name, cMemberAt<V> at, int32_t from = 0, eResize resize = eResize::Keep) {
  static_assert(detail::tVector<V>::value, "sections are std::vector or tSmallNumbers members");
  using E = typename detail::tVector<V>::type;
  cFieldDesc d;
  d.name = name;
  d.offset = at.offset;
  d.from = from;
  d.resize = resize;
  if constexpr (std::is_same_v<E, std::string>) {
    d.kind = eFieldKind::Strings;
  } else if constexpr (std::is_arithmetic_v<E>) {
    d.kind = eFieldKind::Numbers;
    d.width = sizeof(E);
    d.isSigned = std::is_signed_v<E>;
    d.numbers = &detail::kNumbersOps<V>;
  } else {
    static_assert(std::is_base_of_v<cDataRecord, E>, "record lists hold records");
    d.kind = eFieldKind::List;
    d.list = &detail::kListOps<E>;
  }
  return d;
}

// A numeric field written after the strings, at its place among the sections.
template <class M>
cFieldDesc After(const char* name, cMemberAt<M> at, double def = 0, int32_t from = 0) {
  cFieldDesc d = Num(name, at, def, from);
  d.afterImage = true;
  return d;
}

// Records held in place: a fixed array of records written one after the
// other, or a std::optional record written behind an int32 presence flag.
template <class M>
cFieldDesc Embed(const char* name, cMemberAt<M> at, int32_t from = 0) {
  cFieldDesc d;
  d.name = name;
  d.offset = at.offset;
  d.from = from;
  if constexpr (detail::tOptional<M>::value) {
    d.kind = eFieldKind::Optional;
    d.embed = &detail::kOptionalEmbedOps<typename detail::tOptional<M>::type>;
  } else {
    using E = typename detail::tArrayOf<M>::type;
    static_assert(std::is_base_of_v<cDataRecord, E>, "embedded members are records");
    d.kind = eFieldKind::Embedded;
    d.count = detail::tArrayOf<M>::n;
    d.embed = &detail::kArrayEmbedOps<E>;
  }
  return d;
}

// "f1", "f2", ...: the table name of a record's n-th field where the game
// cites fields by number (n from 1 to 255).
const char* NumberedFieldName(int n);

// An array field read whether the file counts it as one entry or as one per element.
inline cFieldDesc AnyEntryCount(cFieldDesc d) {
  d.anyEntryCount = true;
  return d;
}

// A field that versions from `until` on no longer have (read and dropped).
inline cFieldDesc Until(cFieldDesc d, int32_t until) {
  d.until = until;
  return d;
}

// The hooks receive the record as cDataRecord& and cast it to T.
template <class T>
cRecordType MakeType(const char* name, std::vector<cFieldDesc> fields, void (*defaults)(cDataRecord&) = nullptr,
                     void (*upgrade)(cDataRecord&, cDataFile&) = nullptr) {
  cRecordType t;
  t.name = name;
  t.fields = std::move(fields);
  t.defaults = defaults;
  t.upgrade = upgrade;
  t.clone = [](const cDataRecord& r) -> std::unique_ptr<cDataRecord> {
    return std::make_unique<T>(static_cast<const T&>(r));
  };
  t.assign = [](cDataRecord& d, const cDataRecord& s) { static_cast<T&>(d) = static_cast<const T&>(s); };
  t.Index();
  return t;
}

// Loads/saves one record list the way a section does (for files whose
// top level is a bare list, such as the database tables).
void LoadRecordList(cDataFile& file, void* vec, const cListOps& ops, eResize resize);
void SaveRecordList(cDataFile& file, const void* vec, const cListOps& ops, eResize resize);

template <class T>
void LoadList(cDataFile& file, std::vector<T>& list, eResize resize) {
  LoadRecordList(file, &list, detail::kListOps<T>, resize);
}
template <class T>
void SaveList(cDataFile& file, const std::vector<T>& list, eResize resize) {
  SaveRecordList(file, &list, detail::kListOps<T>, resize);
}

// Inserts `value` at `pos`, moving later entries up and dropping the last, as
// the section upgrades of old files do.
template <class V, class T>
void InsertShifting(V& list, size_t pos, const T& value) {
  if (pos >= list.size()) return;
  for (size_t i = list.size() - 1; i > pos; --i) list[i] = list[i - 1];
  list[pos] = value;
}

}  // namespace m4::data

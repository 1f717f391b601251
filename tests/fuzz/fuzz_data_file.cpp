// Feeds arbitrary bytes to the loaders of one data file kind (M4_FUZZ_KIND):
// the player's load, the upgrade, and the as-stored text form, which must
// pack back to a file whose text form is the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/diagnostics.h"
#include "data/file_kinds.h"

namespace {

class cQuiet : public m4::data::cDiagnostics {
 public:
  void Report(const std::string&) override {}
  void ErrorBox(const std::string&) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static cQuiet quiet;
  m4::data::SetDiagnostics(&quiet);
  static const m4::data::cFileKind* kind = m4::data::KindByName(M4_FUZZ_KIND);
  if (!kind) std::abort();
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> notes;
  std::string error, out;
  kind->check(bytes, notes, error);
  kind->upgrade(bytes, out, error);

  m4::data::cJson json;
  if (!kind->dump(bytes, json, error)) return 0;
  std::string packed;
  if (!kind->pack(json, packed, error)) {
    // Strings past the editor's limit load but are not written back.
    if (error.find("too long") != std::string::npos) return 0;
    std::fprintf(stderr, "pack failed: %s\n", error.c_str());
    std::abort();
  }
  m4::data::cJson again;
  if (!kind->dump(packed, again, error) || again.Dump() != json.Dump()) {
    std::fprintf(stderr, "text form changed through pack: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}

// Writes seed files for the fuzz targets: for every kind, default images at
// several versions, into OUT/<Kind>/.
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/data_file.h"
#include "data/file_kinds.h"
#include "data/user_data.h"
#include "platform/atomic_file.h"

using namespace m4::data;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: m4fuzz_seeds OUT\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  for (const cFileKind& k : FileKinds()) {
    std::filesystem::create_directories(out / k.name);
    int n = 0;
    for (int version : {DATA_VERSION, 800, 500, 180, 100}) {
      for (const char* body : {"\"record\":{}", "\"entries\":[{},{}]",
                               "\"content\":{\"stage\":{},\"replay\":{},\"status\":{}}"}) {
        std::string text = std::string("{\"kind\":\"") + k.name + "\",\"version\":" + std::to_string(version) + "," +
                           body + "}";
        cJson json;
        std::string error, bytes;
        if (!cJson::Parse(text, json, error) || !k.pack(json, bytes, error)) continue;
        m4::platform::WriteFileAtomically(out / k.name / ("seed" + std::to_string(n++)), bytes);
      }
    }
  }
  m4::platform::WriteFileAtomically(out / "KeyConfig" / "seed0", cKeyConfig::Defaults().ToBytes());
  // Statements of the expression language, one per seed.
  std::filesystem::create_directories(out / "Code");
  int n = 0;
  for (const char* code : {"my.v1 = ( my.hp * 3 + rand(1, 6) ) / 2", "tg.x_rel = pl.x_rel + 32", "C3 = S1 % 7 - 2",
                           "sys.scrlx = -480", "my.v1 = my.v2 = 3", "mhp = 5 * ( msp + 1 )", "life = 999999"})
    m4::platform::WriteFileAtomically(out / "Code" / ("seed" + std::to_string(n++)), code);
  return 0;
}

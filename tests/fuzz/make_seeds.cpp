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
  // A mono 8-bit sound of four samples, and a two-track song with a tempo, a
  // running status and a system exclusive message.
  using namespace std::string_literals;
  std::filesystem::create_directories(out / "Wav");
  m4::platform::WriteFileAtomically(out / "Wav" / "seed0",
                                    "RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x22\x56\0\0"
                                    "\x01\0\x08\0data\x04\0\0\0\x80\xff\x00\x80"s);
  std::filesystem::create_directories(out / "Smf");
  m4::platform::WriteFileAtomically(out / "Smf" / "seed0",
                                    "MThd\0\0\0\x06\0\x01\0\x02\x01\xe0"
                                    "MTrk\0\0\0\x0b\0\xff\x51\x03\x07\xa1\x20\0\xff\x2f\0"
                                    "MTrk\0\0\0\x10\0\x90\x3c\x64\x60\x3c\0\0\xf0\x02\x7e\xf7\x10\xff\x2f\0"s);
  return 0;
}

#pragma once
// The kinds of data file that the data tool and the fuzz targets know, each
// with its load, text form and save. Adding a file kind means adding one row
// to the table in file_kinds.cpp.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/json.h"

namespace m4::data {

struct cFileKind {
  const char* name;      // "System", "Bgm", ... (the "kind" of the text form)
  const char* fileName;  // the file name it is known by, matched without case
  // The text form of a file image as stored (no upgrades or fix-ups).
  bool (*dump)(const std::string& bytes, cJson& out, std::string& error);
  // A file image from its text form, written at the version the text names.
  bool (*pack)(const cJson& in, std::string& bytes, std::string& error);
  // Loads as the player does and saves at the current version.
  bool (*upgrade)(const std::string& in, std::string& out, std::string& error);
  // Loads as the player does; notes describe what the load changed or met.
  bool (*check)(const std::string& bytes, std::vector<std::string>& notes, std::string& error);
};

const std::vector<cFileKind>& FileKinds();
const cFileKind* KindByName(std::string_view name);
// The kind of a file by its name ("System.dat", "bgm.dat", ...).
const cFileKind* KindForFile(const std::filesystem::path& path);

}  // namespace m4::data

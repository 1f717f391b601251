#pragma once
// What this machine is, for the report log: system, processor, memory and the
// free space of a folder, read from the kernel's own files (/proc, uname,
// os-release). Every value is what the machine says; one it does not say stays
// empty or 0.
#include <cstdint>
#include <filesystem>
#include <string>

namespace m4::platform {

struct cSystemInfo {
  std::string distribution;  // os-release PRETTY_NAME
  std::string kernel;        // uname: system name and release
  std::string machine;       // uname: hardware name
  std::string cpuModel;
  std::string cpuVendor;
  int cpuMHz = 0;
  int cpuCount = 0;
  std::uint64_t memTotal = 0, memFree = 0;  // bytes of physical memory
  std::uint64_t virTotal = 0, virFree = 0;  // bytes of this process's address space
  std::uint64_t diskFree = 0;               // bytes free on the folder's file system
};

cSystemInfo GatherSystemInfo(const std::filesystem::path& folder);

// The first "key<sep>value" line of `text` whose key (blanks trimmed) is
// `key`; the value trimmed and unquoted. Empty when there is none.
std::string FindKeyedValue(const std::string& text, const std::string& key, char separator);

}  // namespace m4::platform

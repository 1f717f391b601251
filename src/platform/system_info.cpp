/*
 * Describes the machine from kernel text files and system calls, each source optional. An
 * unreadable file yields empty text, FindKeyedValue then finds nothing, and the field stays empty
 * or 0. ReadSmallFile loads a file up to a cap, FindKeyedValue scans its key/value lines with
 * Trim, and KiBValue turns kB figures into bytes. GatherSystemInfo fills each field independently,
 * so one failure does not stop the rest.
 */
#include "platform/system_info.h"

#include <algorithm>

#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace m4::platform {

namespace {

// The kernel's text files are small; this is far beyond any of them.
constexpr std::size_t kMaxInfoFileBytes = 1u << 20;
constexpr std::uint64_t kKiB = 1024;
// The user part of the address space of a 64-bit x86 or ARM process (47 bits).
constexpr std::uint64_t kUserAddressSpace = std::uint64_t{1} << 47;

// Read in pieces up to the cap: the files are a few kilobytes, and /proc says
// nothing of their size, so a buffer of the cap would be cleared for nothing.
std::string ReadSmallFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  // An unopenable file reads as empty text, which FindKeyedValue treats as no match.
  if (!in) return std::string();
  constexpr std::size_t kPiece = 16384;
  std::string text;
  // A 5000-byte file: grown to 16384, read returns 5000, shrunk to 5000; end of file fails the
  // stream and ends the loop. Anything past 1 MiB is dropped.
  while (in && text.size() < kMaxInfoFileBytes) {
    const std::size_t had = text.size();
    text.resize(std::min(had + kPiece, kMaxInfoFileBytes));
    in.read(text.data() + had, static_cast<std::streamsize>(text.size() - had));
    text.resize(had + static_cast<std::size_t>(in.gcount()));
  }
  return text;
}

// Quotes are trimmed like blanks, so PRETTY_NAME="X" comes back as X; an all-blank value gives
// empty.
std::string Trim(std::string s) {
  const char* blanks = " \t\r\"'";
  const std::size_t a = s.find_first_not_of(blanks);
  if (a == std::string::npos) return std::string();
  const std::size_t b = s.find_last_not_of(blanks);
  return s.substr(a, b - a + 1);
}

// "MemTotal:  24683572 kB" -> bytes.
std::uint64_t KiBValue(const std::string& text, const char* key) {
  const std::string v = FindKeyedValue(text, key, ':');
  // strtoull stops at the first non-digit: "24683572 kB" gives 24683572 * 1024 = 25275977728
  // bytes; a missing key gives 0.
  return v.empty() ? 0 : std::strtoull(v.c_str(), nullptr, 10) * kKiB;
}

}  // namespace

std::string FindKeyedValue(const std::string& text, const std::string& key, char separator) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Only the first separator splits the line, so a value may itself contain it.
    const std::size_t sep = line.find(separator);
    if (sep == std::string::npos) continue;
    if (Trim(line.substr(0, sep)) == key) return Trim(line.substr(sep + 1));
  }
  return std::string();
}

cSystemInfo GatherSystemInfo(const std::filesystem::path& folder) {
  cSystemInfo info;
  info.distribution = FindKeyedValue(ReadSmallFile("/etc/os-release"), "PRETTY_NAME", '=');
  if (info.distribution.empty())
    info.distribution = FindKeyedValue(ReadSmallFile("/usr/lib/os-release"), "PRETTY_NAME", '=');
  utsname names{};
  if (uname(&names) == 0) {
    info.kernel = std::string(names.sysname) + " " + names.release;
    info.machine = names.machine;
  }

  const std::string cpu = ReadSmallFile("/proc/cpuinfo");
  info.cpuModel = FindKeyedValue(cpu, "model name", ':');
  if (info.cpuModel.empty()) info.cpuModel = FindKeyedValue(cpu, "Model", ':');  // ARM boards
  info.cpuVendor = FindKeyedValue(cpu, "vendor_id", ':');
  if (info.cpuVendor.empty()) info.cpuVendor = FindKeyedValue(cpu, "CPU implementer", ':');
  // An absent key parses as 0; "2893.202" truncates to 2893.
  info.cpuMHz = static_cast<int>(std::strtod(FindKeyedValue(cpu, "cpu MHz", ':').c_str(), nullptr));
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  info.cpuCount = online > 0 ? static_cast<int>(online) : 0;

  const std::string mem = ReadSmallFile("/proc/meminfo");
  info.memTotal = KiBValue(mem, "MemTotal");
  info.memFree = KiBValue(mem, "MemAvailable");

  rlimit limit{};
  // The soft address-space limit when one is set, else the 47-bit user space.
  info.virTotal = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                      ? static_cast<std::uint64_t>(limit.rlim_cur)
                      : kUserAddressSpace;
  const std::uint64_t used = KiBValue(ReadSmallFile("/proc/self/status"), "VmSize");
  // Clamped to 0 when VmSize exceeds the total, as unsigned subtraction would wrap.
  info.virFree = used < info.virTotal ? info.virTotal - used : 0;

  std::error_code ec;
  const std::filesystem::space_info space = std::filesystem::space(folder, ec);
  // The error_code overload does not throw; on failure diskFree stays 0.
  if (!ec) info.diskFree = space.available;
  return info;
}

}  // namespace m4::platform

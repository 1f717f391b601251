#include "platform/headless/input_script.h"

#include <cctype>

#include "platform/atomic_file.h"

namespace m4::platform {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Decimal, or hexadecimal after 0x; false on anything else or above 2^64-1.
bool ParseNumber(std::string_view s, std::uint64_t& out) {
  unsigned base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) d = static_cast<unsigned>(std::tolower(c) - 'a' + 10);
    else return false;
    if (v > (~std::uint64_t{0} - d) / base) return false;
    v = v * base + d;
  }
  out = v;
  return true;
}

bool ParseLine(std::string_view line, cInputRun& run, std::string& error) {
  run = {1, 0};
  std::string_view words = line;
  if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view count = Trim(line.substr(0, colon));
    std::uint64_t frames = 0;
    if (count.empty()) {
      error = "a frame count is missing";
      return false;
    }
    if (!ParseNumber(count, frames)) {
      error = "'" + std::string(count) + "' is not a frame count (decimal, or hexadecimal after 0x)";
      return false;
    }
    if (frames < 1 || frames > kScriptMaxRun) {
      error = "a frame count runs from 1 to " + std::to_string(kScriptMaxRun) + ", not " + std::string(count);
      return false;
    }
    run.frames = frames;
    words = line.substr(colon + 1);
  }
  for (;;) {
    std::size_t comma = words.find(',');
    std::string_view item = Trim(words.substr(0, comma));
    if (item.empty()) {
      error = "a word is missing";
      return false;
    }
    std::uint64_t word = 0;
    if (!ParseNumber(item, word)) {
      error = "'" + std::string(item) + "' is not a word (decimal, or hexadecimal after 0x)";
      return false;
    }
    if ((word & ~std::uint64_t{kScriptWordMask}) != 0) {
      error = "word " + std::string(item) + " sets bits above bit 15";
      return false;
    }
    run.word |= static_cast<std::uint32_t>(word);
    if (comma == std::string_view::npos) break;
    words.remove_prefix(comma + 1);
  }
  return true;
}

}  // namespace

std::optional<cInputScript> cInputScript::Parse(std::string_view text, const std::string& name, std::string& error) {
  cInputScript script;
  int lineNumber = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    cInputRun run;
    std::string reason;
    if (!ParseLine(line, run, reason)) {
      error = name + ":" + std::to_string(lineNumber) + ": " + reason;
      return std::nullopt;
    }
    script.m_runs.push_back(run);
  }
  return script;
}

std::optional<cInputScript> cInputScript::Load(const std::filesystem::path& path, std::string& error) {
  std::string text;
  if (!ReadWholeFile(path, text)) {
    error = path.string() + ": cannot read the input script";
    return std::nullopt;
  }
  return Parse(text, path.string(), error);
}

std::uint32_t cInputScript::Next() {
  while (m_nRun < m_runs.size() && m_nUsed >= m_runs[m_nRun].frames) {
    ++m_nRun;
    m_nUsed = 0;
  }
  if (m_nRun >= m_runs.size()) return 0;
  ++m_nUsed;
  return m_runs[m_nRun].word;
}

std::uint64_t cInputScript::Frames() const {
  std::uint64_t total = 0;
  for (const cInputRun& r : m_runs) total += r.frames;
  return total;
}

}  // namespace m4::platform

/*
 * Parses input-script text into a list of runs. Each run is a frame count with a pad word and, for
 * text or click lines, typed text or a click position. Parse splits the text into lines, strips
 * comments and blanks, and stops at the first bad line with a "NAME:LINE: reason" message.
 * NextFrame walks the runs with two cursors, the run index and the frames used of that run, and
 * returns an empty frame (word 0, no text, no click) once all runs are spent.
 */
#include "platform/headless/input_script.h"

#include <cctype>

#include "platform/atomic_file.h"
#include "platform/input_devices.h"

namespace m4::platform {

namespace {

constexpr std::uint64_t kScriptScreenWidth = 640, kScriptScreenHeight = 480;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Decimal, or hexadecimal after 0x; false on anything else or above 2^64-1.
bool ParseNumber(std::string_view s, std::uint64_t& out) {
  unsigned base = 10;
  // "0x" alone is not taken as hex: with size 2 it stays whole and fails as a decimal number.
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
    // Rejects the digit before v * base + d could exceed 2^64-1.
    if (v > (~std::uint64_t{0} - d) / base) return false;
    v = v * base + d;
  }
  out = v;
  return true;
}

// "TEXT" with its escapes.
bool ParseText(std::string_view line, cInputRun& run, std::string& error) {
  if (line.size() < 2 || line.back() != '"') {
    error = "a typed text runs from one double quote to another at the end of the line";
    return false;
  }
  // The quotes at both ends are stripped; an unescaped quote inside is an error.
  std::string_view body = line.substr(1, line.size() - 2);
  for (std::size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c == '"') {
      error = "a double quote inside a typed text is written \\\"";
      return false;
    }
    if (c != '\\') {
      run.text += c;
      continue;
    }
    // The escape letter follows the backslash, and a backslash at the very end has none.
    if (++i >= body.size()) {
      error = "a typed text ends in a lone backslash";
      return false;
    }
    switch (body[i]) {
      case 'n': run.text += kTypedEnter; break;
      case 'b': run.text += kTypedBackspace; break;
      case 'e': run.text += kTypedEscape; break;
      case '"': run.text += '"'; break;
      case '\\': run.text += '\\'; break;
      default:
        error = std::string("unknown escape \\") + body[i] + " in a typed text (\\n \\b \\e \\\" \\\\)";
        return false;
    }
  }
  return true;
}

// "click X,Y" with X in 0..639 and Y in 0..479.
bool ParseClick(std::string_view args, cInputRun& run, std::string& error) {
  // Everything before the first comma is X and the rest is Y; each may have blanks around it.
  const std::size_t comma = args.find(',');
  std::uint64_t x = 0, y = 0;
  if (comma == std::string_view::npos || !ParseNumber(Trim(args.substr(0, comma)), x) ||
      !ParseNumber(Trim(args.substr(comma + 1)), y)) {
    error = "a click is written click X,Y";
    return false;
  }
  if (x >= kScriptScreenWidth || y >= kScriptScreenHeight) {
    error = "a click lies on the 640 x 480 screen";
    return false;
  }
  run.clickX = static_cast<int>(x);
  run.clickY = static_cast<int>(y);
  return true;
}

bool ParseLine(std::string_view line, cInputRun& run, std::string& error) {
  // Every line defaults to one frame with no keys held; text and click lines keep that count.
  run = cInputRun(1, 0);
  // The caller strips blanks and skips empty lines, so line has at least one character.
  if (line.front() == '"') return ParseText(line, run, error);
  if (line.substr(0, 6) == "click ") return ParseClick(line.substr(6), run, error);
  std::string_view words = line;
  // A colon makes the part before it the frame count; without one the line is a single frame.
  // Example: "0x10:1,4" gives 16 frames of word 5.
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
    // Only bits 0..15 may be set; e.g. 0x10000 is refused.
    if ((word & ~std::uint64_t{kScriptWordMask}) != 0) {
      error = "word " + std::string(item) + " sets bits above bit 15";
      return false;
    }
    // The words of a line are or-ed: "1,4" gives 5, and a repeated word changes nothing.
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
    // A typed text may hold '#'; elsewhere it starts a comment.
    const bool typed = !Trim(line).empty() && Trim(line).front() == '"';
    if (std::size_t hash = line.find('#'); !typed && hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    cInputRun run;
    std::string reason;
    // The first failing line stops the parse, and the runs already read are dropped with the
    // script.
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

std::uint32_t cInputScript::Next() { return NextFrame().word; }

cScriptFrame cInputScript::NextFrame() {
  // Skips runs whose frames are used up; the loop would also step over a run with a frame count of
  // 0.
  while (m_nRun < m_runs.size() && m_nUsed >= m_runs[m_nRun].frames) {
    ++m_nRun;
    m_nUsed = 0;
  }
  if (m_nRun >= m_runs.size()) return {};
  ++m_nUsed;
  const cInputRun& r = m_runs[m_nRun];
  // The run's text and click are repeated in each frame of the run; ParseLine gives such runs
  // exactly one frame.
  return {r.word, r.text, r.clickX, r.clickY};
}

bool cInputScript::Ended() const {
  if (m_nRun >= m_runs.size()) return true;
  // The current run still has frames left.
  if (m_nUsed < m_runs[m_nRun].frames) return false;
  // The current run is spent, so only a later run with frames keeps the script going.
  for (std::size_t i = m_nRun + 1; i < m_runs.size(); ++i)
    if (m_runs[i].frames > 0) return false;
  return true;
}

std::uint64_t cInputScript::Frames() const {
  std::uint64_t total = 0;
  // The sum of every run's frame count, however many of them have already been used.
  for (const cInputRun& r : m_runs) total += r.frames;
  return total;
}

}  // namespace m4::platform

/*
 * Turns CP932 project paths into file-system paths. SplitProjectPath converts and normalises the
 * components, and Walk matches each one, under one mutex, against a cached case-folded listing of
 * its directory that Match builds. A miss, or a cached entry that no longer exists, makes Match
 * re-read the directory once before giving up. Place carries on past the first missing component
 * with the names as written.
 */
#include "platform/project_paths.h"

#include "platform/text_encoding.h"

#include <system_error>

namespace fs = std::filesystem;

namespace m4::platform {

std::string FoldCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool SplitProjectPath(std::string_view cp932Path, std::vector<std::string>& parts) {
  parts.clear();
  // Convert before splitting: a CP932 trail byte may equal '\'.
  std::string utf8 = Cp932ToUtf8(cp932Path);
  // A leading separator is refused here, since empty components are skipped later.
  if (utf8.empty() || utf8[0] == '\\' || utf8[0] == '/') return false;
  size_t start = 0;
  // The <= lets the text after the last separator be read: "a\b" (size 3) yields "a" with start
  // becoming 2, then "b" with start becoming 4, which ends the loop.
  while (start <= utf8.size()) {
    size_t end = utf8.find_first_of("\\/", start);
    if (end == std::string::npos) end = utf8.size();
    std::string part = utf8.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    // A colon anywhere refuses the path, which catches drive letters such as "C:".
    if (part.find(':') != std::string::npos) return false;
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  return !parts.empty();
}

cProjectFolder::cProjectFolder(fs::path root) : m_root(std::move(root)) {}

void cProjectFolder::SetRoot(fs::path root) {
  std::lock_guard lock(m_mutex);
  m_root = std::move(root);
  m_listings.clear();
}

void cProjectFolder::Forget() const {
  std::lock_guard lock(m_mutex);
  m_listings.clear();
}

std::optional<std::string> cProjectFolder::Match(const fs::path& dir, const std::string& part) const {
  const std::string key = FoldCase(part);
  const std::string dirKey = dir.native();
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto it = m_listings.find(dirKey);
    // The second attempt always re-reads the directory, picking up entries created since the
    // listing was cached.
    if (it == m_listings.end() || attempt == 1) {
      tListing listing;
      std::error_code ec;
      for (fs::directory_iterator d(dir, ec), e; !ec && d != e; d.increment(ec)) {
        std::string name = d->path().filename().native();
        std::string asUtf8 = IsValidUtf8(name) ? name : Cp932ToUtf8(name);
        // An exact spelling wins over another entry that differs only in case.
        std::string folded = FoldCase(asUtf8);
        // With entries "Chara.bmp" and "CHARA.BMP" and part "CHARA.BMP", the exact one ends up
        // under the folded key whichever is listed first.
        if (asUtf8 == part || !listing.count(folded)) listing[folded] = name;
      }
      it = m_listings.insert_or_assign(dirKey, std::move(listing)).first;
    }
    auto hit = it->second.find(key);
    if (hit != it->second.end()) {
      std::error_code ec;
      // A cached entry deleted since the listing was made fails here and leads to the re-read.
      if (fs::exists(dir / hit->second, ec)) return hit->second;
    }
  }
  return std::nullopt;
}

std::optional<fs::path> cProjectFolder::Walk(std::string_view cp932Path, bool create) const {
  std::vector<std::string> parts;
  if (!SplitProjectPath(cp932Path, parts)) return std::nullopt;
  std::lock_guard lock(m_mutex);
  fs::path p = m_root;
  bool missing = false;
  for (const std::string& part : parts) {
    std::optional<std::string> name;
    // Once a component is missing nothing below it can exist, so matching stops and later names
    // are taken as written.
    if (!missing) name = Match(p, part);
    if (!name) {
      if (!create) return std::nullopt;
      missing = true;
      name = part;
    }
    p /= *name;
  }
  return p;
}

std::optional<fs::path> cProjectFolder::Find(std::string_view cp932Path) const { return Walk(cp932Path, false); }

std::optional<fs::path> cProjectFolder::Place(std::string_view cp932Path) const { return Walk(cp932Path, true); }

}  // namespace m4::platform

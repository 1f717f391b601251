#pragma once
// Project data names its files by Windows paths relative to the project folder
// (`bmp\Chara.bmp`, CP932 bytes). Projects come from a case-insensitive file
// system, so each component is matched without regard to ASCII case, and a name
// stored on disk as raw CP932 bytes (an archive unpacked without conversion)
// is found too. A downloaded project must not reach outside its folder:
// absolute paths and any ".." above the project folder are refused.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace m4::platform {

// Splits a project-relative path into UTF-8 components, dropping "." and
// applying "..". False when the path is empty, absolute (leading separator or
// drive letter), holds a ':' or climbs above the project folder.
bool SplitProjectPath(std::string_view cp932Path, std::vector<std::string>& utf8Parts);

// ASCII case folding used for every name comparison.
std::string FoldCase(std::string_view utf8);

class cProjectFolder {
 public:
  explicit cProjectFolder(std::filesystem::path root = ".");
  cProjectFolder(const cProjectFolder&) = delete;
  cProjectFolder& operator=(const cProjectFolder&) = delete;

  const std::filesystem::path& Root() const { return m_root; }
  void SetRoot(std::filesystem::path root);

  // The existing file or folder that the data path names, or nullopt when the
  // path is refused or nothing matches.
  std::optional<std::filesystem::path> Find(std::string_view cp932Path) const;

  // Where to create the named file: existing components are matched as Find
  // matches them, missing ones are taken as written. Nullopt when refused.
  std::optional<std::filesystem::path> Place(std::string_view cp932Path) const;

  // Drops the cached directory listings (after files were created or removed
  // behind this object's back; lookups also refresh a listing on a miss).
  void Forget() const;

 private:
  using tListing = std::unordered_map<std::string, std::string>;  // folded -> on-disk name
  std::optional<std::string> Match(const std::filesystem::path& dir, const std::string& part) const;
  std::optional<std::filesystem::path> Walk(std::string_view cp932Path, bool create) const;

  std::filesystem::path m_root;
  mutable std::mutex m_mutex;
  mutable std::unordered_map<std::string, tListing> m_listings;
};

}  // namespace m4::platform

/*
 * Turns the project folder argument into an absolute, symlink-free root and chooses where the
 * player may write for it. ResolveProjectFolders checks that the folder exists and is a folder,
 * canonicalises it, then tests write access on it. When that test fails, the writable folder moves
 * to FallbackDataFolder, named after the root's last component, and that folder is created. Each
 * failure puts its reason in `error` and returns false; a failure to make the fallback returns
 * with `out` already filled in.
 */
#include "app/project_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace m4::app {

namespace fs = std::filesystem;

fs::path FallbackDataFolder(const std::string& projectName) {
  fs::path base;
  // XDG_DATA_HOME counts only when it is absolute, so an empty or relative value falls through to
  // HOME, and with neither the temp folder is used; HOME=/home/u gives
  // /home/u/.local/share/morvane4/<name>.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    base = fs::temp_directory_path();
  }
  return base / "morvane4" / projectName;
}

bool ResolveProjectFolders(const std::string& projectDir, cProjectFolders& out, std::string& error) {
  std::error_code ec;
  fs::path root = projectDir.empty() ? fs::current_path(ec) : fs::path(projectDir);
  if (ec) {
    error = "cannot read the current folder: " + ec.message();
    return false;
  }
  // With an error code, exists returns false both for a missing path and for one that cannot be
  // checked, so both are reported as missing.
  if (!fs::exists(root, ec)) {
    error = "project folder '" + root.string() + "' does not exist";
    return false;
  }
  if (!fs::is_directory(root, ec)) {
    error = "'" + root.string() + "' is not a folder";
    return false;
  }
  root = fs::canonical(root, ec);
  if (ec) {
    error = "cannot open project folder '" + projectDir + "': " + ec.message();
    return false;
  }
  out.root = root;
  out.name = root.filename().string();
  // A root of "/" has an empty filename, so it is named "project".
  if (out.name.empty()) out.name = "project";
  // access checks the real user's permission, and any failure redirects, not only a read-only
  // folder.
  out.redirected = access(root.c_str(), W_OK) != 0;
  out.writable = out.redirected ? FallbackDataFolder(out.name) : root;
  if (out.redirected) {
    fs::create_directories(out.writable, ec);
    // Checked again after creating, since create_directories does not fail on an existing folder,
    // which may still be unwritable.
    if (ec || access(out.writable.c_str(), W_OK) != 0) {
      error = "project folder '" + root.string() + "' is read-only and '" + out.writable.string() +
              "' cannot be made for its user data";
      return false;
    }
  }
  return true;
}

}  // namespace m4::app

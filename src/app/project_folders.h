#pragma once
// Where a project is and where the player may write for it. A project folder
// installed read-only keeps its user data and logs under
// $XDG_DATA_HOME/morvane4/<project name>/ instead.
#include <filesystem>
#include <string>

namespace m4::app {

struct cProjectFolders {
  std::filesystem::path root;      // the project folder (absolute)
  std::filesystem::path writable;  // where user data, logs and the instance lock go
  std::string name;                // the project folder's own name
  bool redirected = false;         // writable is not the project folder
};

// Resolves the project folder (empty: the current folder). False with a reason
// when it does not exist, is not a folder, or no writable place can be made.
bool ResolveProjectFolders(const std::string& projectDir, cProjectFolders& out, std::string& error);

// The folder for a read-only project: $XDG_DATA_HOME (or ~/.local/share)/morvane4/<name>.
std::filesystem::path FallbackDataFolder(const std::string& projectName);

}  // namespace m4::app

/*
 * Checks where a project gets a folder it can write to. A read-only project falls back to a
 * per-game folder under the user's data directory, taken from XDG_DATA_HOME when that is absolute
 * and otherwise from HOME plus .local/share. A writable project keeps its own canonical folder,
 * and a folder that does not exist fails with a message.
 */
#include "app/project_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/process.h"

namespace m4::app {
namespace {

// Sets an environment variable for one scope.
struct cEnv {
  cEnv(const char* name, const char* value) : m_name(name) {
    // Records whether the variable existed, so the destructor can restore the old value or remove
    // the variable rather than leave an empty one.
    if (const char* old = std::getenv(name)) m_old = old, m_had = true;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~cEnv() { m_had ? setenv(m_name, m_old.c_str(), 1) : unsetenv(m_name); }
  const char* m_name;
  std::string m_old;
  bool m_had = false;
};

TEST(ProjectFolders, ReadOnlyProjectsWriteUnderTheUsersDataFolder) {
  struct Case { const char* xdg; const char* home; const char* expected; };
  const Case cases[] = {
      {"/x/data", "/home/u", "/x/data/morvane4/Game"},
      {nullptr, "/home/u", "/home/u/.local/share/morvane4/Game"},
      {"relative/path", "/home/u", "/home/u/.local/share/morvane4/Game"},  // not absolute: ignored
  };
  for (const Case& c : cases) {
    // Both guards last one loop pass, so each case sees the variables restored before the next
    // case sets them.
    cEnv xdg("XDG_DATA_HOME", c.xdg);
    cEnv home("HOME", c.home);
    EXPECT_EQ(FallbackDataFolder("Game"), std::filesystem::path(c.expected));
  }
}

TEST(ProjectFolders, AWritableProjectKeepsItsOwnFolder) {
  test::cTempDir dir;
  cProjectFolders f;
  std::string error;
  ASSERT_TRUE(ResolveProjectFolders(dir.path().string(), f, error)) << error;
  EXPECT_EQ(f.writable, std::filesystem::canonical(dir.path()));
  EXPECT_FALSE(f.redirected);
  EXPECT_FALSE(ResolveProjectFolders((dir.path() / "missing").string(), f, error));
  EXPECT_NE(error.find("does not exist"), std::string::npos);
}

}  // namespace
}  // namespace m4::app

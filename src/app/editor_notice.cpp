#include "app/editor_notice.h"

#include <unistd.h>

#include <atomic>
#include <string>

#include "core/report_log.h"

namespace m4::app {

namespace {
// Process-wide: the one descriptor the editor gave this process.
std::atomic<int> g_fd{-1};

void Send(const std::string& line) {
  core::Report("Editor notice: %s", line.c_str());
  int fd = g_fd.load();
  if (fd < 0) return;
  std::string text = line + "\n";
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n <= 0) return;  // the editor went away; the notice is lost, as with a missing window
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}
}  // namespace

void SetEditorNoticeFd(int fd) { g_fd.store(fd); }
void NotifyEditorStart() { Send("start 1"); }
void NotifyEditor(int value) { Send("end " + std::to_string(value)); }

}  // namespace m4::app

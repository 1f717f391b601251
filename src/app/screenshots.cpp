/*
 * Writes PNG pictures of the newest finished frame: the screenshot key's time-stamped file, the
 * frames named on the command line, and every frame into a dump folder. Each of these goes through
 * SaveNewestFrame, which copies the frame from the platform's frame store, makes the folder and
 * writes the file. FrameWanted lets a headless run skip copying frames that AfterFrame will not
 * save; both read the same screenshotAt list and dump folder.
 */
#include "app/screenshots.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>
#include <vector>

#include "core/report_log.h"
#include "gfx/png_writer.h"

namespace m4::app {

namespace fs = std::filesystem;

// Under the writable folder, so a read-only project still gets its screenshots.
fs::path ScreenshotFolder(const cApp& app) { return app.folders.writable / "user_data" / "screenshots"; }

bool SaveNewestFrame(cApp& app, const fs::path& path) {
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  // A missing platform and a frame store with nothing in it both end here.
  if (!app.platform || !app.platform->Frames().CopyNewest(pixels, w, h)) {
    core::Report("Screenshot %s: no frame has been drawn yet", path.c_str());
    return false;
  }
  std::error_code ec;
  // A folder error is ignored here; the PNG write then fails and reports it.
  fs::create_directories(path.parent_path(), ec);
  if (!gfx::SavePng(path, pixels.data(), w, h)) {
    core::Report("Screenshot %s could not be written", path.c_str());
    return false;
  }
  return true;
}

bool SaveScreenshotNow(cApp& app) {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // The milliseconds past the second keep two shots taken within one second apart, for example
  // "-042.png" for 42 ms.
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  fs::path path = ScreenshotFolder(app) / core::Format("%s-%03d.png", stamp, ms);
  const bool saved = SaveNewestFrame(app, path);
  if (saved) core::Report("Screenshot : %s", path.c_str());
  return saved;
}

bool FrameWanted(const cApp& app, long long frameNumber) {
  // With a window every frame is wanted, because every frame is shown.
  if (!app.platform || !app.platform->Backend().IsHeadless()) return true;
  const auto& wanted = app.cmd.screenshotAt;
  return !app.cmd.dumpFramesDir.empty() || std::find(wanted.begin(), wanted.end(), frameNumber) != wanted.end();
}

void AfterFrame(cApp& app, long long frameNumber) {
  const auto& wanted = app.cmd.screenshotAt;
  if (std::find(wanted.begin(), wanted.end(), frameNumber) != wanted.end()) {
    // Frame 37 is saved as frame-000037.png.
    fs::path path = ScreenshotFolder(app) / core::Format("frame-%06lld.png", frameNumber);
    if (SaveNewestFrame(app, path)) core::Report("Screenshot : %s", path.c_str());
  }
  // The dump keeps every frame and writes no report line for it.
  if (!app.cmd.dumpFramesDir.empty())
    SaveNewestFrame(app, fs::path(app.cmd.dumpFramesDir) / core::Format("frame-%06lld.png", frameNumber));
}

}  // namespace m4::app

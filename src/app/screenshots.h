#pragma once
// Pictures of the game: the screenshot key, the frames a headless run was asked
// to keep, and the frame dump for debugging. Each file is a 640x480 PNG.
#include <filesystem>
#include <string>

#include "app/app.h"

namespace m4::app {

std::filesystem::path ScreenshotFolder(const cApp& app);
// Saves the newest finished frame; false (with a report line) when there is no
// frame yet or the file cannot be written.
bool SaveNewestFrame(cApp& app, const std::filesystem::path& path);
// The screenshot key: a time-stamped file in the screenshot folder.
bool SaveScreenshotNow(cApp& app);
// Whether anyone will look at frame `frameNumber`: always with a window; in a
// headless run only the frames kept as pictures, so that the rest are not copied.
bool FrameWanted(const cApp& app, long long frameNumber);
// After frame `frameNumber` (counted from 1): the frames asked for on the command line.
void AfterFrame(cApp& app, long long frameNumber);

}  // namespace m4::app

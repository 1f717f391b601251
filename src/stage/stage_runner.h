#pragma once
// Runs a stage headless and deterministically: load, seed, feed input words
// per frame, run N frames, write one JSON line per frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace m4::stage {

class cGameScene;

struct cRunnerOptions {
  uint32_t seed = 0;
  long long frames = 0;
  std::vector<uint32_t> input;  // pressed-keys word per frame; the last repeats
};

// The trace line of the frame just run.
std::string TraceLine(cGameScene& scene, long long frame, uint64_t frameHash);
// FNV-1a 64 of a drawn frame's pixels.
uint64_t HashFrame(const uint8_t* pixels, int width, int height, int pitch, int bytesPerPixel);

}  // namespace m4::stage

#pragma once
// Runs a stage headless and deterministically: the player fixes the seed,
// feeds one input word per frame and writes one JSON line per frame of the
// game scene, after the frame's update and draw.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace m4::stage {

class cGameScene;

struct cRunnerOptions {
  uint32_t seed = 0;
  long long frames = 0;
  std::vector<uint32_t> input;  // pressed-keys word per frame; the last repeats
};

// The trace line of the frame just run (no line feed).
std::string TraceLine(cGameScene& scene, long long frame, uint64_t frameHash);
// FNV-1a 64 of a drawn frame's pixels, row by row (padding left out).
uint64_t HashFrame(const uint8_t* pixels, int width, int height, int pitch, int bytesPerPixel);
// The hash of the back buffer as it stands (0 without a display).
uint64_t HashBackBuffer();
// Input words, one per line: decimal or 0x hexadecimal; empty lines and lines
// starting with '#' are skipped. False with the line number in `error` on a
// word that does not read.
bool ParseInputWords(const std::string& text, std::vector<uint32_t>& out, std::string& error);

// Writes the trace of every frame of the game scenes it is attached to.
class cStageTrace {
 public:
  ~cStageTrace();
  bool Open(const std::filesystem::path& path, std::string& error);
  void SetInput(std::vector<uint32_t> input) { m_input = std::move(input); }
  // Hooks the scene's frames: the input word before, the trace line after.
  void Attach(cGameScene& scene);
  long long Frames() const { return m_nFrames; }

 private:
  std::FILE* m_file = nullptr;
  std::vector<uint32_t> m_input;
  long long m_nFrames = 0;
};

}  // namespace m4::stage

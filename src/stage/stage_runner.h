#pragma once
// Runs a stage headless and deterministically: the player fixes the seed,
// takes the pad words of an input script and writes one JSON line per frame of the
// game scene, after the frame's update and draw.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/frame_handoff.h"

namespace m4::stage {

class cGameScene;

// The trace line of the frame just run (no line feed). `music` is the music
// file playing at the end of the frame as the project stores it (CP932).
std::string TraceLine(cGameScene& scene, long long frame, uint64_t frameHash,
                      const std::optional<std::string>& music = std::nullopt);
// FNV-1a 64 of a drawn frame's pixels, row by row (padding left out).
uint64_t HashFrame(const uint8_t* pixels, int width, int height, int pitch, int bytesPerPixel);
// The hash of a finished frame as the screen shows it: an indexed frame with its
// palette, a 32-bit frame with its unused top byte read as 0 (0 without pixels).
uint64_t HashFrameView(const platform::cFrameView& v);
// The hash of the back buffer as it stands (0 without a display).
uint64_t HashBackBuffer();

// Writes the trace of every frame of the game scenes it is attached to.
class cStageTrace {
 public:
  ~cStageTrace();
  bool Open(const std::filesystem::path& path, std::string& error);
  // Hooks the scene's frames: the trace line after each.
  void Attach(cGameScene& scene);
  // Where the trace learns which music plays.
  void SetMusicSource(std::function<std::optional<std::string>()> source) { m_music = std::move(source); }
  long long Frames() const { return m_nFrames; }

 private:
  std::FILE* m_file = nullptr;
  long long m_nFrames = 0;
  bool m_bBoxes = false;  // the box observer is ours to remove
  std::function<std::optional<std::string>()> m_music;
};

}  // namespace m4::stage

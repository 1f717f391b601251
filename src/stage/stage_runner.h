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
class cStageWorld;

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

  // Every line ends with the scene and the run: `run` gives the run's JSON
  // object, or "" when no run is going on (written as null).
  void SetRunSource(std::function<std::string()> run) { m_run = std::move(run); }
  // The whole run is traced: every frame of every scene has a line, and
  // `frame` counts them all from 1. `world` gives the live game scene's world
  // (null when there is none), where the boxes of its frames are logged.
  void TraceWholeRun(std::function<cStageWorld*()> world);
  // The scene of `kind` has run its frame (whole-run traces): a line for it
  // unless the stage wrote its own.
  void SceneFramed(int kind);
  // A sound asked for outside the stage (whole-run traces).
  void NoteSound(int n) { m_sounds.push_back(n); }
  bool WholeRun() const { return m_bWholeRun; }

 private:
  void Write(const std::string& line);
  std::string SceneAndRun(const char* scene) const;

  std::FILE* m_file = nullptr;
  long long m_nFrames = 0;
  bool m_bWholeRun = false;
  long long m_nRunFrames = 0;
  bool m_bStageLine = false;  // the stage wrote this frame's line
  std::function<std::string()> m_run;
  std::function<cStageWorld*()> m_world;
  std::vector<int> m_sounds;        // outside the stage, this frame
  std::vector<std::string> m_log;   // outside the stage, this frame
  bool m_bBoxes = false;  // the box observer is ours to remove
  std::function<std::optional<std::string>()> m_music;
};

}  // namespace m4::stage

#pragma once
// The player's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace m4::app {

struct cCommandLine {
  std::string projectDir;       // empty: the current folder
  bool headless = false;
  long long frames = -1;        // stop cleanly after this many frames; -1 = no limit
  bool realtime = false;        // pace headless runs by the real clock
  bool testPlay = false;        // started for a test play (the editor's start)
  std::string testPlayStage;
  bool seedFixed = false;       // --seed: the stage's random seed instead of the millisecond timer
  std::uint32_t seed = 0;
  std::string traceOut;         // one JSON line per frame of the game scene
  platform::AnswerPolicy answer = platform::AnswerPolicy::Yes;
  bool trace = false;
  int notifyFd = -1;
  std::vector<long long> screenshotAt;  // frames (from 1) to save as PNG
  std::string dumpFramesDir;            // every frame as PNG, for debugging
  bool sharpBilinear = false;           // smooth non-integer window sizes
  std::string inputScript;              // pad words per frame for a headless run (implies headless)
  std::string audioOut;                 // the mixed sound of a headless run as WAV (implies headless)
  std::string soundFont;                // the SoundFont MIDI music plays with
  int fastForward = 4;                  // the speed while the fast-forward key is held (2..8)
  std::string gallery;                  // draw the effect gallery into this PNG and stop (implies headless)
  std::string saveReplay;               // the test-play attempt saved as a replay when the run ends
  std::string verifyReplay;             // play this replay once, headless, and print its outcome
  bool help = false;
  bool version = false;
};

// Parses argv; on a bad command line returns nullopt with the reason in `error`.
std::optional<cCommandLine> ParseCommandLine(int argc, char** argv, std::string& error);
const char* UsageText();

}  // namespace m4::app

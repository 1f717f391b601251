#pragma once
// The sound output: one device that pulls mixed frames from the game's mixer.
// Two implementations: sdl/ (the desktop's sound device, pulled by its own
// thread) and headless/ (mixed into memory, one game frame at a time, and
// written to a WAV file when asked).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace m4::platform {

// The rate the player mixes at when the device allows it, and the layout of a
// frame: two interleaved float samples, left then right.
inline constexpr int kAudioRate = 48000;
inline constexpr int kAudioChannels = 2;

// Fills `frames` frames of interleaved stereo at the device's rate.
using AudioRenderFn = std::function<void(float* stereo, int frames)>;

class cAudioDevice {
 public:
  virtual ~cAudioDevice() = default;
  virtual const char* Name() const = 0;
  // The device for the report log: its driver and rate.
  virtual std::string Describe() const { return std::string(Name()) + " " + std::to_string(Rate()) + " Hz"; }
  virtual int Rate() const = 0;
  // Whether mixed frames go anywhere (a headless device without a file mixes nothing).
  virtual bool Renders() const = 0;
  // Starts pulling from `render`: on the device's own thread for a real device,
  // on Advance for a headless one.
  virtual void Start(AudioRenderFn render) = 0;
  // After Stop returns, `render` is not called any more.
  virtual void Stop() = 0;
  // A headless device mixes `frames` frames now, on the calling thread; a real
  // device keeps its own time and ignores this.
  virtual void Advance(int frames) {}
};

// Mixes into memory at kAudioRate; with a non-empty `wavOut` the mixed frames
// are written to that 16-bit stereo WAV file (its lengths are filled in when
// the device is destroyed). Null with `error` when the file cannot be created.
std::unique_ptr<cAudioDevice> MakeHeadlessAudio(const std::filesystem::path& wavOut, std::string& error);

}  // namespace m4::platform

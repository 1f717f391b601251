/*
 * Wraps one SDL audio device that pulls float stereo from a render function set by Start. The
 * device opens paused; Start installs the function under the device lock and then unpauses, and
 * Stop pauses and clears it under the lock, so the callback never sees a half-replaced function.
 * The destructor stops and closes the device and releases the audio subsystem that MakeSdlAudio
 * initialised.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace m4::platform {

namespace {

// About 10 ms at 48 kHz: short enough for an effect to follow its key press.
constexpr int kDeviceFrames = 512;

class cSdlAudio final : public cAudioDevice {
 public:
  ~cSdlAudio() override {
    if (m_id != 0) {
      Stop();
      SDL_CloseAudioDevice(m_id);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // A device opens paused, so the callback cannot run before Start.
  bool Open(std::string& error) {
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_F32SYS;
    want.channels = kAudioChannels;
    want.samples = kDeviceFrames;
    want.callback = &Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Allowing a frequency change lets SDL open at the device's own rate instead of converting, so
    // m_rate keeps the rate actually obtained for Rate to report.
    m_id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (m_id == 0) {
      error = SDL_GetError();
      return false;
    }
    m_rate = have.freq;
    return true;
  }

  const char* Name() const override { return "sdl"; }
  std::string Describe() const override {
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::string("sdl ") + (driver ? driver : "(no driver)") + " " + std::to_string(m_rate) + " Hz";
  }
  int Rate() const override { return m_rate; }
  bool Renders() const override { return true; }

  void Start(AudioRenderFn render) override {
    SDL_LockAudioDevice(m_id);
    m_render = std::move(render);
    SDL_UnlockAudioDevice(m_id);
    SDL_PauseAudioDevice(m_id, 0);
  }
  void Stop() override {
    SDL_PauseAudioDevice(m_id, 1);
    // The lock waits for a callback in progress.
    SDL_LockAudioDevice(m_id);
    m_render = nullptr;
    SDL_UnlockAudioDevice(m_id);
  }

 private:
  static void Callback(void* self, Uint8* stream, int bytes) {
    auto* me = static_cast<cSdlAudio*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    // Bytes to frames: 4096 bytes of stereo floats is 4096 / (4 * 2) = 512 frames.
    const int frames = bytes / static_cast<int>(sizeof(float) * kAudioChannels);
    // Silence first, so the output stays quiet when no render function is set.
    std::fill(out, out + frames * kAudioChannels, 0.0f);
    if (me->m_render) me->m_render(out, frames);
  }

  SDL_AudioDeviceID m_id = 0;
  int m_rate = kAudioRate;
  AudioRenderFn m_render;
};

}  // namespace

std::unique_ptr<cAudioDevice> MakeSdlAudio(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  auto device = std::make_unique<cSdlAudio>();
  // On failure the device is destroyed; with m_id still 0 its destructor only quits the audio
  // subsystem again.
  if (!device->Open(error)) return nullptr;
  return device;
}

}  // namespace m4::platform

#pragma once
#include <memory>
#include <string>

#include "platform/audio_device.h"

namespace m4::platform {

// The desktop's default sound device through SDL2, float stereo at 48 kHz where
// the device allows (another rate is taken as it comes). Null with the reason in
// `error` when there is no device.
std::unique_ptr<cAudioDevice> MakeSdlAudio(std::string& error);

}  // namespace m4::platform

#include "app/init_steps.h"
#include "audio/audio_system.h"
#include "input/input_frame.h"
#include "input/key_config.h"
#include "data/project_files.h"
#include "platform/text_encoding.h"

namespace m4::app {

// The first player's pad, with the menu key repeat, sampled by every frame.
bool StartInput(cApp& app) {
  app.input.SetRepeat(input::kRepeatDelay, input::kRepeatInterval);
  input::InstallInputHooks(app.scenes, app.platform->Backend(), app.input, app.keyConfig);
  // Every sample of the pad (and of its copies in the freeze loop) says whether
  // fast-forward is held; the music goes on unheard while it is.
  core::cFastForward& fast = app.scenes.FastForward();
  fast.SetFactor(app.cmd.fastForward);
  app.input.m_pFastForward = &fast;
  app.scenes.Hooks().speedChanged = [a = &app](int speed) {
    if (a->audio) a->audio->MuteMusic(speed > 1);
  };
  return true;
}

bool LoadKeyConfiguration(cApp& app) {
  app.input.ResetJoystickMasks();
  const std::string& name = data::Paths().keyConfig;
  input::LoadKeyConfig(data::ProjectFile(name), platform::Cp932ToUtf8(name), app.keyConfig);
  return true;
}

}  // namespace m4::app

#include "app/init_steps.h"
#include "input/input_frame.h"
#include "input/key_config.h"
#include "data/project_files.h"
#include "platform/text_encoding.h"

namespace m4::app {

// The first player's pad, with the menu key repeat, sampled by every frame.
bool StartInput(cApp& app) {
  app.input.SetRepeat(input::kRepeatDelay, input::kRepeatInterval);
  input::InstallInputHooks(app.scenes, app.platform->Backend(), app.input, app.keyConfig);
  return true;
}

bool LoadKeyConfiguration(cApp& app) {
  app.input.ResetJoystickMasks();
  const std::string& name = data::Paths().keyConfig;
  input::LoadKeyConfig(data::ProjectFile(name), platform::Cp932ToUtf8(name), app.keyConfig);
  return true;
}

}  // namespace m4::app

#include "app/init_steps.h"
#include "app/input_frame.h"
#include "app/key_config.h"
#include "data/project_files.h"
#include "data/project_state.h"
#include "platform/text_encoding.h"

namespace m4::app {

// The first player's pad, with the menu key repeat, sampled by every frame.
bool StartInput(cApp& app) {
  FirstInput().SetRepeat(kRepeatDelay, kRepeatInterval);
  InstallInputHooks(app.scenes, app.platform->Backend());
  return true;
}

bool LoadKeyConfiguration(cApp&) {
  FirstInput().ResetJoystickMasks();
  const std::string& name = data::Paths().keyConfig;
  LoadKeyConfig(data::ProjectFile(name), platform::Cp932ToUtf8(name), data::KeyConfigData());
  return true;
}

}  // namespace m4::app

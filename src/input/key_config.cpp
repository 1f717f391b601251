/*
 * Checks a key configuration read from disk and falls back to the defaults when any value is out
 * of range. KeyConfigProblem returns the first problem it finds as report text, or an empty string
 * when there is none. LoadKeyConfig reads through data::LoadKeyConfig, reports a problem once and
 * then replaces the whole configuration rather than repairing single entries.
 */
#include "input/key_config.h"

#include "input/input_keys.h"
#include "input/input_state.h"
#include "core/report_log.h"

namespace m4::input {

namespace {
constexpr int kMinEntries = 4;  // the four directions are always read
}

std::string KeyConfigProblem(const data::cKeyConfig& config) {
  const int entries = static_cast<int>(config.m_Keys.size());
  // Keeping m_nCount between 4 and the array size means the entry loop below never indexes past
  // m_Keys.
  if (config.m_nCount < kMinEntries || config.m_nCount > entries)
    return core::Format("it holds %d entries (%d to %d expected)", config.m_nCount, kMinEntries, entries);
  if (config.m_nJoysticks < 0 || config.m_nJoysticks > kJoysticks)
    return core::Format("it polls %d joysticks (0 to %d expected)", config.m_nJoysticks, kJoysticks);
  for (int i = 0; i < config.m_nCount; ++i) {
    const data::cKeyAssign& k = config.m_Keys[static_cast<std::size_t>(i)];
    if (k.m_nDevice < 0 || k.m_nDevice > kDeviceKeyboard)
      return core::Format("entry %d names device %d (0 to 7 for a joystick, 8 for the keyboard)", i, k.m_nDevice);
    // Only keyboard entries have their code checked; a joystick entry's code is accepted as it is.
    if (k.m_nDevice == kDeviceKeyboard && k.m_nCode >= kVirtualKeys)
      return core::Format("entry %d has key code %d (below %d expected)", i, k.m_nCode, kVirtualKeys);
  }
  return {};
}

void DefaultKeyConfig(data::cKeyConfig& out) { out = data::cKeyConfig::Defaults(); }

void LoadKeyConfig(const std::filesystem::path& path, const std::string& shownName, data::cKeyConfig& out) {
  data::cKeyConfig read = data::LoadKeyConfig(path);
  if (std::string problem = KeyConfigProblem(read); !problem.empty()) {
    core::Report("%s: %s; the default keys are used", shownName.c_str(), problem.c_str());
    DefaultKeyConfig(out);
    return;
  }
  out = read;
}

}  // namespace m4::input

#pragma once
// The user's key configuration, checked before the pad uses it.
#include <filesystem>
#include <string>

#include "data/user_data.h"

namespace m4::input {

// Why the configuration cannot drive the pad (an entry count, joystick count,
// device or key code out of range), or empty when it can.
std::string KeyConfigProblem(const data::cKeyConfig& config);

// Arrow keys and Z X C V A S D F, one joystick, configuration off.
void DefaultKeyConfig(data::cKeyConfig& out);
// Reads the 108-byte block. A missing or misshapen file gives the defaults
// quietly; one whose values are out of range gives the defaults and a report
// line naming `shownName` and the fault.
void LoadKeyConfig(const std::filesystem::path& path, const std::string& shownName, data::cKeyConfig& out);

}  // namespace m4::input

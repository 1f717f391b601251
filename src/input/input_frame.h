#pragma once
// The pad in the frame: the first player's input state, sampled once per frame
// from the platform back-end and filtered for the menus.
#include "input/input_state.h"
#include "data/user_data.h"
#include "platform/backend.h"

namespace m4::core {
class cSceneManager;
}  // namespace m4::core

namespace m4::input {

// Retry frames of the joystick poll (a missing joystick is asked again after twice that).
inline constexpr int kJoystickRetryFrames = 60;
// The latch of the menus covers buttons 1 and 2 (confirm and cancel).
inline constexpr std::uint16_t kMenuLatchMask = 3;

// A scripted frame's pad word becomes the keys that stand for it: the keyboard
// entries of the configuration when it is on, the fixed keys otherwise, and
// Space, F1, F2, F3 for bits 12..15. Entries on a joystick are not pressed.
void PressScriptedKeys(platform::cInputSnapshot& in, const data::cKeyConfig& config);

// The fast-forward key in a snapshot: Tab, or the right trigger of any pad.
bool FastForwardHeld(const platform::cInputSnapshot& in);

// One frame's sampling (which also reports the fast-forward key where the state says): the configured mapping when the configuration is on,
// otherwise the fixed mapping from joystick 0 and the keyboard.
void SampleInput(cInputState& state, platform::cBackend& backend, const data::cKeyConfig& config);
// The same for a snapshot already read (a scripted one gets its keys pressed).
void SampleSnapshot(cInputState& state, platform::cInputSnapshot& in, const data::cKeyConfig& config);
// The menu scenes' filter: key repeat on the directions, latch on buttons 1 and 2.
void MenuInput(cInputState& state);

// The scene manager's sampleInput and menuInput hooks, on the first player's
// state and the loaded key configuration (both outlive the manager's frames).
void InstallInputHooks(core::cSceneManager& manager, platform::cBackend& backend, cInputState& state,
                       const data::cKeyConfig& config);

}  // namespace m4::input

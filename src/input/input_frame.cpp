/*
 * Per-frame input sampling for the first player, and the hooks that put it into the scene manager.
 * SampleInput reads a snapshot from the back-end and hands it to SampleSnapshot. SampleSnapshot
 * records the fast-forward key, turns a scripted frame's pad word into pressed keys, then samples
 * the configured or fixed mapping into the state. MenuInput then filters that sampled state for
 * the menus.
 */
#include "input/input_frame.h"

#include "core/fast_forward.h"

#include "core/scene_manager.h"

namespace m4::input {

namespace {

// Function-key bits sit above the direction and button bits: with 4 directions and 8 buttons they
// start at bit 12.
constexpr int kScriptFunctionShift = kButtonShift + kPadButtons;  // bits 12..15

void PressVk(platform::cInputSnapshot& in, int vk) {
  // Only the first position is pressed, so a generic Shift, Ctrl or Alt code presses its left key.
  const cVkPositions p = KeyPositionsOfVk(vk);
  in.Press(p.first);
}

// The key that stands for pad bit `bit` (0..3 directions, 4..11 buttons).
void PressPadBit(platform::cInputSnapshot& in, const data::cKeyConfig& config, int bit) {
  // With the configuration off, bit 0..3 indexes the fixed arrow keys and bit 4..11 the fixed
  // buttons Z..F.
  if (config.m_nUse != 1) {
    in.Press(bit < kButtonShift ? kFixedDirectionKeys[static_cast<std::size_t>(bit)]
                                : kFixedButtonKeys[static_cast<std::size_t>(bit - kButtonShift)]);
    return;
  }
  // The bit indexes the configuration's entries directly, so entry order must match bit order.
  if (bit >= config.m_nCount) return;  // no entry for this button
  const data::cKeyAssign& entry = config.m_Keys[static_cast<std::size_t>(bit)];
  if (entry.m_nDevice == kDeviceKeyboard) PressVk(in, entry.m_nCode);
}

}  // namespace

void PressScriptedKeys(platform::cInputSnapshot& in, const data::cKeyConfig& config) {
  for (int bit = 0; bit < kButtonShift + kPadButtons; ++bit)
    if ((in.scriptWord >> bit) & 1u) PressPadBit(in, config, bit);
  // Function keys are pressed from their fixed positions whatever the configuration says.
  for (int k = 0; k < FKEY_COUNT; ++k)
    if ((in.scriptWord >> (kScriptFunctionShift + k)) & 1u) in.Press(kFunctionKeys[static_cast<std::size_t>(k)]);
}

bool FastForwardHeld(const platform::cInputSnapshot& in) {
  if (in.Key(platform::key::Tab)) return true;
  // Any connected controller counts, not only the first player's.
  for (const platform::cControllerState& c : in.controllers)
    if (c.connected && (c.buttons & platform::PAD_RIGHT_TRIGGER) != 0) return true;
  return false;
}

void SampleInput(cInputState& state, platform::cBackend& backend, const data::cKeyConfig& config) {
  platform::cInputSnapshot in;
  backend.ReadInput(in);
  SampleSnapshot(state, in, config);
}

void SampleSnapshot(cInputState& state, platform::cInputSnapshot& in, const data::cKeyConfig& config) {
  // Read before the scripted keys are pressed, so a script pressing Tab through the configuration
  // does not count as fast-forward.
  state.m_bFastForwardKey = FastForwardHeld(in);
  if (state.m_pFastForward) state.m_pFastForward->Sample(state.m_bFastForwardKey);
  // Pressing into the snapshot lets both mappings read script input exactly like held keys.
  if (in.scripted) PressScriptedKeys(in, config);
  if (config.m_nUse == 1) state.SampleConfigured(in, config, kJoystickRetryFrames);
  else state.SampleFixed(in, 0, kSourceJoystick | kSourceKeyboard, kJoystickRetryFrames);
}

void MenuInput(cInputState& state) {
  // Repeat runs before the latch, and both rewrite words sampled this frame, so MenuInput must
  // follow that frame's sampling.
  state.ApplyKeyRepeat();
  state.LatchButtons(kMenuLatchMask);
}

void InstallInputHooks(core::cSceneManager& manager, platform::cBackend& backend, cInputState& state,
                       const data::cKeyConfig& config) {
  // The lambdas capture by reference, so the backend, state and configuration must outlive every
  // call of the hooks.
  manager.Hooks().sampleInput = [&backend, &state, &config] { SampleInput(state, backend, config); };
  manager.Hooks().menuInput = [&state] { MenuInput(state); };
}

}  // namespace m4::input

#pragma once
// What the in-game dialogs ask of a frame's pad state: is any of these buttons,
// or any of these directions, held.
#include <cstdint>

#include "input/input_state.h"

namespace m4::screens {

inline bool Pressed(const input::cInputState& pad, std::uint16_t buttons) { return (pad.m_nButtons & buttons) != 0; }
inline bool PressedDir(const input::cInputState& pad, std::uint16_t dirs) { return (pad.m_nDirections & dirs) != 0; }

}  // namespace m4::screens

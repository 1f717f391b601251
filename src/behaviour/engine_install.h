#pragma once
// Plugs the behaviour engine into a stage world's hooks.
namespace m4::stage {
class cStageWorld;
}

namespace m4::behaviour {

// Triggers, the per-sub-step flows, the frame reset and the appearance
// conditions of characters and blocks.
void InstallEngine(stage::cStageWorld& world);

}  // namespace m4::behaviour

#pragma once
// Device loss and recovery. On this platform nothing takes the picture away
// behind the game's back, but the paths stay whole and can be driven by forcing
// a loss (window-system events that drop the display can use the same entry).
#include <functional>

namespace m4::gfx {

// Direct3D: reset the device and rebuild every live texture; false while the
// device cannot be reset yet.
bool DDRestoreSurface();
// DirectDraw: restore lost surfaces and reload their pictures.
bool DDRestore();

// Drops the device's video memory: surfaces outside system memory lose their
// pictures. `bResettable` false keeps Direct3D refusing the reset.
void DDForceDeviceLoss(bool bResettable = true);
void DDSetDeviceResettable(bool bResettable);
bool DDIsDeviceLost();

// Rebuild hooks for objects that own surfaces (fonts and their glyph sheets):
// `lost` runs when the device goes, `restore` after surfaces are back.
int DDAddRestoreHook(std::function<void()> lost, std::function<void()> restore);
void DDRemoveRestoreHook(int nId);

}  // namespace m4::gfx

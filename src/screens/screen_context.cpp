/*
 * Implements cScreenContext's helpers over its optional pointers, plus the screens' music request
 * and the close request. Each helper tolerates a missing table, font, system or service by
 * returning null, an empty result or doing nothing.
 */
#include "screens/screen_context.h"

#include "gfx/surface.h"

namespace m4::screens {

gfx::DDSURFACEDATA* cScreenContext::Surface(int entry) const {
  // Null for an entry out of the table's range or a surface whose pixels were never loaded.
  if (!surfaces || entry < 0 || static_cast<std::size_t>(entry) >= surfaces->size()) return nullptr;
  gfx::DDSURFACEDATA* s = &(*surfaces)[static_cast<std::size_t>(entry)];
  return s->lpPixels ? s : nullptr;
}

bool cScreenContext::LoadSurfaces(const std::vector<int>& entries) const {
  if (!surfaces || !infos) return true;  // nothing is drawn
  return gfx::DDLoadSurfaces(surfaces->data(), entries.data(), static_cast<int>(entries.size()));
}

cDialogLook cScreenContext::Look() const {
  cDialogLook look;
  look.window.picture = Surface(kSurfaceWindow);
  look.window.font = font;
  look.accessory = Surface(kSurfaceAccessory);
  look.english = english;
  return look;
}

void cScreenContext::PointAt(const cDialog& dialog) const {
  int x = 0, y = 0;
  if (movePointer && dialog.PointerHome(x, y)) movePointer(x, y);
}

const std::vector<std::string>& cScreenContext::Texts() const {
  static const std::vector<std::string> kNone;  // a context without system data has no texts
  // Returns a static empty list rather than a temporary, so callers may keep the reference.
  return system ? system->m_Texts : kNone;
}

}  // namespace m4::screens

#include "core/scene_manager.h"
#include "platform/messages.h"
#include "platform/platform.h"

namespace m4::screens {

void RequestScreenMusic(core::cSceneManager& manager, const data::cSystemData* system, int screen) {
  if (!system || screen < 0) return;
  const auto i = static_cast<std::size_t>(screen);
  // A screen the project gives no music entry plays number 0 with the keep flag 1.
  const int number = i < system->m_Music.size() ? system->m_Music[i] : 0;
  const int keep = i < system->m_MusicKeep.size() ? system->m_MusicKeep[i] : 1;
  manager.RequestMusic(number, keep, screen);
}

void RequestClose() { platform::PostToMain(WM_CLOSE); }

}  // namespace m4::screens

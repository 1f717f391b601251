#include "stage/npc_pass.h"

#include <algorithm>

#include "stage/chara.h"
#include "stage/game_scene.h"

namespace m4::stage {

cNpcPass::cNpcPass(cGameScene& scene) : m_scene(scene) {
  auto& charas = scene.World().m_charas;
  if (!scene.m_passListPool.empty()) {
    m_list = std::move(scene.m_passListPool.back());
    scene.m_passListPool.pop_back();
    m_list.clear();
  }
  m_list.reserve(charas.size());
  for (auto& c : charas) m_list.emplace_back(c->m_nSerial, c.get());
  m_nExpected = charas.size();
  scene.m_passes.push_back(this);
}

cNpcPass::~cNpcPass() {
  auto& passes = m_scene.m_passes;
  passes.erase(std::remove(passes.begin(), passes.end(), this), passes.end());
  m_scene.m_passListPool.push_back(std::move(m_list));
}

void cNpcPass::Removed(int serial) {
  m_removed.push_back(serial);
  if (m_nExpected > 0) --m_nExpected;
}

cNpc* cNpcPass::Next() {
  cStageWorld& world = m_scene.World();
  while (m_nNext < m_list.size()) {
    const auto [serial, npc] = m_list[m_nNext++];
    if (!m_removed.empty() && std::find(m_removed.begin(), m_removed.end(), serial) != m_removed.end()) continue;
    // Characters added during the walk only lengthen the list; a shorter list
    // means something else removed characters, so each one is looked up again.
    if (world.m_charas.size() < m_nExpected) {
      cChara* found = world.FindChara(serial);
      if (found != npc) continue;
    }
    return npc;
  }
  return nullptr;
}

}  // namespace m4::stage

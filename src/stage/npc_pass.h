#pragma once
// One walk over the character list that survives removals made while it runs:
// the list is taken as it stands at the start, and a character removed during
// the walk is never touched again. Characters are told apart by serial number,
// since a freed character's address may be reused by a new one.
#include <cstddef>
#include <utility>
#include <vector>

namespace m4::stage {

class cGameScene;
class cNpc;

class cNpcPass {
 public:
  explicit cNpcPass(cGameScene& scene);
  ~cNpcPass();
  cNpcPass(const cNpcPass&) = delete;
  cNpcPass& operator=(const cNpcPass&) = delete;

  // The next character of the walk that is still in the list, or null.
  cNpc* Next();
  // The scene removed the character with this serial.
  void Removed(int serial);

 private:
  cGameScene& m_scene;
  std::vector<std::pair<int, cNpc*>> m_list;  // serial, character
  std::vector<int> m_removed;                 // serials removed during the walk
  std::size_t m_nNext = 0;
  std::size_t m_nExpected = 0;  // list length if only the scene removed characters
};

}  // namespace m4::stage

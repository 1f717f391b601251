#pragma once
// The option screen: the 8-bit screen level, music on or off, the effect
// volume, the ranking registration mode and name, saved to user_data\Option.dat
// when the screen is left.
#include <memory>
#include <string>
#include <vector>

#include "core/scene.h"
#include "screens/dialog.h"
#include "screens/screen_context.h"

namespace m4::screens {

// The option items in their order.
enum eOptionItem : int {
  OPT_SCREEN_LEVEL = 0,
  OPT_MUSIC = 1,
  OPT_EFFECT_VOLUME = 2,
  OPT_RANKING_MODE = 3,
  OPT_RANKING_NAME = 4,
  OPT_LEAVE = 5,
  kOptionItems = 6,
};
inline constexpr int kScreenLevels = 24;

// Value range of an editable item (0..max).
int OptionMax(int item);

class cOptionScene final : public core::cPhasedScene {
 public:
  cOptionScene(core::cSceneManager& manager, const cScreenContext& ctx);

  // For tests: the listed items and whether a value is being edited.
  const std::vector<int>& Listed() const { return m_aListed; }
  bool Editing() const { return m_bEditing; }
  // The value of an item as the screen shows it.
  std::string ValueText(int item) const;

 protected:
  void Begin() override;
  void Draw() override;
  void FadeOut() override;

 private:
  void PhaseList();
  int Value(int item) const;
  void SetValue(int item, int value);
  void Apply(int item);

  cScreenContext m_ctx;
  std::vector<int> m_aListed;
  bool m_bEditing = false;
  int m_nOldValue = 0;
  int m_nFrame = 0;
  std::unique_ptr<cTextField> m_nameField;
  bool m_bLeft = false;  // the fade-out's own work is done
};

}  // namespace m4::screens

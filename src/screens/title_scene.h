#pragma once
// The title menu: the title picture, up to seven game modes, the save-slot
// lists of a new game and of continuing, and free play through the file dialog.
#include <memory>
#include <vector>

#include "core/scene.h"
#include "screens/dialog.h"
#include "screens/save_slots.h"
#include "screens/screen_context.h"

namespace m4::screens {

// Title menu entries in the system data's order.
enum eTitleEntry : int {
  TITLE_NEW_GAME = 0,
  TITLE_CONTINUE = 1,
  TITLE_CHALLENGE = 2,
  TITLE_FREE = 3,
  TITLE_REPLAY = 4,
  TITLE_OPTIONS = 5,
  TITLE_QUIT = 6,
  TITLE_ENTRIES = 7,
};

class cTitleScene final : public core::cPhasedScene {
 public:
  cTitleScene(core::cSceneManager& manager, const cScreenContext& ctx);

  // For tests and the trace: the shown entries and the cursor's row.
  const std::vector<int>& Shown() const { return m_aShown; }
  int CursorRow() const { return m_nMenuRow; }
  const std::vector<cSaveSlot>& Slots() const { return m_aSlots; }
  const cListScroll& SlotScroll() const { return m_slotScroll; }

 protected:
  void Begin() override;
  void Draw() override;

 private:
  enum ePhase { PH_MENU = 1, PH_NEW_SLOTS = 2, PH_CONTINUE_SLOTS = 3 };
  void PhaseMenu();
  void PhaseSlots(bool bNewGame);
  void Choose(int entry);
  void OpenSlotList(int phase);
  void StartNew(int slot);
  void OpenFileDialog(int caption, const std::string& folder, const std::vector<std::string>& patterns,
                      bool newestFirst = false);

  cScreenContext m_ctx;
  std::vector<int> m_aShown;
  int m_nMenuX = 0;
  int m_nBoxWidth = 0;
  bool m_bPictureMenu = false;
  std::vector<cSaveSlot> m_aSlots;
  cListScroll m_slotScroll;
  std::unique_ptr<cDialog> m_dialog;
  int m_nFrame = 0;
  int m_nMenuRow = 0;  // the title menu's row (the slot lists push their own cursor)
};

}  // namespace m4::screens

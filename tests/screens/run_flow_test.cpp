// The pause menu's entries per mode and the stage menus' cursor.
#include <gtest/gtest.h>

#include "data/system_data.h"
#include "input/input_state.h"
#include "screens/run_flow.h"
#include "stage/game_scene.h"

namespace m4::screens {
namespace {

struct cPauseCase {
  const char* name;
  int mode;
  bool optionsOn;
  bool cleared;
  bool retry, toMap;
};

TEST(RunFlowTest, PauseEntriesByModeOptionsAndClearedState) {
  const cPauseCase cases[] = {
      {"story, never cleared: quit and continue only", MODE_STORY, true, false, false, false},
      {"story, cleared, options on", MODE_STORY, true, true, true, true},
      {"story, cleared, options off", MODE_STORY, false, true, false, false},
      {"challenge, cleared", MODE_CHALLENGE, true, true, true, false},
      {"challenge, not cleared", MODE_CHALLENGE, true, false, false, false},
      {"free play", MODE_FREE, false, false, true, false},
      {"replay", MODE_REPLAY, false, false, true, false},
  };
  // Each row builds fresh system data and progress, so no switch or clear flag carries over from
  // the row before.
  for (const cPauseCase& c : cases) {
    SCOPED_TRACE(c.name);
    data::cSystemData sys;
    // One flag sets all three pause switches together, so "options off" turns off both story
    // switches and the challenge one.
    for (int f : {data::SYS_STORY_PAUSE_RETRY, data::SYS_STORY_PAUSE_TO_MAP, data::SYS_CHALLENGE_PAUSE_RETRY})
      sys.SetField(f, c.optionsOn ? 1 : 0);
    cGameProgress p;
    p.Reset(3);
    p.m_nMode = c.mode;
    p.m_nStage = 2;
    // The story flag for the current stage 2 and challenge entry 1 are set together, so one flag
    // serves the story and challenge rows alike.
    if (c.cleared) {
      p.m_Cleared[2] = 1;
      p.m_Challenges[1].m_nCleared = 1;
    }
    // Quit and continue are expected in every row, whatever the mode or switches.
    EXPECT_TRUE(PauseEntryShown(p, sys, stage::PAUSE_QUIT));
    EXPECT_TRUE(PauseEntryShown(p, sys, stage::PAUSE_CONTINUE));
    EXPECT_EQ(PauseEntryShown(p, sys, stage::PAUSE_RETRY), c.retry);
    EXPECT_EQ(PauseEntryShown(p, sys, stage::PAUSE_TO_MAP), c.toMap);
  }
}

// Step returns -1 while the cursor only moves, the row index on confirm, and kCancelled on cancel
// when its second argument allows it.
TEST(RunFlowTest, MenuCursorSkipsHiddenEntriesAndCancels) {
  const uint32_t up = input::PadWord(input::DIR_UP, 0), down = input::PadWord(input::DIR_DOWN, 0);
  const uint32_t confirm = input::PadWord(0, 1), cancel = input::PadWord(0, 2);
  cStageMenu m;
  // Retry (row 2) is hidden and the cursor opens on continue, row 1.
  m.Open({"quit", "continue", "retry", "map"}, {true, true, false, true}, stage::PAUSE_CONTINUE);
  EXPECT_EQ(m.Cursor(), 1);
  EXPECT_EQ(m.Step(down, true), -1);
  EXPECT_EQ(m.Cursor(), 3) << "the hidden retry is skipped";
  EXPECT_EQ(m.Step(down, true), -1);
  EXPECT_EQ(m.Cursor(), 0) << "wraps to the top";
  EXPECT_EQ(m.Step(up, true), -1);
  EXPECT_EQ(m.Cursor(), 3);
  EXPECT_EQ(m.Step(confirm, true), 3);
  EXPECT_EQ(m.Step(cancel, true), cStageMenu::kCancelled);
  EXPECT_EQ(m.Step(cancel, false), -1) << "the retry menu has no cancel";
}

}  // namespace
}  // namespace m4::screens

#pragma once
#include <cstdint>

#include "app/app.h"

namespace m4::app {

// Thread routine of thGame: one scene-manager frame per pass while the player is
// active; returns 1 on its quit message or when a frame cannot be shown.
std::uint32_t GameLoop(void* app);

// Runs a secondary frame loop (the freeze or ranking display) on `thread` while
// the calling game thread waits for it; afterwards a close that arrived in the
// meantime is passed on to the main window again.
void RunSubLoop(cApp& app, platform::cThread& thread, platform::cThread::Routine routine, void* arg);

// For sub-loop routines: true when the thread's quit message has arrived (other
// messages are dropped). Also parks the thread while it is suspended.
bool SubLoopQuitRequested();

// For sub-loop routines: while the player is inactive or closing, waits 1 ms and
// returns true (the pass shows no frame). After a close, `closingPasses` counts
// those waits and the loop posts itself the quit message should the close
// sequence's own not reach it.
bool SubLoopWaits(cApp& app, int& closingPasses);

}  // namespace m4::app

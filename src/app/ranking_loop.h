#pragma once
// thRanking: the ranking display's own frame loop while the stage waits.
#include <cstdint>
#include <functional>

#include "app/app.h"

namespace m4::app {

// Runs `frame` once per paced frame on thRanking, with the pad bits that went
// down on the loop's own copy of the pad, until it returns false or the thread
// is told to quit; the caller (the game thread) waits for it.
void RunRankingLoop(cApp& app, const std::function<bool(std::uint32_t pressedNow)>& frame);

}  // namespace m4::app

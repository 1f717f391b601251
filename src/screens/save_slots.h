#pragma once
// Story save slots: user_data\story\StoryNN.dat (slot 1 is "01"), the list the
// title and the world-map menu show, and saving with the time it was made.
//
// A slot whose file is damaged or of a newer version shows as unreadable: it
// cannot be continued, and it is written only when the player picks it.
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "data/play_status.h"
#include "screens/game_progress.h"
#include "screens/menu.h"

namespace m4::screens {

struct cScreenContext;

enum eSlotState : int { SLOT_EMPTY = 0, SLOT_USED = 1, SLOT_UNREADABLE = 2 };

struct cSaveSlot {
  eSlotState state = SLOT_EMPTY;
  std::tm saved{};  // when it was saved (used slots)
};

inline constexpr int kSlotListRows = 10;

// How many slots a project with save slots offers: two pages of the list.
inline constexpr int kStorySaveSlots = 20;
static_assert(kStorySaveSlots <= 99, "slot files are numbered with two digits");
// The project's slot count: System.dat field 12 only says whether story mode
// uses slots (0 starts a new game at once), so any other value gives the fixed count.
int SaveSlotCount(const cScreenContext& ctx);
std::filesystem::path StoryPath(int slot);  // slot 0-based
std::vector<cSaveSlot> ReadSlotList(const cScreenContext& ctx);
// The save file of slot `slot` as it is; false when it cannot be read.
bool ReadStoryFile(int slot, data::cPlayStatus& out);
// Loads slot `slot` into `out`; false (and `out` unchanged) when it cannot be read.
bool LoadStorySave(const cScreenContext& ctx, int slot, cGameProgress& out);
// Saves the run into `slot` with the current local time (atomically: a failed
// save says so in a box and keeps the old file). The slot becomes the run's
// save slot only when the save succeeded.
bool WriteStorySave(const cScreenContext& ctx, int slot, cGameProgress& progress);

// The save time kept in the record's 16 raw bytes (year, month, weekday, day,
// hour, minute, second, milliseconds as 16-bit words).
void StampSaveTime(data::cPlayStatus& image, const std::tm& when);
std::tm SaveTime(const data::cPlayStatus& image);

// The slot list: a 320-dot window of one 16-dot row per visible slot at (x, y).
void DrawSlotList(const cScreenContext& ctx, gfx::DDSURFACEDATA* surface, int x, int y,
                  const std::vector<cSaveSlot>& slots, const cListScroll& scroll, int frame);

}  // namespace m4::screens

/*
 * Reads, writes and lists the story save slots. Each slot maps to one file through StoryPath;
 * ReadSlotList probes every file to mark it empty, used or unreadable; LoadStorySave and
 * WriteStorySave convert between a slot's cPlayStatus record and the run's cGameProgress. The save
 * time is packed into the record's raw bytes by StampSaveTime and read back by SaveTime, which is
 * what the list's drawing shows.
 */
#include "screens/save_slots.h"

#include <algorithm>
#include <system_error>

#include "core/report_log.h"
#include "data/project_files.h"
#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/surface.h"
#include "screens/progress_ops.h"
#include "screens/screen_context.h"
#include "screens/window_frame.h"

namespace m4::screens {

namespace {

constexpr int kSlotListWidth = 320;
constexpr std::uint32_t kRowLineColour = 240;
constexpr int kSlotNumberX = 16;
constexpr int kSlotTimeX = 64;
// Words of the raw time block.
enum eTimeWord { TW_YEAR, TW_MONTH, TW_WEEKDAY, TW_DAY, TW_HOUR, TW_MINUTE, TW_SECOND, TW_MILLI };

void PutWord(data::cPlayStatus& p, int word, int value) {
  const auto v = static_cast<std::uint16_t>(std::clamp(value, 0, 0xFFFF));
  p.m_aRaw[2 * word] = static_cast<std::uint8_t>(v & 0xFF);
  p.m_aRaw[2 * word + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Reassembles the little-endian word that PutWord stored, so the result is always in 0..65535.
int GetWord(const data::cPlayStatus& p, int word) { return p.m_aRaw[2 * word] | (p.m_aRaw[2 * word + 1] << 8); }

}  // namespace

int SaveSlotCount(const cScreenContext& ctx) {
  return ctx.Field(data::SYS_STORY_SAVE_SLOTS) != 0 ? kStorySaveSlots : 0;
}

// Slots are 0-based here but the file numbering is 1-based, so slot 0 asks for file number 1.
std::filesystem::path StoryPath(int slot) { return data::ProjectFile(data::StorySavePath(slot + 1)); }

std::vector<cSaveSlot> ReadSlotList(const cScreenContext& ctx) {
  std::vector<cSaveSlot> slots(static_cast<std::size_t>(SaveSlotCount(ctx)));
  for (std::size_t i = 0; i < slots.size(); ++i) {
    std::error_code ec;
    // A missing file leaves the slot SLOT_EMPTY; when existence cannot be checked, ec is set,
    // exists returns false, and the slot also stays empty.
    if (!std::filesystem::exists(StoryPath(static_cast<int>(i)), ec)) continue;
    data::cPlayStatus save;
    if (ReadStoryFile(static_cast<int>(i), save)) {
      slots[i].state = SLOT_USED;
      slots[i].saved = SaveTime(save);
    } else {
      slots[i].state = SLOT_UNREADABLE;
    }
  }
  return slots;
}

bool ReadStoryFile(int slot, data::cPlayStatus& out) { return out.LoadFromFile(StoryPath(slot)); }

bool LoadStorySave(const cScreenContext& ctx, int slot, cGameProgress& out) {
  data::cPlayStatus save;
  if (!ReadStoryFile(slot, save)) return false;
  // With no system data the challenge-stage count is 0, and a negative field value is clamped to
  // 0.
  FromPlayStatus(save, out, ctx.system ? std::max(0, ctx.system->Field(data::SYS_CHALLENGE_STAGES)) : 0);
  return true;
}

bool WriteStorySave(const cScreenContext& ctx, int slot, cGameProgress& progress) {
  const std::filesystem::path path = StoryPath(slot);
  const int before = progress.m_nSaveSlot;
  // The slot is set before ToPlayStatus so that the written record names it as the run's slot; on
  // a failed write the previous slot is put back.
  progress.m_nSaveSlot = slot;
  data::cPlayStatus image;
  ToPlayStatus(progress, image);
  // With no clock service the zeroed tm is stamped, which stores year 1900, month 1, day 0.
  StampSaveTime(image, ctx.localTime ? ctx.localTime() : std::tm{});
  std::error_code ec;
  // A directory creation error is ignored here; it surfaces as a failed SaveToFile below.
  std::filesystem::create_directories(path.parent_path(), ec);
  if (!image.SaveToFile(path)) {
    progress.m_nSaveSlot = before;
    const std::string message = core::Format("%s の保存に失敗しました！", path.string().c_str());
    core::ReportLine(message);
    core::ErrorBox(message);
    return false;
  }
  return true;
}

void StampSaveTime(data::cPlayStatus& p, const std::tm& when) {
  PutWord(p, TW_YEAR, when.tm_year + 1900);
  PutWord(p, TW_MONTH, when.tm_mon + 1);
  PutWord(p, TW_WEEKDAY, when.tm_wday);
  PutWord(p, TW_DAY, when.tm_mday);
  PutWord(p, TW_HOUR, when.tm_hour);
  PutWord(p, TW_MINUTE, when.tm_min);
  PutWord(p, TW_SECOND, when.tm_sec);
  PutWord(p, TW_MILLI, 0);
}

// The milliseconds word is not read back, since std::tm has no field for it.
std::tm SaveTime(const data::cPlayStatus& p) {
  std::tm t{};
  t.tm_year = GetWord(p, TW_YEAR) - 1900;
  t.tm_mon = GetWord(p, TW_MONTH) - 1;
  t.tm_wday = GetWord(p, TW_WEEKDAY);
  t.tm_mday = GetWord(p, TW_DAY);
  t.tm_hour = GetWord(p, TW_HOUR);
  t.tm_min = GetWord(p, TW_MINUTE);
  t.tm_sec = GetWord(p, TW_SECOND);
  return t;
}

void DrawSlotList(const cScreenContext& ctx, gfx::DDSURFACEDATA* surface, int x, int y,
                  const std::vector<cSaveSlot>& slots, const cListScroll& scroll, int frame) {
  if (!surface) return;
  const int total = static_cast<int>(slots.size());
  // Rows shown are the ten of a page or what is left below the scroll top: with 20 slots and top
  // 15 that is 5 rows.
  const int visible = std::min(kSlotListRows, total - scroll.top);
  if (visible <= 0) return;
  const cDialogLook look = ctx.Look();
  DrawWindowFrame(look.window, surface, x, y, kSlotListWidth, kCellDots * visible);
  for (int i = 0; i < visible; ++i) {
    const int n = scroll.top + i;
    const int rowY = y + kCellDots * i;
    // Divider lines separate rows but none is drawn under the last one, which the window frame
    // closes.
    if (i + 1 < visible) gfx::DDFillRect(surface, x, rowY + kCellDots - 1, kSlotListWidth, 1, kRowLineColour);
    if (!ctx.font) continue;
    ctx.font->Draw(surface, x + kSlotNumberX, rowY, core::Format("%d", n + 1));
    const cSaveSlot& s = slots[static_cast<std::size_t>(n)];
    if (s.state == SLOT_USED)
      ctx.font->Draw(surface, x + kSlotTimeX, rowY,
                     core::Format("%04d/%02d/%02d %02d:%02d\n", s.saved.tm_year + 1900, s.saved.tm_mon + 1,
                                  s.saved.tm_mday, s.saved.tm_hour, s.saved.tm_min));
    else if (s.state == SLOT_UNREADABLE)
      ctx.font->Draw(surface, x + kSlotTimeX, rowY, "----/--/-- --:--");
  }
  // The cursor's row is the chosen index relative to the scroll top.
  DrawListCursor(look, surface, x, y + kCellDots * (scroll.index - scroll.top), frame);
}

}  // namespace m4::screens

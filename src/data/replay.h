#pragma once
// Replays (user_data\rpl4\*.rpl4_NNN): the stage as it was when play started,
// the hero's input of every frame as two run-length coded streams, and the
// play status at the start.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "data/play_status.h"
#include "data/record.h"
#include "data/stage.h"

namespace m4::data {

class cReplay : public tRecord<cReplay> {
 public:
  cReplay() { InitRecord(); }
  static const cRecordType& StaticType();

  // Empty streams, seed 0, playback at the start.
  void ResetToDefaults();
  // One played frame: the direction word and the button word.
  void Record(uint16_t w1, uint16_t w2);
  // The next frame's words; true (words untouched) once either stream is used up.
  bool Next(uint16_t& w1, uint16_t& w2);
  // Playback from the first frame again.
  void Rewind();
  // Every frame has been played: the next Next reports the end.
  bool Finished() const { return m_PosA.index >= m_ValuesA.size() || m_PosB.index >= m_ValuesB.size(); }

  int32_t m_nSeed = 0;
  std::vector<int16_t> m_ValuesA, m_ValuesB;
  std::vector<int32_t> m_RunsA, m_RunsB;

 private:
  struct cCursor {
    size_t index = 0;
    int64_t frame = 0;
  };
  cCursor m_PosA, m_PosB;
};

// A default replay name. `bExists` is set when every number up to " (999)" was
// taken and `path` names the last one tried, an existing file: the save may
// replace it only when the player chooses to.
struct cReplayPath {
  std::filesystem::path path;
  bool bExists = false;
};

// "<base>__YYYY__MM_DD__hh_mm.rpl4_904" in `folder`, made absolute; the base
// is `name` without folder and extension, plus "_cNNN_N" when the run entered
// the stage from the world map with start parameters. An existing name gets
// " (2)" ... " (999)" before the extension. An empty name gives an empty path.
[[nodiscard]] cReplayPath MakeReplayPath(const std::string& name, const cPlayStatus& status, const std::tm& now,
                                         const std::filesystem::path& folder);
// The same in user_data\rpl4\ of the project, at the local time now.
[[nodiscard]] cReplayPath MakeReplayPath(const std::string& name, const cPlayStatus& status);

// The stage settings come from `pristine`, its lists from `working`.
bool SaveReplay(const std::filesystem::path& path, const cStage& working, const cStage& pristine,
                const cPlayStatus& status, const cReplay& replay);
// The status record is read only from files of version 173 on. A file that
// does not read to its end, or whose stage's end marker is not intact, is
// refused and leaves the records as they were.
bool LoadReplay(const std::filesystem::path& path, cStage& working, cStage& pristine, cPlayStatus& status,
                cReplay& replay);

}  // namespace m4::data

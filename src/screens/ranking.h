#pragma once
// The ranking of a stage run: which genres take part, the places a stage end
// reaches, registration into the table file, and the table's drawing.
#include <array>
#include <filesystem>
#include <string>

#include "data/ranking.h"
#include "screens/window_frame.h"

namespace m4::data {
class cStage;
class cSystemData;
}  // namespace m4::data
namespace m4::gfx {
struct DDSURFACEDATA;
}

namespace m4::screens {

class cGameProgress;

// Registration modes of the option screen.
enum eRankMode : int {
  RANKMODE_MANUAL_TYPED = 0,
  RANKMODE_MANUAL_FIXED = 1,
  RANKMODE_AUTO_TYPED = 2,
  RANKMODE_AUTO_FIXED = 3,
};
inline bool RankModeAutomatic(int mode) { return mode == RANKMODE_AUTO_TYPED || mode == RANKMODE_AUTO_FIXED; }
inline bool RankModeTyped(int mode) { return mode == RANKMODE_MANUAL_TYPED || mode == RANKMODE_AUTO_TYPED; }
// Names hold at most three characters (a double-byte one counts once).
inline constexpr int kRankNameChars = 3;

// A genre takes part when the mode's genre flag and the stage's are both set.
bool GenreTakesPart(const data::cSystemData& sys, int mode, const data::cStage& stage, int genre);
int GenresTakingPart(const data::cSystemData& sys, int mode, const data::cStage& stage);

// The table file of the run's stage in its mode (empty path: the mode keeps none).
std::filesystem::path RankingPath(const cGameProgress& p);

// The stage end's ranking: the places reached and whether they were registered.
struct cStageRanking {
  data::cRankingTable table;
  std::filesystem::path path;
  std::array<int, data::kRankGenres> place{};
  std::array<int32_t, data::kRankGenres> value{};
  bool reached = false, registered = false;
  int genre = 0;  // the genre shown

  // Places of the values (score, time left, clear time, HP, SP) in the run's
  // table, for the genres taking part; the table is read from its file.
  void Compute(const cGameProgress& p, const data::cSystemData& sys, const data::cStage& stage,
               const std::array<int32_t, data::kRankGenres>& values);
  // The entries under `name` for every genre with a place, and the file
  // written; false when it could not be (the table still shows them).
  bool Register(const std::string& name);
  // The place reached in the genre shown (-1: none).
  int MarkedRow() const { return genre >= 0 && genre < data::kRankGenres ? place[static_cast<size_t>(genre)] : -1; }
};

// The next genre after `from` taking part and holding an entry (`from` when none).
int NextRankingGenre(const data::cRankingTable& t, const data::cSystemData& sys, int mode, const data::cStage& stage,
                     int from);

// The table a list screen shows for the stage under its cursor, read from its
// file once per stage (an unreadable file shows empty).
class cRankingPreview {
 public:
  const data::cRankingTable& Table(int mode, const std::string& stageFile, bool hasParams, int param1, int param2);
  // The next genre after `from` that the mode keeps and that holds entries
  // (`from` when none).
  int NextGenre(const data::cSystemData& sys, int mode, int from) const;
  // Two or more genres kept by the mode.
  static bool Several(const data::cSystemData& sys, int mode);

 private:
  std::string m_name = "\n";  // no file read yet
  data::cRankingTable m_table;
};

// A 270 x 350 window at (x + 1, y + 1): the title with the genre's name, one
// 16-dot row per place (number, name, value; clear time as minutes, seconds
// and hundredths), the genre switch line when several genres take part, and
// the marker before `markedRow`. The title's own words follow `english`.
void DrawRanking(const cWindowStyle& style, gfx::DDSURFACEDATA* accessory, gfx::DDSURFACEDATA* surface, int x, int y,
                 const data::cRankingTable& t, int genre, int markedRow, const data::cSystemData& sys,
                 bool severalGenres, bool english);

}  // namespace m4::screens

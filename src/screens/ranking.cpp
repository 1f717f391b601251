/*
 * Decides which ranking genres count for a stage in a mode, finds and registers the places a stage
 * end reaches, and draws one genre's table. cStageRanking::Compute reads the run's table file and
 * fills place and genre, and Register then inserts the entries and writes that same path, so
 * Compute has to run first. cRankingPreview keeps one table, keyed by its file name, for list
 * screens, and DrawRanking paints any table in a fixed window.
 */
#include "screens/ranking.h"

#include <algorithm>
#include <cstdio>

#include "data/project_files.h"
#include "data/stage.h"
#include "data/system_data.h"
#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/surface.h"
#include "platform/text_encoding.h"
#include "screens/game_progress.h"
#include "screens/own_texts.h"

namespace m4::screens {

namespace {

constexpr int kWindowW = 270, kWindowH = 350;
constexpr int kRankingRowDots = 16;
constexpr int kNumberX = 16, kNameX = 64, kTimeX = 144;
constexpr int kValueCells = 8;  // a value's last digit ends after this many cells
constexpr int kSwitchY = 336, kSwitchCentre = 136;
constexpr int kMarkerX = 16, kMarkerY = 48;
// System texts: the genres' titles and the genre switch line.
constexpr int kTextGenreFirst = 5;
constexpr int kTextGenreSwitch = 25;

// An index outside the system text list gives an empty string, so a missing title or switch line
// draws as nothing.
std::string SysText(const data::cSystemData& sys, int n) {
  return n >= 0 && static_cast<size_t>(n) < sys.m_Texts.size() ? sys.m_Texts[static_cast<size_t>(n)] : std::string();
}

// Counts the characters of v in decimal, minus sign included: 0 gives 1, 12345 gives 5, -7 gives
// 2.
int Digits(int32_t v) {
  char text[16];
  return std::snprintf(text, sizeof text, "%d", v);
}

}  // namespace

// A flag list shorter than the genre index makes the genre not take part instead of reading past
// the list.
bool GenreTakesPart(const data::cSystemData& sys, int mode, const data::cStage& stage, int genre) {
  if (mode < 0 || static_cast<size_t>(mode) >= sys.m_Ranking.size() || genre < 0) return false;
  const auto& modeFlags = sys.m_Ranking[static_cast<size_t>(mode)].m_Genres;
  const auto g = static_cast<size_t>(genre);
  return g < modeFlags.size() && modeFlags[g] != 0 && g < stage.m_Ranking.size() && stage.m_Ranking[g] != 0;
}

int GenresTakingPart(const data::cSystemData& sys, int mode, const data::cStage& stage) {
  int n = 0;
  for (int g = 0; g < data::kRankGenres; ++g) n += GenreTakesPart(sys, mode, stage, g) ? 1 : 0;
  return n;
}

// An empty name from RankingFileName becomes an empty path, which callers test to mean the mode
// keeps no table.
std::filesystem::path RankingPath(const cGameProgress& p) {
  const std::string name =
      data::RankingFileName(p.m_nMode, p.m_strStageFile, p.m_nHasParams != 0, p.m_nParam1, p.m_nParam2);
  return name.empty() ? std::filesystem::path() : data::ProjectFile(name);
}

void cStageRanking::Compute(const cGameProgress& p, const data::cSystemData& sys, const data::cStage& stage,
                            const std::array<int32_t, data::kRankGenres>& values) {
  // Everything is reset first, so an early return on an empty path leaves no place reached and
  // nothing registered.
  place.fill(data::kNoPlace);
  value = values;
  reached = registered = false;
  path = RankingPath(p);
  if (path.empty()) return;
  data::LoadRanking(path, table);
  // genre ends as the first genre that reached a place, else the first taking part, else 0.
  // Example: genres 0 and 2 take part and only 2 reaches a place; genre becomes 0 at g = 0, then 2
  // at g = 2 because reached was still false.
  genre = -1;
  for (int g = 0; g < data::kRankGenres; ++g) {
    if (!GenreTakesPart(sys, p.m_nMode, stage, g)) continue;
    if (genre < 0) genre = g;
    place[static_cast<size_t>(g)] = table.FindPlace(g, values[static_cast<size_t>(g)]);
    if (place[static_cast<size_t>(g)] != data::kNoPlace) {
      if (!reached) genre = g;
      reached = true;
    }
  }
  if (genre < 0) genre = 0;
}

// Only genres whose place is not kNoPlace get an entry. registered is set even when the write
// fails, so registration is not offered again.
bool cStageRanking::Register(const std::string& name) {
  for (int g = 0; g < data::kRankGenres; ++g)
    if (place[static_cast<size_t>(g)] != data::kNoPlace)
      table.InsertEntry(g, place[static_cast<size_t>(g)], name, value[static_cast<size_t>(g)]);
  registered = true;
  return !path.empty() && data::SaveRanking(path, table);
}

int NextRankingGenre(const data::cRankingTable& t, const data::cSystemData& sys, int mode, const data::cStage& stage,
                     int from) {
  // Tries each genre after from, wrapping round, with from itself last; with five genres and from
  // = 3 the order is 4, 0, 1, 2, 3.
  for (int k = 1; k <= data::kRankGenres; ++k) {
    const int g = (from + k) % data::kRankGenres;
    if (GenreTakesPart(sys, mode, stage, g) && t.Used(g) > 0) return g;
  }
  return from;
}

const data::cRankingTable& cRankingPreview::Table(int mode, const std::string& stageFile, bool hasParams, int param1,
                                                  int param2) {
  // The file is read again only when the name differs from the cached one; the cache starts marked
  // as no file read yet.
  const std::string name = data::RankingFileName(mode, stageFile, hasParams, param1, param2);
  if (name != m_name) {
    m_name = name;
    if (name.empty())
      m_table.Reset();
    else
      data::LoadRanking(data::ProjectFile(name), m_table);
  }
  return m_table;
}

namespace {
// Only the mode's own flags count here, not a stage's; a negative genre turns into a huge index
// and fails the size check.
bool ModeKeeps(const data::cSystemData& sys, int mode, int genre) {
  if (mode < 0 || static_cast<size_t>(mode) >= sys.m_Ranking.size()) return false;
  const auto& flags = sys.m_Ranking[static_cast<size_t>(mode)].m_Genres;
  return static_cast<size_t>(genre) < flags.size() && flags[static_cast<size_t>(genre)] != 0;
}
}  // namespace

int cRankingPreview::NextGenre(const data::cSystemData& sys, int mode, int from) const {
  for (int k = 1; k <= data::kRankGenres; ++k) {
    // The double modulo keeps g inside 0..kRankGenres-1 even for a negative from: from = -3 with
    // five genres gives 3 on the first step.
    const int g = ((from + k) % data::kRankGenres + data::kRankGenres) % data::kRankGenres;
    if (ModeKeeps(sys, mode, g) && m_table.Used(g) > 0) return g;
  }
  return from;
}

bool cRankingPreview::Several(const data::cSystemData& sys, int mode) {
  int n = 0;
  for (int g = 0; g < data::kRankGenres; ++g) n += ModeKeeps(sys, mode, g) ? 1 : 0;
  return n >= 2;
}

void DrawRanking(const cWindowStyle& style, gfx::DDSURFACEDATA* accessory, gfx::DDSURFACEDATA* surface, int x, int y,
                 const data::cRankingTable& t, int genre, int markedRow, const data::cSystemData& sys,
                 bool severalGenres, bool english) {
  // A genre outside the table's list draws nothing, not even the frame.
  if (!surface || genre < 0 || genre >= static_cast<int>(t.m_Genres.size())) return;
  DrawWindowFrame(style, surface, x + 1, y + 1, kWindowW, kWindowH);
  gfx::cFont* font = style.font;
  if (font) {
    // Names and numbers are drawn as typed, without the font's special pictures.
    const bool special = font->Settings().bSpecialChars;
    font->SetSpecialChars(false);
    char title[160];
    std::snprintf(title, sizeof title, OwnTextSjis(TXT_RANKING_TITLE, english).c_str(),
                  SysText(sys, kTextGenreFirst + genre).c_str());
    font->Draw(surface, x, y, title);
    const auto& places = t.m_Genres[static_cast<size_t>(genre)].m_Places;
    // Values are right-aligned on the width of the first place's value, one 16-dot cell per digit.
    // Example: top value 12345 (5 digits), row value 980 (3 digits): drawn at x + 16 * (8 + 5 - 3)
    // = x + 160.
    const int firstDigits = !places.empty() && places[0].m_nUsed ? Digits(places[0].m_nValue) : 1;
    // Unused places leave their row empty, so each place keeps its own row; places beyond
    // kRankPlaces are not drawn.
    for (int i = 0; i < static_cast<int>(places.size()) && i < data::kRankPlaces; ++i) {
      const data::cRankEntry& e = places[static_cast<size_t>(i)];
      if (!e.m_nUsed) continue;
      const int rowY = y + kRankingRowDots * (i + 1);
      font->Draw(surface, x + kNumberX, rowY, std::to_string(i + 1));
      font->Draw(surface, x + kNameX, rowY, e.m_strName);
      if (genre == data::RANK_CLEAR_TIME) {
        font->Draw(surface, x + kTimeX, rowY, data::ClearTimeText(e.m_nValue));
      } else {
        const int at = x + kRankingRowDots * (kValueCells + firstDigits - Digits(e.m_nValue));
        font->Draw(surface, at, rowY, std::to_string(e.m_nValue));
      }
    }
    if (severalGenres) {
      const std::string line = SysText(sys, kTextGenreSwitch);
      int w = 0, h = 0;
      font->Measure(line, w, h);
      font->Draw(surface, x + kSwitchCentre - w / 2, y + kSwitchY, line);
    }
    font->SetSpecialChars(special);
  }
  // The marker is drawn even without a font, covering the first cell of the marked row with the
  // accessory picture's cell at (kMarkerX, kMarkerY).
  if (markedRow >= 0 && markedRow < data::kRankPlaces && accessory && accessory->lpPixels)
    gfx::DDBlt(surface, x, y + kRankingRowDots * (markedRow + 1), kRankingRowDots, kRankingRowDots, accessory, kMarkerX, kMarkerY,
               gfx::DDBLT_KEYSRC);
}

}  // namespace m4::screens

/*
 * Keeps a replay as a seed and two run-length coded word streams, and stores it in one file
 * together with the stage and the play status. Record adds one frame to both streams and lengthens
 * the last run when the word repeats. Next walks the streams with one cursor each, and Rewind or
 * ResetToDefaults puts both cursors back at the start. MakeReplayPath picks a free, time-stamped
 * file name. SaveReplay and LoadReplay write and read stage, replay and status in that fixed
 * order.
 */
#include "data/replay.h"

#include <cstdio>

#include "data/project_files.h"

namespace m4::data {

const cRecordType& cReplay::StaticType() {
  // The cursors are not fields of the record type, so a saved replay keeps only the seed and the
  // four streams.
  static const cRecordType t = MakeType<cReplay>("Replay",
      {Num("seed", M4_AT(cReplay, m_nSeed)), Section("valuesA", M4_AT(cReplay, m_ValuesA)),
       Section("valuesB", M4_AT(cReplay, m_ValuesB)), Section("runsA", M4_AT(cReplay, m_RunsA)),
       Section("runsB", M4_AT(cReplay, m_RunsB))});
  return t;
}

void cReplay::ResetToDefaults() {
  cDataRecord::ResetToDefaults();
  m_ValuesA.clear();
  m_ValuesB.clear();
  m_RunsA.clear();
  m_RunsB.clear();
  // The cursors go back to the start so that frames recorded after the reset play from the first
  // one.
  Rewind();
}

void cReplay::Rewind() { m_PosA = m_PosB = cCursor{}; }

namespace {

// Example: the words 5, 5, 7 give values {5, 7} and runs {2, 1}. The word goes in as int16_t by a
// plain cast and comes back by one in Next, so every 16-bit pattern is kept.
void Append(std::vector<int16_t>& values, std::vector<int32_t>& runs, uint16_t word) {
  const auto v = static_cast<int16_t>(word);
  // A loaded file may hold fewer run lengths than values: count from a fresh run then.
  if (!values.empty() && values.back() == v && runs.size() == values.size() && runs.back() < INT32_MAX) {
    ++runs.back();
    return;
  }
  // Pads the run lengths missing for earlier values with 1, or cuts extra ones, so the new run
  // lands at the same index as its value.
  runs.resize(values.size(), 1);
  values.push_back(v);
  runs.push_back(1);
}

}  // namespace

void cReplay::Record(uint16_t w1, uint16_t w2) {
  Append(m_ValuesA, m_RunsA, w1);
  Append(m_ValuesB, m_RunsB, w2);
}

bool cReplay::Next(uint16_t& w1, uint16_t& w2) {
  // Either stream used up ends playback even while the other still has frames.
  if (m_PosA.index >= m_ValuesA.size() || m_PosB.index >= m_ValuesB.size()) return true;
  w1 = static_cast<uint16_t>(m_ValuesA[m_PosA.index]);
  w2 = static_cast<uint16_t>(m_ValuesB[m_PosB.index]);
  // A missing or non-positive run length (a damaged file) lasts one frame.
  auto step = [](cCursor& c, const std::vector<int32_t>& runs) {
    const int64_t run = c.index < runs.size() ? runs[c.index] : 1;
    // The frame counts up within a run and resets to 0 when the index moves on. Example: with runs
    // {2, 1}, value 0 comes out on two calls, value 1 on one call, and the fourth call reports the
    // end.
    if (++c.frame >= run) c.frame = 0, ++c.index;
  };
  step(m_PosA, m_RunsA);
  step(m_PosB, m_RunsB);
  return false;
}

cReplayPath MakeReplayPath(const std::string& name, const cPlayStatus& status, const std::tm& now,
                           const std::filesystem::path& folder) {
  constexpr int kLastNumber = 999;
  cReplayPath out;
  if (name.empty()) return out;
  // stem drops the folder and the last extension; the cut below also drops a backslash folder that
  // stem leaves in place.
  std::string base = std::filesystem::path(name).stem().string();
  // A typed name may carry Windows separators too.
  if (size_t cut = base.find_last_of("\\/"); cut != std::string::npos) base = base.substr(cut + 1);
  // Example: fields 7 and 8 of 5 and 2 add "_c005_2".
  if (status.Field(6)) {
    char params[48];
    std::snprintf(params, sizeof params, "_c%03d_%d", status.Field(7), status.Field(8));
    base += params;
  }
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "__%04d__%02d_%02d__%02d_%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                now.tm_hour, now.tm_min);
  const std::string ext = "rpl4_" + std::to_string(DATA_VERSION);
  std::filesystem::path candidate = folder / (base + stamp + "." + ext);
  std::error_code ec;
  out.bExists = std::filesystem::exists(candidate, ec);
  // The loop stops at the first free number; when all are taken, bExists stays true and the
  // candidate is the " (999)" name.
  for (int n = 2; out.bExists && n <= kLastNumber; ++n) {
    candidate = folder / (base + stamp + " (" + std::to_string(n) + ")." + ext);
    out.bExists = std::filesystem::exists(candidate, ec);
  }
  // If the path cannot be made absolute, the relative candidate is returned.
  out.path = std::filesystem::absolute(candidate, ec);
  if (ec) out.path = candidate;
  return out;
}

cReplayPath MakeReplayPath(const std::string& name, const cPlayStatus& status) {
  const std::time_t t = std::time(nullptr);
  std::tm now{};
  // localtime_r writes into the local tm, not into a shared buffer.
  localtime_r(&t, &now);
  return MakeReplayPath(name, status, now, ProjectFile(Paths().replayFolder));
}

bool SaveReplay(const std::filesystem::path& path, const cStage& working, const cStage& pristine,
                const cPlayStatus& status, const cReplay& replay) {
  auto file = OpenDataFileForWrite(path);
  if (!file) return false;
  cStage stage;
  // CopySettingsFrom empties the lists, which are then taken from the working stage: the file
  // holds the pristine settings with the current lists.
  stage.CopySettingsFrom(pristine);
  stage.m_Blocks = working.m_Blocks;
  stage.m_Charas = working.m_Charas;
  stage.m_Items = working.m_Items;
  stage.m_PlacedBlocks = working.m_PlacedBlocks;
  stage.m_PlacedCharas = working.m_PlacedCharas;
  stage.m_PlacedItems = working.m_PlacedItems;
  // Save runs Validate on this copy when m_bCheckOnSave is set, so working and pristine are left
  // untouched.
  stage.Save(*file);
  // The records are written from local copies, in the order stage, replay, status that LoadReplay
  // reads.
  cReplay r = replay;
  r.Save(*file);
  cPlayStatus s = status;
  s.Save(*file);
  return CloseDataFile(file);
}

bool LoadReplay(const std::filesystem::path& path, cStage& working, cStage& pristine, cPlayStatus& status,
                cReplay& replay) {
  auto file = OpenDataFileForRead(path);
  if (!file) return false;
  // Read into fresh records: a damaged file leaves the caller's as they were.
  cStage stage;
  stage.Load(*file);
  // The stage inside must be whole: its end marker read where it belongs.
  if (file->Ok() && !StageEndMarkerIntact(file->Version(), stage.m_nEndMarker)) file->Fail("the stage inside is damaged");
  cReplay r;
  r.Load(*file);
  cPlayStatus s = status;
  // Files of version 172 or older hold no status, and s keeps the caller's status.
  if (file->Version() > 172) s.Load(*file);
  const bool ok = CloseDataFile(file);
  if (!ok) return false;
  working = std::move(stage);
  // pristine takes the loaded settings with its six lists emptied.
  pristine.CopySettingsFrom(working);
  replay = std::move(r);
  status = std::move(s);
  return true;
}

}  // namespace m4::data

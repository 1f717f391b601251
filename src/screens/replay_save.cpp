/*
 * Lets the player save this attempt's or the previous attempt's replay from inside a stage with F1
 * or F2. InstallReplaySaving shares one cSaveState between two scene hooks: replayKeys runs each
 * frame, opens or steps a name dialog or a failure notice and reports whether one holds the stage,
 * and drawHeld paints whichever is open. The typed name goes through ReplayPathForName, and both
 * stage copies, the recorder's status and its recording are written there.
 */
#include "screens/replay_save.h"

#include <chrono>
#include <ctime>
#include <memory>

#include "core/report_log.h"
#include "data/project_files.h"
#include "data/replay.h"
#include "data/system_data.h"
#include "gfx/surface.h"
#include "input/input_keys.h"
#include "platform/text_encoding.h"
#include "screens/dialog.h"
#include "screens/own_texts.h"
#include "screens/run_flow.h"
#include "stage/game_scene.h"

namespace m4::screens {

namespace {

constexpr int kReplayNameBytes = 200;
constexpr int kNoticeCentreX = 320, kNoticeY = 224;
constexpr int kReplayAccessoryEntry = 50;

struct cSaveState {
  cRunContext ctx;
  int buzzCountdown = 0;
  std::unique_ptr<cReplaySaveDialog> nameField;
  std::unique_ptr<cNoticeBox> notice;
  // Points into the scene's replay deck from the frame the dialog opens until Save uses it when
  // the dialog closes.
  const stage::cReplayTake* take = nullptr;  // the recorder being saved
  // defaultName ends as the CP932 file name shown in the field; leaving it unchanged saves to
  // defaultPath.
  std::string defaultName;
  std::filesystem::path defaultPath;
};

// Entries missing from the surface list leave the look's picture or accessory unset.
cDialogLook Look(const cRunContext& ctx) {
  cDialogLook look;
  look.window.font = ctx.font;
  look.english = ctx.english;
  if (ctx.surfaces) {
    if (static_cast<size_t>(kSurfaceWindow) < ctx.surfaces->size()) look.window.picture = &(*ctx.surfaces)[kSurfaceWindow];
    if (static_cast<size_t>(kReplayAccessoryEntry) < ctx.surfaces->size()) look.accessory = &(*ctx.surfaces)[kReplayAccessoryEntry];
  }
  return look;
}

// The replays already saved, newest first, each with the date it was written.
std::vector<cReplayRow> SavedReplays() {
  std::string folder = data::Paths().replayFolder;
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  std::vector<std::string> files = ListProjectFiles(folder, {".rpl4_"});
  // The times that ordered the rows also date them.
  const std::vector<std::filesystem::file_time_type> times = SortNewestFirst(files);
  std::vector<cReplayRow> rows;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string& f = files[i];
    cReplayRow row;
    const auto written = times[i];
    // A time equal to file_time_type::min() leaves the row's date empty; otherwise it is turned
    // into local time to the minute.
    if (written != std::filesystem::file_time_type::min()) {
      const std::time_t t = std::chrono::system_clock::to_time_t(
          std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
      std::tm local{};
      localtime_r(&t, &local);
      // tm_year counts from 1900 and tm_mon from 0, hence the additions.
      row.date = core::Format("%04d/%02d/%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                              local.tm_hour, local.tm_min);
    }
    row.file = std::move(f);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The stage name a saved replay holds (Shift-JIS); a replay that does not
// load shows none.
std::string ReplayStageName(const std::string& file) {
  // The whole replay is loaded into throwaway copies; only the pristine stage's name is kept.
  data::cStage working, pristine;
  data::cPlayStatus status;
  data::cReplay replay;
  if (!data::LoadReplay(data::ProjectFile(file), working, pristine, status, replay)) return {};
  return pristine.m_strName;
}

bool Save(cSaveState& st, stage::cGameScene& s, const std::filesystem::path& path) {
  const stage::cGameSceneSource& src = s.Source();
  // With either stage copy or the recorder missing, nothing is written and the caller shows the
  // failure notice.
  if (!src.working || !src.pristine || !st.take) return false;
  std::error_code ec;
  // A failure to create the folder is not reported here; only SaveReplay's result counts.
  std::filesystem::create_directories(path.parent_path(), ec);
  return data::SaveReplay(path, *src.working, *src.pristine, st.take->status, st.take->replay);
}

// One frame of the keys; true while a dialog holds the stage.
bool ReplayKeys(cSaveState& st, stage::cGameScene& s) {
  // The scene's frozen pad is read, when there is one, instead of the live pad.
  input::cInputState& pad = s.m_pFrozenPad ? *s.m_pFrozenPad : *st.ctx.pad;
  if (st.notice) {
    // The notice blocks everything else until it closes; the input of its closing frame is then
    // consumed.
    if (st.notice->Frame(pad, nullptr) == DLG_OPEN) return true;
    st.notice.reset();
    s.ConsumeInput();
    return false;
  }
  if (st.nameField) {
    const eDialogResult r = st.nameField->Frame(pad, nullptr);
    if (r == DLG_OPEN) return true;
    // Only a chosen name saves; a cancelled dialog just closes.
    if (r == DLG_CHOSEN) {
      const std::filesystem::path path = ReplayPathForName(st.nameField->Name(), st.defaultName, st.defaultPath);
      // A replay that cannot be written says so; the game goes on as it was.
      if (!Save(st, s, path)) {
        const std::string text = core::Format(OwnText(TXT_SAVE_FAILED, st.ctx.english), data::PathForMessage(path).c_str());
        core::ReportLine(text);
        st.notice = std::make_unique<cNoticeBox>(Look(st.ctx), platform::Utf8ToCp932(text), kNoticeCentreX, kNoticeY);
      }
    }
    st.nameField.reset();
    s.ConsumeInput();
    // True only when a failure notice has just opened, so the stage stays held for it.
    return st.notice != nullptr;
  }
  // The countdown runs only on frames that get this far, spacing the buzzer kReplayBuzzFrames
  // frames apart while an empty recorder's key is held.
  if (st.buzzCountdown > 0) --st.buzzCountdown;
  stage::cReplayDeck* deck = s.Source().replays;
  if (!deck || !s.Source().recordReplays) return false;
  const bool f1 = pad.FunctionKeyHeld(input::FKEY_F1), f2 = pad.FunctionKeyHeld(input::FKEY_F2);
  if (!f1 && !f2) return false;
  // F1 wins when both keys are held.
  const stage::cReplayTake& take = f1 ? deck->current : deck->previous;
  // A recorder with one frame or none has nothing to save and buzzes instead.
  if (take.Frames() <= 1) {
    if (st.buzzCountdown == 0) {
      s.World().PlaySound(SE_BUZZER);
      st.buzzCountdown = kReplayBuzzFrames;
    }
    return false;
  }
  // A held key opens the dialog once; it has to go down again for the next.
  if (!pad.FunctionKeyPressed(f1 ? input::FKEY_F1 : input::FKEY_F2)) return false;
  s.World().PlaySound(SE_CONFIRM);
  st.take = &take;
  st.defaultName = DefaultReplayName(st.ctx.progress ? st.ctx.progress->m_strStageFile : std::string());
  st.defaultPath = data::MakeReplayPath(st.defaultName, take.status).path;
  const std::string shown = platform::Utf8ToCp932(data::PathForMessage(st.defaultPath.filename()));
  // The default is replaced by the shown file name, so an untouched field maps back to defaultPath
  // in ReplayPathForName.
  st.defaultName = shown;
  const std::string defaultName = st.defaultName;
  const std::filesystem::path defaultPath = st.defaultPath;
  st.nameField = std::make_unique<cReplaySaveDialog>(
      Look(st.ctx), OwnTextSjis(TXT_SAVE_REPLAY, st.ctx.english), SavedReplays(), shown, kReplayNameBytes,
      [defaultName, defaultPath](const std::string& name) {
        std::error_code ec;
        return std::filesystem::exists(ReplayPathForName(name, defaultName, defaultPath), ec);
      },
      &ReplayStageName);
  return true;
}

}  // namespace

// The cuts are made on UTF-8, where a backslash byte cannot be the second byte of a double-byte
// CP932 character. Example: a stage file stage\first.stg gives first; a name that ends up empty,
// such as .stg, gives replay.
std::string DefaultReplayName(const std::string& stageFile) {
  std::string utf8 = platform::Cp932ToUtf8(stageFile);
  if (const size_t cut = utf8.find_last_of("\\/"); cut != std::string::npos) utf8 = utf8.substr(cut + 1);
  if (const size_t dot = utf8.find_last_of('.'); dot != std::string::npos) utf8 = utf8.substr(0, dot);
  return utf8.empty() ? std::string("replay") : utf8;
}

std::filesystem::path ReplayPathForName(const std::string& typedCp932, const std::string& defaultName,
                                        const std::filesystem::path& defaultPath) {
  // An empty field also saves to the default path.
  if (typedCp932 == defaultName || typedCp932.empty()) return defaultPath;
  std::string name = platform::Cp932ToUtf8(typedCp932);
  // Only a name: folders typed into it are left out.
  if (const size_t cut = name.find_last_of("\\/"); cut != std::string::npos) name = name.substr(cut + 1);
  const std::string ext = ".rpl4_" + std::to_string(data::DATA_VERSION);
  // The versioned extension is added only when the name does not already end with it, so run
  // becomes run plus the extension and a name already ending with it stays as typed.
  if (name.size() < ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) name += ext;
  // The file always goes into the replay folder, whatever folder the typed name held.
  return data::ProjectFile(data::Paths().replayFolder) / name;
}

void InstallReplaySaving(stage::cGameScene& scene, const cRunContext& ctx) {
  // Nothing is installed without a pad or system data, or when the project turns replays off.
  if (!ctx.pad || !ctx.system || !ctx.system->Field(data::SYS_REPLAYS)) return;
  // Both hooks hold the state through shared_ptr, so it lasts as long as the scene keeps either
  // hook.
  auto st = std::make_shared<cSaveState>();
  st->ctx = ctx;
  scene.m_run.replayKeys = [st](stage::cGameScene& s) { return ReplayKeys(*st, s); };
  scene.m_run.drawHeld = [st](stage::cGameScene&) {
    gfx::DDSURFACEDATA* back = gfx::DDBackBuffer();
    // Painted in this order, the notice lies over the name field.
    if (st->nameField) st->nameField->Paint(back);
    if (st->notice) st->notice->Paint(back);
  };
}

}  // namespace m4::screens

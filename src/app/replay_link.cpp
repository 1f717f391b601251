/*
 * Connects replay files to the running app: it loads one into the run's stage and playback, saves
 * a recorded attempt, and carries out --verify-replay and --save-replay. StartReplayVerification
 * runs at start-up to load the replay and point the scenes straight at a replay game.
 * LinkReplayVerification then wraps each new game scene's hooks, so that frames are counted and
 * the first end of the replay stops the run. FinishReplayCommands runs after the run, prints the
 * result kept in app.verify, and saves app.replays.current.
 */
#include "app/replay_link.h"

#include <cinttypes>
#include <cstdio>

#include "core/custom_messages.h"
#include "core/report_log.h"
#include "data/data_file.h"
#include "platform/platform.h"
#include "screens/game_progress.h"
#include "screens/own_texts.h"
#include "stage/stage_runner.h"

namespace m4::app {


bool LoadReplayForPlay(cApp& app, const std::filesystem::path& file, std::string& error) {
  data::cStage working, pristine;
  data::cPlayStatus status;
  data::cReplay replay;
  const bool english = app.ini.IsEnglish();
  // Everything loads into locals first, so a failed load or a stage without a hero leaves the
  // app's stage and playback as they were.
  if (!data::LoadReplay(file, working, pristine, status, replay)) {
    error = english ? core::Format(screens::OwnText(screens::TXT_LOAD_FAILED, true), data::PathForMessage(file).c_str())
                    : data::LoadFailureText(file);
    return false;
  }
  const int hero = working.FindHero();
  if (hero < 0) {
    error = screens::OwnText(screens::TXT_NO_HERO, english);
    return false;
  }
  // The hero entry is copied before `working` is moved away below; `hero` is known to be
  // non-negative here.
  app.stage.startHero = working.m_PlacedCharas[static_cast<size_t>(hero)];
  app.stage.working = std::move(working);
  app.stage.pristine = std::move(pristine);
  app.stage.currentPath = file;
  app.replays.playback.replay = std::move(replay);
  app.replays.playback.status = std::move(status);
  return true;
}

bool SaveReplayTake(cApp& app, const stage::cReplayTake& take, const std::filesystem::path& file) {
  std::error_code ec;
  // A failure to make the folder is ignored here; SaveReplay's own result then shows it.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  return data::SaveReplay(file, app.stage.working, app.stage.pristine, take.status, take.replay);
}

bool StartReplayVerification(cApp& app) {
  // Without --verify-replay nothing happens and start-up goes on.
  if (app.cmd.verifyReplay.empty()) return true;
  std::string error;
  if (!LoadReplayForPlay(app, app.cmd.verifyReplay, error)) {
    core::ReportLine(error);
    app.startFailure = error;
    return false;
  }
  // The run starts directly in replay mode with the game scene current and the title as the
  // previous scene.
  app.bDirectStart = true;
  app.progress.m_bDirectPlay = true;
  app.progress.m_nMode = screens::MODE_REPLAY;
  app.scenes.m_nGameMode = screens::MODE_REPLAY;
  app.scenes.m_nCurrentKind = core::SCENE_GAME;
  app.scenes.m_nPreviousKind = core::SCENE_TITLE;
  return true;
}

void LinkReplayVerification(cApp& app, stage::cGameScene& scene) {
  if (app.cmd.verifyReplay.empty()) return;
  // Shared by both hooks: it marks the verification ended, sets the frame-limit flag and asks the
  // main thread to close at once.
  auto finish = [](cApp& a) {
    a.verify.ended = true;
    a.frameLimitReached = true;
    platform::PostToMain(core::WM_M4_CLOSE_NOW);
  };
  // The picture of a frame is whole only once the frame has ended (the back
  // buffer is handed over between frames).
  scene.m_afterFrame = [a = &app, after = scene.m_afterFrame, finish](stage::cGameScene& s) {
    if (after) after(s);
    cVerifyResult& v = a->verify;
    if (v.ended) return;
    ++v.frames;
    // `pending` means a non-input end was met during this frame; the hash is taken now that the
    // frame is whole, and then the run stops.
    if (v.pending) {
      v.hash = stage::HashBackBuffer();
      finish(*a);
    } else if (a->replays.playback.replay.Finished() && v.lastFrames == 0) {
      v.lastFrames = v.frames;
      v.lastHash = stage::HashBackBuffer();
    }
  };
  scene.m_replayEnded = [a = &app, finish](stage::cGameScene& s, int end) {
    cVerifyResult& v = a->verify;
    // Only the first end counts.
    if (v.ended || v.pending) return;
    v.outcome = end;
    // The stage's score is not yet in the run's at any end.
    v.score = a->progress.m_nRunScore + s.World().m_nStageScore;
    // An input end arrives one frame late, so the count and hash saved when the input ran out are
    // reported; any other end waits through `pending` for the current frame to finish.
    if (end == stage::REPLAY_END_INPUT) {
      // Met as the frame after the last words begins: that frame is the last.
      v.frames = v.lastFrames;
      v.hash = v.lastHash;
      finish(*a);
    } else {
      v.pending = true;
    }
  };
}

bool FinishReplayCommands(cApp& app) {
  bool ok = true;
  if (!app.cmd.verifyReplay.empty()) {
    cVerifyResult& v = app.verify;
    // Not ended means the run stopped before the replay did: the outcome is a timeout and the
    // score is the run's alone.
    if (!v.ended) {
      // The frame limit came first.
      v.outcome = stage::REPLAY_END_TIMEOUT;
      v.score = app.progress.m_nRunScore;
      v.hash = stage::HashBackBuffer();
    }
    // One JSON object on one line, with the hash as 16 zero-padded lowercase hex digits.
    std::printf("{\"frames\":%lld,\"outcome\":\"%s\",\"score\":%d,\"hash\":\"%016" PRIx64 "\"}\n", v.frames,
                stage::ReplayEndName(v.outcome), v.score, v.hash);
    std::fflush(stdout);
  }
  if (!app.cmd.saveReplay.empty()) {
    // An attempt that recorded no values counts as no attempt at all.
    if (app.replays.current.replay.m_ValuesA.empty()) {
      std::fprintf(stderr, "morvane4: no attempt was recorded; %s not written\n", app.cmd.saveReplay.c_str());
      ok = false;
    } else if (!SaveReplayTake(app, app.replays.current, app.cmd.saveReplay)) {
      std::fprintf(stderr, "morvane4: the replay could not be written to %s\n", app.cmd.saveReplay.c_str());
      ok = false;
    }
  }
  return ok;
}

}  // namespace m4::app

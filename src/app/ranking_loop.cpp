#include "app/ranking_loop.h"

#include "app/game_loop.h"
#include "app/screenshots.h"
#include "core/report_log.h"
#include "input/input_frame.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace m4::app {

namespace {

constexpr std::uint16_t kRankingConfirmButton = 1;

struct cRankingJob {
  cApp* app;
  const std::function<bool(std::uint32_t)>* frame;
};

std::uint32_t RankingLoop(void* arg) {
  cApp& app = *static_cast<cRankingJob*>(arg)->app;
  const auto& frame = *static_cast<cRankingJob*>(arg)->frame;
  platform::cBackend& backend = app.platform->Backend();
  // A headless run without an input script, or past its end, has nobody to
  // close the table: it closes as if confirmed.
  const bool unscripted = app.cmd.inputScript.empty();
  // The loop's own pad starts from the game's, so that the key which
  // registered (still held) does not count as pressed again.
  input::cInputState pad = app.input;
  int closingPasses = 0, shownFrames = 0;
  while (!SubLoopQuitRequested()) {
    if (SubLoopWaits(app, closingPasses)) continue;
    const int shown = app.scenes.RunSubFrame([&] {
      input::SampleInput(pad, backend, app.keyConfig);
      input::MenuInput(pad);
      const bool nobodyToPress = backend.IsHeadless() && (unscripted || backend.InputScriptEnded());
      return frame(nobodyToPress ? input::PadWord(0, kRankingConfirmButton) : pad.PressedNow());
    });
    if (shown < 0) platform::PostToMain(WM_CLOSE);
    if (shown <= 0) break;
    if (!app.cmd.dumpFramesDir.empty())
      SaveNewestFrame(app, std::filesystem::path(app.cmd.dumpFramesDir) /
                               core::Format("frame-%06lld-ranking-%04d.png", app.framesRun.load() + 1, ++shownFrames));
  }
  // The game goes on from the loop's last sample: the confirm that closed the
  // table, still held, is not a new press at the stage end.
  app.input = pad;
  return 1;
}

}  // namespace

void RunRankingLoop(cApp& app, const std::function<bool(std::uint32_t pressedNow)>& frame) {
  cRankingJob job{&app, &frame};
  RunSubLoop(app, app.thRanking, RankingLoop, &job);
}

}  // namespace m4::app

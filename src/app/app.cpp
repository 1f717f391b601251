#include "app/app.h"

#include "audio/audio_system.h"
#include "core/report_log.h"

namespace m4::app {

cApp::cApp() = default;
cApp::~cApp() = default;

void SuspendAllThreads(cApp& app) {
  // Keys released while a box is up are never seen as released.
  app.scenes.FastForward().Release();
  app.thGame.Suspend();
  app.thPause.Suspend();
  app.thRanking.Suspend();
  app.thLoad.Suspend();
}

void ResumeAllThreads(cApp& app) {
  app.thGame.Resume();
  app.thPause.Resume();
  app.thRanking.Resume();
  app.thLoad.Resume();
}

void FailStart(cApp& app, const std::string& message) {
  app.startFailure = message;
  core::ReportLine(message);
  core::ErrorBox(message);
}

}  // namespace m4::app

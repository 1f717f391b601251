#include "app/app.h"

#include "app/report_log.h"

namespace m4::app {

namespace {
std::atomic<cApp*> g_app{nullptr};
}

cApp* CurrentApp() { return g_app.load(); }
void InstallApp(cApp* app) { g_app.store(app); }

void SuspendAllThreads(cApp& app) {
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
  ReportLine(message);
  ErrorBox(message);
}

}  // namespace m4::app

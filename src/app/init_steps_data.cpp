#include <system_error>

#include "app/init_steps.h"
#include "app/report_log.h"
#include "data/data_file.h"
#include "data/database.h"
#include "data/project_files.h"
#include "data/project_state.h"
#include "platform/text_encoding.h"

namespace m4::app {

namespace {
// Project paths are CP932; messages are UTF-8.
std::string Shown(const std::string& cp932Path) { return platform::Cp932ToUtf8(cp932Path); }
}  // namespace

bool SetDataVersion(cApp&) {
  data::g_bStripCR = true;
  data::g_bNewerFile = 0;
  return true;
}

bool PrepareProjectData(cApp& app) {
  data::InitPaths(app.folders.root, app.folders.writable);
  if (data::EnsureProjectData()) return true;
  FailStart(app, "「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。");
  return false;
}

bool MakeProjectFolders(cApp&) {
  data::CreateFolders();
  return true;
}

bool LoadDatabases(cApp& app) {
  if (data::LoadDatabase()) return true;
  FailStart(app, "データベースの読み込みに失敗…");
  return false;
}

bool LoadSystemData(cApp& app) {
  const std::string& path = data::Paths().system;
  if (data::SystemData().LoadFromFile(data::ProjectFile(path))) return true;
  FailStart(app, Format("%s の読み込みに失敗…", Shown(path).c_str()));
  return false;
}

bool SetWindowTitle(cApp& app) {
  std::string title = Shown(data::SystemData().m_strTitle);
  app.platform->Backend().SetTitle(title.empty() ? app.folders.name : title);
  return true;
}

// Window mode only: the saved position, and with a resizable Direct3D window
// the size; a window saved maximised comes back maximised.
bool RestoreWindowPlacement(cApp& app) {
  if (!app.ini.IsWindowed()) return true;
  data::cWindowPlace saved;
  if (!saved.LoadFromFile(data::ProjectFile(data::Paths().window))) return true;
  platform::cBackend& backend = app.platform->Backend();
  platform::cWindowPlacement now;
  backend.GetPlacement(now);
  now.left = saved.m_nLeft;
  now.top = saved.m_nTop;
  if (app.ini.IsDirect3D() && app.ini.nWindowMode == 2 && saved.m_nClientWidth > 0 && saved.m_nClientHeight > 0) {
    now.clientWidth = saved.m_nClientWidth;
    now.clientHeight = saved.m_nClientHeight;
  }
  now.maximized = saved.m_nMaximised != 0;
  backend.SetPlacement(now);
  return true;
}

void SaveWindowPlacement(const platform::cWindowPlacement& placement) {
  data::cWindowPlace place;
  place.m_nLeft = placement.left;
  place.m_nTop = placement.top;
  place.m_nClientWidth = placement.clientWidth;
  place.m_nClientHeight = placement.clientHeight;
  place.m_nMaximised = placement.maximized ? 1 : 0;
  if (!place.SaveToFile(data::ProjectFile(data::Paths().window)))
    Report("%s could not be saved", Shown(data::Paths().window).c_str());
}

bool LoadKeyConfiguration(cApp&) {
  data::KeyConfigData() = data::LoadKeyConfig(data::ProjectFile(data::Paths().keyConfig));
  return true;
}

// A missing or damaged option file leaves the defaults.
bool LoadOptions(cApp&) {
  data::OptionData().LoadFromFile(data::ProjectFile(data::Paths().option));
  return true;
}

bool LoadWorldMap(cApp& app) {
  const std::string& path = data::Paths().worldMap;
  if (data::WorldMapData().LoadFromFile(data::ProjectFile(path))) return true;
  FailStart(app, Format("%s のロードに失敗！", Shown(path).c_str()));
  return false;
}

}  // namespace m4::app

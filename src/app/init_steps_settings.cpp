// System.ini and what start-up decides from it: the device settings, the
// drawing-mode question, and the display mode the back-end starts with.
#include <memory>

#include "app/init_steps.h"
#include "app/system_ini.h"
#include "app/start_dialogs.h"
#include "core/report_log.h"
#include "data/project_files.h"
#include "screens/drawing_mode_dialog.h"

namespace m4::app {

namespace {

// The question in the game window. A headless run answers it from its input
// script; without a script, or once the script has run out, it starts with the
// choice shown (the remembered one), so unattended runs never wait.
bool AskDrawingMode(cApp& app, data::cBootChoice& choice) {
  platform::cBackend& backend = app.platform->Backend();
  if (backend.IsHeadless() && (app.cmd.inputScript.empty() || backend.InputScriptEnded())) return true;
  std::unique_ptr<screens::cDrawingModeDialog> dialog;
  const eStartDialogEnd end = RunStartDialog(app, [&](const screens::cDialogLook& look) {
    dialog = std::make_unique<screens::cDrawingModeDialog>(look, app.system.m_strTitle, app.ini.IsEnglish(),
                                                           choice.m_nBackEnd == kBootDirect3D,
                                                           choice.m_nSuppressDialog != 0);
    return dialog.get();
  });
  if (end == eStartDialogEnd::kCancelled || end == eStartDialogEnd::kClosed) return false;
  if (end == eStartDialogEnd::kUndrawable) {
    core::Report("The drawing-mode question could not be drawn; starting with the remembered choice");
    return true;
  }
  choice.m_nBackEnd = dialog->Direct3D() ? kBootDirect3D : kBootDirectDraw;
  choice.m_nSuppressDialog = dialog->DontAsk() ? 1 : 0;
  return true;
}

}  // namespace

bool ReadSettingsFile(cApp& app) {
  ResetSystemIni(app.ini, app.system.m_IniKeys);
  if (ReadSystemIni(app.ini, app.system.m_IniKeys, data::ProjectFile(kSystemIniName))) return true;
  // The project's own default may ask for English texts.
  ResetSystemIni(app.ini, app.system.m_IniKeys);
  const char* text = app.ini.IsEnglish() ? kSystemIniFailedEnglish : kSystemIniFailed;
  core::ReportLine(text);
  core::ErrorBox(text);
  return true;
}

bool ChooseDrawingModeStep(cApp& app) {
  if (app.ini.nDirect3D < 2) return true;
  if (ChooseDrawingMode(app.ini, data::ProjectFile(data::Paths().boot),
                        [a = &app](data::cBootChoice& c) { return AskDrawingMode(*a, c); }))
    return true;
  app.bStartDeclined = true;  // the user's own choice: the program ends without a message
  return false;
}

bool ResolveDisplaySettings(cApp& app) {
  platform::cBackend& backend = app.platform->Backend();
  cDisplayInputs in;
  in.nDirect3D = app.ini.nDirect3D;
  in.nWindowMode = app.ini.nWindowMode;
  in.nBpp = app.ini.nBpp;
  in.nVSync = app.ini.nVSync;
  in.bPaletteImages = app.system.Field(data::SYS_FULL_COLOUR) == 0;
  in.nDDDepthChoice = app.system.Field(data::SYS_DD_COLOUR_DEPTH);
  in.nD3DDepthChoice = app.system.Field(data::SYS_D3D_COLOUR_DEPTH);
  in.nDesktopBpp = backend.DesktopBpp();
  in.bEnglish = app.ini.IsEnglish();
  const cDisplayMode mode = ResolveDisplayMode(in);
  if (!mode.bOk) {
    FailStart(app, mode.strError);
    return false;
  }
  app.ini.nBpp = mode.nBpp;
  app.ini.nVSync = mode.nVSync;
  backend.SetResizable(mode.bResizable);
  return true;
}

// After the back-end is up: no stretching from the unscaled surface at 8 bits,
// and the MIDI output choice is off in full screen.
bool SettleBackEndSettings(cApp& app) {
  if (app.ini.nBpp == 8) app.ini.nDDVideoStretch = 0;
  if (!app.ini.IsWindowed()) app.ini.nMidiDirectMusic = 0;
  return true;
}

}  // namespace m4::app

#pragma once
// The device settings of System.ini. The reader fills this from the project's key
// table and the file; until it runs, the fields keep these start values.
#include <string>

namespace m4::app {

struct cIniSettings {
  int nDirect3D = 1;    // 0 DirectDraw, 1 Direct3D, 2+ ask
  int nWindowMode = 1;  // 0 full screen, 1 window, 2 resizable window
  int nBpp = 0;
  int nVSync = 2;
  int nD3DFontCache = 0;
  int nDDFontCache = 1;
  int nDDVideoStretch = 0;
  int nShowFps = 1;
  std::string strFreeStage;  // CP932 bytes
  int nEnglish = 0;
  int nMidiDirectMusic = 1;
  // The MIDI key's value as written (CP932); a SoundFont path there is the
  // synthesizer's SoundFont when the command line names none.
  std::string strMidi;

  bool IsWindowed() const { return nWindowMode != 0; }
  bool IsDirect3D() const { return nDirect3D == 1; }
  bool IsEnglish() const { return nEnglish == 1; }
};

}  // namespace m4::app

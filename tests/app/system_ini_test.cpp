// System.ini: the reader's rules as file texts against the settings they give,
// the display-mode rules as inputs against the mode or the refusal, and the
// drawing-mode choice with its Boot.dat.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <string>

#include "app/system_ini.h"
#include "screens/drawing_mode_dialog.h"
#include "support/temp_dir.h"

namespace m4::app {
namespace {

using namespace std::string_literals;

// Builds the default project tables once and returns their System.ini key list, which gives each
// key its name and default.
const std::vector<data::cIniKey>& Keys() {
  static const data::cSystemData system;
  return system.m_IniKeys;
}

// One parser case: a file text, whether parsing should succeed, and an optional check run on the
// resulting settings.
struct cIniCase {
  const char* name;
  std::string text;
  bool ok;
  std::function<void(const cIniSettings&)> check;
};

TEST(SystemIni, FileTextsGiveTheirSettings) {
  // These lengths sit on either side of the FreeStage limit: 259 bytes is kept, 260 is dropped.
  const std::string path259(259, 'a'), path260(260, 'a');
  const cIniCase cases[] = {
      {"every key, CR LF lines; FreeStage keeps the line's CR",
       "Direct3D=0\r\nWindowMode=2\r\nBpp=16\r\nVSync=1\r\nD3D_FontCache=1\r\nDD_FontCache=0\r\n"
       "DD_VideoStretch=1\r\nShowFps=2\r\nFreeStage=data\\stg4\\c01.stg4_000\r\nEnglish=1\r\n"
       "Midi_DirectMusic=0\r\nExit\r\n",
       true,
       [](const cIniSettings& s) {
         EXPECT_EQ(s.nDirect3D, 0);
         EXPECT_EQ(s.nWindowMode, 2);
         EXPECT_EQ(s.nBpp, 16);
         EXPECT_EQ(s.nVSync, 1);
         EXPECT_EQ(s.nD3DFontCache, 1);
         EXPECT_EQ(s.nDDFontCache, 0);
         EXPECT_EQ(s.nDDVideoStretch, 1);
         EXPECT_EQ(s.nShowFps, 2);
         EXPECT_EQ(s.strFreeStage, "data\\stg4\\c01.stg4_000\r");
         EXPECT_TRUE(s.IsEnglish());
         EXPECT_EQ(s.nMidiDirectMusic, 0);
       }},
      {"no line feed after Exit: unterminated", "VSync=1\nExit", false, nullptr},
      {"ends without Exit", "VSync=1\n", false, nullptr},
      {"empty file", "", false, nullptr},
      {"a comment after a value", "VSync=1 / wait for the blank\nExit\n", true,
       [](const cIniSettings& s) { EXPECT_EQ(s.nVSync, 1); }},
      {"slash ends a value", "ShowFps=2/x\nExit\n", true, [](const cIniSettings& s) { EXPECT_EQ(s.nShowFps, 2); }},
      {"NUL ends the file", "Bpp=16\n\0Bpp=8\n"s, true, [](const cIniSettings& s) { EXPECT_EQ(s.nBpp, 16); }},
      {"NUL ends a value and reading goes on", "Bpp=8\0Bpp=16\nExit\n"s, true,
       [](const cIniSettings& s) { EXPECT_EQ(s.nBpp, 16); }},
      {"names compare with case", "vsync=1\nEXIT\nExit\n", true, [](const cIniSettings& s) { EXPECT_EQ(s.nVSync, 2); }},
      {"blanks inside a key are dropped", " B\tp p =16\nExit\n", true,
       [](const cIniSettings& s) { EXPECT_EQ(s.nBpp, 16); }},
      {"a blank after = ends the value", "Bpp= 16\nExit\n", true, [](const cIniSettings& s) { EXPECT_EQ(s.nBpp, 0); }},
      {"lines without = and unknown keys", "hello\nColour=3\n=5\nBpp=8\nExit\n", true,
       [](const cIniSettings& s) { EXPECT_EQ(s.nBpp, 8); }},
      {"atoi of the value", "Bpp=abc\nWindowMode=-3x\nDirect3D=99999999999\nExit\n", true,
       [](const cIniSettings& s) {
         EXPECT_EQ(s.nBpp, 0);
         EXPECT_EQ(s.nWindowMode, -3);
         // Digits stop at the first non-digit, so -3x gives -3 and abc gives 0. A number past the
         // int range is expected as INT_MAX, not wrapped.
         EXPECT_EQ(s.nDirect3D, INT_MAX);
       }},
      {"FreeStage of 1 and of 260 bytes is ignored, 259 taken",
       "FreeStage=a\nFreeStage=" + path260 + "\nExit\n", true,
       [](const cIniSettings& s) { EXPECT_EQ(s.strFreeStage, ""); }},
      {"FreeStage of 259 bytes", "FreeStage=" + path259 + "\nExit\n", true,
       [&](const cIniSettings& s) { EXPECT_EQ(s.strFreeStage, path259); }},
      {"FreeStage outside the project folder is ignored",
       "FreeStage=..\\..\\secret.stg4_000\nFreeStage=C:\\game\\x.stg4_000\nFreeStage=\\etc\\passwd\nExit\n", true,
       [](const cIniSettings& s) { EXPECT_EQ(s.strFreeStage, ""); }},
      {"the MIDI key keeps its text", "Midi_DirectMusic=bgm\\GM.sf2\r\nExit\n", true,
       [](const cIniSettings& s) {
         // Midi_DirectMusic also keeps its text. A non-number is stored, CR included, in strMidi,
         // while the number reads as 0.
         EXPECT_EQ(s.strMidi, "bgm\\GM.sf2\r");
         EXPECT_EQ(s.nMidiDirectMusic, 0);
       }},
      {"after 10000 lines the read ends, successfully", std::string(9999, '\n') + "Bpp=16\nBpp=8\n", true,
       [](const cIniSettings& s) { EXPECT_EQ(s.nBpp, 16); }},
      {"a key of 10 MB without a line feed", std::string(10u << 20, 'K'), false, nullptr},
      {"a 10 MB line, then keys", std::string(10u << 20, 'K') + "\nBpp=16\nExit\n", true,
       [](const cIniSettings& s) { EXPECT_EQ(s.nBpp, 16); }},
  };
  // Each case starts from the table's defaults, so an untouched field keeps them. For example,
  // lower-case vsync leaves nVSync at its default of 2.
  for (const cIniCase& c : cases) {
    cIniSettings s;
    ResetSystemIni(s, Keys());
    EXPECT_EQ(ParseSystemIni(s, Keys(), c.text), c.ok) << c.name;
    if (c.check) {
      SCOPED_TRACE(c.name);
      c.check(s);
    }
  }
}

TEST(SystemIni, BinaryAndOversizedFilesReadInBoundedMemory) {
  // Pseudo-random bytes: whatever they say, the reader ends and no field takes
  // more than its buffer.
  std::string noise(4u << 20, '\0');
  // A fixed seed with a linear congruential step gives the same bytes on every run.
  std::uint32_t x = 12345;
  for (char& c : noise) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>((x >> 16) & 0xFF);
    if (c == '\0') c = 'F';  // a NUL would end the file at once
  }
  cIniSettings s;
  ResetSystemIni(s, Keys());
  ParseSystemIni(s, Keys(), noise);
  // However long the noise lines are, the text-keeping MIDI field stays within kSystemIniBuffer.
  EXPECT_LE(s.strMidi.size(), kSystemIniBuffer);

  // A file longer than the limit: the part after it is never seen.
  std::string big(kSystemIniMaxBytes, 'x');
  // Exactly kSystemIniMaxBytes of filler push the keys past the limit. The read then finds no Exit
  // and fails, and Bpp stays 0.
  big += "\nBpp=16\nExit\n";
  cIniSettings t;
  ResetSystemIni(t, Keys());
  EXPECT_FALSE(ParseSystemIni(t, Keys(), big));
  EXPECT_EQ(t.nBpp, 0);
}

TEST(SystemIni, KeysAndDefaultsComeFromTheProjectsTable) {
  std::vector<data::cIniKey> keys = Keys();
  // The parser takes names and defaults from the list it is given. After the rename, WindowMode=2
  // is an unknown key and Fenster=1 sets the window mode.
  keys[INI_DIRECT3D].m_nIntDefault = 0;
  keys[INI_WINDOW_MODE].m_strName = "Fenster";
  keys[INI_FREE_STAGE].m_strDefault = "data\\stg4\\c02.stg4_000";
  cIniSettings s;
  ResetSystemIni(s, keys);
  EXPECT_EQ(s.nDirect3D, 0);
  EXPECT_EQ(s.strFreeStage, "data\\stg4\\c02.stg4_000");
  ASSERT_TRUE(ParseSystemIni(s, keys, "WindowMode=2\nFenster=1\nExit\n"));
  EXPECT_EQ(s.nWindowMode, 1);

  // A new project's defaults: ask for the back-end, full screen, automatic depth and sync.
  cIniSettings fresh;
  ResetSystemIni(fresh, Keys());
  EXPECT_EQ(fresh.nDirect3D, 2);
  EXPECT_EQ(fresh.nWindowMode, 0);
  EXPECT_EQ(fresh.nVSync, 2);
  EXPECT_EQ(fresh.nShowFps, 1);
  EXPECT_EQ(fresh.nMidiDirectMusic, 1);
  // A short table leaves the rest at those defaults.
  cIniSettings shortTable;
  // ResetSystemIni must stop at the end of a shorter table and not read the entries it lacks.
  ResetSystemIni(shortTable, std::vector<data::cIniKey>(Keys().begin(), Keys().begin() + 2));
  EXPECT_EQ(shortTable.nDDFontCache, 1);
}

TEST(SystemIni, ReadFromAFile) {
  test::cTempDir dir;
  cIniSettings s;
  ResetSystemIni(s, Keys());
  // A missing file reads as a failure and leaves the settings as they were.
  EXPECT_FALSE(ReadSystemIni(s, Keys(), dir.path() / "System.ini"));
  {
    std::ofstream f(dir.path() / "System.ini", std::ios::binary);
    f << "Bpp=16\r\nExit\r\n";
  }
  EXPECT_TRUE(ReadSystemIni(s, Keys(), dir.path() / "System.ini"));
  EXPECT_EQ(s.nBpp, 16);
  {
    // Longer than the reader's blocks: the keys after the first block count too.
    std::ofstream f(dir.path() / "System.ini", std::ios::binary);
    // 200000 bytes without a line feed span several read blocks. The key after them still takes
    // effect, replacing the 16 from the previous file.
    f << std::string(200000, 'x') << "\nBpp=8\nExit\n";
  }
  EXPECT_TRUE(ReadSystemIni(s, Keys(), dir.path() / "System.ini"));
  EXPECT_EQ(s.nBpp, 8);
}

// One display-mode case: the inputs and the expected mode, with an empty error string for an
// accepted mode.
struct cModeCase {
  const char* name;
  cDisplayInputs in;
  bool ok;
  bool windowed;
  int bpp;
  int vsync;
  bool resizable;
  const char* error;
};

// Fills the inputs in the order of the settings. Palette images, both depth choices at 0 and a
// 32-bit desktop are the defaults for cases that don't vary them.
cDisplayInputs In(int d3d, int window, int bpp, int vsync, bool palette = true, int ddChoice = 0, int d3dChoice = 0,
                  int desktop = 32) {
  cDisplayInputs in;
  in.nDirect3D = d3d;
  in.nWindowMode = window;
  in.nBpp = bpp;
  in.nVSync = vsync;
  in.bPaletteImages = palette;
  in.nDDDepthChoice = ddChoice;
  in.nD3DDepthChoice = d3dChoice;
  in.nDesktopBpp = desktop;
  return in;
}

TEST(SystemIni, DisplayModeRules) {
  const char* kWin = kDisplayModeWindowError;
  const char* kGen = kDisplayModeError;
  // Bpp=0 lets the depth be chosen: a window takes the desktop's depth, and full screen takes the
  // project's choice. For Direct3D, choice 1 gives 16 and 0 gives 32. For DirectDraw, 1 gives 16,
  // 2 gives 8 only with palette images, and any other value gives 32. Automatic sync becomes 1
  // under Direct3D and 0 under DirectDraw.
  const cModeCase cases[] = {
      {"D3D window takes the desktop depth, automatic sync on", In(1, 1, 0, 2), true, true, 32, 1, false, ""},
      {"D3D window of mode 2 is resizable", In(1, 2, 0, 0), true, true, 32, 0, true, ""},
      {"D3D full screen, project depth choice 16", In(1, 0, 0, 2, true, 0, 1), true, false, 16, 1, false, ""},
      {"D3D full screen, project depth choice 32", In(1, 0, 0, 2, true, 0, 0), true, false, 32, 1, false, ""},
      {"D3D window at 16 on a 32-bit desktop", In(1, 1, 16, 2), false, true, 16, 1, false, kWin},
      {"D3D at 8 bits", In(1, 0, 8, 2), false, false, 8, 1, false, kGen},
      {"D3D at 24 bits", In(1, 0, 24, 2), false, false, 24, 1, false, kGen},
      {"DD window: sync off whatever the file says", In(0, 1, 0, 1), true, true, 32, 0, false, ""},
      {"DD window of mode 2 is not resizable", In(0, 2, 0, 1), true, true, 32, 0, false, ""},
      {"DD full screen: automatic sync is off on this system", In(0, 0, 0, 2), true, false, 32, 0, false, ""},
      {"DD full screen keeps a sync of 1", In(0, 0, 0, 1), true, false, 32, 1, false, ""},
      {"DD full screen, choice 8 with palette images", In(0, 0, 0, 0, true, 2), true, false, 8, 0, false, ""},
      {"DD full screen, choice 8 with full-colour images", In(0, 0, 0, 0, false, 2), true, false, 32, 0, false, ""},
      {"DD full screen, choice 16", In(0, 0, 0, 0, true, 1), true, false, 16, 0, false, ""},
      {"DD full screen, unknown choice", In(0, 0, 0, 0, true, 7), true, false, 32, 0, false, ""},
      {"DD at 8 with full-colour images", In(0, 0, 8, 0, false), false, false, 8, 0, false, kGen},
      {"DD at 8 in a window on an 8-bit desktop", In(0, 1, 8, 0, true, 0, 0, 8), false, true, 8, 0, false, kGen},
      {"DD window at 32 on a 16-bit desktop", In(0, 1, 32, 0, true, 0, 0, 16), false, true, 32, 0, false, kWin},
      {"DD window at 16 on a 16-bit desktop", In(0, 1, 16, 0, true, 0, 0, 16), true, true, 16, 0, false, ""},
  };
  // Every field is compared for refused modes too, so a refusal still reports the windowing, depth
  // and sync it worked out.
  for (const cModeCase& c : cases) {
    const cDisplayMode m = ResolveDisplayMode(c.in);
    EXPECT_EQ(m.bOk, c.ok) << c.name;
    EXPECT_EQ(m.bWindowed, c.windowed) << c.name;
    EXPECT_EQ(m.nBpp, c.bpp) << c.name;
    EXPECT_EQ(m.nVSync, c.vsync) << c.name;
    EXPECT_EQ(m.bResizable, c.resizable) << c.name;
    EXPECT_EQ(m.strError, c.error) << c.name;
  }
  // The same refusals in English.
  cDisplayInputs english = In(1, 1, 16, 2);
  english.bEnglish = true;
  EXPECT_EQ(ResolveDisplayMode(english).strError, kDisplayModeWindowErrorEnglish);
  english = In(1, 0, 8, 2);
  english.bEnglish = true;
  EXPECT_EQ(ResolveDisplayMode(english).strError, kDisplayModeErrorEnglish);
  // With bLegacyVSync set, DirectDraw full screen turns an automatic sync into 1 instead of 0.
  cDisplayInputs legacy = In(0, 0, 0, 2);
  legacy.bLegacyVSync = true;
  EXPECT_EQ(ResolveDisplayMode(legacy).nVSync, 1);
}

TEST(DrawingModeChoice, AnswerIsSavedAndTheFlagSkipsTheQuestion) {
  test::cTempDir dir;
  const auto boot = dir.path() / "user_data" / "Boot.dat";
  int asked = 0;
  cIniSettings ini;
  // A value of 2 is what lets the question be asked. The chosen back-end is then written back
  // here, with DirectDraw becoming 0.
  ini.nDirect3D = 2;
  // No Boot.dat: asked with its defaults (Direct3D, ask again); the answer is kept.
  ASSERT_TRUE(ChooseDrawingMode(ini, boot, [&](data::cBootChoice& c) {
    ++asked;
    EXPECT_EQ(c.m_nBackEnd, kBootDirect3D);
    EXPECT_EQ(c.m_nSuppressDialog, 0);
    c.m_nBackEnd = kBootDirectDraw;
    c.m_nSuppressDialog = 1;
    return true;
  }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ini.nDirect3D, 0);
  data::cBootChoice saved;
  ASSERT_TRUE(saved.LoadFromFile(boot));
  EXPECT_EQ(saved.m_nBackEnd, kBootDirectDraw);
  EXPECT_EQ(saved.m_nSuppressDialog, 1);

  // The next start does not ask and takes the saved back-end.
  cIniSettings next;
  next.nDirect3D = 2;
  // With the suppress flag saved, the callback is never called and the stored back-end is applied.
  ASSERT_TRUE(ChooseDrawingMode(next, boot, [&](data::cBootChoice&) {
    ++asked;
    return true;
  }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(next.nDirect3D, 0);

  // Declining leaves the file as it was.
  test::cTempDir other;
  const auto none = other.path() / "user_data" / "Boot.dat";
  cIniSettings declined;
  declined.nDirect3D = 2;
  // A false return makes the choice fail, and no Boot.dat is written.
  EXPECT_FALSE(ChooseDrawingMode(declined, none, [](data::cBootChoice&) { return false; }));
  EXPECT_FALSE(std::filesystem::exists(none));
}

TEST(DrawingModeChoice, DialogRowsActOnConfirm) {
  // Pad words: directions in bits 0..3, confirm and cancel in bits 4 and 5.
  constexpr std::uint32_t kUp = 4, kDown = 8, kLeft = 1, kRight = 2, kOk = 1u << 4, kBack = 1u << 5;
  struct cStep {
    std::uint32_t word;
    screens::eDialogResult result;
    int focus;
    bool direct3d;
    bool dontAsk;
  };
  // The dialog starts with the focus on the Start row, so the first Down wraps to the top row.
  screens::cDrawingModeDialog dialog(screens::cDialogLook{}, "Title", false, true, false);
  const cStep steps[] = {
      {kDown, screens::DLG_OPEN, screens::DMR_DIRECT3D, true, false},   // from start down wraps to the top
      {kDown, screens::DLG_OPEN, screens::DMR_DIRECTDRAW, true, false},
      {kOk, screens::DLG_OPEN, screens::DMR_DIRECTDRAW, false, false},  // the radio takes DirectDraw
      {kDown, screens::DLG_OPEN, screens::DMR_DONT_ASK, false, false},
      {kOk, screens::DLG_OPEN, screens::DMR_DONT_ASK, false, true},     // the check row toggles
      {kDown, screens::DLG_OPEN, screens::DMR_START, false, true},
      {kRight, screens::DLG_OPEN, screens::DMR_CANCEL, false, true},
      {kUp, screens::DLG_OPEN, screens::DMR_DONT_ASK, false, true},
      {kBack, screens::DLG_OPEN, screens::DMR_CANCEL, false, true},     // cancel only moves the focus
      {kLeft, screens::DLG_OPEN, screens::DMR_START, false, true},
      {kOk, screens::DLG_CHOSEN, screens::DMR_START, false, true},
  };
  // Each step is one frame fed a fresh input state holding just that word. The dialog's focus and
  // choices carry over, so the steps trace one path through the rows.
  for (const cStep& s : steps) {
    input::cInputState pad;
    pad.SetPad(s.word);
    EXPECT_EQ(dialog.Frame(pad, nullptr), s.result);
    EXPECT_EQ(dialog.Focus(), s.focus);
    EXPECT_EQ(dialog.Direct3D(), s.direct3d);
    EXPECT_EQ(dialog.DontAsk(), s.dontAsk);
  }
  screens::cDrawingModeDialog cancel(screens::cDialogLook{}, "Title", true, true, false);
  input::cInputState back, ok;
  back.SetPad(kBack);
  ok.SetPad(kOk);
  // With the first flag true, the cancel press still only moves the focus to Cancel and the dialog
  // stays open. Confirming there ends it as cancelled.
  EXPECT_EQ(cancel.Frame(back, nullptr), screens::DLG_OPEN);
  EXPECT_EQ(cancel.Frame(ok, nullptr), screens::DLG_CANCELLED);
}

TEST(DrawingModeChoice, PointerOpensOnTheStartButton) {
  // Focus moved away first: a click where the pointer was put still starts.
  screens::cDrawingModeDialog dialog(screens::cDialogLook{}, "Title", false, true, false);
  int x = -1, y = -1;
  // PointerHome reports where the pointer is placed when the dialog opens, and that spot is on the
  // Start button.
  ASSERT_TRUE(dialog.PointerHome(x, y));
  input::cInputState down, click;
  down.SetPad(8);
  // Pad word 8 is Down, which moves the focus off Start before the click.
  ASSERT_EQ(dialog.Frame(down, nullptr), screens::DLG_OPEN);
  ASSERT_NE(dialog.Focus(), screens::DMR_START);
  click.m_nMouseX = x;
  click.m_nMouseY = y;
  click.m_nMouseClicks = 1;
  // One click at that spot chooses Start and brings the focus back to it, whatever row had the
  // focus.
  EXPECT_EQ(dialog.Frame(click, nullptr), screens::DLG_CHOSEN);
  EXPECT_EQ(dialog.Focus(), screens::DMR_START);
}

}  // namespace
}  // namespace m4::app

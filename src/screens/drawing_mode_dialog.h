#pragma once
// The drawing-mode question asked before the first scene when System.ini leaves
// the display back-end open: two radio rows (Direct3D, DirectDraw), a
// "don't ask again" check row, a line pointing at System.ini, and the buttons
// "start" and "cancel", drawn in the game window with the screens' frame.
//
// Up and down move the focus through the rows (left and right between the two
// buttons), confirm acts on the focused row, the pad's cancel button puts the
// focus on "cancel"; a click acts on the row under the mouse. It opens with the
// focus on "start", so confirming at once starts with the remembered choice.
#include <string>

#include "screens/dialog.h"

namespace m4::screens {

// The rows, top to bottom.
enum eDrawingModeRow : int {
  DMR_DIRECT3D = 0,
  DMR_DIRECTDRAW,
  DMR_DONT_ASK,
  DMR_START,
  DMR_CANCEL,
  DMR_ROWS
};

// The dialog's texts (UTF-8 in the tables; Shift-JIS once chosen).
struct cDrawingModeTexts {
  std::string group, direct3d, directdraw, dontAsk, hint, start, cancel;
};
cDrawingModeTexts DrawingModeTexts(bool english);

class cDrawingModeDialog final : public cDialog {
 public:
  // `title` is the game title (Shift-JIS); `direct3d` and `dontAsk` the values to start from.
  cDrawingModeDialog(const cDialogLook& look, std::string title, bool english, bool direct3d, bool dontAsk);

  bool Direct3D() const { return m_bDirect3D; }
  bool DontAsk() const { return m_bDontAsk; }
  int Focus() const { return m_nFocus; }
  // The middle of the "start" button.
  bool PointerHome(int& x, int& y) const override;

  // The box on the 640 x 480 picture.
  static constexpr int kX = 64, kY = 104, kW = 512, kH = 272;

 protected:
  eDialogResult Update(const input::cInputState& pad) override;
  void Draw(gfx::DDSURFACEDATA* surface) override;

 private:
  eDialogResult Act(int row);
  int RowAt(int x, int y) const;
  void RowBox(int row, int& x, int& y, int& w) const;

  std::string m_title;
  cDrawingModeTexts m_texts;
  bool m_bDirect3D;
  bool m_bDontAsk;
  int m_nFocus = DMR_START;
};

}  // namespace m4::screens

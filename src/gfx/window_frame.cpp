/*
 * Draws the framed text window on a surface. DrawTextWindow measures the text when given a zero
 * width or height. It then resolves kCentred coordinates against the frame picture, or a 640 x 480
 * screen when there is none. Next it draws the frame through DrawWindowFrame and finally the text
 * over it, so text always lies on top of the picture and border.
 */
#include "gfx/window_frame.h"

#include <algorithm>

#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/surface.h"

namespace m4::gfx {

namespace {
constexpr int kScreenWidth = 640, kScreenHeight = 480;
}  // namespace

void DrawWindowFrame(const cWindowStyle& style, DDSURFACEDATA* surface, int x, int y, int w, int h) {
  // Nothing is drawn for a null surface or an empty box.
  if (!surface || w <= 0 || h <= 0) return;
  // The picture is clipped to the box: a 100 x 20 box shows only the top-left 100 x 20 of the
  // picture.
  if (style.picture && style.picture->lpPixels)
    DDBlt(surface, x, y, std::min(w, style.picture->nWidth), std::min(h, style.picture->nHeight), style.picture, 0,
               0, DDBLT_KEYSRC);
  const int t = style.borderDots;
  if (t <= 0) return;
  // The bars lie just outside the box; top and bottom are w + 2t wide so they cover the corners,
  // and the sides are h + 2t tall.
  DDFillRect(surface, x - t, y - t, w + 2 * t, t, style.borderColour);
  DDFillRect(surface, x - t, y + h, w + 2 * t, t, style.borderColour);
  DDFillRect(surface, x - t, y - t, t, h + 2 * t, style.borderColour);
  DDFillRect(surface, x + w, y - t, t, h + 2 * t, style.borderColour);
}

void MeasureTextWindow(const cWindowStyle& style, std::string_view text, int indent, int& w, int& h) {
  w = indent;
  h = 0;
  if (!style.font) return;
  int tw = 0, th = 0;
  style.font->Measure(text, tw, th);
  w = indent + tw;
  h = th;
}

void DrawTextWindow(const cWindowStyle& style, DDSURFACEDATA* surface, int x, int y, int w, int h,
                    std::string_view text, int indent) {
  // One zero dimension is enough to re-measure both, so a caller cannot fix only the width this
  // way.
  if (w == 0 || h == 0) MeasureTextWindow(style, text, indent, w, h);
  const int pw = style.picture && style.picture->lpPixels ? style.picture->nWidth : kScreenWidth;
  const int ph = style.picture && style.picture->lpPixels ? style.picture->nHeight : kScreenHeight;
  // For example a 640-wide picture and w = 200 give x = 320 - 100 = 220.
  if (x == kCentred) x = pw / 2 - w / 2;
  if (y == kCentred) y = ph / 2 - h / 2;
  DrawWindowFrame(style, surface, x, y, w, h);
  if (style.font && surface) style.font->Draw(surface, x + indent, y, text);
}

}  // namespace m4::gfx

/* placement.h -- where the layout's rectangles land on a screen of some density */
#ifndef VORELK_FORMS_PLACEMENT_H
#define VORELK_FORMS_PLACEMENT_H

#include "forms/types.h"

namespace forms {

// Layout pixels are at this density; a screen's own (the desktop's Xft.dpi, the
// system's LOGPIXELSY) meets them only through the functions here, which both
// backends use.
inline constexpr int kLayoutDpi = 96;

// The outer frame the layout's window size includes, as the classic frame drew
// it: a 4-pixel sizing border all round and a 19-pixel title bar.
inline constexpr int kFrameBorder = 4;
inline constexpr int kFrameCaption = 19;

// A layout coordinate, length or font height in screen pixels at `dpi`, to the
// nearest pixel, halves away from zero (the sign is kept).
int ScaleToScreen(int layout_pixels, double dpi);

// Edges in screen pixels.
struct TScreenRect {
  int left, top, right, bottom;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const TScreenRect& a, const TScreenRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

// Where a control lands in its form's client area. `bounds` is relative to its
// parent's client area, whose corner lies at (`origin_left`, `origin_top`) in
// the form's, all in layout pixels. Each edge is rounded on its own, in the
// form's coordinates, rather than each width: what lies inside, beside or apart
// in the layout stays so at any density.
TScreenRect PlaceInForm(const TRect& bounds, int origin_left, int origin_top, double dpi);

// A form's client area for its outer layout rectangle: the outer size less the
// classic frame, scaled; placed where the classic frame would put it.
TScreenRect FormClientArea(const TRect& outer, double dpi);

}  // namespace forms

#endif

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

// A screen length back in layout pixels at `dpi`, to the nearest.
int ScaleToLayout(int screen_pixels, double dpi);

// The outer layout size of a form whose client area measures `client` screen
// pixels at `dpi`: FormClientArea's inverse, the classic frame added back.
TSize FormOuterSize(TSize client, double dpi);

// Where a control lies once its parent's client area has gone from
// `designed_parent` to `parent`, given where it lay (`designed`) and the edges
// it is anchored to (types.h). A stretched length never goes below 0.
TRect Anchored(const TRect& designed, TAnchors anchors, TSize designed_parent, TSize parent);

}  // namespace forms

#endif

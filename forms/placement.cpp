/* placement.cpp -- layout pixels to screen pixels */
#include "forms/placement.h"

#include <cmath>

namespace forms {

int ScaleToScreen(int layout_pixels, double dpi) {
  return static_cast<int>(std::lround(layout_pixels * dpi / kLayoutDpi));
}

TScreenRect PlaceInForm(const TRect& bounds, int origin_left, int origin_top, double dpi) {
  const int left = origin_left + bounds.left, top = origin_top + bounds.top;
  return {ScaleToScreen(left, dpi), ScaleToScreen(top, dpi),
          ScaleToScreen(left + bounds.width, dpi), ScaleToScreen(top + bounds.height, dpi)};
}

TScreenRect FormClientArea(const TRect& outer, double dpi) {
  const int left = ScaleToScreen(outer.left + kFrameBorder, dpi);
  const int top = ScaleToScreen(outer.top + kFrameCaption + kFrameBorder, dpi);
  return {left, top, left + ScaleToScreen(outer.width - 2 * kFrameBorder, dpi),
          top + ScaleToScreen(outer.height - kFrameCaption - 2 * kFrameBorder, dpi)};
}

}  // namespace forms

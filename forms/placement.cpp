/* placement.cpp -- layout pixels to screen pixels */
#include "forms/placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

int ScaleToLayout(int screen_pixels, double dpi) {
  return static_cast<int>(std::lround(screen_pixels * kLayoutDpi / dpi));
}

TSize FormOuterSize(TSize client, double dpi) {
  return {ScaleToLayout(client.width, dpi) + 2 * kFrameBorder,
          ScaleToLayout(client.height, dpi) + kFrameCaption + 2 * kFrameBorder};
}

namespace {

struct Span {
  int start, length;
};

// One axis of Anchored: `near` and `far` are the anchors to the parent's left
// (top) and right (bottom) edges. Wide arithmetic: the sizes come from outside.
Span AnchoredSpan(Span designed, bool near, bool far, int designed_parent, int parent) {
  constexpr int kMost = 1 << 20;  // far beyond any screen, so nothing below overflows
  designed_parent = std::clamp(designed_parent, 0, kMost);
  parent = std::clamp(parent, 0, kMost);
  designed.start = std::clamp(designed.start, -kMost, kMost);
  designed.length = std::clamp(designed.length, 0, kMost);
  const std::int64_t grown = std::int64_t{parent} - designed_parent;
  std::int64_t start = designed.start, length = designed.length;
  if (near && far) {
    length = std::max<std::int64_t>(0, length + grown);
  } else if (far) {
    start += grown;
  } else if (!near && designed_parent > 0) {
    // The centre keeps its place in proportion to the parent's size.
    const std::int64_t centre2 = 2 * start + length;
    start = (centre2 * parent / designed_parent - length) / 2;
  }
  return {static_cast<int>(start), static_cast<int>(length)};
}

}  // namespace

TRect Anchored(const TRect& designed, TAnchors anchors, TSize designed_parent, TSize parent) {
  const Span x = AnchoredSpan({designed.left, designed.width}, anchors & akLeft, anchors & akRight,
                              designed_parent.width, parent.width);
  const Span y = AnchoredSpan({designed.top, designed.height}, anchors & akTop, anchors & akBottom,
                              designed_parent.height, parent.height);
  return {x.start, y.start, x.length, y.length};
}

}  // namespace forms

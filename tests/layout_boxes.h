/* layout_boxes.h -- the main window's controls as rectangles of the form's client area */
#ifndef VORELK_TESTS_LAYOUT_BOXES_H
#define VORELK_TESTS_LAYOUT_BOXES_H

#include <map>
#include <string_view>

#include "window/form1.h"

// Edges in layout pixels (96 dpi), the parents' offsets added in: what every
// backend must place, at the screen's density, relative to the form.
struct LayoutBox {
  int left, top, right, bottom;
};

inline std::map<std::string_view, LayoutBox> LayoutBoxes() {
  std::map<std::string_view, LayoutBox> boxes;
  for (const auto& row : Form1Layout().controls) {
    int x = row.bounds.left, y = row.bounds.top;
    if (!row.parent.empty()) {
      x += boxes.at(row.parent).left;
      y += boxes.at(row.parent).top;
    }
    boxes[row.name] = {x, y, x + row.bounds.width, y + row.bounds.height};
  }
  return boxes;
}

#endif

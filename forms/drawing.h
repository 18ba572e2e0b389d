/* drawing.h -- a picture as data: boxes, circles, lines, arrows and texts in the drawing's own units */
#ifndef VORELK_FORMS_DRAWING_H
#define VORELK_FORMS_DRAWING_H

#include <string>
#include <vector>

#include "forms/types.h"

namespace forms {

struct TPoint {
  int x;
  int y;
  friend bool operator==(TPoint a, TPoint b) { return a.x == b.x && a.y == b.y; }
};

enum class TShapeKind { Box, Circle, Line, Arrow, Text };

// One shape in the drawing's own units. Box: a rectangle (outline `color`,
// filled with `fill`), `text` centred in it; Circle: the ellipse in `rect`
// with `text` centred (a XOR gate is a Circle with "+"); Line and Arrow: from
// `from` to `to` (an Arrow has its head at `to`); Text: `text` in `rect`,
// aligned by `align` (-1 left, 0 centre, 1 right). Texts are Windows-1252,
// `font_height` in drawing units, `bold` for emphasis.
struct TShape {
  TShapeKind kind;
  TRect rect{};
  TPoint from{}, to{};
  std::string text{};
  TColor color = clWindowText;
  TColor fill = clWindow;
  int font_height = 12;
  bool bold = false;
  int align = 0;
  int line_width = 1;
};

struct TDrawing {
  TSize size{};                // the drawing's extent in its units
  std::vector<TShape> shapes;  // drawn in order
};

}  // namespace forms

#endif

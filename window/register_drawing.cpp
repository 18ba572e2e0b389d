/* register_drawing.cpp -- the shift register drawn: cells, XOR gates, arrows, the bits in and out */
#include "window/register_drawing.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calc/french.h"

namespace {

using forms::TPoint;
using forms::TShape;
using forms::TShapeKind;

// Drawing units: a layout pixel at the picture's largest scale.
constexpr int kCell = 26;
constexpr int kGate = 18;
constexpr int kArrow = 12;
constexpr unsigned kCellsPerRow = 8;
constexpr int kRowPitch = 76;  // one row of cells to the next
constexpr int kMargin = 8;
constexpr int kSideText = 52;  // room for « sort 1 » or « entre 1 »

constexpr forms::TColor kChangedFill{0xFF, 0xEE, 0x99};  // a cell the clock changed
constexpr forms::TColor kFiredFill{0xF6, 0xC9, 0xC9};    // a gate the clock fired
constexpr forms::TColor kIdle{0x60, 0x60, 0x60};         // 6.3:1 on white

struct Row {
  int bus;  // the feedback line's height above the row
  int top;  // the cells' top
  int Middle() const { return top + kCell / 2; }
};

class Builder {
 public:
  forms::TDrawing drawing;

  void Box(int left, int top, int width, int height, std::string text, forms::TColor fill, bool bold) {
    TShape shape{TShapeKind::Box};
    shape.rect = {left, top, width, height};
    shape.text = std::move(text);
    shape.fill = fill;
    shape.font_height = 15;
    shape.bold = bold;
    drawing.shapes.push_back(std::move(shape));
  }
  void Gate(int left, int middle, bool fired) {
    TShape shape{TShapeKind::Circle};
    shape.rect = {left, middle - kGate / 2, kGate, kGate};
    shape.text = "+";
    shape.color = fired ? forms::clMaroon : kIdle;
    shape.fill = fired ? kFiredFill : forms::clWindow;
    shape.font_height = 14;
    shape.bold = true;
    shape.line_width = fired ? 2 : 1;
    drawing.shapes.push_back(std::move(shape));
  }
  void Line(TPoint from, TPoint to, bool arrow, forms::TColor color = forms::clWindowText, int width = 1) {
    TShape shape{arrow ? TShapeKind::Arrow : TShapeKind::Line};
    shape.from = from;
    shape.to = to;
    shape.color = color;
    shape.line_width = width;
    drawing.shapes.push_back(std::move(shape));
  }
  void Text(int left, int top, int width, std::string text, int height, int align, bool bold = false,
            forms::TColor color = forms::clWindowText) {
    TShape shape{TShapeKind::Text};
    shape.rect = {left, top, width, height + 4};
    shape.text = std::move(text);
    shape.font_height = height;
    shape.align = align;
    shape.bold = bold;
    shape.color = color;
    drawing.shapes.push_back(std::move(shape));
  }
};

std::string Bit(bool b) { return b ? "1" : "0"; }

}  // namespace

forms::TDrawing RegisterDrawing(const calc::ShiftRegister& reg, std::size_t clock) {
  const unsigned n = reg.width();
  const std::uint32_t cells = reg.State(clock);
  std::optional<calc::RegisterClock> step;
  if (clock != 0) step = reg.Clock(clock);
  const std::uint32_t changed = step ? step->before ^ step->after : 0;
  const bool fired = step && step->feedback;
  const bool direct = reg.algorithm() == calc::RegisterAlgorithm::kDirect;
  const std::uint32_t gates = reg.Gates();
  const forms::TColor bus_color = fired ? forms::clMaroon : kIdle;
  const int bus_width = fired ? 2 : 1;

  const int row_count = static_cast<int>((n + kCellsPerRow - 1) / kCellsPerRow);
  std::vector<Row> rows;
  for (int r = 0; r < row_count; ++r) rows.push_back({8 + r * kRowPitch, 30 + r * kRowPitch});
  Builder b;

  // 1. The cells and gates, row by row from cell n - 1, noting where each row
  // ends and where the gates take the feedback.
  const int first_x = kMargin + kSideText + (direct ? kGate + kArrow : kArrow);
  struct Drop {
    int x;
    int row;
  };
  std::vector<Drop> drops;
  std::vector<int> row_right(static_cast<std::size_t>(row_count), first_x);
  for (int r = 0; r < row_count; ++r) {
    const unsigned high = n - 1 - static_cast<unsigned>(r) * kCellsPerRow;
    const unsigned low = high + 1 > kCellsPerRow ? high + 1 - kCellsPerRow : 0;
    int x = first_x;
    for (unsigned i = high + 1; i-- > low;) {
      const bool bit = (cells >> i) & 1u;
      const bool moved = (changed >> i) & 1u;
      b.Box(x, rows[r].top, kCell, kCell, Bit(bit), moved ? kChangedFill : forms::clWindow, moved);
      b.Text(x - 4, rows[r].top + kCell + 2, kCell + 8, "x" + std::to_string(i), 10, 0, false, kIdle);
      x += kCell;
      if ((gates >> i) & 1u) {
        b.Line({x + kArrow, rows[r].Middle()}, {x, rows[r].Middle()}, true);
        x += kArrow;
        b.Gate(x, rows[r].Middle(), fired);
        drops.push_back({x + kGate / 2, r});
        x += kGate;
      }
      if (i != low) {
        b.Line({x + kArrow, rows[r].Middle()}, {x, rows[r].Middle()}, true);
        x += kArrow;
      }
    }
    row_right[static_cast<std::size_t>(r)] = x;
  }
  const int right = *std::max_element(row_right.begin(), row_right.end());

  // 2. The left end: the bit leaving (augmented), or the top XOR where the
  // message bit meets it (direct), whose output is the feedback.
  const int middle = rows[0].Middle();
  int tap_x;
  if (direct) {
    const int xor_left = first_x - kArrow - kGate;
    b.Line({first_x, middle}, {xor_left + kGate, middle}, true);
    b.Gate(xor_left, middle, fired);
    b.Line({xor_left - kArrow + 2, middle}, {xor_left, middle}, true);
    b.Text(kMargin, middle - 9, kSideText - kArrow + 2, step ? "entre " + Bit(step->entering) : "entre", 12, 1,
           step.has_value());
    tap_x = xor_left + kGate / 2;
    b.Line({tap_x, middle - kGate / 2}, {tap_x, rows[0].bus}, false, bus_color, bus_width);
  } else {
    tap_x = first_x - kArrow / 2;
    b.Line({first_x, middle}, {kMargin + kSideText, middle}, true);
    b.Text(kMargin, middle - 9, kSideText - 4, step ? "sort " + Bit(step->leaving) : "sort", 12, 1,
           step.has_value());
    b.Line({tap_x, middle}, {tap_x, rows[0].bus}, false, bus_color, bus_width);
  }

  // 3. The feedback line: above the first row, down the right side past the
  // bits carried round (4), then along above each row, an arrow into each gate.
  const bool wrapped = row_count > 1;
  const int bus_right = right + 3 * kArrow;
  int upper_end = tap_x;
  for (const Drop& drop : drops) {
    if (drop.row == 0) upper_end = std::max(upper_end, drop.x);
  }
  int last_bus_row = 0;
  for (const Drop& drop : drops) last_bus_row = std::max(last_bus_row, drop.row);
  if (last_bus_row > 0) upper_end = bus_right;
  if (!drops.empty()) b.Line({tap_x, rows[0].bus}, {upper_end, rows[0].bus}, false, bus_color, bus_width);
  if (last_bus_row > 0) {
    b.Line({bus_right, rows[0].bus}, {bus_right, rows[last_bus_row].bus}, false, bus_color, bus_width);
    for (int r = 1; r <= last_bus_row; ++r) {
      int start = bus_right;
      for (const Drop& drop : drops) {
        if (drop.row == r) start = std::min(start, drop.x);
      }
      if (start != bus_right) b.Line({bus_right, rows[r].bus}, {start, rows[r].bus}, false, bus_color, bus_width);
    }
  }
  for (const Drop& drop : drops) {
    b.Line({drop.x, rows[drop.row].bus}, {drop.x, rows[drop.row].Middle() - kGate / 2}, true, bus_color,
           bus_width);
  }

  // 4. Each lower row's left end carried round to the right end of the row
  // above, between them and up that row's right side.
  for (int r = 0; r + 1 < row_count; ++r) {
    const int channel = rows[r].top + kCell + 20;
    const int back = first_x - kArrow / 2;
    const int up = right + kArrow;
    b.Line({first_x, rows[r + 1].Middle()}, {back, rows[r + 1].Middle()}, false);
    b.Line({back, rows[r + 1].Middle()}, {back, channel}, false);
    b.Line({back, channel}, {up, channel}, false);
    b.Line({up, channel}, {up, rows[r].Middle()}, false);
    b.Line({up, rows[r].Middle()}, {row_right[static_cast<std::size_t>(r)], rows[r].Middle()}, true);
  }

  // 5. The right end: what enters cell 0 (through its gate when g has one).
  const int end_right = row_right.back();
  const int end_middle = rows.back().Middle();
  const std::string entering = direct ? std::string("0") : step ? "entre " + Bit(step->entering) : "entre";
  b.Line({end_right + kArrow + 2, end_middle}, {end_right, end_middle}, true);
  b.Text(end_right + kArrow + 4, end_middle - 9, kSideText, entering, 12, -1, step && !direct);

  const int width = std::max(wrapped ? bus_right : 0, end_right + kArrow + 4 + kSideText) + kMargin;
  b.drawing.size = {width, rows.back().top + kCell + 18};
  return b.drawing;
}
